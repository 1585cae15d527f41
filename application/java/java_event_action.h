#pragma once
// CJavaEventAction: one event for the Java side (kinds of java_event_manager.h)
// and its delivery into the Java fire methods. A queued action (made with new,
// not waited for, deleted after it ran) runs on the VM thread; a waited one
// lives on its poster's stack. The action holds one reference on its super
// collection and owns its texts and its run's completion action.
//
// Delivery finds the Java classes and methods by name (the kinds that come in
// numbers keep what they found, per call site, once found), calls the fire
// method, and ends by printing and clearing what Java threw. Record and
// category events make their collection object and call its fire method in
// one call of the class's fireRecordEvent or fireCategoryEvent.

#include <jni.h>

#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "platform/orvik/block_pool.h"

class CJavaEventAction : public CThreadAction {
 public:
  // Posted by the thousand on one thread and deleted on the VM thread.
  QUORVEL_POOLED_OBJECTS(CJavaEventAction)
  // A queued action (wait = 0, deleted after it ran) or a waited one.
  CJavaEventAction(long kind, CJavaEventManager* manager, bool waited);
  ~CJavaEventAction() override;
  long doAction() override { return execute(); }
  // The delivery of the kind; 0 for a kind outside 0-34.
  long execute();

  void setSuperCollection(CJavaSuperCollection* collection);
  // Sets the catalog collection, held with a reference until the action goes.
  void setCatalogCollection(CCatalogCollection* collection);
  // Sets the model and the serial number of its window.
  void setModel(CCategoryWrapper* model);
  // Sets the picture of kind 8, held with a reference until the action goes.
  void setPixmap(IPixmap* pixmap);

  CJavaEventManager* manager;
  long kind;
  long first = 0;
  long second = 0;
  CCategoryWrapper* categoryModel = nullptr;
  uint64_t categoryModelSerial = 0;  // taken with the model, on the thread that posts
  CXString text1, text2, text3;
  CCatalogCollection* catalogCollection = nullptr;  // held (setCatalogCollection)
  CThreadAction* completion = nullptr;  // kind 6: ends the cataloging run
  jobject javaListener = nullptr;       // a global reference its owner keeps
  GUID fieldID{};
  CCatalogView* catalogWindow = nullptr;
  IPixmap* pixmap = nullptr;               // kind 8: held (setPixmap)
  IPixmap** pixmapResult = nullptr;        // kind 8: where the plug-ins' picture goes
  // The serial number of the model's catalog window, taken when the event was
  // posted: the delivery finds the window again by it.
  long windowSerial = 0;

 private:
  long deliver(JNIEnv* env);
  long fireCatalogingFinished(JNIEnv* env);
  long fireMenuItemAction(JNIEnv* env);
  long fireUserManagementEvent(JNIEnv* env);
  long fireCatalogEvent(JNIEnv* env);
  long fireRecordSelectionChanged(JNIEnv* env);
  long fireCategorySelectionChanged(JNIEnv* env);
  long fireCategoryEvent(JNIEnv* env);
  long fireCatalogingAsset(JNIEnv* env);
  long fireCatalogingStarted(JNIEnv* env);
  // A new CCategoryCollection over the event's tree in a new wrapper that is
  // the caller's; null when either cannot be made.
  JCategoryCollection* newCategoryCollectionWrapper();
  // A Java CategoryCollection over the event's tree (a local reference).
  long newJavaCategoryCollection(JNIEnv* env, jobject* out);
  long fireThumbnailClicked(JNIEnv* env);
  long fireShowThumbnail(JNIEnv* env);
  long fireRecordEvent(JNIEnv* env);
  long fireNullSelections(JNIEnv* env);
  long runDefaultCommand();
  long removeCatalogFromCollectionWindow();

  CJavaSuperCollection* m_superCollection = nullptr;
};

// The Java application object (ui/Application.getInstance); 0 when the class
// or method is missing or the call threw (printed and cleared), else 1 with
// the object (which may be null) and its class.
long javaApplication(JNIEnv* env, jobject* application, jclass* applicationClass);
// A new Java ui/RecordCollection bound to the catalog window of that serial
// number; 0 when it cannot be made.
long newJavaRecordCollection(JNIEnv* env, long windowSerial, jobject* out, jclass* outClass);
// A pending Java exception is printed and cleared; 1 when there was one.
long checkJavaException(JNIEnv* env);
