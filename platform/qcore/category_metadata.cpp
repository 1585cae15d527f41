/*
 * Moves field values between category rows and lists keyed by field UID. Reading turns the
 * catalog's field definitions into UIDs; writing looks each UID up again and passes the catalog's
 * own short IDs to the record table. Both readers order values by the catalog's field list,
 * whatever order the rows come in. Removal is a read followed by a write of empty values to the
 * fields found.
 */
#include "platform/qcore/category_metadata.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/qcore/catalog.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/record_table.h"

namespace qcore {

Status duReadCategoryMetadata(const Catalog& catalog, int32_t category, CategoryMetadata* out) {
  out->clear();
  // Every value in one read, given in the order of the fields.
  std::vector<std::pair<const FieldDef*, Value>> held;
  QCORE_TRY(catalog.records().values(TableKind::Categories, category, &held));
  // Without values there is nothing to order, and the field list need not be gone through.
  if (held.empty()) return Status::ok();
  // The outer loop runs over the field list, which sets the order of the result. Definitions are
  // matched by address, so both calls must hand out the same FieldDef objects.
  for (const FieldDef* f : catalog.fields().list(TableKind::Categories))
    for (auto& [def, v] : held)
      if (def == f) out->push_back({f->uid, std::move(v)});
  return Status::ok();
}

Status duReadCategoriesMetadata(Catalog& catalog, const std::vector<int32_t>& ids,
                                std::vector<CategoryMetadata>* out) {
  out->assign(ids.size(), {});
  // Also needed by minmax_element below, whose results are dereferenced and must not be the end
  // iterator.
  if (ids.empty()) return Status::ok();
  // From a category ID to its index in ids, which is also its index in held and *out.
  std::unordered_map<int32_t, size_t> at;
  at.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) at.emplace(ids[i], i);
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  // The values of the span of IDs that holds them all, in one pass of the
  // table's key; those of other categories in the span are passed over.
  SqlConnection& db = catalog.db();
  const bool server = db.dialect().postgres();
  // A server catalog keeps each type in a column of its own, a catalog file has one column for
  // all, so the select list differs.
  SqlStatement* s = db.prepare(std::string("SELECT category_id, field_id, ") +
                               (server ? "value_int, value_real, value_text, value_blob" : "value") +
                               " FROM CategoryValues WHERE category_id BETWEEN ? AND ?");
  if (!s) return db.storageError("cannot read values");
  std::vector<std::vector<std::pair<const FieldDef*, Value>>> held(ids.size());
  {
    SqlQuery q(*s);
    q->bind(1, int64_t{*low}).bind(2, int64_t{*high});
    while (q->step()) {
      const auto where = at.find(static_cast<int32_t>(q->getInt(0)));
      // With ids 3 and 9 the span also brings the rows of category 5, which end here.
      if (where == at.end()) continue;
      const FieldDef* def = catalog.fields().byId(static_cast<int32_t>(q->getInt(1)));
      if (!def || def->table != TableKind::Categories) continue;
      int column = 2;
      if (server) {
        // Columns 0 and 1 are the IDs, so the value columns count from 2: a field kept in
        // value_text is read from column 4.
        const std::string_view name = valueColumn(db.dialect(), def->type);
        column = name == "value_int" ? 2 : name == "value_real" ? 3 : name == "value_text" ? 4 : 5;
      }
      Value v = readValue(*q, column, def->type);
      if (hasValue(v)) held[where->second].emplace_back(def, std::move(v));
    }
    // The loop ends on a failed read as well as after the last row; only the status tells the two
    // apart.
    QCORE_TRY(q->status());
  }
  const std::vector<const FieldDef*> fields = catalog.fields().list(TableKind::Categories);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (held[i].empty()) continue;
    for (const FieldDef* f : fields)
      for (auto& [def, v] : held[i])
        if (def == f) (*out)[i].push_back({f->uid, std::move(v)});
  }
  return Status::ok();
}

Status duWriteCategoryMetadata(Catalog& catalog, int32_t category, const CategoryMetadata& values, size_t* skipped) {
  std::vector<FieldAssignment> assignments;
  size_t left = 0;
  for (const CategoryMetadataValue& m : values) {
    const FieldDef* f = catalog.fields().byUid(TableKind::Categories, m.field);
    // A value must fit the type of the field here, since a field with the same UID can have
    // another type in this catalog.
    if (f && valueFits(f->type, m.value)) assignments.emplace_back(f->shortId, m.value);
    else ++left;
  }
  // Set before anything is written, so the count is there even when setValues fails.
  if (skipped) *skipped = left;
  // With nothing to store, setValues is not called, so a missing category has to be noticed here.
  if (assignments.empty())
    return catalog.categories().exists(category) ? Status::ok()
                                                 : fail(Error::NotFound, "no category " + std::to_string(category));
  return catalog.records().setValues(TableKind::Categories, category, assignments);
}

Status duRemoveCategoryMetadata(Catalog& catalog, int32_t category) {
  CategoryMetadata held;
  QCORE_TRY(duReadCategoryMetadata(catalog, category, &held));
  std::vector<FieldAssignment> clear;
  // An assignment of an empty Value clears the field. The UIDs are turned back into short IDs
  // because setValues takes those.
  for (const CategoryMetadataValue& m : held)
    if (const FieldDef* f = catalog.fields().byUid(TableKind::Categories, m.field)) clear.emplace_back(f->shortId, Value{});
  return clear.empty() ? Status::ok() : catalog.records().setValues(TableKind::Categories, category, clear);
}

}  // namespace qcore
