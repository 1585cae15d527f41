#pragma once
// Field definitions of a catalog's two tables (records and categories). Each
// field has a UID that names it everywhere and a short ID of this catalog.
// Definitions are read once and kept; every change writes through.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

// Bits of a field's flag word.
constexpr uint32_t kFieldEditable = 0x0001;
constexpr uint32_t kFieldIndexLow = 0x0002;
constexpr uint32_t kFieldIndexHigh = 0x0004;
constexpr uint32_t kFieldLinkWhenAdding = 0x0008;
constexpr uint32_t kFieldReadAllWhenAdding = 0x0010;
constexpr uint32_t kFieldLinkWhenUpdating = 0x0020;
constexpr uint32_t kFieldReadAllWhenUpdating = 0x0040;
constexpr uint32_t kFieldLinkWhenSaving = 0x0080;
constexpr uint32_t kFieldIndexFull = 0x0100;

// The index kind the flag word encodes: 0-3, plus 0x400 for bit 0x100.
uint32_t fieldIndexKind(uint32_t flags);

// A field of a module that a catalog field is linked to: where cataloging
// takes the field's value from. The flags are those of the flag word above
// (editing, linking and reading when adding, updating and saving).
struct FieldLink {
  GUID module{};
  GUID field{};
  uint32_t flags = 0;
  bool operator==(const FieldLink&) const = default;
};

struct FieldDef {
  int32_t shortId = 0;
  TableKind table = TableKind::Records;
  GUID uid{};
  FieldType type = FieldType::Text;
  uint32_t interpretation = static_cast<uint32_t>(IntegerKind::Plain);
  uint32_t flags = 0;
  int32_t stringList = 0;  // 0 = none
  std::string initialValue;
  bool useInitialValue = false;
  std::map<uint8_t, std::string> names;  // by language; 0 is the default
  // Linked to every module field of the same UID, and to these, in order.
  bool linkToAllMatching = false;
  std::vector<FieldLink> links;

  // The name in a language, falling back to language 0.
  const std::string& name(uint8_t language = 0) const;
};

struct NewField {
  GUID uid{};
  FieldType type = FieldType::Text;
  std::string name;
  uint32_t flags = kFieldEditable;
  uint32_t interpretation = static_cast<uint32_t>(IntegerKind::Plain);
  int32_t stringList = 0;
};

class FieldTable {
 public:
  explicit FieldTable(Catalog& catalog) : catalog_(catalog) {}

  Status load();
  // The fields a new catalog starts with.
  Status addStandardFields();

  Status add(TableKind table, const NewField& field, int32_t* shortId);
  Status remove(int32_t shortId);
  Status setName(int32_t shortId, uint8_t language, const std::string& name);
  Status setFlags(int32_t shortId, uint32_t flags);
  Status setInitialValue(int32_t shortId, const std::string& text, bool use);
  Status setStringList(int32_t shortId, int32_t listId);
  Status setInterpretation(int32_t shortId, uint32_t interpretation);
  Status setLinkToAllMatching(int32_t shortId, bool on);
  // Replaces the field's links with these (in this order).
  Status setLinks(int32_t shortId, const std::vector<FieldLink>& links);

  const FieldDef* byId(int32_t shortId) const;
  const FieldDef* byUid(TableKind table, const GUID& uid) const;
  // By name in the language, or in any language when none matches there.
  const FieldDef* byName(TableKind table, const std::string& name, uint8_t language = 0) const;
  std::vector<const FieldDef*> list(TableKind table) const;
  // Changes whenever a field comes or goes (or all are read again): a
  // FieldDef found earlier under the same generation is still the field.
  uint64_t generation() const { return generation_; }

 private:
  Status writeName(int32_t shortId, uint8_t language, const std::string& name);
  FieldDef* mutableById(int32_t shortId);
  // The table and the UID as one key of the index below.
  using UidKey = std::tuple<int, uint64_t, uint64_t>;
  static UidKey uidKey(TableKind table, const GUID& uid);
  // Indexes a field by its UID; of fields that share one (in a damaged
  // catalog) the one of the lowest short ID is found, as in a scan by ID.
  void indexUid(const FieldDef* f);

  Catalog& catalog_;
  std::map<int32_t, std::unique_ptr<FieldDef>> byId_;
  std::map<UidKey, const FieldDef*> byUid_;
  uint64_t generation_ = 0;
};

}  // namespace qcore
