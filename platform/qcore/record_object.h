#pragma once
// The record object behind IAssetTag, IAssetInformation and IAssetTagCategories.

#include <cstdint>

#include "platform/qcore/record_interfaces.h"

namespace qcore {

class Catalog;

// A record object with one reference, or null when the record does not exist.
// The catalog must stay open while the object lives.
IAssetTag* qcNewAssetTag(Catalog& catalog, int32_t record);

}  // namespace qcore
