#include "platform/qcore/asset_storages.h"

#include "platform/com/class_objects.h"
#include "platform/orvik/component_registry.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/utf16.h"

namespace qcore {

IPlugInModule* qcPlugInModule(const GUID& uid) {
  IPlugInModule* module = nullptr;
  if (CoCreateInstance(uid, nullptr, CLSCTX_INPROC_SERVER, IID_IPlugInModule, reinterpret_cast<void**>(&module)) < 0)
    return nullptr;
  return module;
}

std::string qcModuleName(const GUID& uid, uint8_t language, const std::string& fallback) {
  std::string name = fallback;
  if (IPlugInModule* module = qcPlugInModule(uid)) {
    BSTR text = nullptr;
    if (module->GetName(language, &text) >= 0 && text) {
      const std::string own = utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
      if (!own.empty()) name = own;
    }
    if (text) SysFreeString(text);
    module->Release();
  }
  return name;
}

long CAssetStorage::showAboutDialog(HWND parent) const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module) return 0;
  const HRESULT hr = module->ShowAbout(parent);
  module->Release();
  return hr >= 0 ? 1 : 0;
}

bool CAssetStorage::hasSetup() const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module) return false;
  const bool has = module->HasSetup() == S_OK;
  module->Release();
  return has;
}

long CAssetStorage::showSetupDialog() const {
  IPlugInModule* module = qcPlugInModule(uid_);
  if (!module) return 0;
  LONG changed = 0;
  const HRESULT hr = module->HasSetup() == S_OK ? module->GetSetup(&changed) : E_NOTIMPL;
  module->Release();
  return hr >= 0 && changed ? 1 : 0;
}

CAssetStorages CAssetStorages::fromRegistry() {
  CAssetStorages list;
  list.storages_.emplace_back(kNativeFileStorage, "Native File Storage", "");
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  for (const CLSID& id : comregComponentsOfCategory(kAssetStoreCategory)) {
    if (id == kNativeFileStorage) continue;
    char progId[64] = {}, name[256] = {};
    if (!registry || FAILED(registry->getComponentInfo(id, progId, sizeof progId, name, sizeof name))) continue;
    list.storages_.emplace_back(id, name, progId);
  }
  return list;
}

CAssetStorage* CAssetStorages::getAssetStorage(long index) {
  if (index < 0 || static_cast<size_t>(index) >= storages_.size()) return nullptr;
  return &storages_[static_cast<size_t>(index)];
}

CAssetStorage* CAssetStorages::getAssetStorage(const GUID& uid) {
  for (CAssetStorage& s : storages_)
    if (s.getAssetStorageUID() == uid) return &s;
  return nullptr;
}

std::vector<GUID> qcFilterComponents() { return comregComponentsOfCategory(kFilterCategory); }

}  // namespace qcore
