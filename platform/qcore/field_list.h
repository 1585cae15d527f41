#pragma once
// The fields that modules offer, and the lists of them that plug-ins see.
//
// A module offers fields when its component (registered as a cataloging
// filter or as an asset store in the component registry) declares them
// through IFilterFieldList: each field has a UID, a type and names by
// language. Modules declare record fields; no module interface declares
// fields of categories, so the category list of what modules offer is empty.
//
// CFieldList is an ordered list of CFieldListEntry objects, each naming one
// field of one module with its flag word (the bits of field_table.h: editing,
// index kind, linking and reading when adding, updating and saving). A list
// is one of two kinds:
//  - the fields modules offer (ModuleRegistry, a layout): read from the
//    component registry when the list is made; its changes stay with the
//    list object;
//  - the fields linked to a catalog field definition: the catalog keeps
//    them, and every change is written to it at once.
// Both are counted objects of the model (catalog_model.h): a list holds its
// parent (a layout or a field definition) and an entry holds its list.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/field_table.h"

namespace qcore {

// One field a module declares, as the module names it in language 0.
struct ModuleField {
  GUID module{};
  GUID field{};
  long type = 0;
  std::string moduleName;
  std::string name;
};

// The fields the registered modules offer now: module by module (the
// filters, then the asset stores, each in registry order), each module's in
// its own order. Modules that declare none, or cannot be made, add nothing.
std::vector<ModuleField> qcModuleFields(bool categories);

// The flags of an entry added without flags, and of the fields modules
// offer: the user may edit the field, and cataloging reads it when it adds
// and when it updates a record.
constexpr uint32_t kDefaultLinkFlags = kFieldEditable | kFieldLinkWhenAdding | kFieldLinkWhenUpdating;
// Every bit an entry's flag word may have.
constexpr uint32_t kAllLinkFlags = 0x01FF;

}  // namespace qcore

class CFieldList;

class CFieldListEntry : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldListEntry";
  struct Data {
    qcore::ModuleField field;
    uint32_t flags = 0;
    uint32_t interpretation = 0;
    int32_t stringList = 0;  // a string list of the list's catalog; 0 for none
  };
  static CFieldListEntry* create(CFieldList* list, const Data& data);

  long getModuleClassUID(GUID* uid) const;
  long getFieldUID(GUID* uid) const;
  long getFieldType(long* type) const;
  // The names in language 0, or in a language: the module's own name there
  // when it gives one, else the name in language 0.
  long getModuleName(std::string* name) const;
  long getModuleName(uint8_t language, std::string* name) const;
  long getName(std::string* name) const;
  long getName(uint8_t language, std::string* name) const;
  long getFieldFlags(uint32_t* flags) const;
  long getFieldValueInterpretation(long* interpretation) const;
  // The string list of the catalog field of the same UID, for a list that
  // has a catalog; null (success) otherwise.
  long getStringEnumList(CStringEnumList** out);
  // The categories a module's categories field assigns go under no master
  // category in this system: the name is empty.
  long getDefaultMasterCategoryName(std::string* name) const;

 private:
  CFieldListEntry(CFieldList* list, const Data& data);
  Data data_;
};

class CFieldList : public CModelObject {
 public:
  static constexpr char kClass[] = "CFieldList";
  enum Kind : long { kLinkedFields = 0, kOfferedFields = 1 };
  // The fields modules offer for records or for categories; with a layout
  // (the list's parent) the entries take the value interpretation and string
  // list of the catalog's field of the same UID.
  static CFieldList* createOffered(CQuorvelSession* session, CLayout* layout, bool categories);
  // The fields linked to a field definition (the list's parent) of the
  // records or of the categories.
  static CFieldList* createLinked(CFieldDefinition* definition, bool categories);

  Kind kind() const { return kind_; }
  long countFieldListEntry(long* count) const;
  // Positions run from 0 to count - 1; any other fails.
  long getFieldListEntry(long index, CFieldListEntry** out);
  // Appends the field `field` of the module `module`, which a registered
  // module must offer, once; flags of the flag word only. The new entry.
  long addFieldListEntry(const GUID& module, const GUID& field, long flags, CFieldListEntry** out);
  long addFieldListEntry(const GUID& module, const GUID& field, CFieldListEntry** out);
  // Appends every offered field not in the list yet, with the default flags:
  // for a definition's links the fields of the definition's UID, else all.
  long addAllMatchingModuleFields();
  // Moves the entry at `from` to the position `to` (both in the list).
  long moveFieldListEntry(long from, long to);
  long removeFieldListEntry(long index);

 private:
  CFieldList(CQuorvelSession* session, CModelObject* parent, Kind kind, bool categories, int32_t shortId);
  // The entries now: the list's own, or the definition's links read from
  // the catalog.
  long current(std::vector<qcore::FieldLink>* links) const;
  // Changes the entries: change(entries, the definition's UID) under the
  // list's or the catalog's lock; what it changed is kept (written to the
  // catalog for a definition's links) unless it fails.
  long edit(const std::function<long(std::vector<qcore::FieldLink>&, const GUID&)>& change);
  long make(const qcore::FieldLink& link, CFieldListEntry** out) const;
  long checkIndex(long index, long count) const;

  Kind kind_;
  bool categories_;
  int32_t shortId_;  // the definition of a list of links
  std::vector<qcore::ModuleField> offered_;
  mutable std::mutex mutex_;
  std::vector<qcore::FieldLink> own_;  // the entries of a list of offered fields
};
