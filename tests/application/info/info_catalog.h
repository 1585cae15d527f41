#pragma once
// A catalog for the record information's tests: records with a text, a
// boolean, a date-only integer, a plain integer, a real, a date and a
// string-list value, and a view set whose information views show them (the
// text on three lines); the stored values are read back with SQLite.

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qcore/catalog.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/view_sets.h"

namespace infotest {

constexpr GUID field(unsigned char n) {
  return {0x1AF0C000u | n, 0x2B2B, 0x4C4C, {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88}};
}
constexpr GUID kNotes = field(1);     // text
constexpr GUID kApproved = field(2);  // boolean
constexpr GUID kTaken = field(3);     // integer, date only
constexpr GUID kCount = field(4);     // integer
constexpr GUID kRating = field(5);    // real
constexpr GUID kShot = field(6);      // date
constexpr GUID kPlace = field(7);     // string list
constexpr GUID kVoice = field(8);     // sound
constexpr GUID kPhoto = field(9);     // picture (with `picture` only)
constexpr GUID kSize = qcore::kFieldFileSize;  // integer, byte count

struct Record {
  std::string name, notes;
  bool approved = false;
  int32_t taken = 20240101, count = 0;
  double rating = 0;
  uint32_t shot = 1700000000u;
  int place = 0;  // index into the places
  std::vector<uint8_t> voice = {};  // the sound's bytes; none when empty
  std::vector<std::string> categories = {};  // categories it is assigned to, by path ("Top/Inner")
};

inline const std::vector<std::string>& places() {
  static const std::vector<std::string> p = {"Quay", "Pier", "Lighthouse"};
  return p;
}

// The catalog's failure, empty on success. With `picture` the records have
// a picture field, shown second, and a rotation of 1 in the rotation field
// beside it. The top-level categories named in `enterprise` are enterprise
// categories (each gets a tab of its own).
inline std::string makeInfoCatalog(const std::string& path, const std::vector<Record>& records, bool picture = false,
                                   const std::vector<std::string>& enterprise = {}) {
  using namespace qcore;
  std::unique_ptr<Catalog> c;
  if (Status st = Catalog::create(path, "Harbour", &c); !st) return st.message();
  int32_t list = 0;
  if (Status st = c->stringLists().create("Places", &list); !st) return st.message();
  std::vector<int32_t> entries;
  for (const std::string& p : places()) {
    int32_t id = 0;
    if (Status st = c->stringLists().addEntry(list, p, &id); !st) return st.message();
    entries.push_back(id);
  }
  struct Def {
    GUID uid;
    FieldType type;
    const char* name;
    uint32_t interpretation;
  };
  const Def defs[] = {{kNotes, FieldType::Text, "Notes", 0},      {kApproved, FieldType::Boolean, "Approved", 0},
                      {kTaken, FieldType::Integer, "Taken", 5},   {kCount, FieldType::Integer, "Count", 0},
                      {kRating, FieldType::Real, "Rating", 0},    {kShot, FieldType::Date, "Shot", 0},
                      {kPlace, FieldType::StringList, "Place", 0}, {kSize, FieldType::Integer, "Size", 4},
                      {kVoice, FieldType::Sound, "Voice", 0}};
  std::vector<int32_t> ids;
  for (const Def& d : defs) {
    NewField f;
    f.uid = d.uid;
    f.type = d.type;
    f.name = d.name;
    f.interpretation = d.interpretation;
    f.stringList = d.type == FieldType::StringList ? list : 0;
    int32_t id = 0;
    if (Status st = c->fields().add(TableKind::Records, f, &id); !st) return st.message();
    ids.push_back(id);
  }
  int32_t rotationField = 0;
  if (picture) {
    for (const Def& d : {Def{kPropertyRotation, FieldType::Integer, "Rotation", 0}, Def{kPhoto, FieldType::Pixmap, "Photo", 0}}) {
      NewField f;
      f.uid = d.uid;
      f.type = d.type;
      f.name = d.name;
      int32_t id = 0;
      if (Status st = c->fields().add(TableKind::Records, f, &id); !st) return st.message();
      if (d.uid == kPropertyRotation) rotationField = id;
    }
  }
  const int32_t name = c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  const Status st = c->batch([&]() -> Status {
    for (const Record& r : records) {
      int32_t id = 0;
      QCORE_TRY(c->records().create(&id));
      std::vector<FieldAssignment> values = {{name, r.name},
                                             {ids[0], r.notes},
                                             {ids[1], r.approved},
                                             {ids[2], r.taken},
                                             {ids[3], r.count},
                                             {ids[4], r.rating},
                                             {ids[5], DateValue{r.shot}},
                                             {ids[6], ListEntry{entries[size_t(r.place)]}},
                                             {ids[7], int32_t(2048)}};
      // Each assigned in its place (a pair built and copied in trips a false
      // warning of GCC 12 about the variant's bytes).
      if (!r.voice.empty()) {
        FieldAssignment& voice = values.emplace_back();
        voice.first = ids[8];
        voice.second = Bytes(r.voice.begin(), r.voice.end());
      }
      if (picture) {
        FieldAssignment& rotation = values.emplace_back();
        rotation.first = rotationField;
        rotation.second = int32_t(1);
      }
      QCORE_TRY(c->records().setValues(TableKind::Records, id, values));
      for (const std::string& category : r.categories) {
        // "Top/Inner" is a category under a top-level one.
        int32_t cat = 0;
        for (const std::string& part : catSplitPath(category)) {
          const int32_t parent = cat;
          const uint32_t flags =
              parent == 0 && std::find(enterprise.begin(), enterprise.end(), part) != enterprise.end() ? kCategoryEnterprise : 0;
          if (!c->categories().findChild(parent, part, &cat)) QCORE_TRY(c->categories().create(parent, part, flags, &cat));
        }
        QCORE_TRY(c->categories().assign(id, cat));
      }
    }
    return Status::ok();
  });
  if (!st) return st.message();
  // The information views show these fields, the notes on three lines.
  std::vector<ViewSetField> shown = {{kFieldRecordName, "Name", 1, 64}, {kNotes, "Notes", 3, 64},
                                     {kApproved, "Approved", 1, 64},    {kTaken, "Taken", 1, 64},
                                     {kCount, "Count", 1, 64},          {kRating, "Rating", 1, 64},
                                     {kShot, "Shot", 1, 64},            {kPlace, "Place", 1, 64},
                                     {kSize, "Size", 1, 64},            {kVoice, "Voice", 1, 64}};
  if (picture) shown.insert(shown.begin() + 1, {kPhoto, "Photo", 1, 64});
  // Records with categories show them second.
  if (std::any_of(records.begin(), records.end(), [](const Record& r) { return !r.categories.empty(); }))
    shown.insert(shown.begin() + 1, {kFieldCategories, "Categories", 3, 64});
  CRecordViewSets sets;
  if (!sets.setViewFields(kDefaultRecordViewSetName, kInfoViewKey, shown) ||
      !sets.setViewFields(kDefaultRecordViewSetName, kInfoWindowKey, shown))
    return "the view set could not be stored";
  return "";
}

// The stored value of a record's field as text ("" when it has none); a
// string-list value as its entry's text.
inline std::string storedValue(const std::string& path, const std::string& record, const GUID& uid) {
  sqlite3* db = nullptr;
  std::string out = "<unreadable>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  const char* sql =
      "SELECT CASE WHEN f.string_list IS NOT NULL THEN "
      "(SELECT t.text FROM StringListTexts t WHERE t.list_id = f.string_list AND t.entry_id = v.value) "
      "ELSE v.value END "
      "FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id AND f.uid = ?2 "
      "JOIN RecordValues n ON n.record_id = v.record_id "
      "JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.uid = ?1 WHERE n.value = ?3";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    const auto nameUid = qcore::guidToBytes(qcore::kFieldRecordName);
    const auto fieldUid = qcore::guidToBytes(uid);
    sqlite3_bind_blob(s, 1, nameUid.data(), int(nameUid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, fieldUid.data(), int(fieldUid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, record.c_str(), -1, SQLITE_TRANSIENT);
    out.clear();
    if (sqlite3_step(s) == SQLITE_ROW) {
      if (sqlite3_column_type(s, 0) == SQLITE_FLOAT) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", sqlite3_column_double(s, 0));
        out = buf;
      } else if (const unsigned char* t = sqlite3_column_text(s, 0)) {
        out = reinterpret_cast<const char*>(t);
      }
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The stored bytes of a record's binary field (empty when it has none).
inline std::vector<uint8_t> storedBytes(const std::string& path, const std::string& record, const GUID& uid) {
  sqlite3* db = nullptr;
  std::vector<uint8_t> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  const char* sql =
      "SELECT v.value FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id AND f.uid = ?2 "
      "JOIN RecordValues n ON n.record_id = v.record_id "
      "JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.uid = ?1 WHERE n.value = ?3";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    const auto nameUid = qcore::guidToBytes(qcore::kFieldRecordName);
    const auto fieldUid = qcore::guidToBytes(uid);
    sqlite3_bind_blob(s, 1, nameUid.data(), int(nameUid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, fieldUid.data(), int(fieldUid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, record.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* b = static_cast<const uint8_t*>(sqlite3_column_blob(s, 0));
      out.assign(b, b + sqlite3_column_bytes(s, 0));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

}  // namespace infotest

namespace infotest {

// The names of the categories a record is assigned to, sorted.
inline std::vector<std::string> storedCategories(const std::string& path, const std::string& record) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"<unreadable>"};
  }
  const char* sql =
      "SELECT c.name FROM RecordCategoryRelations r JOIN Categories c ON c.id = r.category_id "
      "JOIN RecordValues n ON n.record_id = r.record_id "
      "JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.uid = ?1 WHERE n.value = ?2 ORDER BY c.name";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    const auto nameUid = qcore::guidToBytes(qcore::kFieldRecordName);
    sqlite3_bind_blob(s, 1, nameUid.data(), int(nameUid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, record.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

}  // namespace infotest
