#include "application/java/java_event_action.h"

#include "application/java/category_collection.h"
#include "application/java/toolbar.h"

#include "application/catalog/catalog_view.h"
#include "application/java/java_vm.h"
#include "application/java/record_collection.h"
#include "application/categories/category_host.h"
#include "application/categories/category_wrapper.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/core_natives.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/super_collection_object.h"

namespace {

constexpr const char* kSource = "JavaEventManager";
constexpr const char* kAuthenticationManager = "com/orvik/quorvel/usermanagement/AuthenticationManager";

// A class and one of its methods; false (the lookup's exception printed and
// cleared) when either is missing.
bool method(JNIEnv* env, const char* className, const char* name, const char* signature, jclass* c, jmethodID* m) {
  *m = javaMethod(env, className, name, signature, c);
  return *m != nullptr;
}
// The same through a cache of the call site, for the kinds that come by the thousand.
bool method(JNIEnv* env, JavaMethodCache& cache, jclass* c, jmethodID* m) {
  *m = cache.get(env, c);
  return *m != nullptr;
}

constexpr const char* kRecordCollection = "com/orvik/quorvel/ui/RecordCollection";
constexpr const char* kCategoryCollection = "com/orvik/quorvel/ui/CategoryCollection";
constexpr const char* kCatalogingProcess = "com/orvik/quorvel/ui/event/CatalogingProcess";
JavaMethodCache g_newRecordCollection{kRecordCollection, "<init>", "(I)V"};
JavaMethodCache g_newCategoryCollection{kCategoryCollection, "<init>", "(I)V"};

}  // namespace

long checkJavaException(JNIEnv* env) { return javaDescribeAndClear(env) ? 1 : 0; }

long javaApplication(JNIEnv* env, jobject* application, jclass* applicationClass) {
  *application = nullptr;
  *applicationClass = env->FindClass("com/orvik/quorvel/ui/Application");
  jmethodID get = *applicationClass
                      ? env->GetStaticMethodID(*applicationClass, "getInstance", "()Lcom/orvik/quorvel/ui/Application;")
                      : nullptr;
  if (!get) {
    checkJavaException(env);
    return 0;
  }
  *application = env->CallStaticObjectMethod(*applicationClass, get);
  return checkJavaException(env) ? 0 : 1;
}

CJavaEventAction::CJavaEventAction(long kind, CJavaEventManager* manager, bool waited)
    : CThreadAction(waited ? 1 : 0, waited ? 0 : 1), manager(manager), kind(kind) {}

CJavaEventAction::~CJavaEventAction() {
  delete completion;
  if (pixmap) pixmap->Release();
  if (catalogCollection) catalogCollection->Release();
  if (m_superCollection) m_superCollection->Release();
}

void CJavaEventAction::setCatalogCollection(CCatalogCollection* collection) {
  if (collection) collection->AddRef();
  if (catalogCollection) catalogCollection->Release();
  catalogCollection = collection;
}

void CJavaEventAction::setPixmap(IPixmap* picture) {
  if (picture) picture->AddRef();
  if (pixmap) pixmap->Release();
  pixmap = picture;
}

void CJavaEventAction::setModel(CCategoryWrapper* model) {
  categoryModel = model;
  categoryModelSerial = model ? model->serial() : 0;
  windowSerial = 0;
  auto* pane = model ? dynamic_cast<CP_Pane*>(model->getHost()) : nullptr;
  if (auto* window = pane ? dynamic_cast<CCatalogView*>(pane->GetContainingWindow()) : nullptr) windowSerial = window->getSerial();
}

void CJavaEventAction::setSuperCollection(CJavaSuperCollection* collection) {
  if (collection) collection->AddRef();
  if (m_superCollection) m_superCollection->Release();
  m_superCollection = collection;
}

long CJavaEventAction::execute() {
  if (kind < 0 || kind >= kJavaEventKinds || !manager) return 0;
  // These kinds draw or change windows: the event manager hands them to the
  // main thread, and anywhere else they do nothing.
  if ((kind == JE_SHOW_THUMBNAIL || kind == JE_MENU_ITEM_DEFAULT_ACTION || kind == JE_TOOLBAR_BUTTON_DEFAULT_ACTION ||
       kind == JE_CATALOG_CLOSED_OVER) &&
      !cthIsMainThread())
    return 0;
  switch (kind) {
    case JE_MENU_ITEM_DEFAULT_ACTION:
    case JE_TOOLBAR_BUTTON_DEFAULT_ACTION:
      return runDefaultCommand();
    case JE_CATALOG_CLOSED_OVER:
      return removeCatalogFromCollectionWindow();
    case JE_CATALOGING_FINISHED:
      // The run ends whether or not a plug-in listens.
      return fireCatalogingFinished(nullptr);
    default:
      break;
  }
  CJavaVM* vm = manager->vm();
  if (!vm || !vm->javaVM()) return 0;
  // Run by the VM thread's queue: its frame takes the references of the
  // delivery, and what Java threw is printed and cleared after it.
  JNIEnv* env = queueFrameEnvironment(this);
  if (env) return deliver(env);
  if (vm->javaVM()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) return 0;
  if (env->PushLocalFrame(16) != JNI_OK) {
    checkJavaException(env);
    return 0;
  }
  const long result = deliver(env);
  checkJavaException(env);
  env->PopLocalFrame(nullptr);
  return result;
}

long CJavaEventAction::deliver(JNIEnv* env) {
  switch (kind) {
    case JE_MENU_ITEM_ACTION:
      return fireMenuItemAction(env);
    case JE_TOOLBAR_BUTTON_ACTION:
      return fireToolbarButtonAction(env, first);
    case JE_CATALOG_OPENED:
    case JE_CATALOG_CLOSED:
    case JE_CATALOG_CLOSED_SYNC:
      return fireCatalogEvent(env);
    case JE_RECORD_SELECTION_CHANGED:
      return fireRecordSelectionChanged(env);
    case JE_CATEGORY_SELECTION_CHANGED:
      return fireCategorySelectionChanged(env);
    case JE_THUMBNAIL_CLICKED:
      return fireThumbnailClicked(env);
    case JE_SHOW_THUMBNAIL:
      return fireShowThumbnail(env);
    case JE_RECORD_ADDED:
    case JE_RECORD_MODIFIED:
    case JE_RECORD_DELETED:
      return fireRecordEvent(env);
    case JE_CATEGORY_ADDED:
    case JE_CATEGORY_MODIFIED:
    case JE_CATEGORY_DELETED:
      return fireCategoryEvent(env);
    case JE_CATALOGING_STARTED:
      return fireCatalogingStarted(env);
    case JE_ASSET_ADDED:
    case JE_ASSET_UPDATED:
    case JE_ASSET_IGNORED:
    case JE_ASSET_FAILED:
      return fireCatalogingAsset(env);
    default:
      if (kind >= JE_FIELD_ADDED && kind <= JE_ROLE_RENAMED) return fireUserManagementEvent(env);
      // Any other kind has no delivery into Java here.
      return 0;
  }
}

namespace {
// A new CRecordCollection bound to the catalog window of that serial number,
// in a new wrapper that is the caller's; null when either cannot be made.
JRecordCollection* newRecordCollectionWrapper(long windowSerial) {
  auto* made = new (std::nothrow) CRecordCollection;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), nullptr;
  const CInterfacePtr<CRecordCollection> collection(made);
  if (!collection->initialize(windowSerial, 0, 0)) return nullptr;
  JRecordCollection* wrapper = JRecordCollection::create(collection.get());
  if (!wrapper) uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  return wrapper;
}

// An event of the collection classes that come by the thousand, told to a new
// Java object around the wrapper in one call into Java: `deliver` is the
// class's static method that makes the object with the wrapper's new handle
// and calls its fire method of the event (0 added, 1 modified, 2 deleted)
// with the event's two numbers; one crossing per event rather than two. When
// the call threw, no object took the wrapper: it goes with its handle. What
// the fire method threw comes back and is left pending, as a call of it
// leaves it.
template <class Wrapper>
long fireThroughNewObject(JNIEnv* env, JavaMethodCache& deliver, CInterfacePtr<Wrapper>& wrapper, jint event, long first,
                          long second) {
  jclass c = nullptr;
  const jmethodID m = deliver.get(env, &c);
  const uint32_t handle = m && wrapper ? javaHandles().add(wrapper.get()) : 0;
  if (!handle) return 0;
  jobject thrown = env->CallStaticObjectMethod(c, m, static_cast<jint>(handle), event, static_cast<jint>(first),
                                               static_cast<jint>(second));
  if (env->ExceptionCheck()) {
    javaHandles().remove<Wrapper>(handle);
    javaDescribeAndClear(env);
    return 0;
  }
  wrapper.detach();  // the Java object's now
  if (thrown) {
    env->Throw(static_cast<jthrowable>(thrown));
    env->DeleteLocalRef(thrown);
  }
  return 1;  // the call was made, whatever Java threw
}

jint eventOfKind(long kind, long added, long modified) { return kind == added ? 0 : kind == modified ? 1 : 2; }
}  // namespace

long newJavaRecordCollection(JNIEnv* env, long windowSerial, jobject* out, jclass* outClass) {
  *out = nullptr;
  if (!g_newRecordCollection.get(env, outClass)) return 0;
  CInterfacePtr<JRecordCollection> wrapper;
  wrapper.attach(newRecordCollectionWrapper(windowSerial));
  // A constructor that threw made no object (to_jobject failed, and printed
  // and cleared it): an object made leaves no exception pending.
  if (!wrapper || !to_jobject(env, g_newRecordCollection, wrapper.get(), out)) return 0;
  wrapper.detach();  // the Java object's now
  return 1;
}

namespace {
// Calls a void method of the Application object; 0 when it is missing.
long callApplication(JNIEnv* env, const char* name, const char* signature, jobject arg, bool withInt = false, jint value = 0) {
  jobject application = nullptr;
  jclass c = nullptr;
  if (!javaApplication(env, &application, &c)) return 0;
  if (!application) return 1;
  jmethodID m = env->GetMethodID(c, name, signature);
  if (!m) return checkJavaException(env), 0;
  if (withInt)
    env->CallVoidMethod(application, m, value, arg);
  else
    env->CallVoidMethod(application, m, arg);
  return checkJavaException(env) ? 0 : 1;
}
}  // namespace

long CJavaEventAction::fireNullSelections(JNIEnv* env) {
  // With the last window gone the plug-ins hear that nothing is selected.
  long open = 1;
  class Count : public CThreadAction {
   public:
    Count() : CThreadAction(1, 0) {}
    long doAction() override {
      CApplicationHost* app = getApplicationHost();
      windows = app ? static_cast<long>(app->catalogWindows().list().size()) : 0;
      return 1;
    }
    long windows = 0;
  } count;
  if (count.executeInMainThreadInternal(nullptr, 0)) open = count.windows;
  if (open) return 1;
  const long a = callApplication(env, "fireRecordSelectionChanged", "(Lcom/orvik/quorvel/ui/RecordCollection;)V", nullptr);
  const long b = callApplication(env, "fireCategorySelectionChanged", "(Lcom/orvik/quorvel/ui/CategoryCollection;)V", nullptr);
  return a && b;
}

long CJavaEventAction::fireCatalogEvent(JNIEnv* env) {
  jobject application = nullptr;
  jclass c = nullptr;
  if (!javaApplication(env, &application, &c)) return 0;
  if (!application) return 1;
  const char* name = kind == JE_CATALOG_OPENED ? "fireCatalogOpened" : kind == JE_CATALOG_CLOSED ? "fireCatalogClosed"
                                                                                                : "fireCatalogClosedSync";
  jmethodID m = env->GetMethodID(c, name, "(ILcom/orvik/quorvel/ui/RecordCollection;)V");
  if (!m) return checkJavaException(env), 0;
  jobject rc = nullptr;
  jclass rcClass = nullptr;
  if (!newJavaRecordCollection(env, windowSerial, &rc, &rcClass)) return 0;
  env->CallVoidMethod(application, m, static_cast<jint>(first), rc);
  env->DeleteLocalRef(rc);
  long result = checkJavaException(env) ? 0 : 1;
  if (kind != JE_CATALOG_OPENED && !fireNullSelections(env)) result = 0;
  return result;
}

long CJavaEventAction::fireRecordSelectionChanged(JNIEnv* env) {
  jobject rc = nullptr;
  jclass rcClass = nullptr;
  if (!newJavaRecordCollection(env, windowSerial, &rc, &rcClass)) return env->ExceptionCheck() ? 0 : 1;
  if (jmethodID m = env->GetMethodID(rcClass, "fireSelectionChanged", "()V"))
    env->CallVoidMethod(rc, m);
  checkJavaException(env);
  const long result = callApplication(env, "fireRecordSelectionChanged", "(Lcom/orvik/quorvel/ui/RecordCollection;)V", rc);
  env->DeleteLocalRef(rc);
  return result;
}

JCategoryCollection* CJavaEventAction::newCategoryCollectionWrapper() {
  // A collection for the event has no owner; it finds its tree again when used.
  auto* made = new (std::nothrow) CCategoryCollection;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), nullptr;
  const CInterfacePtr<CCategoryCollection> collection(made);
  collection->initialize(nullptr, windowSerial, categoryModel, categoryModelSerial, 0);
  JCategoryCollection* wrapper = JCategoryCollection::create(collection.get());
  if (!wrapper) uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  return wrapper;
}

long CJavaEventAction::newJavaCategoryCollection(JNIEnv* env, jobject* out) {
  *out = nullptr;
  CInterfacePtr<JCategoryCollection> wrapper;
  wrapper.attach(newCategoryCollectionWrapper());
  if (!wrapper || !to_jobject(env, g_newCategoryCollection, wrapper.get(), out)) return 0;
  wrapper.detach();  // the Java object's now
  return 1;
}

long CJavaEventAction::fireCategoryEvent(JNIEnv* env) {
  static JavaMethodCache deliver{kCategoryCollection, "fireCategoryEvent", "(IIII)Ljava/lang/Throwable;",
                                 JavaMethodCache::kStatic};
  CInterfacePtr<JCategoryCollection> wrapper;
  wrapper.attach(newCategoryCollectionWrapper());
  return fireThroughNewObject(env, deliver, wrapper, eventOfKind(kind, JE_CATEGORY_ADDED, JE_CATEGORY_MODIFIED), first,
                              second);
}

long CJavaEventAction::fireCatalogingStarted(JNIEnv* env) {
  if (!manager->catalogingListener()) return 1;
  jobject application = nullptr;
  jclass c = nullptr;
  if (!javaApplication(env, &application, &c)) return 0;
  if (!application) return 1;
  jmethodID m = env->GetMethodID(c, "fireCatalogingStarted", "(ILcom/orvik/quorvel/CatalogCollection;)V");
  if (!m) return checkJavaException(env), 0;
  jobject collection = nullptr;
  if (catalogCollection && !corenatives::lendJava(env, "CatalogCollection", catalogCollection, &collection)) return 0;
  env->CallVoidMethod(application, m, static_cast<jint>(first), collection);
  return checkJavaException(env) ? 0 : 1;
}

long CJavaEventAction::fireCatalogingAsset(JNIEnv* env) {
  jobject application = nullptr;
  jclass c = nullptr;
  if (!javaApplication(env, &application, &c)) return 0;
  if (!application) return 1;
  jmethodID get = env->GetMethodID(c, "getCatalogingProcess", "(I)Lcom/orvik/quorvel/ui/event/CatalogingProcess;");
  jobject process = get ? env->CallObjectMethod(application, get, static_cast<jint>(first)) : nullptr;
  if (checkJavaException(env) || !get) return 0;
  // No plug-in follows this run.
  if (!process) return 1;
  static JavaMethodCache fire[] = {
      {kCatalogingProcess, "fireAssetAdded", "(Lcom/orvik/quorvel/CatalogCollection;Ljava/lang/String;I)V"},
      {kCatalogingProcess, "fireAssetUpdated", "(Lcom/orvik/quorvel/CatalogCollection;Ljava/lang/String;I)V"},
      {kCatalogingProcess, "fireAssetIgnored", "(Lcom/orvik/quorvel/CatalogCollection;Ljava/lang/String;)V"},
      {kCatalogingProcess, "fireAssetFailed", "(Lcom/orvik/quorvel/CatalogCollection;Ljava/lang/String;Ljava/lang/String;)V"}};
  jclass pc = nullptr;
  jmethodID m = nullptr;
  if (!method(env, fire[kind - JE_ASSET_ADDED], &pc, &m)) return 0;
  jstring name = nullptr, message = nullptr;
  if (!to_jstring(env, text1, &name) || (kind == JE_ASSET_FAILED && !to_jstring(env, text3, &message))) return 0;
  // The run's catalog collection when it gave one (a count for the Java object).
  jobject collection = nullptr;
  if (catalogCollection && !corenatives::lendJava(env, "CatalogCollection", catalogCollection, &collection)) return 0;
  if (kind == JE_ASSET_ADDED || kind == JE_ASSET_UPDATED) {
    // The listener finds the asset's record in the collection: one the run's
    // collection does not hold yet is in it for the time of the call.
    long held = 1;
    const auto record = static_cast<int32_t>(second);
    if (catalogCollection && (!catalogCollection->containsRecordByID(record, &held) ||
                              (!held && !catalogCollection->addRecordByID(record))))
      return 0;
    env->CallVoidMethod(process, m, collection, name, static_cast<jint>(second));
    return held || catalogCollection->removeRecordByID(record) ? 1 : 0;
  }
  if (kind == JE_ASSET_IGNORED)
    env->CallVoidMethod(process, m, collection, name);
  else
    env->CallVoidMethod(process, m, collection, name, message);
  return 1;  // the call was made, whatever Java threw
}

long CJavaEventAction::fireCategorySelectionChanged(JNIEnv* env) {
  jobject cc = nullptr;
  if (!newJavaCategoryCollection(env, &cc)) return 0;
  jclass c = env->GetObjectClass(cc);
  if (jmethodID m = c ? env->GetMethodID(c, "fireSelectionChanged", "()V") : nullptr) env->CallVoidMethod(cc, m);
  checkJavaException(env);
  if (c) env->DeleteLocalRef(c);
  const long result =
      callApplication(env, "fireCategorySelectionChanged", "(Lcom/orvik/quorvel/ui/CategoryCollection;)V", cc);
  env->DeleteLocalRef(cc);
  return result;
}

long CJavaEventAction::fireThumbnailClicked(JNIEnv* env) {
  jobject rc = nullptr;
  jclass rcClass = nullptr;
  if (!newJavaRecordCollection(env, windowSerial, &rc, &rcClass)) return env->ExceptionCheck() ? 0 : 1;
  jmethodID m = env->GetMethodID(rcClass, "fireThumbnailClicked", "(I)V");
  if (m) env->CallVoidMethod(rc, m, static_cast<jint>(first));
  env->DeleteLocalRef(rc);
  return m && !checkJavaException(env) ? 1 : 0;
}

// The plug-ins' picture for a record's thumbnail: the record's own picture
// goes to them as a pack of its pixels, and the pack they answer with, if
// any, becomes the picture drawn in its place.
long CJavaEventAction::fireShowThumbnail(JNIEnv* env) {
  if (pixmapResult) *pixmapResult = nullptr;
  if (!manager->showThumbnailHandler()) return 1;
  jclass rcClass = nullptr;
  jmethodID m = nullptr;
  if (!method(env, "com/orvik/quorvel/ui/RecordCollection", "fireShowThumbnail",
              "(ILcom/orvik/quorvel/Pack;)Lcom/orvik/quorvel/Pack;", &rcClass, &m))
    return 0;
  jobject rc = nullptr;
  if (!newJavaRecordCollection(env, windowSerial, &rc, &rcClass)) return 0;
  if (!pixmap) return 1;
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  CPack contents;
  if (FAILED(pixmap->GetInfo(&depth, &width, &height)) || FAILED(pixmap->GetNativePixels(&pixels)) ||
      !opmPixmapPackOfPixels(pixels, width, height, &contents))
    return 0;
  CInterfacePtr<COrvikPackage> package;
  package.attach(COrvikPackage::create(contents));
  if (!package) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JavaEventManager", __LINE__);
    return 0;
  }
  jobject given = nullptr;
  if (!to_jobject(env, "Pack", package.get(), &given)) return 0;
  package.detach();  // the Java object's now
  jobject answer = env->CallObjectMethod(rc, m, static_cast<jint>(first), given);
  IPixmap* picture = nullptr;
  long result = 1;
  COrvikPackage* shown = nullptr;
  if (!checkJavaException(env) && answer && getNativeObject(env, answer, &shown, 1) && shown) {
    picture = opmPixmapFromPack(shown->contents());
    result = picture ? 1 : 0;
  }
  // The record's picture was lent for the call: a window asks at every
  // redraw, and no plug-in is to keep the pack of each.
  jclass packClass = env->GetObjectClass(given);
  if (jmethodID finalize = packClass ? env->GetMethodID(packClass, "finalizeNative", "()V") : nullptr)
    env->CallVoidMethod(given, finalize);
  checkJavaException(env);
  if (pixmapResult) *pixmapResult = picture;
  else if (picture) picture->Release();
  return result;
}

long CJavaEventAction::fireRecordEvent(JNIEnv* env) {
  static JavaMethodCache deliver{kRecordCollection, "fireRecordEvent", "(IIII)Ljava/lang/Throwable;",
                                 JavaMethodCache::kStatic};
  CInterfacePtr<JRecordCollection> wrapper;
  wrapper.attach(newRecordCollectionWrapper(windowSerial));
  return fireThroughNewObject(env, deliver, wrapper, eventOfKind(kind, JE_RECORD_ADDED, JE_RECORD_MODIFIED), first, second);
}

long CJavaEventAction::fireCatalogingFinished(JNIEnv*) {
  long result = 1;
  CJavaVM* vm = manager->vm();
  JNIEnv* env = nullptr;
  if (manager->catalogingListener() && vm && vm->javaVM() &&
      vm->javaVM()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK && env &&
      env->PushLocalFrame(8) == JNI_OK) {
    jobject application = nullptr;
    jclass c = nullptr;
    jmethodID m = nullptr;
    if (!javaApplication(env, &application, &c)) {
      result = 0;
    } else if (application) {
      m = env->GetMethodID(c, "fireCatalogingFinished", "(I)V");
      if (m) env->CallVoidMethod(application, m, static_cast<jint>(first));
      result = m && !checkJavaException(env) ? 1 : 0;
      checkJavaException(env);
    }
    env->PopLocalFrame(nullptr);
  }
  // The run's own end, after Java heard it.
  if (CThreadAction* done = completion) {
    completion = nullptr;
    if (!done->executeInMainThreadInternal(nullptr, 0) && !done->wasHandedOver()) delete done;
  }
  return result;
}

long CJavaEventAction::fireMenuItemAction(JNIEnv* env) {
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  CUI_MenuItem* item = bar ? bar->getMenuItemByCommand(first) : nullptr;
  if (!item) return 0;
  CInterfacePtr<JQuorvelMenuItem> wrapper;
  wrapper.attach(JQuorvelMenuItem::create(item));
  if (!wrapper) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    return 0;
  }
  jobject javaItem = nullptr;
  if (!to_jobject(env, "ui/MenuItem", wrapper.get(), &javaItem)) return 0;
  wrapper.detach();  // the Java object's now
  jclass c = nullptr;
  jmethodID m = nullptr;
  if (!method(env, "com/orvik/quorvel/ui/MenuItem", "fireHandleAction", "()V", &c, &m)) return 0;
  env->CallVoidMethod(javaItem, m);
  env->DeleteLocalRef(javaItem);
  return 1;  // the call was made, whatever Java threw
}

long CJavaEventAction::fireUserManagementEvent(JNIEnv* env) {
  if (!javaListener) return 0;
  const char* name = nullptr;
  const bool field = kind <= JE_FIELD_UPDATED;
  switch (kind) {
    case JE_FIELD_ADDED: name = "fireFieldAdded"; break;
    case JE_FIELD_DELETED: name = "fireFieldDeleted"; break;
    // A changed field goes to the field method, not to the one of users.
    case JE_FIELD_UPDATED: name = "fireFieldUpdated"; break;
    case JE_USER_ADDED: name = "fireUserAdded"; break;
    case JE_USER_DELETED: name = "fireUserDeleted"; break;
    case JE_USER_UPDATED: name = "fireUserUpdated"; break;
    case JE_ROLE_ADDED: name = "fireRoleAdded"; break;
    case JE_ROLE_DELETED: name = "fireRoleDeleted"; break;
    case JE_ROLE_UPDATED: name = "fireRoleUpdated"; break;
    case JE_ROLE_RENAMED: name = "fireRoleRenamed"; break;
    default: return 0;
  }
  const char* signature = field ? "(Lcom/orvik/quorvel/GUID;)V"
                          : kind == JE_ROLE_RENAMED ? "(Ljava/lang/String;Ljava/lang/String;)V"
                                                    : "(Ljava/lang/String;)V";
  jclass c = nullptr;
  jmethodID m = nullptr;
  if (!method(env, kAuthenticationManager, name, signature, &c, &m)) return 0;
  if (field) {
    jobject guid = nullptr;
    if (!to_jGUID(env, fieldID, &guid)) return 0;
    env->CallVoidMethod(javaListener, m, guid);
  } else {
    jstring a = nullptr, b = nullptr;
    if (!to_jstring(env, text1, &a)) return 0;
    if (kind == JE_ROLE_RENAMED) {
      if (!to_jstring(env, text2, &b)) return 0;
      env->CallVoidMethod(javaListener, m, a, b);
    } else {
      env->CallVoidMethod(javaListener, m, a);
    }
  }
  return checkJavaException(env) ? 0 : 1;
}

long CJavaEventAction::runDefaultCommand() {
  g_defaultActionRunning = 1;
  if (CP_M_Commander* target = CP_M_Commander::gCurrentTarget) {
    auto* attachable = dynamic_cast<CP_M_EventHandlerAttachable*>(target);
    if (!attachable || attachable->DoEventAttachments(kCP_EventKindMenuCommand, first, nullptr)) target->DoMenuCommand(first);
  } else if (CP_M_Commander* root = applicationCommander()) {
    root->DoMenuCommand(first);
  }
  g_defaultActionRunning = 0;
  return 1;
}

long CJavaEventAction::removeCatalogFromCollectionWindow() {
  CApplicationHost* app = getApplicationHost();
  if (!catalogWindow && app) app->catalogWindows().findCatalogWindowBySerial(windowSerial, &catalogWindow);
  if (!catalogWindow) return 1;
  CSuperCollection* collection = catalogWindow->getCollection();
  if (!collection) return 0;
  const long before = collection->countCatalogs();
  const long removed = collection->removeCatalogByID(static_cast<int32_t>(first));
  if (removed && before > 1) catalogWindow->setModified(1);
  return removed;
}
