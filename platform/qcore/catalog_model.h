#pragma once
// The object model that plug-ins see of a catalog: CCatalog, CRecords,
// CRecord, CFields, CField, CFieldDefinitions, CFieldDefinition, CCategories
// and CCategory, counted objects over the catalogs of CatalogHub.
//
// References: a new object has one reference, its creator's. An object that
// an operation hands out through an out-parameter carries one reference for
// the caller; getQuorvelSession only lends the session. Every object holds a
// reference on its parent and on its session, so a child keeps what it came
// from alive, and each keeps the catalog open (a hold at the hub) until it
// goes. Objects of each class are counted by the core's object heaps under
// the class name; none are made once that heap was stopped.
//
// Identity: two objects are equal when they stand for the same thing (the
// same record of the same catalog, the same field of the same record ...);
// hashCode is a 32-bit hash of that identity, the same for equal objects and
// stable for the object's life.
//
// Operations return a long: nonzero on success. A failure is reported on the
// calling thread's error state (number kErrCatalogModel + the core's error
// code, with the core's message) before it returns 0. Every operation takes
// the catalog's lock; one whose catalog closed fails.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CCatalogCollection;
class ICatalogingProgress;

namespace qcore {
class Catalog;
enum class TableKind;
struct AssetRef;
}  // namespace qcore

// The database engines a catalog can be kept in: a catalog file (SQLite) and
// a PostgreSQL server's store.
// {6B1E3C60-8D4F-4A5B-9C61-2F7A0D3E5B11}
inline constexpr GUID kCatalogEngineFile = {0x6B1E3C60, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
// {6B1E3C61-8D4F-4A5B-9C61-2F7A0D3E5B11}
inline constexpr GUID kCatalogEnginePostgreSQL = {0x6B1E3C61, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// The error numbers of the model: this plus the core's error code.
inline constexpr long kErrCatalogModel = 2000;
// A value of another type than its field's.
inline constexpr long kErrFieldValueType = 2100;

// Reports a failed status on the thread's error state; the status as a long.
long qcReportStatus(const qcore::Status& status, const char* source, long line);

class CModelObject {
 public:
  CModelObject(const CModelObject&) = delete;
  CModelObject& operator=(const CModelObject&) = delete;
  long AddRef() { return ++refs_; }
  long Release();
  // The session of the object, lent.
  CQuorvelSession* getQuorvelSession() const { return session_; }
  int32_t catalogID() const { return catalogId_; }
  // The parent with a reference for the caller; null for none.
  CModelObject* getParent() const;
  // The collection an object of a collection belongs to, lent; null for others.
  CCatalogCollection* collection() const { return collection_; }
  bool equals(const CModelObject* other) const;
  int32_t hashCode() const;
  // The objects now alive of a class (their heap's count).
  static long liveObjects(const char* className);

 protected:
  // `kind` names the class (and its heap); `a` and `b` say which thing of the
  // catalog it stands for.
  CModelObject(const char* kind, CQuorvelSession* session, int32_t catalogId, CModelObject* parent,
               CCatalogCollection* collection, int64_t a, int64_t b);
  virtual ~CModelObject();
  // The open catalog, or null with CatalogClosed reported.
  qcore::Catalog* catalog(const char* source) const;
  // Takes an object made with new into the heap: null (and the object gone)
  // when its class's heap is stopped.
  template <class T>
  static T* admit(T* object) {
    if (object && !object->admitted_) {
      delete object;
      return nullptr;
    }
    return object;
  }

 private:
  const char* kind_;
  CQuorvelSession* session_;
  int32_t catalogId_;
  CModelObject* parent_;
  CCatalogCollection* collection_;
  int64_t a_, b_;
  bool admitted_ = false;
  bool held_ = false;  // a hold on the catalog at the hub
  std::atomic<long> refs_{1};
};

class CRecords;
class CRecord;
class CFields;
class CField;
class CFieldDefinitions;
class CFieldDefinition;
class CCategories;
class CCategory;
class CLayout;
class CFieldList;
class CStringEnumList;
class CStringEnum;

// One catalog.
class CCatalog : public CModelObject {
 public:
  static constexpr char kClass[] = "CCatalog";
  // A new object over an open catalog (one reference); null when the catalog
  // is not open or the heap is stopped.
  static CCatalog* create(CQuorvelSession* session, int32_t catalogId);

  long getID(long* id) const;
  long getName(std::string* name) const;
  long setName(const std::string& name);
  // The catalog file's path.
  long getFullName(std::string* path) const;
  long getIsReadOnly(long* flag) const;
  long getIsRemoteCatalog(long* flag) const;
  long getCatalogServer(std::string* name) const;
  // Settings of the catalog.
  long getKeepCategoryNamesUnique(long* flag) const;
  long setKeepCategoryNamesUnique(long flag);
  long getKeepDeleted(long* flag) const;
  long setKeepDeleted(long flag);
  long getAllowSharing(long* flag) const;
  long setAllowSharing(long flag);
  long getPublishToWWW(long* flag) const;
  long setPublishToWWW(long flag);
  long getNativeThumbnailSize(uint32_t* size) const;
  long setNativeThumbnailSize(uint32_t size);
  long getWriteMetadataToAssets(uint32_t* value) const;
  long setWriteMetadataToAssets(uint32_t value);
  long getCentralAssetLocationUsage(uint32_t* value) const;
  long setCentralAssetLocationUsage(uint32_t value);
  // Maintenance: a consistent copy of the file at a new path; compaction;
  // the derived data made anew; deleted records kept back as records.
  long backup(const std::string& path);
  long compress();
  long rebuild();
  // A new catalog file with this one's name and field definitions and no
  // records, opened as a new catalog collection (one reference for the caller).
  long newEmptyCopy(const std::string& path, CCatalogCollection** out);
  // The same in an engine's form (catalog_copies.cpp): a catalog file at a
  // path (the null GUID too), or a new catalog of a name on the PostgreSQL
  // server the catalog's session is connected to. The copy keeps the field
  // definitions, the string lists and the settings, and has no records.
  long newEmptyCopy(const std::string& target, const GUID& engine, CCatalogCollection** out);
  // Writes the whole catalog into another engine's form: a catalog of a
  // server becomes a catalog file at a path, a catalog file a new catalog of
  // a name on the PostgreSQL server of the catalog's session. A catalog
  // already in that form, an unknown engine and a session on no such server
  // fail, each saying why.
  long convertTo(const std::string& target, const GUID& engine);
  // The pack that names the catalog: its name ('name', 16-bit text) and,
  // for a catalog of a server, the server ('srvr') and the catalog's number
  // there ('scid'), as the server's catalog list takes it back; the pack of
  // a catalog file names its file ('file') too.
  long getCatalogReference(CPack* out) const;
  // The folder where the catalog's assets are gathered, an asset reference
  // kept with the catalog: null (success) when none is set; setting null
  // clears it.
  long getCentralAssetLocation(class CAssetReference** out) const;
  long setCentralAssetLocation(const class CAssetReference* ref);
  // A deleted record leaves nothing in the catalog: none are counted, and
  // a recovery has nothing to bring back.
  long getRecordsDeleted(long* count) const;
  long recoverDeletedRecords();
  // A message to the catalog's server (the messages its server answers):
  // with a data block, the reply block; with texts, the parameter text as
  // the data and the reply's item named by the last text (four characters)
  // as text. A catalog on no server takes no message.
  long sendMessage(const std::string& message, const uint8_t* data, size_t size, std::vector<uint8_t>* reply);
  long sendMessage(const std::string& message, const std::string& parameter, const std::string& item,
                   std::string* reply);
  // The catalog's properties (name and settings) as one pack, by key.
  long getProperties(CPack* out) const;
  long setProperties(const CPack& properties);
  // The field definitions of the records (one reference for the caller).
  long getRecordFieldDefinitions(CFieldDefinitions** out);
  long getCategoryFieldDefinitions(CFieldDefinitions** out);
  // The layouts of the records and of the categories.
  long getRecordLayout(CLayout** out);
  long getCategoryLayout(CLayout** out);

 private:
  CCatalog(CQuorvelSession* session, int32_t catalogId);
  // The server and the catalog's number there, for a catalog that lies on
  // the server of its session.
  bool serverPlace(class CServer** server, int32_t* number) const;
  long flag(const char* key, long* out) const;
  long setFlag(const char* key, long value);
  long number(const char* key, uint32_t fallback, uint32_t* out) const;
  long setNumber(const char* key, uint32_t value);
};

// The records of a catalog collection.
class CRecords : public CModelObject {
 public:
  static constexpr char kClass[] = "CRecords";
  static CRecords* create(CCatalogCollection* collection);

  long countRecord(long* count) const;
  // The record at a position of the collection; success with null for a
  // position outside it.
  long getRecord(long index, CRecord** out);
  // The first record of the collection whose name is this; null when none.
  long getRecordByName(const std::string& name, CRecord** out);
  // A record of the catalog by ID; null when there is none.
  long getRecordByID(int32_t id, CRecord** out);
  // A new record of the catalog, added to the collection.
  long newRecord(CRecord** out);
  // Adds a record of the same catalog to the collection.
  long addRecord(const CRecord* record, CRecord** out);
  // Takes a record out of the collection; with `fromCatalog` it is deleted too.
  long removeRecord(long index, long fromCatalog);
  long removeRecordByName(const std::string& name, long fromCatalog);
  long removeRecordByID(int32_t id, long fromCatalog);
  // The records into a new record export file; with `everything` their
  // pictures, binary data and sounds too.
  long exportRecords(const std::string& path, long everything);
  // The files of all records into a folder, copied or moved (record_assets.cpp).
  long copyAssetsTo(const class CAsset* folder);
  long moveAssetsTo(const class CAsset* folder);

 private:
  explicit CRecords(CCatalogCollection* collection);
  CRecord* make(int32_t id);
  long removeID(int32_t id, long fromCatalog);
};

class CRecord : public CModelObject {
 public:
  static constexpr char kClass[] = "CRecord";
  static CRecord* create(CRecords* parent, int32_t id);

  int32_t getID() const { return id_; }
  long getFields(CFields** out);
  // The categories the record is assigned to.
  long getCategories(CCategories** out);
  long getIsReadOnly(long* flag) const;
  // The record's row in its collection (-1 when it is not one).
  long getCollectionIndex(long* index) const;
  long getCatalogCollection(CCatalogCollection** out) const;
  // Values are written as they are set: save checks that the record still is.
  long save();
  // Deletes the record from its catalog; every collection lets its row go.
  long deleteRecord();
  long exportRecord(const std::string& path, long everything);

  // The record's asset (record_assets.cpp), a file of the native storage,
  // with one reference for the caller.
  long getAsset(class CAsset** out);
  // The record's asset reference (its parent the record); setting one
  // points the record at another asset; the update stores the file's path
  // in its canonical form and fails when the file is gone.
  long getAssetReference(class CAssetReference** out);
  long setAssetReference(const class CAssetReference* ref);
  long updateAssetReference();
  // Checks the record out to the session's user; with a folder, a copy of
  // its file is put there (never over a file of that name) and given back,
  // else the record's own asset.
  long checkOut(const class CAsset* folder, class CAsset** out);
  // Ends the user's own check-out; with a file, that file's content first
  // replaces the record's file. The record is updated from its file, and
  // the check-in (user and time) goes into the record's history; catalogs
  // keep no comment, so it is only checked to be text.
  // The update takes an asset handling set ("": the catalog's own).
  long checkIn(const std::string& fromFile, const std::string& comment, const std::string& handlingSet = {});
  long undoCheckOut();
  // A copy of the file in a folder (never over a file of that name), or the
  // file moved there with the record pointing at its new place.
  long copyAssetTo(const class CAsset* folder, class CAsset** out);
  long moveAssetTo(const class CAsset* folder, class CAsset** out);

  // Thumbnails (record_updates.cpp): the stored thumbnail turned clockwise
  // by degrees (a multiple of 90, negative ones turn back) and saved;
  // shrunk to the catalog's thumbnail size when larger, or kept as it is.
  long rotateThumbnail(long degrees);
  long optimizeThumbnail();
  // Hands the folder of the record's file to the desktop's file manager.
  long showLocation();
  // Reads the record's file again with an asset handling set ("": the
  // catalog's own) and refreshes its fields; the stored thumbnail is made
  // anew only when `thumbnail` is set.
  long update(long thumbnail, const std::string& handlingSet);
  // Deletes the record; with `withAsset` its file goes too.
  long deleteRecord(long withAsset);
  // Runs the asset action of a name on the record's file (or on the given
  // asset's file); the assets handed to the action go to *touched.
  long doAction(const std::string& name, const class CAsset* asset, std::vector<qcore::AssetRef>* touched);
  // The picture of the record's file written into a folder asset as a new
  // file of a kind ("JPEG", "PNG" or "TIFF"), given back as an asset.
  // The module UID is for converters of other modules; the picture writers
  // of this library take none.
  long convertAsset(const class CAsset* folder, const std::string& kind, const GUID& module, class CAsset** out);

 private:
  CRecord(CRecords* parent, int32_t id);
  // The record made anew from its file with an asset handling set; when
  // `kept` is given, the set is handed out there with a count on success.
  long readFileAgain(const std::string& path, const std::string& handlingSet, class CAppEnv** kept = nullptr);
  int32_t id_;
};

// The fields of a record or a category.
class CFields : public CModelObject {
 public:
  static constexpr char kClass[] = "CFields";
  static CFields* create(CRecord* record);
  static CFields* create(CCategory* category);

  long countField(long* count) const;
  long getField(long index, CField** out);
  long getField(const std::string& name, CField** out);
  long getFieldByID(int32_t shortId, CField** out);
  long getFieldByID(const GUID& uid, CField** out);
  qcore::TableKind table() const;
  int32_t owner() const { return owner_; }

 private:
  CFields(CModelObject* parent, int32_t owner, bool category);
  int32_t owner_;
  bool category_;
};

// One field of a record or a category: its value there. The categories field
// of a record stands for the record's categories: its value is their paths,
// one a line, and setting it assigns the record to exactly those (made when
// missing).
class CField : public CModelObject {
 public:
  static constexpr char kClass[] = "CField";
  static CField* create(CFields* parent, int32_t shortId);
  static CField* createCategoriesField(CFields* parent);

  long getFieldUID(GUID* uid) const;
  long getFieldType(long* type) const;
  long getHasValue(long* flag) const;
  long clearValue();
  // No value gives monostate with success.
  long getValue(qcore::Value* out) const;
  // A value of another type than the field's fails (kErrFieldValueType); a
  // text for a string-list field names the entry with that text.
  long setValue(const qcore::Value& value);
  long getFieldDefinition(CFieldDefinition** out);
  std::string name() const;

 private:
  // Whether this is the name field of a category, which the tree holds.
  bool isCategoryName(const qcore::Catalog& c) const;
  CField(CFields* parent, int32_t shortId);
  CFields* fields() const;
  long describe(GUID* uid, long* type) const;
  int32_t shortId_;  // 0: the categories field
};

// The field definitions of one table of a catalog.
class CFieldDefinitions : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldDefinitions";
  static CFieldDefinitions* create(CCatalog* catalog, bool categories);

  long countFieldDefinition(long* count) const;
  long getFieldDefinition(long index, CFieldDefinition** out);
  long getFieldDefinition(const std::string& name, CFieldDefinition** out);
  long getFieldDefinitionByID(int32_t shortId, CFieldDefinition** out);
  long getFieldDefinitionByID(const GUID& uid, CFieldDefinition** out);
  // A new field of the table; its UID must be new in the table.
  long addFieldDefinition(const GUID& uid, long type, const std::string& name, int32_t stringList,
                          CFieldDefinition** out);
  long removeFieldDefinition(long index);
  long removeFieldDefinitionByID(int32_t shortId);
  qcore::TableKind table() const;

 private:
  CFieldDefinitions(CCatalog* catalog, bool categories);
  CFieldDefinition* make(int32_t shortId);
  bool categories_;
};

class CFieldDefinition : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldDefinition";
  static CFieldDefinition* create(CModelObject* parent, int32_t shortId);

  int32_t getShortID() const { return shortId_; }
  long getFieldType(long* type) const;
  long getFieldUID(GUID* uid) const;
  long getName(uint8_t language, std::string* name) const;
  long setName(uint8_t language, const std::string& name);
  long getInitialValue(std::string* text) const;
  long setInitialValue(const std::string& text);
  long getUseInitialValue(long* flag) const;
  long setUseInitialValue(long flag);
  long getStringEnum(int32_t* listId) const;
  // The string list of a string-list field; null (success) for other fields.
  long getStringEnumList(CStringEnumList** out);
  long getValueInterpretation(long* interpretation) const;
  long setValueInterpretation(long interpretation);
  // The flag word's bits one at a time; the index kind (0-3, + 0x400).
  long getFlag(uint32_t mask, long* flag) const;
  long setFlag(uint32_t mask, long flag);
  long getIndexKind(long* kind) const;
  long setIndexKind(long kind);
  // Whether the field links to every module field of its UID, and the
  // module fields it is linked to (field_list.h), which the catalog keeps.
  long getLinkToAllMatchingField(long* flag) const;
  long setLinkToAllMatchingField(long flag);
  long getLinkedFieldList(CFieldList** out);

 private:
  CFieldDefinition(CModelObject* parent, int32_t shortId);
  long flags(uint32_t* out) const;
  long writeFlags(uint32_t flags);
  int32_t shortId_;
};

// A set of categories: those of a catalog collection (the top level of its
// catalog), those below a category, or those a record is assigned to.
class CCategories : public CModelObject {
 public:
  static constexpr char kClass[] = "CCategories";
  static CCategories* create(CCatalogCollection* collection);
  static CCategories* create(CCategory* parent);
  static CCategories* create(CRecord* record);

  long countCategory(long* count) const;
  long getCategory(long index, CCategory** out);
  // By name in the set (a path for the top level of a catalog); null when none.
  long getCategory(const std::string& name, CCategory** out);
  long getCategoryByID(int32_t id, CCategory** out);
  // New categories under the set's category (top level for a collection);
  // a record's set takes the new category among the record's.
  long newCategory(const std::string& name, CCategory** out);
  long newRelatedCategory(const std::string& name, const CCategory* origin, CCategory** out);
  // A folder category for a directory path (as cataloging makes them); an
  // empty name takes the path's last name. The find gives null for none.
  long newDirectoryCategory(const std::string& path, const std::string& name, CCategory** out);
  long findDirectoryCategory(const std::string& path, CCategory** out);
  // A new category named "New Category" (made unique where names are kept
  // unique) (category_directories.cpp).
  long newCategory(CCategory** out);
  // Folder categories of folders named by two numbers, the volume and the
  // folder on it, and of URLs (an absolute URL: a scheme and a path); an
  // empty name takes the last name of the URL. The finds give null for none.
  long newMacOSDirectoryCategory(const std::string& name, int32_t volume, int32_t folder, CCategory** out);
  long findMacOSDirectoryCategory(int32_t volume, int32_t folder, CCategory** out);
  long newURLDirectoryCategory(const std::string& url, const std::string& name, CCategory** out);
  long findURLDirectoryCategory(const std::string& url, CCategory** out);
  // The IDs of the URL categories whose URLs lie below this one, in ID order.
  long findURLSubCategoryIDs(const std::string& url, std::vector<int32_t>* ids);
  // Adds an existing category to the set: moves it under the set's category,
  // or, for a record's set, assigns the record.
  long addCategory(const CCategory* category, CCategory** out);
  long addRecordCategory(int32_t id);
  // Takes a category out of the set: a record's set unassigns it, the others
  // remove it from the catalog with everything below it.
  long removeCategory(long index);
  long removeCategory(const std::string& name);
  long removeCategoryByID(int32_t id);
  // The categories of the set, with everything below them, into a new
  // category export file.
  long exportCategories(const std::string& path);

 private:
  enum class Kind { TopLevel, Below, OfRecord };
  CCategories(CModelObject* parent, CCatalogCollection* collection, Kind kind, int32_t owner);
  long newPlaceCategory(const std::string& volume, const std::string& directory, const std::string& name,
                        uint32_t extraFlags, CCategory** out);
  long findPlaceCategory(const std::string& volume, const std::string& directory, CCategory** out);
  std::vector<int32_t> ids() const;
  CCategory* make(int32_t id);
  Kind kind_;
  int32_t owner_;  // the category or record; 0 for the top level
};

class CCategory : public CModelObject {
 public:
  static constexpr char kClass[] = "CCategory";
  static CCategory* create(CModelObject* parent, CCatalogCollection* collection, int32_t id);
  // The root of a catalog's category tree (ID 0): named as the catalog, at
  // level 0, read-only, with the top-level categories below it.
  static CCategory* createRoot(CCatalogCollection* collection);

  int32_t getID() const { return id_; }
  long getName(std::string* name) const;
  long getLevel(long* level) const;
  // 0 plain, 1 related, 2 folder.
  long getType(long* type) const;
  long getIsReadOnly(long* flag) const;
  long isDisabled(long* flag) const;
  // Null (success) for a top-level category.
  long getParentCategory(CCategory** out);
  long setParentCategory(const CCategory* parent);
  // The category a related one stands for; null for others.
  long getOriginalCategory(CCategory** out);
  long setOriginalCategory(const CCategory* origin);
  long getSubCategories(CCategories** out);
  long getFields(CFields** out);
  // Its position among the categories found last in its collection; -1.
  long getCollectionIndex(long* index) const;
  long getCatalogCollection(CCatalogCollection** out) const;
  // The category and everything below it into a new category export file.
  long exportCategory(const std::string& path);

 private:
  CCategory(CModelObject* parent, CCatalogCollection* collection, int32_t id);
  int32_t id_;
};

class CStringEnumList;
class CStringEnum;

// The record layout or the category layout of a catalog: its field
// definitions, the catalog's string lists, new field UIDs.
class CLayout : public CModelObject {
 public:
  static constexpr char kClass[] = "CLayout";
  static CLayout* create(CCatalog* catalog, bool categories);

  long getFieldDefinitions(CFieldDefinitions** out);
  // A new string list of the catalog; its name must be new.
  long createStringEnumList(const std::string& name, CStringEnumList** out);
  long removeStringEnumList(const std::string& name);
  long createNewFieldUID(GUID* uid) const;
  // The fields modules offer for the layout's table (field_list.h).
  long getAvailableFields(CFieldList** out);

 private:
  CLayout(CCatalog* catalog, bool categories);
  bool categories_;
};

// A string list of a catalog: entries with an ID and a text per language.
class CStringEnumList : public CModelObject {
 public:
  static constexpr char kClass[] = "CStringEnumList";
  static CStringEnumList* create(CModelObject* parent, int32_t listId);

  int32_t getID() const { return listId_; }
  long getName(std::string* name) const;
  long countString(long* count) const;
  // A new entry with its text in a language; its ID.
  long addString(const std::string& text, uint8_t language, long* id);
  // Entries by position (in ID order) or ID, their text in a language;
  // success with null for a position or ID not in the list.
  long getString(long index, uint8_t language, CStringEnum** out);
  long getStringByID(int32_t id, uint8_t language, CStringEnum** out);
  long removeString(long index);
  long removeStringByID(int32_t id);

 private:
  CStringEnumList(CModelObject* parent, int32_t listId);
  long entryIDs(std::vector<int32_t>* ids) const;
  int32_t listId_;
};

class CStringEnum : public CModelObject {
 public:
  static constexpr char kClass[] = "CStringEnum";
  static CStringEnum* create(CStringEnumList* list, int32_t id, uint8_t language);

  int32_t getID() const { return id_; }
  uint8_t getLanguageID() const { return language_; }
  long getString(std::string* text) const;
  long setString(const std::string& text);

 private:
  CStringEnum(CStringEnumList* list, int32_t id, uint8_t language);
  int32_t listId_;
  int32_t id_;
  uint8_t language_;
};
