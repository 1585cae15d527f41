#include "platform/qcore/asset_storages.h"

#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_refs.h"

namespace qcore {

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
