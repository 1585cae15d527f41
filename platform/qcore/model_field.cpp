/*
 * Reads and writes one field of one record or category, which it finds through its parent CFields
 * object: the parent tells the table and the owner, the field adds its short ID. Three kinds of
 * field take different paths. Short ID 0 is the categories field, whose value is built from the
 * record's assignments; the name of a category is kept in the category tree; other fields go to
 * the catalog's record store. getValue and setValue test for these cases in that order before they
 * fall through to the store.
 */
#include "platform/qcore/model_field.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
using namespace catalog_model_detail;

// The key given to the base puts the table in the upper 32 bits and the owner in the lower ones,
// so a record and a category with the same ID differ: owner 5 gives 4294967301 for a record and
// 8589934597 for a category. The cast to uint32_t keeps the sign of an owner from spreading into
// the table part.
CField::CField(CFields* parent, int32_t shortId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(),
                   static_cast<int64_t>(parent->table() == TableKind::Categories ? 2 : 1) << 32 | static_cast<uint32_t>(parent->owner()),
                   shortId),
      shortId_(shortId) {}

CField* CField::create(CFields* parent, int32_t shortId) { return parent ? admit(new CField(parent, shortId)) : nullptr; }
CField* CField::createCategoriesField(CFields* parent) { return create(parent, 0); }

// Returns a borrowed pointer: callers must not release it, and it is valid while this field lives.
CFields* CField::fields() const {
  // The parent of a field is always its fields object.
  CModelObject* p = getParent();
  auto* f = static_cast<CFields*>(p);
  if (p) p->Release();  // the field's own reference keeps it
  return f;
}

// Used in error messages too, so it reports no failure of its own: a catalog or definition that
// cannot be had gives "?".
std::string CField::name() const {
  Catalog* c = CatalogHub::instance().catalog(catalogID());
  if (!c) return "?";
  if (shortId_ == 0) return "Categories";
  const FieldDef* def = c->fields().byId(shortId_);
  return def ? def->name(CQuorvel::g_LanguageID) : "?";
}

// The UID and type of the field: its definition's, or the categories field's.
long CField::describe(GUID* uid, long* type) const {
  WITH_CATALOG(c);
  // The categories field has no definition in the catalog, so its UID and type are fixed here,
  // before the lookup by short ID.
  if (shortId_ == 0) {
    *uid = kFieldCategories;
    *type = static_cast<long>(FieldType::Text);
    return 1;
  }
  const FieldDef* def = c->fields().byId(shortId_);
  if (!def) return failWith(Error::NotFound, "the field was removed", __LINE__);
  *uid = def->uid;
  *type = static_cast<long>(def->type);
  return 1;
}

long CField::getFieldUID(GUID* uid) const {
  long type = 0;
  return describe(uid, &type);
}

long CField::getFieldType(long* type) const {
  GUID uid{};
  return describe(&uid, type);
}

long CField::getHasValue(long* flag) const {
  Value v;
  // A field without a value is no failure: getValue then succeeds with monostate. A return of 0
  // means that the value could not be read.
  if (!getValue(&v)) return 0;
  *flag = hasValue(v) ? 1 : 0;
  return 1;
}

long CField::clearValue() {
  WITH_CATALOG(c);
  CFields* f = fields();
  if (shortId_ == 0) {
    // Clearing the categories field takes the record out of each of its categories; the categories
    // themselves stay in the tree.
    return qcReportStatus(c->batch([&]() -> Status {
      for (int32_t cat : c->categories().categoriesOf(f->owner())) QCORE_TRY(c->categories().unassign(f->owner(), cat));
      return Status::ok();
    }),
                          kSource, __LINE__);
  }
  return qcReportStatus(c->records().clearValue(f->table(), f->owner(), shortId_), kSource, __LINE__);
}

long CField::getValue(Value* out) const {
  *out = std::monostate{};
  WITH_CATALOG(c);
  CFields* f = fields();
  if (shortId_ == 0) {
    // Without this test a record that does not exist would look like one without categories.
    if (!c->records().exists(f->owner())) return failWith(Error::NotFound, "no record " + std::to_string(f->owner()), __LINE__);
    std::vector<std::string> paths;
    for (int32_t cat : c->categories().categoriesOf(f->owner())) {
      std::string path;
      // A category whose path cannot be had is left out of the text and does not fail the call.
      if (c->categories().path(cat, &path)) paths.push_back(path);
    }
    // Sorting by path makes the text independent of the order in which the assignments are listed.
    std::sort(paths.begin(), paths.end());
    // The value stays monostate, not an empty string, so getHasValue can tell that there are no
    // categories.
    if (paths.empty()) return 1;
    std::string text;
    // The line break goes before each path but the first, so the text does not end in one: "Cars"
    // and "Trees" give "Cars", a break, "Trees".
    for (const std::string& p : paths) text += (text.empty() ? "" : "\n") + p;
    *out = text;
    return 1;
  }
  if (isCategoryName(*c)) {
    // A category's name lives in the tree, not among its values.
    Category cat;
    if (!qcReportStatus(c->categories().get(f->owner(), &cat), kSource, __LINE__)) return 0;
    *out = cat.name;
    return 1;
  }
  return qcReportStatus(c->records().getValue(f->table(), f->owner(), shortId_, out), kSource, __LINE__);
}

bool CField::isCategoryName(const Catalog& c) const {
  // The table is tested first, so a record's field does not count as a category name whatever its
  // UID.
  if (fields()->table() != TableKind::Categories) return false;
  const FieldDef* def = c.fields().byId(shortId_);
  return def && def->uid == kFieldCategoryName;
}

long CField::setValue(const Value& value) {
  // The right depends on the table, and it is checked before the catalog is touched.
  if (fields()->table() == TableKind::Records) REQUIRE_RIGHT("$ModifyRecords", "the user may not change records");
  if (fields()->table() == TableKind::Categories)
    REQUIRE_RIGHT("$ModifyCategories", "the user may not change categories");
  WITH_CATALOG(c);
  CFields* f = fields();
  long type = 0;
  // Also fails when the definition was removed, so the lines below work with a type that was
  // really found.
  if (!getFieldType(&type)) return 0;
  // Has to come before the type check, because it turns the text into a list entry. The categories
  // field cannot get in here, as its type is Text.
  if (type == static_cast<long>(FieldType::StringList) && std::holds_alternative<std::string>(value)) {
    // A text names the entry of the field's list that has it.
    const FieldDef* def = c->fields().byId(shortId_);
    int32_t entry = 0;
    // List ID 0 means that the field has no list; no text can match then, and the call fails as
    // for an unknown entry.
    if (!def->stringList || !c->stringLists().findEntry(def->stringList, std::get<std::string>(value), &entry))
      return failWith(Error::NotFound,
                      "the list of the field \"" + name() + "\" has no entry \"" + std::get<std::string>(value) + "\"", __LINE__);
    // Stores the number of the entry, not its text.
    return qcReportStatus(c->records().setValue(f->table(), f->owner(), shortId_, ListEntry{entry}), kSource, __LINE__);
  }
  if (!valueFits(static_cast<FieldType>(type), value)) {
    uerNoModuleErr_func(kErrFieldValueType, "",
                        ("the field \"" + name() + "\" holds " + fieldTypeName(static_cast<FieldType>(type)) +
                         " values")
                            .c_str(),
                        0, 0, "", kSource, __LINE__);
    return 0;
  }
  if (shortId_ == 0) {
    // The record's categories become exactly the paths of the text.
    const auto* text = std::get_if<std::string>(&value);
    std::vector<std::string> paths;
    std::istringstream in(text ? *text : std::string());
    // Empty lines are skipped: "Cars", an empty line and "Trees" give two paths. An empty text
    // gives none, which leaves the record without categories.
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) paths.push_back(line);
    return qcReportStatus(c->batch([&]() -> Status {
      // Checked before any assignment is changed, so an unknown record does not get as far as
      // having categories created for it.
      if (!c->records().exists(f->owner())) return fail(Error::NotFound, "no record " + std::to_string(f->owner()));
      // The old assignments go first, so that after the loop below the record has just the
      // categories of the text. One that is in both is taken off and assigned again.
      for (int32_t cat : c->categories().categoriesOf(f->owner())) QCORE_TRY(c->categories().unassign(f->owner(), cat));
      for (const std::string& p : paths) {
        int32_t id = 0;
        // Fills in the ID that the assignment on the next line needs.
        QCORE_TRY(c->categories().createPath(p, 0, &id));
        QCORE_TRY(c->categories().assign(f->owner(), id));
      }
      return Status::ok();
    }),
                          kSource, __LINE__);
  }
  if (isCategoryName(*c)) {
    const auto* text = std::get_if<std::string>(&value);
    // A value that fits but holds no text is passed on as an empty name, and rename decides what
    // becomes of it.
    return qcReportStatus(c->categories().rename(f->owner(), text ? *text : std::string()), kSource, __LINE__);
  }
  return qcReportStatus(c->records().setValue(f->table(), f->owner(), shortId_, value), kSource, __LINE__);
}

long CField::getFieldDefinition(CFieldDefinition** out) {
  *out = nullptr;
  if (shortId_ == 0) return 1;  // the categories of a record are no defined field
  // The definition belongs to the definitions of its table, as the layout gives them.
  CCatalog* catalog = CCatalog::create(getQuorvelSession(), catalogID());
  // The flag picks the definitions of categories or of records, matching the table of this field.
  CFieldDefinitions* defs = catalog ? CFieldDefinitions::create(catalog, fields()->table() == TableKind::Categories) : nullptr;
  // The return value is not used: *out was set to null above, so the last line tells from it
  // whether a definition was found.
  if (defs) defs->getFieldDefinitionByID(shortId_, out);
  // The two helper objects are released on success and failure alike, and the caller is left with
  // just the definition.
  if (defs) defs->Release();
  if (catalog) catalog->Release();
  return *out ? 1 : failWith(Error::NotFound, "the field definition was removed", __LINE__);
}
