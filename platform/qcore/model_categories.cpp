/*
 * Presents a set of categories as a model object that stores no members, just a kind and an owner
 * ID. Each call that needs the members reads them afresh from the catalog through ids(), so
 * positions and results follow the catalog as it is at that moment. IDs become CCategory objects
 * through make(). Changes ask for the user's rights first, then go to the catalog's category
 * store, where creating and assigning share one batch. Methods with a CCategory out pointer set it
 * to null on entry, so success with null means that nothing was found.
 */
#include "platform/qcore/model_categories.h"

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

// Reads the session and the catalog ID from the collection, so the collection must not be null
// here.
CCategories::CCategories(CModelObject* parent, CCatalogCollection* collection, Kind kind, int32_t owner)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), parent, collection,
                   static_cast<int64_t>(kind), owner),
      kind_(kind),
      owner_(owner) {}

CCategories* CCategories::create(CCatalogCollection* collection) {
  if (!collection || collection->isClosed()) return nullptr;
  // Owner 0 is the root of the tree: ids() then asks for the children of 0, which are the
  // top-level categories.
  return admit(new CCategories(nullptr, collection, Kind::TopLevel, 0));
}
CCategories* CCategories::create(CCategory* parent) {
  return parent ? admit(new CCategories(parent, parent->collection(), Kind::Below, parent->getID())) : nullptr;
}
CCategories* CCategories::create(CRecord* record) {
  return record ? admit(new CCategories(record, record->collection(), Kind::OfRecord, record->getID())) : nullptr;
}

// Gives an empty list both for a set without members and for a catalog the hub does not have.
// Methods that must tell the two apart run WITH_CATALOG before calling this.
std::vector<int32_t> CCategories::ids() const {
  Catalog* c = CatalogHub::instance().catalog(catalogID());
  std::vector<int32_t> out;
  if (!c) return out;
  if (kind_ == Kind::OfRecord) {
    out = c->categories().categoriesOf(owner_);
    // Sorting by ID gives a record's categories fixed positions: assignments 9, 4 and 7 are at
    // positions 0, 1 and 2 as 4, 7 and 9. Children of a category keep the order in which the tree
    // lists them.
    std::sort(out.begin(), out.end());
  } else {
    for (const Category& cat : c->categories().children(owner_)) out.push_back(cat.id);
  }
  return out;
}

CCategory* CCategories::make(int32_t id) { return CCategory::create(this, collection(), id); }

long CCategories::countCategory(long* count) const {
  WITH_CATALOG(c);
  (void)c;
  *count = static_cast<long>(ids().size());
  return 1;
}

// The position counts within ids() as read by this call, so adding or removing a member can shift
// it. Keep the ID, not the index, across changes.
long CCategories::getCategory(long index, CCategory** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  (void)c;
  const auto all = ids();
  if (index < 0 || index >= static_cast<long>(all.size()))
    return failWith(Error::NotFound, "no category at position " + std::to_string(index), __LINE__);
  *out = make(all[static_cast<size_t>(index)]);
  return *out ? 1 : 0;
}

long CCategories::getCategory(const std::string& name, CCategory** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  int32_t found = 0;
  // For a collection the name is a path, so the match may lie deeper than the top level and need
  // not be a member of ids().
  if (kind_ == Kind::TopLevel) {
    if (!c->categories().findByPath(name, &found)) return 1;
  } else {
    // The other sets compare plain names exactly, and the first match in ids() order wins. An ID
    // whose category cannot be read is passed over.
    for (int32_t id : ids()) {
      Category cat;
      if (c->categories().get(id, &cat) && cat.name == name) {
        found = id;
        break;
      }
    }
    if (!found) return 1;
  }
  *out = make(found);
  return *out ? 1 : 0;
}

long CCategories::getCategoryByID(int32_t id, CCategory** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  // Tests that the category exists in the catalog, not that it belongs to this set.
  if (!c->categories().exists(id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

namespace {

constexpr char kMayNotChangeRecords[] = "the user may not change records";

}  // namespace

long CCategories::mayMake() const {
  REQUIRE_RIGHT("$CreateCategories", "the user may not add categories");
  // Making a category in a record's set also changes the record, so both rights are needed there.
  if (kind_ == Kind::OfRecord) REQUIRE_RIGHT("$ModifyRecords", kMayNotChangeRecords);
  return 1;
}

// For a record, putting in and taking out both need the one right to change records, since the
// tree stays as it is. For the other sets taking out removes the category itself, hence the
// separate delete right.
long CCategories::mayPutOrTake(bool take) const {
  if (kind_ == Kind::OfRecord) REQUIRE_RIGHT("$ModifyRecords", kMayNotChangeRecords);
  if (kind_ != Kind::OfRecord && take) REQUIRE_RIGHT("$DeleteCategories", "the user may not delete categories");
  if (kind_ != Kind::OfRecord && !take) REQUIRE_RIGHT("$ModifyCategories", "the user may not change categories");
  return 1;
}

long CCategories::newCategory(const std::string& name, CCategory** out) {
  *out = nullptr;
  if (!mayMake()) return 0;
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a category needs a name", __LINE__);
  int32_t id = 0;
  // Just a set below a category has a category ID as its owner. For a record's set owner_ is a
  // record ID and must not be used as a parent: a new category made through record 12 goes to the
  // top level, parent 0.
  const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
  // The assignment needs the ID that create fills in, so the order is fixed, and a failed create
  // leaves the batch before assign is reached.
  if (!qcReportStatus(c->batch([&]() -> Status {
        QCORE_TRY(c->categories().create(parent, name, 0, &id));
        if (kind_ == Kind::OfRecord) QCORE_TRY(c->categories().assign(owner_, id));
        return Status::ok();
      }),
                      kSource, __LINE__))
    return 0;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::newRelatedCategory(const std::string& name, const CCategory* origin, CCategory** out) {
  *out = nullptr;
  // A category ID has meaning just within its own catalog, so an origin from another one is
  // refused before its ID is used.
  if (!origin || origin->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the category stands for none of this catalog", __LINE__);
  if (!mayMake()) return 0;
  WITH_CATALOG(c);
  int32_t id = 0;
  const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
  if (!qcReportStatus(c->categories().createRelated(parent, origin->getID(), name, &id), kSource, __LINE__)) return 0;
  *out = make(id);
  return *out ? 1 : 0;
}

// Folder categories name the volume "/" and the folder's whole path.
constexpr char kFolderVolume[] = "/";

long CCategories::newDirectoryCategory(const std::string& path, const std::string& name, CCategory** out) {
  *out = nullptr;
  if (!mayMake()) return 0;
  WITH_CATALOG(c);
  if (path.empty() || path[0] != '/') return failWith(Error::InvalidArgument, "a folder category needs an absolute path", __LINE__);
  std::string shown = name;
  if (shown.empty()) {
    // The default name is the last part of the path without one closing slash: "/photos/2020/" is
    // cut to "/photos/2020" and gives "2020". The path itself is passed on to createFolder as the
    // caller gave it.
    const std::string trimmed = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    shown = trimmed.substr(trimmed.find_last_of('/') + 1);
    // For the path "/" nothing follows the last slash, so the slash itself becomes the name.
    if (shown.empty()) shown = trimmed;
  }
  int32_t id = 0;
  const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
  if (!qcReportStatus(c->batch([&]() -> Status {
        QCORE_TRY(c->categories().createFolder(parent, kFolderVolume, path, shown, &id));
        if (kind_ == Kind::OfRecord) QCORE_TRY(c->categories().assign(owner_, id));
        return Status::ok();
      }),
                      kSource, __LINE__))
    return 0;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::findDirectoryCategory(const std::string& path, CCategory** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  int32_t id = 0;
  // The search takes no account of the set's kind or owner, so a folder category may be found that
  // is not a member here.
  if (!c->categories().findFolder(kFolderVolume, path, &id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::addCategory(const CCategory* category, CCategory** out) {
  *out = nullptr;
  if (!category || category->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the category is of another catalog", __LINE__);
  if (!mayPutOrTake(false)) return 0;
  WITH_CATALOG(c);
  // The same owner_ serves two meanings: the record to assign to, or the new parent to move under.
  // For the top-level set it is 0, so the category moves up to the top level.
  Status st = kind_ == Kind::OfRecord ? c->categories().assign(owner_, category->getID())
                                      : c->categories().move(category->getID(), owner_);
  if (!qcReportStatus(st, kSource, __LINE__)) return 0;
  *out = make(category->getID());
  return *out ? 1 : 0;
}

long CCategories::addRecordCategory(int32_t id) {
  if (!mayPutOrTake(false)) return 0;
  WITH_CATALOG(c);
  // In the other sets owner_ is a category ID or 0, which assign would take for a record ID.
  if (kind_ != Kind::OfRecord)
    return failWith(Error::InvalidArgument, "only the categories of a record take a record category", __LINE__);
  return qcReportStatus(c->categories().assign(owner_, id), kSource, __LINE__);
}

long CCategories::removeCategoryByID(int32_t id) {
  if (!mayPutOrTake(true)) return 0;
  WITH_CATALOG(c);
  const auto all = ids();
  // Membership is checked because remove(id) would act on a category anywhere in the tree. A set
  // can thus take out its direct members but not categories deeper down.
  if (std::find(all.begin(), all.end(), id) == all.end())
    return failWith(Error::NotFound, "no category " + std::to_string(id) + " here", __LINE__);
  Status st = kind_ == Kind::OfRecord ? c->categories().unassign(owner_, id) : c->categories().remove(id);
  return qcReportStatus(st, kSource, __LINE__);
}

// Turns the position into an ID and leaves the rights and the membership check to
// removeCategoryByID, which reads the set again.
long CCategories::removeCategory(long index) {
  const auto all = ids();
  if (index < 0 || index >= static_cast<long>(all.size()))
    return failWith(Error::NotFound, "no category at position " + std::to_string(index), __LINE__);
  return removeCategoryByID(all[static_cast<size_t>(index)]);
}

long CCategories::removeCategory(const std::string& name) {
  CCategory* cat = nullptr;
  if (!getCategory(name, &cat)) return 0;
  // The lookup reports an unknown name as success with null, but for a removal that is an error.
  if (!cat) return failWith(Error::NotFound, "no category \"" + name + "\" here", __LINE__);
  // The ID is read before Release, since the object may be gone after it.
  const int32_t id = cat->getID();
  cat->Release();
  return removeCategoryByID(id);
}

long CCategories::exportCategories(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  const std::vector<int32_t> all = ids();
  // An empty set fails with NotFound before the exporter is called.
  if (all.empty()) return failWith(Error::NotFound, "no categories to export", __LINE__);
  return qcReportStatus(qcExportCategories(*c, all, path), kSource, __LINE__);
}
