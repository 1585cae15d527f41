#pragma once
// The metadata of a category: the values of its fields (CategoryValues), named
// by field UID so that they can move between catalogs whose short field IDs
// differ.

#include <cstdint>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

struct CategoryMetadataValue {
  GUID field{};
  Value value;
};
using CategoryMetadata = std::vector<CategoryMetadataValue>;

// Every value the category holds, in field order.
Status duReadCategoryMetadata(const Catalog& catalog, int32_t category, CategoryMetadata* out);
// The same for many categories, in one read: out[i] holds the values of ids[i]
// (none for an ID that is not there).
Status duReadCategoriesMetadata(Catalog& catalog, const std::vector<int32_t>& ids,
                                std::vector<CategoryMetadata>* out);
// Stores the values on the category: each goes to the catalog's category field
// of the same UID and type; a value without such a field is left out and
// counted in *skipped (when given). All of them or none are written.
Status duWriteCategoryMetadata(Catalog& catalog, int32_t category, const CategoryMetadata& values,
                               size_t* skipped = nullptr);
// Clears every value of the category.
Status duRemoveCategoryMetadata(Catalog& catalog, int32_t category);

}  // namespace qcore
