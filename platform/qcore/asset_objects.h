#pragma once
// The native file storage's objects behind the asset interfaces: accesses to
// files, assets, asset references and the asset store manager that resolves
// them. Each maker returns an object with one reference.

#include <cstdint>
#include <string>

#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/asset_refs.h"

namespace qcore {

// An access to a file or folder of the native file system.
IAssetAccess* qcNewFileAccess(const std::string& path);
// An asset described by a reference.
IAsset* qcNewAsset(const AssetRef& ref);
IAssetRef* qcNewAssetRef(const AssetRef& ref);
// The asset store manager of the process, with the native file store.
IAssetStoreMgr* qcNewAssetStoreMgr();

// Hands a check-in of the file to every store of the manager that keeps
// versions: what the file holds now becomes its newest version, with the
// check-in's time (seconds since 1970), user and comment.
Status qcKeepCheckedInVersion(IAssetStoreMgr* manager, const std::string& path, int64_t time, const std::string& login,
                              const std::string& comment);

// The reference an asset interface writes, read back.
Status qcReadAssetRef(IAsset* asset, AssetRef* out);

}  // namespace qcore
