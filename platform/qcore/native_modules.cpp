#include "platform/qcore/native_modules.h"

#include <new>

#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/filter_interfaces.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "NativeModules";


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
