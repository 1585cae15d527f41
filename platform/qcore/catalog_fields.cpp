/*
 * Lists one catalog's fields, and keeps for a collection over several catalogs an ordered list of
 * field UIDs. CCatalogFields copies the definitions once, under the catalog's lock, so the
 * pointers it gives out last as long as the list, whatever becomes of the catalog. CSuperLayout
 * keeps UIDs only and asks the catalogs at each lookup, because a short ID belongs to one catalog.
 * Both reach catalogs by number through the CatalogHub.
 */
#include "platform/qcore/catalog_fields.h"

#include <algorithm>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

CCatalogFields::CCatalogFields(int32_t catalogId, TableKind table) {
  Catalog* c = CatalogHub::instance().catalog(catalogId);
  // A catalog that is not open gives an empty list, not an error.
  if (!c) return;
  CatalogLock lock(catalogId);
  for (const FieldDef* f : c->fields().list(table)) fields_.emplace_back(*f);
}

const CFieldDef* CCatalogFields::getIndField(long index) const {
  return index >= 0 && index < countFields() ? &fields_[index] : nullptr;
}

const CFieldDef* CCatalogFields::getFieldByShortID(int32_t shortId) const {
  for (const CFieldDef& f : fields_)
    if (f.getShortID() == shortId) return &f;
  return nullptr;
}

const CFieldDef* CCatalogFields::getFieldByUID(const GUID& uid) const {
  for (const CFieldDef& f : fields_)
    if (f.getUID() == uid) return &f;
  return nullptr;
}

namespace {
const FieldDef* fieldIn(int32_t catalogId, const GUID& uid) {
  Catalog* c = CatalogHub::instance().catalog(catalogId);
  if (!c) return nullptr;
  CatalogLock lock(catalogId);
  return c->fields().byUid(TableKind::Records, uid);
}
}  // namespace

long CSuperLayout::appendOneField(const GUID& uid) {
  // Checked first, so a UID stands in the list once and its position names it clearly.
  if (hasFieldEntry(uid) || !collection_) return 0;
  for (long i = 0; i < collection_->countCatalogs(); ++i)
    if (fieldIn(collection_->getIndCatalog(i)->getCatalogID(), uid)) {
      uids_.push_back(uid);
      return 1;
    }
  return 0;
}

long CSuperLayout::hasFieldEntry(const GUID& uid) const {
  return std::find(uids_.begin(), uids_.end(), uid) != uids_.end() ? 1 : 0;
}

long CSuperLayout::getMasterFieldEntry(const GUID& uid, CSuperLayoutFieldData* out) const {
  if (!hasFieldEntry(uid) || !out || !collection_) return 0;
  for (long i = 0; i < collection_->countCatalogs(); ++i)
    if (const FieldDef* f = fieldIn(collection_->getIndCatalog(i)->getCatalogID(), uid)) {
      out->uid = uid;
      out->name = f->name();
      out->sortable = f->type != FieldType::Pixmap && f->type != FieldType::Sound && f->type != FieldType::Binary;
      // The position in the layout: the third field appended gets 2. It holds until the layout is
      // emptied, as fields are only added at the end.
      out->commandId = static_cast<int32_t>(std::find(uids_.begin(), uids_.end(), uid) - uids_.begin());
      return 1;
    }
  return 0;
}

int32_t CSuperLayout::getIndFieldEntryByCatalogID(long index, int32_t catalogId) const {
  // 0 stands for an index out of range as well as for a catalog that lacks the field.
  if (index < 0 || index >= countFieldEntries()) return 0;
  const FieldDef* f = fieldIn(catalogId, uids_[index]);
  return f ? f->shortId : 0;
}

CFieldDef CFieldDef::initializeSimilarity(const CFieldDef& thumbnail) {
  qcore::FieldDef def = thumbnail.def_;
  // Only the index flags change; the thumbnail's UID, type and other flags stay, so the field
  // still leads to the thumbnail's own data.
  def.flags = (def.flags & ~(qcore::kFieldIndexHigh | qcore::kFieldIndexFull)) | qcore::kFieldIndexLow;
  return CFieldDef(def);
}

CFieldDef CFieldDef::initializeCategories() {
  qcore::FieldDef def;
  def.uid = qcore::kFieldCategories;
  def.type = qcore::FieldType::Text;
  def.flags = qcore::kFieldIndexLow | qcore::kFieldIndexHigh;
  def.names[0] = "Categories";
  return CFieldDef(def);
}
