// The record clipboard under Xvfb, driven by xdotool like a user: records
// clicked in window A (a click and a Ctrl+click) are copied with Ctrl+C and
// pasted with Ctrl+V into window B on another catalog, then cut with Ctrl+X
// and pasted again. Read back with SQLite once both files are closed, A
// lacks the moved records and B holds every copy with each value byte-equal
// (pictures, binary data, sound, string-list texts) and its categories by
// path; a cut that was never pasted is still in the data folder after the
// program ended. Screenshots are kept as artifacts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_clipboard.h"
#include "application/catalog/record_list.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;
using namespace qcore;

using quorvel::test::run;

GUID fieldUid(uint8_t n) { return {0x6B1E3E00u + n, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}}; }

// A catalog with a field of every type; record i holds values of its own and
// the categories "Ports/North/Quay <i>" and "Boats".
std::string makeCatalog(const fs::path& path, const std::string& prefix, int count) {
  std::unique_ptr<Catalog> c;
  if (Status st = Catalog::create(path.string(), prefix, &c); !st) return st.message();
  int32_t list = 0;
  if (Status st = c->stringLists().create("Places", &list); !st) return st.message();
  const FieldType types[] = {FieldType::Text, FieldType::Boolean, FieldType::Integer,    FieldType::Real, FieldType::Date,
                             FieldType::Binary, FieldType::Pixmap, FieldType::StringList, FieldType::Sound};
  std::vector<std::pair<FieldType, int32_t>> fields;
  for (uint8_t n = 0; n < std::size(types); ++n) {
    NewField f;
    f.uid = fieldUid(n);
    f.type = types[n];
    f.name = "Field " + std::to_string(n);
    f.stringList = types[n] == FieldType::StringList ? list : 0;
    int32_t id = 0;
    if (Status st = c->fields().add(TableKind::Records, f, &id); !st) return st.message();
    fields.emplace_back(types[n], id);
  }
  const int32_t name = c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  const int32_t thumbnail = c->fields().byUid(TableKind::Records, kFieldThumbnail)->shortId;
  return c->batch([&]() -> Status {
            int32_t boats = 0;
            QCORE_TRY(c->categories().createPath("Boats", 0, &boats));
            for (int i = 0; i < count; ++i) {
              int32_t record = 0, entry = 0, quay = 0;
              QCORE_TRY(c->records().create(&record));
              QCORE_TRY(c->stringLists().addEntry(list, prefix + " place " + std::to_string(i), &entry));
              std::vector<FieldAssignment> values = {{name, prefix + " " + std::to_string(i)},
                                                     {thumbnail, cattest::thumbnailPNG(i)}};
              for (const auto& [type, id] : fields) {
                Value v;
                switch (type) {
                  case FieldType::Text: v = std::string("text \"") + std::to_string(i) + "\"\ttab"; break;
                  case FieldType::Boolean: v = i % 2 == 0; break;
                  case FieldType::Integer: v = int32_t(-2147483647 - 1 + i); break;
                  case FieldType::Real: v = 3.25e-7 * (i + 1); break;
                  case FieldType::Date: v = DateValue{4294967295u - uint32_t(i)}; break;
                  case FieldType::Binary: v = Bytes{0, 1, 2, 255, uint8_t(i)}; break;
                  case FieldType::Pixmap: v = cattest::thumbnailPNG(i + 5); break;
                  case FieldType::StringList: v = ListEntry{entry}; break;
                  case FieldType::Sound: v = Bytes(4096 + i, uint8_t(0x70 + i)); break;
                }
                values.emplace_back(id, v);
              }
              QCORE_TRY(c->records().setValues(TableKind::Records, record, values));
              QCORE_TRY(c->categories().createPath("Ports/North/Quay " + std::to_string(i), 0, &quay));
              QCORE_TRY(c->categories().assign(record, quay));
              QCORE_TRY(c->categories().assign(record, boats));
            }
            return Status::ok();
          })
      .message();
}

// Each record by name: its values by field UID (a string-list value as its
// text, every other as its stored bytes) and its categories by path.
std::map<std::string, std::set<std::string>> contents(const fs::path& path) {
  std::map<std::string, std::set<std::string>> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  const char* values =
      "SELECT n.value, hex(f.uid) || '=' || CASE WHEN f.string_list IS NOT NULL THEN "
      "(SELECT t.text FROM StringListTexts t WHERE t.list_id = f.string_list AND t.entry_id = v.value) "
      "ELSE hex(v.value) END "
      "FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id "
      "JOIN RecordValues n ON n.record_id = v.record_id "
      "JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.type = 0 AND nf.uid = ?1";
  const char* categories =
      "WITH RECURSIVE up(record, id, parent, path) AS ("
      " SELECT r.record_id, c.id, c.parent_id, c.name FROM RecordCategoryRelations r JOIN Categories c ON c.id = r.category_id"
      " UNION ALL SELECT up.record, c.id, c.parent_id, c.name || '/' || up.path FROM Categories c JOIN up ON c.id = up.parent)"
      " SELECT n.value, 'category ' || up.path FROM up JOIN RecordValues n ON n.record_id = up.record"
      " JOIN FieldDefinitions nf ON nf.short_id = n.field_id AND nf.uid = ?1 WHERE up.parent IS NULL";
  for (const char* sql : {values, categories}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db);
      continue;
    }
    const auto stored = guidToBytes(kFieldRecordName);  // as the catalog stores UIDs
    sqlite3_bind_blob(s, 1, stored.data(), int(stored.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))].insert(
          reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

class ClipboardScreenTest : public quorvel::test::ScreenTest {
 protected:
  // Clicks the middle of a row of a window's list, with Ctrl held when asked.
  static void clickRow(CApplication& app, CCatalogView* w, long row, bool control) {
    const CP_Rect r = w->getRecordList()->GetItemRect(row);
    // Near the row's start: a half-width window shows only the left of its rows.
    POINT at = w->getRecordList()->LocalToPort({r.left + 20, (r.top + r.bottom) / 2}).ToPOINT();
    ClientToScreen(w->getRecordList()->GetPortWindow(), &at);
    const std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
    ASSERT_EQ(run("xdotool mousemove " + xy), 0);
    pump(app, 50);
    if (control) {
      ASSERT_EQ(run("xdotool keydown ctrl"), 0);
      pump(app, 50);
    }
    ASSERT_EQ(run("xdotool click 1"), 0);
    pump(app);
    if (control) {
      ASSERT_EQ(run("xdotool keyup ctrl"), 0);
      pump(app, 50);
    }
  }
  static void keys(CApplication& app, const std::string& chord) {
    ASSERT_EQ(run("xdotool key " + chord), 0);
    pump(app);
  }
  static void screenshot(const std::string& name) { shot(name); }
};

TEST_F(ClipboardScreenTest, CopiedAndCutRecordsArriveInTheOtherCatalogWithEveryValueAndCategory) {
  const fs::path dir = quorvel::test::freshDir("clipboard_screen");
  const fs::path pathA = dir / "a.ccf", pathB = dir / "b.ccf";
  ASSERT_EQ(makeCatalog(pathA, "Alpha", 5), "");
  ASSERT_EQ(makeCatalog(pathB, "Beta", 1), "");
  const auto originals = contents(pathA);
  ASSERT_EQ(originals.size(), 5u);
  // Every field, the name, the thumbnail with its mean and deviation, and two categories.
  ASSERT_EQ(originals.at("Alpha 0").size(), 15u);
  std::set<std::string> cutFiles;
  {
    ursAddStringsFolder(CLIENT_RESOURCES);
    CApplication app(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app.initialize() && app.Initialize());
    CCatalogView* a = nullptr;
    CCatalogView* b = nullptr;
    ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(pathA.string()).getUChars(), nullptr, &a), 1);
    ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(pathB.string()).getUChars(), nullptr, &b), 1);
    // Side by side, so that every click lands in the window it is meant for.
    EXPECT_EQ(app.DoMenuCommand(21), 0);
    pump(app, 400);
    auto name = [](CCatalogView* w, long row) {
      RecordKey k;
      w->getCollection()->getIndAssetTag(row, &k);
      Catalog* c = CatalogHub::instance().catalog(k.catalogId);
      CatalogLock lock(k.catalogId);
      Value v;
      EXPECT_TRUE(c->records()
                      .getValue(TableKind::Records, k.recordId,
                                c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId, &v)
                      .isOk());
      return std::get<std::string>(v);
    };

    // Copy two records.
    clickRow(app, a, 0, false);
    clickRow(app, a, 2, true);
    ASSERT_EQ(a->getRecordList()->GetSelectedRows(), (std::vector<long>{0, 2}));
    const std::set<std::string> copied = {name(a, 0), name(a, 2)};
    screenshot("clipboard-1-selected");
    keys(app, "ctrl+c");
    clickRow(app, b, 0, false);
    keys(app, "ctrl+v");
    EXPECT_TRUE(pumpUntil(app, [&] { return b->getCollection()->getCount() == 3; }));
    EXPECT_EQ(a->getCollection()->getCount(), 5) << "a copy leaves the records";
    screenshot("clipboard-2-pasted");

    // Move two others.
    clickRow(app, a, 1, false);
    clickRow(app, a, 3, true);
    const std::set<std::string> moved = {name(a, 1), name(a, 3)};
    keys(app, "ctrl+x");
    EXPECT_TRUE(pumpUntil(app, [&] { return a->getCollection()->getCount() == 3; }));
    clickRow(app, b, 0, false);
    keys(app, "ctrl+v");
    EXPECT_TRUE(pumpUntil(app, [&] { return b->getCollection()->getCount() == 5; }));
    screenshot("clipboard-3-moved");

    // A cut that is never pasted.
    clickRow(app, a, 0, false);
    const std::string unpasted = name(a, 0);
    keys(app, "ctrl+x");
    EXPECT_TRUE(pumpUntil(app, [&] { return a->getCollection()->getCount() == 2; }));
    for (const auto& e : fs::directory_iterator(cutRecordsFolder())) cutFiles.insert(e.path().string());
    EXPECT_EQ(cutFiles.size(), 1u) << "the pasted cut's file went with its paste";

    while (!app.catalogWindows().list().empty()) delete app.catalogWindows().list().back();
    pump(app);

    const auto inA = contents(pathA);
    const auto inB = contents(pathB);
    EXPECT_EQ(inA.size(), 2u);
    for (const std::string& m : moved) EXPECT_EQ(inA.count(m), 0u) << m;
    EXPECT_EQ(inA.count(unpasted), 0u);
    EXPECT_EQ(inB.size(), 5u);
    for (const auto& set : {copied, moved})
      for (const std::string& n : set) {
        ASSERT_EQ(inB.count(n), 1u) << n;
        EXPECT_EQ(inB.at(n), originals.at(n)) << n;
      }
    // A copy left its records as they were (the one cut last is gone from A).
    for (const std::string& n : copied)
      if (n != unpasted) {
        EXPECT_EQ(inA.count(n) ? inA.at(n) : std::set<std::string>{}, originals.at(n)) << n;
      }
  }
  // The program has ended; the unpasted cut waits in the data folder.
  for (const std::string& f : cutFiles) EXPECT_TRUE(fs::exists(f)) << f;
}

}  // namespace
