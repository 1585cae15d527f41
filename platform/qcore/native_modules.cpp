#include "platform/qcore/native_modules.h"

#include <filesystem>
#include <new>

#include "platform/com/class_objects.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_action_interfaces.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "NativeModules";
// The user selection of a folder (IAssetStore::SelectByUser).
constexpr LONG kSelectFolder = 4;

long notSupported(const std::string& module, const std::string& what) {
  return qcReportStatus(fail(Error::InvalidArgument, "the module " + module + " has no " + what + ": not supported"),
                        kSource, __LINE__);
}

long failed(Error code, const std::string& text) { return qcReportStatus(fail(code, text), kSource, __LINE__); }

// The bytes of a stream from its start; false when it cannot be read.
bool streamContents(IDataStream* stream, Bytes* out) {
  ULONGLONG size = 0;
  if (!stream || FAILED(stream->getSize(&size)) || FAILED(stream->setPos(0))) return false;
  out->resize(static_cast<size_t>(size));
  return out->empty() || SUCCEEDED(stream->read(out->data(), out->size()));
}

}  // namespace

CNativeModule::CNativeModule(CQuorvelSession* session, CModelObject* parent, const GUID& uid, Kind kind, std::string name)
    : CModelObject(kClass, session, 0, parent, nullptr, kind, 0), uid_(uid), kind_(kind), name_(std::move(name)) {}

CNativeModule* CNativeModule::create(CQuorvelSession* session, CModelObject* parent, const GUID& uid, Kind kind,
                                     std::string name) {
  return admit(new (std::nothrow) CNativeModule(session, parent, uid, kind, std::move(name)));
}

long CNativeModule::getName(uint8_t language, std::string* name) const {
  *name = qcModuleName(uid_, language, name_);
  return 1;
}

long CNativeModule::showAboutDialog() const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module)
    return qcReportStatus(fail(Error::NotFound, "the module " + name_ + " cannot be loaded"), kSource, __LINE__);
  module->ShowAbout(nullptr);
  module->Release();
  return 1;
}

// The module's component made and started as the core starts it: a store
// module with the session's asset store manager, a filter with none.
IPlugInModule* CNativeModule::startedModule() const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module) return nullptr;
  IUnknown* manager = nullptr;
  CAppEnv* env = nullptr;
  if (kind_ == kAssetStoreModule && getQuorvelSession() && getQuorvelSession()->getAppEnv("", &env, 0))
    manager = env->getAssetStoreMgr();
  const HRESULT hr = module->Init(manager, nullptr);
  if (env) env->Release();
  if (hr < 0) {
    module->Release();
    return nullptr;
  }
  return module;
}

// The storage an asset store module works on: the store it registered with
// the session's manager, or, for a module that registers none (the native
// file asset store module wraps the native file store), the native file
// store. A new reference; null, reported, for filters.
IAssetStore* CNativeModule::storage(const char* what) const {
  if (kind_ != kAssetStoreModule) {
    notSupported(name_, what);
    return nullptr;
  }
  CAppEnv* env = nullptr;
  if (!getQuorvelSession() || !getQuorvelSession()->getAppEnv("", &env, 0) || !env->getAssetStoreMgr()) {
    if (env) env->Release();
    failed(Error::NotFound, "the session has no asset store manager");
    return nullptr;
  }
  IAssetStore* store = nullptr;
  if (env->getAssetStoreMgr()->GetStore(uid_, &store) < 0 || !store)
    env->getAssetStoreMgr()->GetStore(kNativeFileStorage, &store);
  env->Release();
  if (!store) failed(Error::NotFound, "the storage of the module " + name_ + " cannot be reached");
  return store;
}

// Whether every part of a reference is of the module's storage.
bool CNativeModule::ownsReference(const AssetRef& ref) const {
  if (ref.empty()) return false;
  for (const AssetRefPart& p : ref.parts)
    if (!(p.storage == kNativeFileStorage || p.storage == uid_)) return false;
  return true;
}

long CNativeModule::showSetupDialog(IPack* /*input*/, IPack** output) const {
  *output = nullptr;
  IPlugInModule* module = startedModule();
  if (!module) return failed(Error::NotFound, "the module " + name_ + " cannot be loaded");
  LONG changed = 0;
  const bool has = module->HasSetup() == S_OK;
  const HRESULT hr = has ? module->GetSetup(&changed) : E_NOTIMPL;
  module->Release();
  if (!has) return notSupported(name_, "preferences dialog");
  if (hr < 0) return failed(Error::Storage, "the preferences dialog of the module " + name_ + " failed");
  return 1;
}

// Whether the module's filter gives a format of that index among the
// registered formats; reported when not.
bool CNativeModule::formatExists(long formatIndex) const {
  long count = 0;
  if (kind_ == kFilterModule) {
    CAssetFormats known = CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
    for (long i = 0; i < known.countAssetFormat(); ++i)
      if (known.getAssetFormat(i)->getFilterClassUID() == uid_) ++count;
  }
  if (formatIndex >= 0 && formatIndex < count) return true;
  failed(Error::NotFound, "the module " + name_ + " gives no asset format " + std::to_string(formatIndex) + " (it gives " +
                              std::to_string(count) + ")");
  return false;
}

long CNativeModule::hasFormatPreferencesDialog(IPack*, long formatIndex, long* has) const {
  *has = 0;
  return formatExists(formatIndex) ? 1 : 0;
}

long CNativeModule::showFormatPreferencesDialog(IPack*, long formatIndex, IPack** output) const {
  *output = nullptr;
  if (!formatExists(formatIndex)) return 0;
  return notSupported(name_, "format preferences dialog");
}

// The started module's parameters dialog (a new reference) when it has one.
IParametersDialog* CNativeModule::parametersDialog() const {
  IPlugInModule* module = startedModule();
  if (!module) return nullptr;
  IParametersDialog* dialog = nullptr;
  LONG has = 0;
  if (module->QueryInterface(IID_IParametersDialog, reinterpret_cast<void**>(&dialog)) >= 0 &&
      (dialog->HasParametersDialog(&has) < 0 || !has)) {
    dialog->Release();
    dialog = nullptr;
  }
  module->Release();
  return dialog;
}

long CNativeModule::hasParametersDialog() const {
  IParametersDialog* dialog = parametersDialog();
  if (dialog) dialog->Release();
  return dialog ? 1 : 0;
}

long CNativeModule::showParametersDialog(IPack* input, IPack** output) const {
  *output = nullptr;
  CInterfacePtr<IParametersDialog> dialog;
  dialog.attach(parametersDialog());
  if (!dialog) return notSupported(name_, "parameters dialog");
  CInterfacePtr<IPackSDK> parameters;
  if (input && input->QueryInterface(IID_IPackSDK, parameters.putVoid()) < 0)
    return failed(Error::InvalidArgument, "the parameters are not a pack");
  COrvikPackage* result = COrvikPackage::create();
  if (!result) return failed(Error::Storage, "no pack can be made");
  // A cancelled dialog leaves the result empty (the module tells of the
  // cancel in an error that is not one to show).
  std::vector<uerError> told;
  uerBeginCollectingErrors();
  const HRESULT hr = dialog->ShowParametersDialog(parameters.get(), result);
  told = uerEndCollectingErrors(false);
  if (hr < 0) {
    result->Release();
    for (const uerError& e : told) uerNoModuleErr_func(e.code, e.module.c_str(), e.text.getUTF8().c_str(), 0, 0,
                                                         e.product.c_str(), e.source.c_str(), e.line);
    return failed(Error::Storage, "the parameters dialog of the module " + name_ + " failed");
  }
  if (result->contents().count() == 0) {
    result->Release();
    return 1;
  }
  *output = result;
  return 1;
}

long CNativeModule::canBrowseForAsset(long folder, long /*write*/) const {
  if (kind_ != kAssetStoreModule || !folder) return 0;
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  IAssetStore* store = storage("way to browse");
  if (!store) return 0;
  const long can = store->SelectionKind(kSelectFolder) == S_OK ? 1 : 0;
  store->Release();
  return can;
}

long CNativeModule::browseForAsset(long folder, long write, const std::string& prompt, const std::string&,
                                   CAsset** out) const {
  *out = nullptr;
  if (kind_ == kAssetStoreModule && !folder)
    return failed(Error::InvalidArgument, "the module " + name_ + " lets the user choose folders, not files");
  IAssetStore* store = storage("way to browse");
  if (!store) return 0;
  if (!canBrowseForAsset(folder, write)) {
    store->Release();
    return notSupported(name_, "way to browse");
  }
  IAssetAccess* picked = nullptr;
  const HRESULT hr = store->SelectByUser(kSelectFolder, CXString::fromUTF8(prompt).getUChars(), &picked);
  if (hr == E_ABORT || (hr >= 0 && !picked)) {  // the user chose nothing
    store->Release();
    return 1;
  }
  if (hr < 0) {
    store->Release();
    return failed(Error::Storage, "the module " + name_ + " could not let the user choose a folder");
  }
  IAssetRef* ref = nullptr;
  IDataStream* bytes = dstNewMemoryStream();
  AssetRef chosen;
  Bytes data;
  const bool ok = bytes && store->ReferenceOfAccess(picked, &ref) >= 0 && ref && ref->WriteToStream(bytes) >= 0 &&
                  streamContents(bytes, &data) && assetRefDecode(data, &chosen);
  store->Release();
  if (ref) ref->Release();
  if (bytes) bytes->Release();
  picked->Release();
  if (!ok) return failed(Error::Storage, "the folder chosen in the module " + name_ + " has no reference");
  *out = CAsset::create(getQuorvelSession(), const_cast<CNativeModule*>(this), chosen);
  return *out ? 1 : failed(Error::Storage, "no more asset objects can be made");
}

long CNativeModule::createAssetReferenceData(const CAsset* asset, IDataStream** stream) const {
  *stream = nullptr;
  if (!asset) return failed(Error::InvalidArgument, "no asset given");
  IAssetStore* store = storage("asset reference data");
  if (!store) return 0;
  const std::string path = assetRefFilePath(asset->reference());
  IAssetAccess* access = path.empty() ? nullptr : qcNewFileAccess(path);
  IAssetRef* ref = nullptr;
  IDataStream* data = dstNewMemoryStream();
  const bool ok = access && data && store->ReferenceOfAccess(access, &ref) >= 0 && ref && ref->WriteToStream(data) >= 0 &&
                  data->setPos(0) >= 0;
  store->Release();
  if (access) access->Release();
  if (ref) ref->Release();
  if (!ok) {
    if (data) data->Release();
    return failed(Error::InvalidArgument, path.empty() ? "the asset is not a file of the storage of the module " + name_
                                                       : "the storage of the module " + name_ + " cannot refer to " + path);
  }
  *stream = data;
  return 1;
}

long CNativeModule::resolveAssetReferenceData(IDataStream* stream, long mustExist, CAsset* parent, CAsset** out) {
  *out = nullptr;
  IAssetStore* store = storage("asset reference data");
  if (!store) return 0;
  IAssetRef* ref = nullptr;
  Bytes data;
  AssetRef resolved;
  const bool read = stream && stream->setPos(0) >= 0 && store->ReferenceFromStream(stream, &ref) >= 0 && ref;
  store->Release();
  if (ref) ref->Release();
  if (!read || !streamContents(stream, &data) || !assetRefDecode(data, &resolved) || !ownsReference(resolved))
    return failed(Error::InvalidArgument, "the data is no asset reference of the storage of the module " + name_);
  if (mustExist) {
    const std::string path = assetRefFilePath(resolved);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
      return failed(Error::FileNotFound, "the asset the reference data names is not there: " + path);
  }
  *out = CAsset::create(getQuorvelSession(), parent ? static_cast<CModelObject*>(parent) : this, resolved);
  return *out ? 1 : failed(Error::Storage, "no more asset objects can be made");
}

long CNativeModule::isMetadataAsset(const CAsset* asset, long* result) const {
  *result = 0;
  return asset ? 1 : failed(Error::InvalidArgument, "no asset given");
}

long CNativeModule::getMetadataAsset(const CAsset* asset, CAsset** out) const {
  *out = nullptr;
  return asset ? 1 : failed(Error::InvalidArgument, "no asset given");
}

long CNativeModule::validateExclusiveAssetReference(const std::string& catalogName, IDataStream* stream, long* readable,
                                                    long* exclusive) const {
  *readable = 0;
  if (exclusive) *exclusive = 0;
  IAssetStore* store = storage("asset references");
  if (!store) return 0;
  IAssetRef* ref = nullptr;
  Bytes data;
  AssetRef named;
  *readable = stream && stream->setPos(0) >= 0 && store->ReferenceFromStream(stream, &ref) >= 0 && ref &&
              streamContents(stream, &data) && assetRefDecode(data, &named) && ownsReference(named);
  store->Release();
  if (ref) ref->Release();
  if (!exclusive) return 1;
  CatalogHub& hub = CatalogHub::instance();
  for (int32_t id : hub.openIds()) {
    Catalog* c = hub.catalog(id);
    if (!c) continue;
    CatalogLock lock(id);
    if (c->name() != catalogName) continue;
    const std::string path = assetRefFilePath(named);
    *exclusive = *readable && !path.empty() && c->assetRefs().findByFile(path).size() <= 1;
    return 1;
  }
  return failed(Error::NotFound, "no catalog named \"" + catalogName + "\" is open");
}

long CNativeModule::hasSetup() const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module) return 0;
  const long has = module->HasSetup() == S_OK ? 1 : 0;
  module->Release();
  return has;
}

CNativeModules::CNativeModules(CQuorvelSession* session) : CModelObject(kClass, session, 0, nullptr, nullptr, 0, 0) {
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  const struct {
    const GUID& category;
    CNativeModule::Kind kind;
  } kinds[] = {{kFilterCategory, CNativeModule::kFilterModule}, {kAssetStoreCategory, CNativeModule::kAssetStoreModule}};
  for (const auto& k : kinds)
    for (const CLSID& id : comregComponentsOfCategory(k.category)) {
      char progId[64] = {}, name[256] = {};
      if (registry && SUCCEEDED(registry->getComponentInfo(id, progId, sizeof progId, name, sizeof name)))
        modules_.push_back({id, k.kind, name});
    }
}

CNativeModules* CNativeModules::create(CQuorvelSession* session, const std::string&) {
  return admit(new (std::nothrow) CNativeModules(session));
}

long CNativeModules::countNativeModules(long* count) const {
  *count = static_cast<long>(modules_.size());
  return 1;
}

long CNativeModules::make(const Entry& e, CNativeModule** out) {
  *out = CNativeModule::create(getQuorvelSession(), this, e.uid, e.kind, e.name);
  return *out ? 1 : qcReportStatus(fail(Error::Storage, "no more module objects can be made"), kSource, __LINE__);
}

long CNativeModules::getNativeModule(long index, CNativeModule** out) {
  *out = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= modules_.size()) return 1;
  return make(modules_[static_cast<size_t>(index)], out);
}

long CNativeModules::getNativeModule(const GUID& uid, CNativeModule** out) {
  *out = nullptr;
  for (const Entry& e : modules_)
    if (e.uid == uid) return make(e, out);
  return 1;
}
