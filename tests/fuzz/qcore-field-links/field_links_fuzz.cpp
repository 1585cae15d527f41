// The links of a catalog's fields to the fields of modules come from the
// catalog file, which may come from anywhere: a catalog whose link rows hold
// any bytes must open with the links it holds or be refused as damaged,
// never crash; links it opened with must write back and read again the same.
//
// The input is a series of rows: a byte choosing the field (one of the
// catalog's, or none), the lengths of the two UIDs (0-32 bytes), a flag
// byte, then the UIDs' bytes.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/qcore/catalog.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/guid_text.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

fuzz::ScratchFolder& scratch() {
  static fuzz::ScratchFolder folder("qcore-field-links");
  return folder;
}

// A catalog with two fields of its own, made once; their short IDs.
const std::vector<int32_t>& templateFields() {
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> out;
    std::unique_ptr<qcore::Catalog> c;
    if (!qcore::Catalog::create(scratch().file("template.ccf"), "Links", &c).isOk()) return out;
    for (const char* name : {"Caption", "Shots"}) {
      qcore::NewField f;
      f.uid = qcore::guidCreate();
      f.name = name;
      int32_t id = 0;
      if (c->fields().add(qcore::TableKind::Records, f, &id).isOk()) out.push_back(id);
    }
    return out;
  }();
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<int32_t>& ids = templateFields();
  if (ids.empty()) return 0;
  const std::string path = scratch().file("input.ccf");
  std::error_code ec;
  std::filesystem::copy_file(scratch().file("template.ccf"), path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return 0;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return 0;
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO FieldLinks(short_id, position, module_uid, field_uid, flags) VALUES(?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  size_t at = 0;
  for (int position = 0; insert && at + 4 <= size; ++position) {
    const uint8_t choice = data[at], moduleSize = data[at + 1] % 33, fieldSize = data[at + 2] % 33, flags = data[at + 3];
    at += 4;
    const size_t moduleTake = std::min<size_t>(moduleSize, size - at);
    const uint8_t* module = data + at;
    at += moduleTake;
    const size_t fieldTake = std::min<size_t>(fieldSize, size - at);
    const uint8_t* field = data + at;
    at += fieldTake;
    sqlite3_bind_int64(insert, 1, choice < 0xF0 ? ids[choice % ids.size()] : choice);
    sqlite3_bind_int64(insert, 2, position % 7);
    sqlite3_bind_blob(insert, 3, module, static_cast<int>(moduleTake), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 4, field, static_cast<int>(fieldTake), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, flags);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);

  std::unique_ptr<qcore::Catalog> catalog;
  if (!qcore::Catalog::open(path, {}, &catalog).isOk()) return 0;
  std::vector<std::vector<qcore::FieldLink>> held;
  for (int32_t id : ids) {
    const qcore::FieldDef* def = catalog->fields().byId(id);
    if (!def) __builtin_trap();
    held.push_back(def->links);
    if (!catalog->fields().setLinks(id, def->links).isOk()) __builtin_trap();
  }
  catalog.reset();
  if (!qcore::Catalog::open(path, {}, &catalog).isOk()) __builtin_trap();
  for (size_t i = 0; i < ids.size(); ++i)
    if (catalog->fields().byId(ids[i])->links != held[i]) __builtin_trap();
  return 0;
}
