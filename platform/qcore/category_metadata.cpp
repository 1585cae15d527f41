#include "platform/qcore/category_metadata.h"

#include "platform/qcore/catalog.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/record_table.h"

namespace qcore {

Status duReadCategoryMetadata(const Catalog& catalog, int32_t category, CategoryMetadata* out) {
  out->clear();
  // Every value in one read, given in the order of the fields.
  std::vector<std::pair<const FieldDef*, Value>> held;
  QCORE_TRY(catalog.records().values(TableKind::Categories, category, &held));
  if (held.empty()) return Status::ok();
  for (const FieldDef* f : catalog.fields().list(TableKind::Categories))
    for (auto& [def, v] : held)
      if (def == f) out->push_back({f->uid, std::move(v)});
  return Status::ok();
}

Status duWriteCategoryMetadata(Catalog& catalog, int32_t category, const CategoryMetadata& values, size_t* skipped) {
  std::vector<FieldAssignment> assignments;
  size_t left = 0;
  for (const CategoryMetadataValue& m : values) {
    const FieldDef* f = catalog.fields().byUid(TableKind::Categories, m.field);
    if (f && valueFits(f->type, m.value)) assignments.emplace_back(f->shortId, m.value);
    else ++left;
  }
  if (skipped) *skipped = left;
  if (assignments.empty())
    return catalog.categories().exists(category) ? Status::ok()
                                                 : fail(Error::NotFound, "no category " + std::to_string(category));
  return catalog.records().setValues(TableKind::Categories, category, assignments);
}

Status duRemoveCategoryMetadata(Catalog& catalog, int32_t category) {
  CategoryMetadata held;
  QCORE_TRY(duReadCategoryMetadata(catalog, category, &held));
  std::vector<FieldAssignment> clear;
  for (const CategoryMetadataValue& m : held)
    if (const FieldDef* f = catalog.fields().byUid(TableKind::Categories, m.field)) clear.emplace_back(f->shortId, Value{});
  return clear.empty() ? Status::ok() : catalog.records().setValues(TableKind::Categories, category, clear);
}

}  // namespace qcore
