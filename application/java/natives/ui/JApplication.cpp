// The natives of com/orvik/quorvel/ui/Application over the client's
// application object (quorvel_application.h): its windows and folders, help,
// its menu bar, toolbar and list of record collections.
#include <mutex>

#include "application/catalog/catalog_windows.h"
#include "application/java/java_event_manager.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/toolbar_natives.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/record_collection.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/app_help.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/win32/user/user.h"

namespace {

// The application object of a Java object, or null.
CQuorvelApplication* applicationOf(JNIEnv* env, jobject object) {
  // The peer stored in the Java object is the JQuorvelApplication wrapper, and the application is
  // reached through it. Callers must test the result before use.
  return wrappedObject<JQuorvelApplication, CQuorvelApplication>(env, object);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelApplication>(env, self);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_Application_isEqual__Lcom_orvik_quorvel_ui_Application_2(
    JNIEnv* env, jobject self, jobject other) {
  return peersEqual<JQuorvelApplication, CQuorvelApplication>(
      env, self, other, [](CQuorvelApplication* a, CQuorvelApplication* b) { return a->equals(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Application_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JQuorvelApplication, CQuorvelApplication>(env, self);
}

namespace {

// The caller's reference on the collection stays the caller's: both users release theirs after
// this call, whether or not a Java object was made.
jobject javaCollection(JNIEnv* env, CRecordCollection* collection) {
  return newJavaPeer<JRecordCollection>(env, "ui/RecordCollection", collection);
}

// Runs an opening operation on the user-interface thread (directly when on
// it) and ends the native call with its record collection for Java, or null.
jobject openedCollection(CNativeCall& frame, CQuorvelApplicationAction& action, CRecordCollection*& collection) {
  // The action writes its result through a pointer to a variable on the caller's stack, and that
  // variable is read on the next line. So the action has to have run to its end here, on either
  // path; it cannot merely be queued.
  const long ok = cthIsMainThread() ? action.doAction() : action.executeInMainThreadInternal(nullptr, 0);
  // Both are needed: an operation that reports success but hands out no collection also gives
  // null, and so fails the native below.
  jobject out = ok && collection ? javaCollection(frame.env(), collection) : nullptr;
  // Released whatever ok says, so a collection handed out by an operation that then failed is not
  // leaked. It must come after the Java object is made, which still uses the pointer.
  if (collection) collection->Release();
  frame.end(out != nullptr);
  return out;
}

// Opens a record collection from a path with an operation run on the
// user-interface thread.
jobject openCollection(JNIEnv* env, jobject self, jstring path, long opcode) {
  // The frame comes first, so that errors of the peer lookup and of the text conversion are
  // collected too and can reach Java as the exception's error.
  CNativeCall frame(env);
  CQuorvelApplication* app = applicationOf(env, self);
  CXString text;
  // The explicit end(0) is what makes Java see an exception: a frame left to its destructor closes
  // as succeeded, and Java would get a bare null.
  if (!app || !to_CXString(env, path, &text)) return frame.end(0), nullptr;
  // Must start as null, since openedCollection takes a null here to mean that nothing was opened
  // and nothing is to be released.
  CRecordCollection* collection = nullptr;
  CQuorvelApplicationAction action(opcode, app, text, &collection);
  return openedCollection(frame, action, collection);
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getCurrentRecordCollection__(JNIEnv* env,
                                                                                                      jobject self) {
  CNativeCall frame(env);
  jobject out = nullptr;
  if (CQuorvelApplication* app = applicationOf(env, self)) {
    // No front window gives null, and no failure.
    CErrorModeScope quiet(kErrModeSilent, "JQuorvelApplication", __LINE__);
    CRecordCollection* collection = nullptr;
    // On success the collection comes with a reference for this native, given back once the Java
    // object has been made.
    if (app->getCurrentRecordCollection(&collection)) {
      out = javaCollection(env, collection);
      collection->Release();
    }
  }
  // Ends as succeeded on every path, so a Java object without an application also gives null
  // rather than an exception.
  frame.end(1);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getParent__(JNIEnv* env, jobject) {
  CNativeCall frame(env);
  frame.end(1);
  return nullptr;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_useCustomCatalogingListener__Z(JNIEnv* env,
                                                                                                     jobject self,
                                                                                                     jboolean flag) {
  CNativeCall frame(env);
  CQuorvelApplication* app = applicationOf(env, self);
  // Without an application the && gives 0, which fails the native. The flag is brought to exactly
  // 1 or 0 before it goes to the core.
  frame.end(app && app->setUseCustomCatalogingListener(flag ? 1 : 0));
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_newRecordCollection__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring path) {
  // Differs from openCollectionN only in the operation number, 0 here and 3 there, by which the
  // action chooses what to do with the path.
  return openCollection(env, self, path, 0);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_openCollectionN__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring path) {
  return openCollection(env, self, path, 3);
}

// A new window of a server over a catalog collection of one of its catalogs.
extern "C" JNIEXPORT jobject JNICALL
Java_com_orvik_quorvel_ui_Application_newRecordCollection1__Lcom_orvik_quorvel_Server_2Lcom_orvik_quorvel_CatalogCollection_2(
    JNIEnv* env, jobject self, jobject server, jobject records) {
  CNativeCall frame(env);
  CQuorvelApplication* app = applicationOf(env, self);
  // Each lookup runs only if the one before it succeeded, so just the first missing argument is
  // reported: with no server, the catalog collection is not looked at. Testing c alone then covers
  // the application, the server and the collection.
  CServer* s = app ? corenatives::argumentPeer<CServer>(env, server, "server") : nullptr;
  CCatalogCollection* c = s ? corenatives::argumentPeer<CCatalogCollection>(env, records, "catalog collection") : nullptr;
  if (!c) return frame.end(0), nullptr;
  CRecordCollection* collection = nullptr;
  CQuorvelApplicationAction action(app, s, c, &collection);
  return openedCollection(frame, action, collection);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_showHelp__Ljava_lang_String_2(JNIEnv* env, jobject,
                                                                                                     jstring topic) {
  CNativeCall frame(env);
  CXString text;
  // Help is asked for only once the topic has been converted; a failure of either step fails the
  // native.
  const long ok = to_CXString(env, topic, &text) && CApplicationMgr::ShowHelp(text.getUTF8().c_str(), ospGetProgramDir());
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_quit__(JNIEnv* env, jobject) {
  CNativeCall frame(env);
  // The main window's close, through its queue, as the window manager's close would.
  HWND main = CP_MDIMainWindow::gInstance ? CP_MDIMainWindow::gInstance->GetFrameWindow() : nullptr;
  // Posted, not sent: the call returns to Java before the window has handled the close, and does
  // not wait for the user-interface thread.
  if (main) PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Success says only that the request was made; without a main window nothing is posted and Java
  // hears no error.
  frame.end(1);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_setModal1__Z(JNIEnv* env, jobject self,
                                                                                   jboolean flag) {
  CNativeCall frame(env);
  CQuorvelApplication* app = applicationOf(env, self);
  frame.end(app && app->setModal(flag ? 1 : 0));
}

extern "C" JNIEXPORT void JNICALL
Java_com_orvik_quorvel_ui_Application_fireCatalogClosedOver__ILcom_orvik_quorvel_ui_RecordCollection_2(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint catalogId,
                                                                                                      jobject records) {
  CNativeCall frame(env);
  CQuorvelApplication* app = applicationOf(env, self);
  JRecordCollection* wrapper = nullptr;
  // The records object must lead to a wrapper, and the wrapper to a collection; a break anywhere
  // in that chain leaves null and fails the native.
  CRecordCollection* collection =
      app && getNativeObject(env, records, &wrapper, 0) && wrapper ? wrapper->object() : nullptr;
  long ok = collection != nullptr;
  if (ok) {
    // Without an event manager there is nobody to notify: ok stays 1 and the native succeeds. Only
    // a post that was tried can change it.
    CJavaEventManager* manager = app->application() ? javaEventManager() : nullptr;
    // The event carries two numbers, the catalog ID and the window's serial, and no pointer to the
    // collection, so posting needs no reference on it.
    if (manager) ok = manager->postCatalogClosedOver(catalogId, collection->windowSerial());
  }
  frame.end(ok);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getMenuBar__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  JQuorvelApplication* app = nullptr;
  // The application is only a precondition here: the bar comes from CUI_MenuBar::Instance(), not
  // from the application object.
  CUI_MenuBar* bar = getNativeObject(env, self, &app, 0) && app && app->object() ? CUI_MenuBar::Instance() : nullptr;
  jobject out = bar ? newJavaPeer<JQuorvelMenuBar>(env, "ui/MenuBar", bar) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getToolbar__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // As with the menu bar, the application is only checked for; the toolbar maker is not given it.
  jobject out = wrappedObject<JQuorvelApplication, CQuorvelApplication>(env, self) ? toolbarnatives::newJavaToolbar(env) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getRecordCollections__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  JQuorvelApplication* app = nullptr;
  CQuorvelApplication* object = getNativeObject(env, self, &app, 0) && app ? app->object() : nullptr;
  // Holds this native's reference on the list and drops it on return, whether or not the Java
  // object could be made.
  CInterfacePtr<CRecordCollections> list;
  jobject out = object && object->getRecordCollections(list.put()) ? newJavaPeer<JRecordCollections>(env, "ui/RecordCollections", list.get())
                                                              : nullptr;
  // Unlike in getCurrentRecordCollection, a null result is a failure here and throws.
  frame.end(out != nullptr);
  return out;
}
