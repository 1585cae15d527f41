#include "platform/qcore/catalog_model.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "CatalogModel";

long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

// 32-bit FNV-1a over the bytes of the identity.
uint32_t fnv(uint32_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// The catalog settings behind the flags and numbers of a catalog object.
constexpr char kSettingAllowSharing[] = "allow-sharing";
constexpr char kSettingPublishToWWW[] = "publish-to-www";
constexpr char kSettingWriteMetadata[] = "write-metadata-to-assets";
constexpr char kSettingCentralUsage[] = "central-asset-location-usage";
// The size the cataloger and the thumbnail optimiser use when none is set.
constexpr uint32_t kDefaultThumbnailSize = 128;

// The keys of the properties pack.
struct PropertyKey {
  DWORD key;
  const char* setting;
  bool isFlag;
};
constexpr PropertyKey kPropertyKeys[] = {
    {fourCC("Shar"), kSettingAllowSharing, true},      {fourCC("WWW "), kSettingPublishToWWW, true},
    {fourCC("Uniq"), kSettingUniqueCategoryNames, true}, {fourCC("Keep"), kSettingKeepDeleted, true},
    {fourCC("Thmb"), kSettingThumbnailSize, false},    {fourCC("Meta"), kSettingWriteMetadata, false},
    {fourCC("CALU"), kSettingCentralUsage, false},
};
constexpr DWORD kPropertyName = fourCC("Name");

}  // namespace

long qcReportStatus(const Status& status, const char* source, long line) {
  if (status) return 1;
  uerNoModuleErr_func(kErrCatalogModel + static_cast<long>(status.code()), "", status.message().c_str(), 0, 0, "",
                      source, line);
  return 0;
}

// ---- CModelObject

CModelObject::CModelObject(const char* kind, CQuorvelSession* session, int32_t catalogId, CModelObject* parent,
                           CCatalogCollection* collection, int64_t a, int64_t b)
    : kind_(kind), session_(session), catalogId_(catalogId), parent_(parent), collection_(collection), a_(a), b_(b) {
  admitted_ = CObjectHeap::enter(kind_);
  if (session_) session_->AddRef();
  if (parent_) parent_->AddRef();
  if (collection_) collection_->AddRef();
  held_ = catalogId_ != 0 && CatalogHub::instance().retain(catalogId_);
}

CModelObject::~CModelObject() {
  if (held_) CatalogHub::instance().release(catalogId_);
  if (collection_) collection_->Release();
  if (parent_) parent_->Release();
  if (session_) session_->Release();
  if (admitted_) CObjectHeap::leave(kind_);
}

long CModelObject::Release() {
  const long left = --refs_;
  if (left == 0) delete this;
  return left;
}

CModelObject* CModelObject::getParent() const {
  if (parent_) parent_->AddRef();
  return parent_;
}

bool CModelObject::equals(const CModelObject* other) const {
  if (!other) return false;
  if (other == this) return true;
  return std::string_view(kind_) == other->kind_ && catalogId_ == other->catalogId_ && a_ == other->a_ &&
         b_ == other->b_;
}

int32_t CModelObject::hashCode() const {
  uint32_t h = fnv(2166136261u, kind_, std::char_traits<char>::length(kind_));
  h = fnv(h, &catalogId_, sizeof catalogId_);
  h = fnv(h, &a_, sizeof a_);
  h = fnv(h, &b_, sizeof b_);
  return static_cast<int32_t>(h);
}

long CModelObject::liveObjects(const char* className) { return CObjectHeap::liveObjects(className); }

Catalog* CModelObject::catalog(const char* source) const {
  Catalog* c = held_ ? CatalogHub::instance().catalog(catalogId_) : nullptr;
  if (!c) qcReportStatus(fail(Error::NotFound, "the catalog closed"), source, 0);
  return c;
}

// One operation on the catalog, under its lock: `work` gets the catalog.
#define WITH_CATALOG(c)                    \
  Catalog* c = catalog(kSource);           \
  if (!c) return 0;                        \
  CatalogLock catalogLock_(catalogID());

// ---- CCatalog

CCatalog::CCatalog(CQuorvelSession* session, int32_t catalogId)
    : CModelObject(kClass, session, catalogId, nullptr, nullptr, 0, 0) {}

CCatalog* CCatalog::create(CQuorvelSession* session, int32_t catalogId) {
  if (!CatalogHub::instance().catalog(catalogId)) return nullptr;
  return admit(new CCatalog(session, catalogId));
}

long CCatalog::getID(long* id) const {
  *id = catalogID();
  return 1;
}

long CCatalog::getName(std::string* name) const {
  WITH_CATALOG(c);
  *name = c->name();
  return 1;
}

long CCatalog::setName(const std::string& name) {
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a catalog needs a name", __LINE__);
  return qcReportStatus(c->setSetting(kSettingName, name), kSource, __LINE__);
}

long CCatalog::getFullName(std::string* path) const {
  WITH_CATALOG(c);
  *path = c->path();
  return 1;
}

long CCatalog::getIsReadOnly(long* flag) const {
  WITH_CATALOG(c);
  *flag = c->isReadOnly() ? 1 : 0;
  return 1;
}

long CCatalog::getIsRemoteCatalog(long* flag) const {
  WITH_CATALOG(c);
  (void)c;
  CServer* server = nullptr;
  int32_t number = 0;
  *flag = serverPlace(&server, &number) ? 1 : 0;
  return 1;
}

long CCatalog::getCatalogServer(std::string* name) const {
  WITH_CATALOG(c);
  (void)c;
  CServer* server = nullptr;
  int32_t number = 0;
  *name = serverPlace(&server, &number) ? server->getName() : std::string();
  return 1;
}

long CCatalog::flag(const char* key, long* out) const {
  WITH_CATALOG(c);
  *out = c->setting(key).value_or("0") == "1" ? 1 : 0;
  return 1;
}

long CCatalog::setFlag(const char* key, long value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->setSetting(key, value ? "1" : "0"), kSource, __LINE__);
}

long CCatalog::number(const char* key, uint32_t fallback, uint32_t* out) const {
  WITH_CATALOG(c);
  const auto text = c->setting(key);
  *out = fallback;
  if (text) {
    try {
      *out = static_cast<uint32_t>(std::stoul(*text));
    } catch (...) {
      *out = fallback;
    }
  }
  return 1;
}

long CCatalog::setNumber(const char* key, uint32_t value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->setSetting(key, std::to_string(value)), kSource, __LINE__);
}

long CCatalog::getKeepCategoryNamesUnique(long* f) const { return flag(kSettingUniqueCategoryNames, f); }
long CCatalog::setKeepCategoryNamesUnique(long f) { return setFlag(kSettingUniqueCategoryNames, f); }
long CCatalog::getKeepDeleted(long* f) const { return flag(kSettingKeepDeleted, f); }
long CCatalog::setKeepDeleted(long f) { return setFlag(kSettingKeepDeleted, f); }
long CCatalog::getAllowSharing(long* f) const { return flag(kSettingAllowSharing, f); }
long CCatalog::setAllowSharing(long f) { return setFlag(kSettingAllowSharing, f); }
long CCatalog::getPublishToWWW(long* f) const { return flag(kSettingPublishToWWW, f); }
long CCatalog::setPublishToWWW(long f) { return setFlag(kSettingPublishToWWW, f); }
long CCatalog::getNativeThumbnailSize(uint32_t* v) const { return number(kSettingThumbnailSize, kDefaultThumbnailSize, v); }
long CCatalog::setNativeThumbnailSize(uint32_t v) {
  if (v == 0) return failWith(Error::InvalidArgument, "a thumbnail needs a size", __LINE__);
  return setNumber(kSettingThumbnailSize, v);
}
long CCatalog::getWriteMetadataToAssets(uint32_t* v) const { return number(kSettingWriteMetadata, 0, v); }
long CCatalog::setWriteMetadataToAssets(uint32_t v) { return setNumber(kSettingWriteMetadata, v); }
long CCatalog::getCentralAssetLocationUsage(uint32_t* v) const { return number(kSettingCentralUsage, 0, v); }
long CCatalog::setCentralAssetLocationUsage(uint32_t v) { return setNumber(kSettingCentralUsage, v); }

long CCatalog::backup(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "a backup needs a path", __LINE__);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return failWith(Error::FileExists, "a backup does not overwrite " + path, __LINE__);
  return qcReportStatus(catBackup(*c, path), kSource, __LINE__);
}

long CCatalog::compress() {
  WITH_CATALOG(c);
  if (Status st = c->checkWritable(); !st) return qcReportStatus(st, kSource, __LINE__);
  return qcReportStatus(c->db().exec("VACUUM"), kSource, __LINE__);
}

long CCatalog::rebuild() {
  WITH_CATALOG(c);
  MaintenanceReport report;
  return qcReportStatus(catRebuildDerived(*c, &report), kSource, __LINE__);
}

long CCatalog::getProperties(CPack* out) const {
  WITH_CATALOG(c);
  CPack pack = CPack::record();
  const std::string name = c->name();
  pack.putIsoString(kPropertyName, name);
  for (const PropertyKey& k : kPropertyKeys) {
    const auto text = c->setting(k.setting);
    if (k.isFlag) {
      pack.putBool(k.key, text.value_or("0") == "1");
    } else if (text) {
      try {
        pack.putInt32(k.key, static_cast<int32_t>(std::stoul(*text)));
      } catch (...) {
      }
    }
  }
  *out = std::move(pack);
  return 1;
}

long CCatalog::setProperties(const CPack& properties) {
  WITH_CATALOG(c);
  // Every item is checked before anything is written: all or nothing.
  std::vector<std::pair<std::string, std::string>> writes;
  for (const PackItem& item : properties.items()) {
    if (item.key == kPropertyName) {
      std::string name;
      if (!properties.getIsoString(item.key, name) || name.empty())
        return failWith(Error::InvalidArgument, "the catalog's name must be a text that is not empty", __LINE__);
      writes.emplace_back(kSettingName, name);
      continue;
    }
    const PropertyKey* k = nullptr;
    for (const PropertyKey& candidate : kPropertyKeys)
      if (candidate.key == item.key) k = &candidate;
    if (!k) return failWith(Error::InvalidArgument, "no catalog property '" + packCodeText(item.key) + "'", __LINE__);
    int32_t value = 0;
    bool flagValue = false;
    if (k->isFlag ? !properties.getBool(item.key, flagValue) : !properties.getInt32(item.key, value))
      return failWith(Error::TypeMismatch, "the catalog property '" + packCodeText(item.key) + "' has another type",
                      __LINE__);
    writes.emplace_back(k->setting, k->isFlag ? (flagValue ? "1" : "0") : std::to_string(static_cast<uint32_t>(value)));
  }
  return qcReportStatus(c->batch([&]() -> Status {
    for (const auto& [key, text] : writes) QCORE_TRY(c->setSetting(key, text));
    return Status::ok();
  }),
                        kSource, __LINE__);
}

long CCatalog::getRecordFieldDefinitions(CFieldDefinitions** out) {
  *out = CFieldDefinitions::create(this, false);
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

long CCatalog::getCategoryFieldDefinitions(CFieldDefinitions** out) {
  *out = CFieldDefinitions::create(this, true);
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

// ---- CRecords

CRecords::CRecords(CCatalogCollection* collection)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), nullptr, collection,
                   reinterpret_cast<intptr_t>(collection), 0) {}

CRecords* CRecords::create(CCatalogCollection* collection) {
  if (!collection || collection->isClosed()) return nullptr;
  return admit(new CRecords(collection));
}

CRecord* CRecords::make(int32_t id) { return CRecord::create(this, id); }

long CRecords::countRecord(long* count) const {
  WITH_CATALOG(c);
  (void)c;
  *count = collection()->countRecordRows();
  return 1;
}

long CRecords::getRecord(long index, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  (void)c;
  const int32_t id = collection()->recordAt(index);
  if (id == 0) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::getRecordByName(const std::string& name, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* nameField = c->fields().byUid(TableKind::Records, kFieldRecordName);
  if (!nameField) return failWith(Error::NotFound, "the catalog has no name field", __LINE__);
  for (int32_t id : collection()->recordIDs()) {
    Value v;
    if (!c->records().getValue(TableKind::Records, id, nameField->shortId, &v)) continue;
    if (const auto* text = std::get_if<std::string>(&v); text && *text == name) {
      *out = make(id);
      return *out ? 1 : 0;
    }
  }
  return 1;
}

long CRecords::getRecordByID(int32_t id, CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (!c->records().exists(id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::newRecord(CRecord** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  int32_t id = 0;
  if (!qcReportStatus(c->records().create(&id), kSource, __LINE__)) return 0;
  collection()->addRecordByID(id);
  *out = make(id);
  return *out ? 1 : 0;
}

long CRecords::addRecord(const CRecord* record, CRecord** out) {
  *out = nullptr;
  if (!record) return failWith(Error::InvalidArgument, "no record to add", __LINE__);
  if (record->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the record is of another catalog", __LINE__);
  WITH_CATALOG(c);
  if (!c->records().exists(record->getID()))
    return failWith(Error::NotFound, "no record " + std::to_string(record->getID()), __LINE__);
  if (!collection()->addRecordByID(record->getID())) {
    long contained = 0;
    collection()->containsRecordByID(record->getID(), &contained);
    if (!contained) return 0;
  }
  *out = make(record->getID());
  return *out ? 1 : 0;
}

long CRecords::removeID(int32_t id, long fromCatalog) {
  WITH_CATALOG(c);
  long contained = 0;
  collection()->containsRecordByID(id, &contained);
  if (!contained && !(fromCatalog && c->records().exists(id)))
    return failWith(Error::NotFound, "no record " + std::to_string(id) + " in the collection", __LINE__);
  if (contained) collection()->removeRecordByID(id);
  if (fromCatalog) return qcReportStatus(c->records().remove(id), kSource, __LINE__);
  return 1;
}

long CRecords::removeRecord(long index, long fromCatalog) {
  const int32_t id = collection()->recordAt(index);
  if (id == 0) return failWith(Error::NotFound, "no record at position " + std::to_string(index), __LINE__);
  return removeID(id, fromCatalog);
}

long CRecords::removeRecordByName(const std::string& name, long fromCatalog) {
  CRecord* record = nullptr;
  if (!getRecordByName(name, &record)) return 0;
  if (!record) return failWith(Error::NotFound, "no record named \"" + name + "\" in the collection", __LINE__);
  const int32_t id = record->getID();
  record->Release();
  return removeID(id, fromCatalog);
}

long CRecords::removeRecordByID(int32_t id, long fromCatalog) { return removeID(id, fromCatalog); }

// ---- CRecord

CRecord::CRecord(CRecords* parent, int32_t id)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(), id, 0),
      id_(id) {}

CRecord* CRecord::create(CRecords* parent, int32_t id) {
  if (!parent) return nullptr;
  return admit(new CRecord(parent, id));
}

long CRecord::getFields(CFields** out) {
  *out = CFields::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more field objects", __LINE__);
}

long CRecord::getCategories(CCategories** out) {
  *out = CCategories::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

long CRecord::getIsReadOnly(long* flag) const {
  WITH_CATALOG(c);
  *flag = c->isReadOnly() ? 1 : 0;
  return 1;
}

long CRecord::getCollectionIndex(long* index) const {
  *index = collection()->positionOf(id_);
  return 1;
}

long CRecord::getCatalogCollection(CCatalogCollection** out) const {
  *out = collection();
  (*out)->AddRef();
  return 1;
}

long CRecord::save() {
  WITH_CATALOG(c);
  if (!c->records().exists(id_)) return failWith(Error::NotFound, "record " + std::to_string(id_) + " was deleted", __LINE__);
  return 1;
}

long CRecord::deleteRecord() {
  WITH_CATALOG(c);
  // Every collection of the catalog hears of it and lets the record's row go.
  return qcReportStatus(c->records().remove(id_), kSource, __LINE__);
}

// ---- CFields

CFields::CFields(CModelObject* parent, int32_t owner, bool category)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(),
                   category ? 2 : 1, owner),
      owner_(owner),
      category_(category) {}

CFields* CFields::create(CRecord* record) { return record ? admit(new CFields(record, record->getID(), false)) : nullptr; }
CFields* CFields::create(CCategory* category) {
  return category ? admit(new CFields(category, category->getID(), true)) : nullptr;
}

TableKind CFields::table() const { return category_ ? TableKind::Categories : TableKind::Records; }

long CFields::countField(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->fields().list(table()).size()) + (category_ ? 0 : 1);
  return 1;
}

long CFields::getField(long index, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const auto defs = c->fields().list(table());
  if (index >= 0 && index < static_cast<long>(defs.size())) {
    *out = CField::create(this, defs[static_cast<size_t>(index)]->shortId);
  } else if (!category_ && index == static_cast<long>(defs.size())) {
    *out = CField::createCategoriesField(this);  // the last field of a record
  } else {
    return failWith(Error::NotFound, "no field at position " + std::to_string(index), __LINE__);
  }
  return *out ? 1 : 0;
}

long CFields::getField(const std::string& name, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (const FieldDef* def = c->fields().byName(table(), name, CQuorvel::g_LanguageID)) {
    *out = CField::create(this, def->shortId);
    return *out ? 1 : 0;
  }
  return failWith(Error::NotFound, "no field named \"" + name + "\"", __LINE__);
}

long CFields::getFieldByID(int32_t shortId, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  *out = CField::create(this, shortId);
  return *out ? 1 : 0;
}

long CFields::getFieldByID(const GUID& uid, CField** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (!category_ && uid == kFieldCategories) {
    *out = CField::createCategoriesField(this);
    return *out ? 1 : 0;
  }
  const FieldDef* def = c->fields().byUid(table(), uid);
  if (!def) return failWith(Error::NotFound, "no field of that UID", __LINE__);
  *out = CField::create(this, def->shortId);
  return *out ? 1 : 0;
}

// ---- CField

CField::CField(CFields* parent, int32_t shortId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, parent->collection(),
                   static_cast<int64_t>(parent->table() == TableKind::Categories ? 2 : 1) << 32 | static_cast<uint32_t>(parent->owner()),
                   shortId),
      shortId_(shortId) {}

CField* CField::create(CFields* parent, int32_t shortId) { return parent ? admit(new CField(parent, shortId)) : nullptr; }
CField* CField::createCategoriesField(CFields* parent) { return create(parent, 0); }

CFields* CField::fields() const {
  // The parent of a field is always its fields object.
  CModelObject* p = getParent();
  auto* f = static_cast<CFields*>(p);
  if (p) p->Release();  // the field's own reference keeps it
  return f;
}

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
  if (!getValue(&v)) return 0;
  *flag = hasValue(v) ? 1 : 0;
  return 1;
}

long CField::clearValue() {
  WITH_CATALOG(c);
  CFields* f = fields();
  if (shortId_ == 0) {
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
    if (!c->records().exists(f->owner())) return failWith(Error::NotFound, "no record " + std::to_string(f->owner()), __LINE__);
    std::vector<std::string> paths;
    for (int32_t cat : c->categories().categoriesOf(f->owner())) {
      std::string path;
      if (c->categories().path(cat, &path)) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) return 1;
    std::string text;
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
  if (fields()->table() != TableKind::Categories) return false;
  const FieldDef* def = c.fields().byId(shortId_);
  return def && def->uid == kFieldCategoryName;
}

long CField::setValue(const Value& value) {
  WITH_CATALOG(c);
  CFields* f = fields();
  long type = 0;
  if (!getFieldType(&type)) return 0;
  if (type == static_cast<long>(FieldType::StringList) && std::holds_alternative<std::string>(value)) {
    // A text names the entry of the field's list that has it.
    const FieldDef* def = c->fields().byId(shortId_);
    int32_t entry = 0;
    if (!def->stringList || !c->stringLists().findEntry(def->stringList, std::get<std::string>(value), &entry))
      return failWith(Error::NotFound,
                      "the list of the field \"" + name() + "\" has no entry \"" + std::get<std::string>(value) + "\"", __LINE__);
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
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) paths.push_back(line);
    return qcReportStatus(c->batch([&]() -> Status {
      if (!c->records().exists(f->owner())) return fail(Error::NotFound, "no record " + std::to_string(f->owner()));
      for (int32_t cat : c->categories().categoriesOf(f->owner())) QCORE_TRY(c->categories().unassign(f->owner(), cat));
      for (const std::string& p : paths) {
        int32_t id = 0;
        QCORE_TRY(c->categories().createPath(p, 0, &id));
        QCORE_TRY(c->categories().assign(f->owner(), id));
      }
      return Status::ok();
    }),
                          kSource, __LINE__);
  }
  if (isCategoryName(*c)) {
    const auto* text = std::get_if<std::string>(&value);
    return qcReportStatus(c->categories().rename(f->owner(), text ? *text : std::string()), kSource, __LINE__);
  }
  return qcReportStatus(c->records().setValue(f->table(), f->owner(), shortId_, value), kSource, __LINE__);
}

long CField::getFieldDefinition(CFieldDefinition** out) {
  *out = nullptr;
  if (shortId_ == 0) return 1;  // the categories of a record are no defined field
  // The definition belongs to the definitions of its table, as the layout gives them.
  CCatalog* catalog = CCatalog::create(getQuorvelSession(), catalogID());
  CFieldDefinitions* defs = catalog ? CFieldDefinitions::create(catalog, fields()->table() == TableKind::Categories) : nullptr;
  if (defs) defs->getFieldDefinitionByID(shortId_, out);
  if (defs) defs->Release();
  if (catalog) catalog->Release();
  return *out ? 1 : failWith(Error::NotFound, "the field definition was removed", __LINE__);
}

// ---- CFieldDefinitions

CFieldDefinitions::CFieldDefinitions(CCatalog* catalog, bool categories)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, categories ? 2 : 1, 0),
      categories_(categories) {}

CFieldDefinitions* CFieldDefinitions::create(CCatalog* catalog, bool categories) {
  return catalog ? admit(new CFieldDefinitions(catalog, categories)) : nullptr;
}

TableKind CFieldDefinitions::table() const { return categories_ ? TableKind::Categories : TableKind::Records; }

CFieldDefinition* CFieldDefinitions::make(int32_t shortId) { return CFieldDefinition::create(this, shortId); }

long CFieldDefinitions::countFieldDefinition(long* count) const {
  WITH_CATALOG(c);
  *count = static_cast<long>(c->fields().list(table()).size());
  return 1;
}

long CFieldDefinitions::getFieldDefinition(long index, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const auto defs = c->fields().list(table());
  if (index < 0 || index >= static_cast<long>(defs.size()))
    return failWith(Error::NotFound, "no field definition at position " + std::to_string(index), __LINE__);
  *out = make(defs[static_cast<size_t>(index)]->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinition(const std::string& name, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byName(table(), name, CQuorvel::g_LanguageID);
  if (!def) return failWith(Error::NotFound, "no field named \"" + name + "\"", __LINE__);
  *out = make(def->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinitionByID(int32_t shortId, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  *out = make(shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::getFieldDefinitionByID(const GUID& uid, CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byUid(table(), uid);
  if (!def) return failWith(Error::NotFound, "no field of that UID", __LINE__);
  *out = make(def->shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::addFieldDefinition(const GUID& uid, long type, const std::string& name, int32_t stringList,
                                           CFieldDefinition** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (type < 0 || !isFieldType(static_cast<uint32_t>(type)))
    return failWith(Error::InvalidArgument, "no field type " + std::to_string(type), __LINE__);
  NewField field;
  field.uid = uid;
  field.type = static_cast<FieldType>(type);
  field.name = name;
  field.stringList = stringList;
  int32_t shortId = 0;
  if (!qcReportStatus(c->fields().add(table(), field, &shortId), kSource, __LINE__)) return 0;
  *out = make(shortId);
  return *out ? 1 : 0;
}

long CFieldDefinitions::removeFieldDefinition(long index) {
  WITH_CATALOG(c);
  const auto defs = c->fields().list(table());
  if (index < 0 || index >= static_cast<long>(defs.size()))
    return failWith(Error::NotFound, "no field definition at position " + std::to_string(index), __LINE__);
  return qcReportStatus(c->fields().remove(defs[static_cast<size_t>(index)]->shortId), kSource, __LINE__);
}

long CFieldDefinitions::removeFieldDefinitionByID(int32_t shortId) {
  WITH_CATALOG(c);
  const FieldDef* def = c->fields().byId(shortId);
  if (!def || def->table != table()) return failWith(Error::NotFound, "no field " + std::to_string(shortId), __LINE__);
  return qcReportStatus(c->fields().remove(shortId), kSource, __LINE__);
}

// ---- CFieldDefinition

CFieldDefinition::CFieldDefinition(CModelObject* parent, int32_t shortId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, shortId, 0),
      shortId_(shortId) {}

CFieldDefinition* CFieldDefinition::create(CModelObject* parent, int32_t shortId) {
  return parent ? admit(new CFieldDefinition(parent, shortId)) : nullptr;
}

#define WITH_DEFINITION(c, def)                                                              \
  WITH_CATALOG(c);                                                                           \
  const FieldDef* def = c->fields().byId(shortId_);                                          \
  if (!def) return failWith(Error::NotFound, "the field definition was removed", __LINE__);

long CFieldDefinition::getFieldType(long* type) const {
  WITH_DEFINITION(c, def);
  *type = static_cast<long>(def->type);
  return 1;
}

long CFieldDefinition::getFieldUID(GUID* uid) const {
  WITH_DEFINITION(c, def);
  *uid = def->uid;
  return 1;
}

long CFieldDefinition::getName(uint8_t language, std::string* name) const {
  WITH_DEFINITION(c, def);
  *name = def->name(language);
  return 1;
}

long CFieldDefinition::setName(uint8_t language, const std::string& name) {
  WITH_DEFINITION(c, def);
  (void)def;
  if (name.empty()) return failWith(Error::InvalidArgument, "a field needs a name", __LINE__);
  return qcReportStatus(c->fields().setName(shortId_, language, name), kSource, __LINE__);
}

long CFieldDefinition::getInitialValue(std::string* text) const {
  WITH_DEFINITION(c, def);
  *text = def->initialValue;
  return 1;
}

long CFieldDefinition::setInitialValue(const std::string& text) {
  WITH_DEFINITION(c, def);
  return qcReportStatus(c->fields().setInitialValue(shortId_, text, def->useInitialValue), kSource, __LINE__);
}

long CFieldDefinition::getUseInitialValue(long* flag) const {
  WITH_DEFINITION(c, def);
  *flag = def->useInitialValue ? 1 : 0;
  return 1;
}

long CFieldDefinition::setUseInitialValue(long flag) {
  WITH_DEFINITION(c, def);
  const std::string text = def->initialValue;
  return qcReportStatus(c->fields().setInitialValue(shortId_, text, flag != 0), kSource, __LINE__);
}

long CFieldDefinition::getStringEnum(int32_t* listId) const {
  WITH_DEFINITION(c, def);
  *listId = def->stringList;
  return 1;
}

long CFieldDefinition::getValueInterpretation(long* interpretation) const {
  WITH_DEFINITION(c, def);
  *interpretation = static_cast<long>(def->interpretation);
  return 1;
}

long CFieldDefinition::setValueInterpretation(long interpretation) {
  WITH_DEFINITION(c, def);
  (void)def;
  if (interpretation < 0) return failWith(Error::InvalidArgument, "no value interpretation " + std::to_string(interpretation), __LINE__);
  return qcReportStatus(c->fields().setInterpretation(shortId_, static_cast<uint32_t>(interpretation)), kSource, __LINE__);
}

long CFieldDefinition::flags(uint32_t* out) const {
  WITH_DEFINITION(c, def);
  *out = def->flags;
  return 1;
}

long CFieldDefinition::writeFlags(uint32_t value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->fields().setFlags(shortId_, value), kSource, __LINE__);
}

long CFieldDefinition::getFlag(uint32_t mask, long* flag) const {
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  *flag = (f & mask) ? 1 : 0;
  return 1;
}

long CFieldDefinition::setFlag(uint32_t mask, long flag) {
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  return writeFlags(flag ? (f | mask) : (f & ~mask));
}

long CFieldDefinition::getIndexKind(long* kind) const {
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  *kind = static_cast<long>(fieldIndexKind(f));
  return 1;
}

long CFieldDefinition::setIndexKind(long kind) {
  // 0-3, with or without 0x400 (a full-text index).
  if (kind < 0 || (kind & ~0x403L) != 0)
    return failWith(Error::InvalidArgument, "no index kind " + std::to_string(kind), __LINE__);
  uint32_t f = 0;
  if (!flags(&f)) return 0;
  f &= ~(kFieldIndexLow | kFieldIndexHigh | kFieldIndexFull);
  if (kind & 1) f |= kFieldIndexLow;
  if (kind & 2) f |= kFieldIndexHigh;
  if (kind & 0x400) f |= kFieldIndexFull;
  return writeFlags(f);
}

// ---- CCategories

CCategories::CCategories(CModelObject* parent, CCatalogCollection* collection, Kind kind, int32_t owner)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), parent, collection,
                   static_cast<int64_t>(kind), owner),
      kind_(kind),
      owner_(owner) {}

CCategories* CCategories::create(CCatalogCollection* collection) {
  if (!collection || collection->isClosed()) return nullptr;
  return admit(new CCategories(nullptr, collection, Kind::TopLevel, 0));
}
CCategories* CCategories::create(CCategory* parent) {
  return parent ? admit(new CCategories(parent, parent->collection(), Kind::Below, parent->getID())) : nullptr;
}
CCategories* CCategories::create(CRecord* record) {
  return record ? admit(new CCategories(record, record->collection(), Kind::OfRecord, record->getID())) : nullptr;
}

std::vector<int32_t> CCategories::ids() const {
  Catalog* c = CatalogHub::instance().catalog(catalogID());
  std::vector<int32_t> out;
  if (!c) return out;
  if (kind_ == Kind::OfRecord) {
    out = c->categories().categoriesOf(owner_);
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
  if (kind_ == Kind::TopLevel) {
    if (!c->categories().findByPath(name, &found)) return 1;
  } else {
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
  if (!c->categories().exists(id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::newCategory(const std::string& name, CCategory** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a category needs a name", __LINE__);
  int32_t id = 0;
  const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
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
  if (!origin || origin->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the category stands for none of this catalog", __LINE__);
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
  WITH_CATALOG(c);
  if (path.empty() || path[0] != '/') return failWith(Error::InvalidArgument, "a folder category needs an absolute path", __LINE__);
  std::string shown = name;
  if (shown.empty()) {
    const std::string trimmed = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    shown = trimmed.substr(trimmed.find_last_of('/') + 1);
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
  if (!c->categories().findFolder(kFolderVolume, path, &id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::addCategory(const CCategory* category, CCategory** out) {
  *out = nullptr;
  if (!category || category->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the category is of another catalog", __LINE__);
  WITH_CATALOG(c);
  Status st = kind_ == Kind::OfRecord ? c->categories().assign(owner_, category->getID())
                                      : c->categories().move(category->getID(), owner_);
  if (!qcReportStatus(st, kSource, __LINE__)) return 0;
  *out = make(category->getID());
  return *out ? 1 : 0;
}

long CCategories::addRecordCategory(int32_t id) {
  WITH_CATALOG(c);
  if (kind_ != Kind::OfRecord)
    return failWith(Error::InvalidArgument, "only the categories of a record take a record category", __LINE__);
  return qcReportStatus(c->categories().assign(owner_, id), kSource, __LINE__);
}

long CCategories::removeCategoryByID(int32_t id) {
  WITH_CATALOG(c);
  const auto all = ids();
  if (std::find(all.begin(), all.end(), id) == all.end())
    return failWith(Error::NotFound, "no category " + std::to_string(id) + " here", __LINE__);
  Status st = kind_ == Kind::OfRecord ? c->categories().unassign(owner_, id) : c->categories().remove(id);
  return qcReportStatus(st, kSource, __LINE__);
}

long CCategories::removeCategory(long index) {
  const auto all = ids();
  if (index < 0 || index >= static_cast<long>(all.size()))
    return failWith(Error::NotFound, "no category at position " + std::to_string(index), __LINE__);
  return removeCategoryByID(all[static_cast<size_t>(index)]);
}

long CCategories::removeCategory(const std::string& name) {
  CCategory* cat = nullptr;
  if (!getCategory(name, &cat)) return 0;
  if (!cat) return failWith(Error::NotFound, "no category \"" + name + "\" here", __LINE__);
  const int32_t id = cat->getID();
  cat->Release();
  return removeCategoryByID(id);
}

// ---- CCategory

CCategory::CCategory(CModelObject* parent, CCatalogCollection* collection, int32_t id)
    : CModelObject(kClass, collection->getQuorvelSession(), collection->getCatalogID(), parent, collection, id, 0),
      id_(id) {}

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
  out->flags = kCategoryReservedMark;
  return Status::ok();
}

}  // namespace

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
  if (cat.parent == 0) return 1;
  *out = create(nullptr, collection(), cat.parent);
  return *out ? 1 : 0;
}

long CCategory::setParentCategory(const CCategory* parent) {
  if (!parent || parent->catalogID() != catalogID())
    return failWith(Error::InvalidArgument, "the parent is no category of this catalog", __LINE__);
  WITH_CATALOG(c);
  return qcReportStatus(c->categories().move(id_, parent->getID()), kSource, __LINE__);
}

long CCategory::getOriginalCategory(CCategory** out) {
  *out = nullptr;
  WITH_CATEGORY(c, cat);
  if (cat.kind != CategoryKind::Related || cat.origin == 0) return 1;
  *out = create(nullptr, collection(), cat.origin);
  return *out ? 1 : 0;
}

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

long CCategory::getSubCategories(CCategories** out) {
  *out = CCategories::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

long CCategory::getFields(CFields** out) {
  *out = CFields::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more field objects", __LINE__);
}

long CCategory::getCollectionIndex(long* index) const {
  const auto& found = collection()->getFoundCategories();
  auto it = std::find(found.begin(), found.end(), id_);
  *index = it == found.end() ? -1 : static_cast<long>(it - found.begin());
  return 1;
}

long CCategory::getCatalogCollection(CCatalogCollection** out) const {
  *out = collection();
  (*out)->AddRef();
  return 1;
}

// ---- CLayout

long CCatalog::getRecordLayout(CLayout** out) {
  *out = CLayout::create(this, false);
  return *out ? 1 : failWith(Error::Storage, "no more layout objects", __LINE__);
}

long CCatalog::getCategoryLayout(CLayout** out) {
  *out = CLayout::create(this, true);
  return *out ? 1 : failWith(Error::Storage, "no more layout objects", __LINE__);
}

CLayout::CLayout(CCatalog* catalog, bool categories)
    : CModelObject(kClass, catalog->getQuorvelSession(), catalog->catalogID(), catalog, nullptr, categories ? 2 : 1, 0),
      categories_(categories) {}

CLayout* CLayout::create(CCatalog* catalog, bool categories) {
  return catalog ? admit(new CLayout(catalog, categories)) : nullptr;
}

long CLayout::getFieldDefinitions(CFieldDefinitions** out) {
  *out = nullptr;
  CModelObject* parent = getParent();
  *out = CFieldDefinitions::create(static_cast<CCatalog*>(parent), categories_);
  parent->Release();
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

long CLayout::createStringEnumList(const std::string& name, CStringEnumList** out) {
  *out = nullptr;
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a string list needs a name", __LINE__);
  int32_t id = 0;
  if (!qcReportStatus(c->stringLists().create(name, &id), kSource, __LINE__)) return 0;
  *out = CStringEnumList::create(this, id);
  return *out ? 1 : 0;
}

long CLayout::removeStringEnumList(const std::string& name) {
  WITH_CATALOG(c);
  int32_t id = 0;
  if (!qcReportStatus(c->stringLists().findByName(name, &id), kSource, __LINE__)) return 0;
  return qcReportStatus(c->stringLists().remove(id), kSource, __LINE__);
}

long CLayout::createNewFieldUID(GUID* uid) const {
  WITH_CATALOG(c);
  // A fresh random UID is new to this layout but for a chance of 2^-122; one
  // that is taken is drawn again.
  do {
    *uid = guidCreate();
  } while (c->fields().byUid(categories_ ? TableKind::Categories : TableKind::Records, *uid));
  return 1;
}

// ---- CStringEnumList

CStringEnumList::CStringEnumList(CModelObject* parent, int32_t listId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, listId, 0), listId_(listId) {}

CStringEnumList* CStringEnumList::create(CModelObject* parent, int32_t listId) {
  return parent ? admit(new CStringEnumList(parent, listId)) : nullptr;
}

long CStringEnumList::entryIDs(std::vector<int32_t>* ids) const {
  WITH_CATALOG(c);
  std::vector<StringListEntry> entries;
  if (!qcReportStatus(c->stringLists().entries(listId_, &entries), kSource, __LINE__)) return 0;
  ids->clear();
  for (const StringListEntry& e : entries) ids->push_back(e.id);
  return 1;
}

long CStringEnumList::getName(std::string* name) const {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().name(listId_, name), kSource, __LINE__);
}

long CStringEnumList::countString(long* count) const {
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  *count = static_cast<long>(ids.size());
  return 1;
}

long CStringEnumList::addString(const std::string& text, uint8_t language, long* id) {
  WITH_CATALOG(c);
  if (text.empty()) return failWith(Error::InvalidArgument, "an entry needs a text", __LINE__);
  int32_t entry = 0;
  if (!qcReportStatus(c->batch([&]() -> Status {
        QCORE_TRY(c->stringLists().addEntry(listId_, text, &entry));
        if (language != 0) QCORE_TRY(c->stringLists().setText(listId_, entry, language, text));
        return Status::ok();
      }),
                      kSource, __LINE__))
    return 0;
  *id = entry;
  return 1;
}

long CStringEnumList::getString(long index, uint8_t language, CStringEnum** out) {
  *out = nullptr;
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  if (index < 0 || index >= static_cast<long>(ids.size())) return 1;
  *out = CStringEnum::create(this, ids[static_cast<size_t>(index)], language);
  return *out ? 1 : 0;
}

long CStringEnumList::getStringByID(int32_t id, uint8_t language, CStringEnum** out) {
  *out = nullptr;
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) return 1;
  *out = CStringEnum::create(this, id, language);
  return *out ? 1 : 0;
}

long CStringEnumList::removeStringByID(int32_t id) {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().removeEntry(listId_, id), kSource, __LINE__);
}

long CStringEnumList::removeString(long index) {
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  if (index < 0 || index >= static_cast<long>(ids.size()))
    return failWith(Error::NotFound, "no entry at position " + std::to_string(index), __LINE__);
  return removeStringByID(ids[static_cast<size_t>(index)]);
}

long CFieldDefinition::getStringEnumList(CStringEnumList** out) {
  *out = nullptr;
  int32_t list = 0;
  if (!getStringEnum(&list)) return 0;
  if (list == 0) return 1;
  *out = CStringEnumList::create(this, list);
  return *out ? 1 : 0;
}

// ---- CStringEnum

CStringEnum::CStringEnum(CStringEnumList* list, int32_t id, uint8_t language)
    : CModelObject(kClass, list->getQuorvelSession(), list->catalogID(), list, nullptr,
                   static_cast<int64_t>(list->getID()) << 32 | static_cast<uint32_t>(id), language),
      listId_(list->getID()),
      id_(id),
      language_(language) {}

CStringEnum* CStringEnum::create(CStringEnumList* list, int32_t id, uint8_t language) {
  return list ? admit(new CStringEnum(list, id, language)) : nullptr;
}

long CStringEnum::getString(std::string* text) const {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().text(listId_, id_, language_, text), kSource, __LINE__);
}

long CStringEnum::setString(const std::string& text) {
  WITH_CATALOG(c);
  if (text.empty()) return failWith(Error::InvalidArgument, "an entry needs a text", __LINE__);
  return qcReportStatus(c->stringLists().setText(listId_, id_, language_, text), kSource, __LINE__);
}

// ---- exports

long CRecords::exportRecords(const std::string& path, long everything) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  return qcReportStatus(qcExportRecords(*c, collection()->recordIDs(), everything ? 1 : 0, path), kSource, __LINE__);
}

long CRecord::exportRecord(const std::string& path, long everything) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  return qcReportStatus(qcExportRecords(*c, {id_}, everything ? 1 : 0, path), kSource, __LINE__);
}

long CCategories::exportCategories(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  const std::vector<int32_t> all = ids();
  if (all.empty()) return failWith(Error::NotFound, "no categories to export", __LINE__);
  return qcReportStatus(qcExportCategories(*c, all, path), kSource, __LINE__);
}

long CCategory::exportCategory(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "an export needs a path", __LINE__);
  return qcReportStatus(qcExportCategories(*c, {id_}, path), kSource, __LINE__);
}
