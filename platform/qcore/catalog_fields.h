#pragma once
// The fields of a catalog as the client lists them (CCatalogFields, CFieldDef),
// and the fields of a collection over several catalogs by UID (CSuperLayout).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/field_table.h"

class CSuperCollection;

class CFieldDef {
 public:
  explicit CFieldDef(const qcore::FieldDef& def) : def_(def) {}
  // The likeness field of a find window: the catalog's thumbnail field,
  // searched by comparison (index kinds 1) of its two statistics.
  static CFieldDef initializeSimilarity(const CFieldDef& thumbnail);
  // The record's categories as a find window searches them: no stored
  // value, by category (comparison) and by category name (words).
  static CFieldDef initializeCategories();
  std::string getName(uint8_t language = 0) const { return def_.name(language); }
  long getType() const { return static_cast<long>(def_.type); }
  const GUID& getUID() const { return def_.uid; }
  int32_t getShortID() const { return def_.shortId; }
  long IsEditable() const { return (def_.flags & qcore::kFieldEditable) ? 1 : 0; }
  long getStringEnum() const { return def_.stringList; }
  // How the field is indexed: bit 1 for comparisons, bit 2 for words (see fieldIndexKind).
  long getIndexKinds() const { return static_cast<long>(qcore::fieldIndexKind(def_.flags)); }
  long getInterpretation() const { return static_cast<long>(def_.interpretation); }

 private:
  qcore::FieldDef def_;
};

class CCatalogFields {
 public:
  // The fields of a catalog of the process, of one table, as they are now.
  CCatalogFields(int32_t catalogId, qcore::TableKind table = qcore::TableKind::Records);
  long countFields() const { return static_cast<long>(fields_.size()); }
  const CFieldDef* getIndField(long index) const;
  const CFieldDef* getFieldByShortID(int32_t shortId) const;
  const CFieldDef* getFieldByUID(const GUID& uid) const;

 private:
  std::vector<CFieldDef> fields_;
};

// One field of a super layout.
struct CSuperLayoutFieldData {
  GUID uid{};
  std::string name;
  bool sortable = false;
  int32_t commandId = 0;
};

class CSuperLayout {
 public:
  explicit CSuperLayout(const CSuperCollection* collection) : collection_(collection) {}
  void m_fields_RemoveAll() { uids_.clear(); }
  // Appends a field by UID; 0 when no catalog of the collection has it or it is there.
  long appendOneField(const GUID& uid);
  long hasFieldEntry(const GUID& uid) const;
  long countFieldEntries() const { return static_cast<long>(uids_.size()); }
  // The entry of the first catalog that has the field.
  long getMasterFieldEntry(const GUID& uid, CSuperLayoutFieldData* out) const;
  // The short ID of the entry at an index in one catalog; 0 when that catalog lacks it.
  int32_t getIndFieldEntryByCatalogID(long index, int32_t catalogId) const;

 private:
  const CSuperCollection* collection_;
  std::vector<GUID> uids_;
};
