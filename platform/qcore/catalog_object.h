#pragma once
// A local catalog behind ICatalog, with its IDatabase and ICatalogProperties.

#include <cstdint>

#include "platform/qcore/catalog_interfaces.h"

namespace qcore {

class Catalog;

// A new object with one reference; the catalog must stay open while it lives.
// `id` is the catalog's ID in its collection.
ICatalog* qcNewCatalogObject(Catalog& catalog, int32_t id);

// Settings behind catalog properties.
inline constexpr char kSettingWritePasswordSalt[] = "write-password-salt";
inline constexpr char kSettingWritePasswordHash[] = "write-password-hash";
inline constexpr char kSettingWritePasswordIterations[] = "write-password-iterations";

}  // namespace qcore
