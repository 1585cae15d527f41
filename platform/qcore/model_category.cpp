/*
 * Wraps one category of a catalog as a model object that keeps just the category's ID and reads
 * everything else from the catalog on each call. ID 0 stands for the root, which has no entry in
 * the tree; categoryOrRoot makes up a Category for it, so the getters built on WITH_CATEGORY need
 * no case of their own. Related objects, such as the parent, the origin, the subcategories and the
 * fields, are created on request and handed to the caller. Changes of place go to the catalog's
 * category store after a rights check.
 */
#include "platform/qcore/model_category.h"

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

CCategory::CCategory(CModelObject* parent, CCatalogCollection* collection, int32_t id)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), parent, collection, id, 0),
      id_(id) {}

// Does not look the ID up in the catalog: an object for an unknown ID can be made, and its getters
// then fail when they read the category.
CCategory* CCategory::create(CModelObject* parent, CCatalogCollection* collection, int32_t id) {
  if (!collection) return nullptr;
  return admit(new CCategory(parent, collection, id));
}

namespace {

// A category of the tree, or the root above its top level (ID 0): named as
// the catalog and never changed through the model.
Status categoryOrRoot(const Catalog& c, int32_t id, Category* out) {
  if (id != 0) return c.categories().get(id, out);
  *out = Category{};
  out->name = c.name();
  // This mark makes getIsReadOnly answer 1 for the root even in a writable catalog. The fields not
  // set here keep their defaults.
  out->flags = kCategoryReservedMark;
  return Status::ok();
}

}  // namespace

// Declares both names in the scope of the caller, so it can be used once per scope and must stand
// as a statement of its own, not under a bare if. On failure it returns 0 from the enclosing
// method, so cat is filled in whenever the lines after it run.
#define WITH_CATEGORY(c, cat)                                                                   \
  WITH_CATALOG(c);                                                                              \
  Category cat;                                                                                 \
  if (!qcReportStatus(categoryOrRoot(*c, id_, &cat), kSource, __LINE__)) return 0;

long CCategory::getName(std::string* name) const {
  WITH_CATEGORY(c, cat);
  *name = cat.name;
  return 1;
}

long CCategory::getLevel(long* level) const {
  WITH_CATALOG(c);
  // The root is answered here because level() is asked about categories of the tree, and 0 is not
  // one of them.
  if (id_ == 0) {
    *level = 0;  // the root, above the first level
    return 1;
  }
  int32_t l = 0;
  if (!qcReportStatus(c->categories().level(id_, &l), kSource, __LINE__)) return 0;
  *level = l;
  return 1;
}

long CCategory::getType(long* type) const {
  WITH_CATEGORY(c, cat);
  *type = static_cast<long>(cat.kind);
  return 1;
}

long CCategory::getIsReadOnly(long* flag) const {
  // Either cause is enough: the whole catalog is read-only, or this category carries the reserved
  // mark.
  WITH_CATEGORY(c, cat);
  *flag = (c->isReadOnly() || (cat.flags & kCategoryReservedMark)) ? 1 : 0;
  return 1;
}

long CCategory::isDisabled(long* flag) const {
  WITH_CATEGORY(c, cat);
  (void)cat;
  *flag = 0;  // a category of a local catalog is never switched off
  return 1;
}

long CCategory::getParentCategory(CCategory** out) {
  *out = nullptr;
  WITH_CATEGORY(c, cat);
  // Parent 0 means the top level. The caller gets null with success there, not an object for the
  // root.
  if (cat.parent == 0) return 1;
  *out = create(nullptr, collection(), cat.parent);
  return *out ? 1 : 0;
}

long CCategory::setParentCategory(const CCategory* parent) {
  // A parent object for the root passes this check. Its ID 0 then makes the move one to the top
  // level, as when a category is added to the top-level set.
  if (!parent || parent->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the parent is no category of this catalog", __LINE__);
  REQUIRE_RIGHT("$ModifyCategories", "the user may not change categories");
  WITH_CATALOG(c);
  return qcReportStatus(c->categories().move(id_, parent->getID()), kSource, __LINE__);
}

long CCategory::getOriginalCategory(CCategory** out) {
  *out = nullptr;
  WITH_CATEGORY(c, cat);
  // The kind is tested as well as the origin, so origin is used for related categories alone.
  if (cat.kind != CategoryKind::Related || cat.origin == 0) return 1;
  *out = create(nullptr, collection(), cat.origin);
  return *out ? 1 : 0;
}

// Never writes anything. It succeeds when the given origin is the one the category already has,
// and fails for a different origin or for a category that is not a related one.
long CCategory::setOriginalCategory(const CCategory* origin) {
  if (!origin || origin->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the origin is no category of this catalog", __LINE__);
  WITH_CATEGORY(c, cat);
  if (cat.kind != CategoryKind::Related)
    return failWith(Error::InvalidArgument, "only a related category stands for another", __LINE__);
  // A related category keeps the origin it was made for.
  if (cat.origin != origin->getID())
    return failWith(Error::InvalidArgument, "a related category keeps its origin: make a new one", __LINE__);
  return 1;
}

// For the root this gives a set of the kind "below" with owner 0, which lists the same children as
// the collection's top-level set.
long CCategory::getSubCategories(CCategories** out) {
  *out = CCategories::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

long CCategory::getFields(CFields** out) {
  *out = CFields::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more field objects", __LINE__);
}

// The position is looked up in the collection's last found list: with 8, 3, 5 found, category 5
// gives 2. A category that is not in the list gives -1 with success.
long CCategory::getCollectionIndex(long* index) const {
  const auto& found = collection()->getFoundCategories();
  auto it = std::find(found.begin(), found.end(), id_);
  *index = it == found.end() ? -1 : static_cast<long>(it - found.begin());
  return 1;
}

// Adds a reference for the caller, who must release the collection when done with it.
long CCategory::getCatalogCollection(CCatalogCollection** out) const {
  *out = collection();
  (*out)->AddRef();
  return 1;
}

long CCategory::exportCategory(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  // Passes a list of one ID to the same exporter that CCategories uses for a whole set.
  return qcReportStatus(qcExportCategories(*c, {id_}, path), kSource, __LINE__);
}
