#pragma once
// Cross-references between records of catalogs on servers.
//
// A catalog reference names a server catalog by the server's name and the
// catalog's ID on that server, never a login or a password:
//
//   offset  size  field
//   0       4     "QCRF"
//   4       2     version 1 (little-endian, as every number here)
//   6       2     n: byte count of the server name
//   8       n     the server name, UTF-8
//   8 + n   4     the catalog's ID on the server (signed)
//
// The value of a cross-reference field (CAssetXRefField) lists related
// assets, each with its name and its references (catalog reference and
// record ID):
//
//   0  4  "QXRF"     4  2  version 2     6  2  0
//   8  4  asset count, then per asset:
//         4 name byte count m, m bytes of the name (UTF-8),
//         4 reference count, then per reference:
//         4 block size s, s bytes of catalog reference, 4 record ID (signed)
//
// Values of version 1 hold no names (an asset is its reference count and
// references); they read with empty names.
//
// The login to a server comes from the user's saved login (the secret store)
// or from the user.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

// A catalog reference block for a server catalog.
std::vector<uint8_t> duMakeCatalogReference(const std::string& serverName, int32_t serverCatalogID);
// What a catalog reference names; InvalidArgument for a block that is not one.
Status duGetConnectInfoByReference(const void* block, size_t size, int32_t* serverCatalogID, std::string* serverName);

// The user's saved login to a server, kept in the secret store.
struct SavedServerLogin {
  std::string login;
  std::string password;
};
Status qcSaveServerLogin(const std::string& serverName, const std::string& login, const std::string& password);
std::optional<SavedServerLogin> qcSavedServerLogin(const std::string& serverName);
Status qcForgetServerLogin(const std::string& serverName);

}  // namespace qcore

class CAssetXRefField {
 public:
  // Reads a field's raw value; InvalidArgument (and nothing kept) for a value
  // that is cut short, too long or not of this layout.
  qcore::Status setData(const void* data, size_t size);
  long countXRefAssets() const { return static_cast<long>(m_assets.size()); }
  // The name of asset `asset`; 0 for an index out of range.
  long getXRefIndAssetName(long asset, std::string* name) const;
  long countXRefIndAssetRefs(long asset) const;
  // Reference `index` of asset `asset`: *size gets the byte count of its
  // catalog reference; with a buffer of at least that many bytes (its size
  // in *size on the way in) the block is copied into it. *recordID, when
  // asked, gets the record. 1 on success; 0 for indexes out of range or a
  // buffer too small.
  long getXRefIndAssetIndRef(long asset, long index, void* buffer, size_t* size, int32_t* recordID) const;

  // Building a value: a related asset by its name, then its references.
  long addAsset(std::string name) {
    m_assets.push_back({std::move(name), {}});
    return countXRefAssets() - 1;
  }
  void addReference(long asset, std::vector<uint8_t> catalog, int32_t recordID);
  std::vector<uint8_t> toData() const;

 private:
  struct Reference {
    std::vector<uint8_t> catalog;  // a catalog reference block
    int32_t recordID = 0;
  };
  struct Asset {
    std::string name;
    std::vector<Reference> references;
  };
  std::vector<Asset> m_assets;
};
