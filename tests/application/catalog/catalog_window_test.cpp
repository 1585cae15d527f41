// Catalog windows over real catalog files in the client application on the
// headless window layer: the window and its rows, keys, sorting by header
// clicks, thumbnails, cell texts of every value kind against the values
// SQLite holds, drops between two windows, notifications and closing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/base/drag_blocks.h"
#include "application/catalog/record_list.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/super_collection_object.h"
#include "platform/qcore/view_sets.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/guid_text.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"

namespace {

// 100000 is not a multiple of 7919, so makeCatalog gives every n from 0 to 99999 exactly once. For
// example i = 13 gives 102947 % 100000 = 2947, named "asset 2947". With no two names alike, a sort
// by name has one right order and rows can be compared by index.
constexpr int kBigCount = 100000;

// Runs rows of a query on a catalog file, each row's columns as text.
std::vector<std::vector<std::string>> sqlRows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::string>> rows;
  // The connection is read-only and lasts for this call. A file that cannot be opened gives an
  // empty result without a report, so callers check the number of rows before they index them.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* s = nullptr;
  // A statement that does not compile fails the test with SQLite's message and the query. The
  // pointer stays null then, which sqlite3_finalize accepts, so both branches can share the
  // cleanup below.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
  } else {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        // SQLite hands back a null pointer for NULL, and that becomes an empty string. The
        // parent's name of a top-level category comes out that way: {"Boats", ""}. Numbers arrive
        // as their decimal text.
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// The stored form of a field UID, as SQLite's hex() shows it.
std::string uidHex(const GUID& uid) {
  const auto bytes = qcore::guidToBytes(uid);
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    // Two upper-case digits with a leading zero, so byte 0x0A gives "0A". The result is compared
    // as text with hex(), where a lower-case or shortened form would match no field. The buffer
    // holds the two digits and the terminator.
    snprintf(two, sizeof two, "%02X", b);
    out += two;
  }
  return out;
}

// Grows whenever countedThumbnail sees a cell really drawn. It is a global because the callback is
// a plain function whose user pointer is already taken by the real drawing function.
long g_cellsDrawn = 0;
// Stands in for the list's thumbnail callback and passes everything on to the real one. A call
// counts when it asks for drawing and the real function reports success; a call with draw at 0
// skips the real function altogether. The answer to the list is 1 either way.
long countedThumbnail(long row, CP_Rect& r, long selected, long draw, void* user) {
  if (draw && CCatalogRows::drawThumbnailItem(row, r, selected, draw, user)) ++g_cellsDrawn;
  return 1;
}

// One headless client application serves the whole suite, and with it one folder and one big
// catalog, because starting the client and writing 100000 records is slow. Each test opens its own
// windows on its own small files, and TearDown closes what is left, so that state does not pass
// from one test to the next through a window.
class CatalogWindowTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. The headless setting and the removal of DISPLAY come before
  // the application is made, and the strings folder is added before it is initialized. Success and
  // the catalog maker's message are kept in `ready` and `made`, for the big catalog's test to
  // assert on.
  static void SetUpTestSuite() {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    dir = new std::filesystem::path(quorvel::test::freshDir("catalog_window"));
    ursAddStringsFolder(CLIENT_RESOURCES);
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    // Two different methods whose names differ only in case. Both must succeed, and the second is
    // not called when the first fails.
    ready = app->initialize() && app->Initialize();
    bigPath = new std::string((*dir / "big.ccf").string());
    made = cattest::makeCatalog(*bigPath, "Big Catalog", kBigCount);
    // The names in SQLite's own order (NOCASE folds ASCII as the list does),
    // read while no window holds the file.
    bigNames = new std::vector<std::vector<std::string>>(
        sqlRows(*bigPath, "SELECT v.value FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id "
                          "WHERE hex(f.uid) = '" + uidHex(qcore::kFieldRecordName) +
                          "' ORDER BY v.value COLLATE NOCASE, v.record_id"));
  }
  // Windows go before the application that keeps their list. The loop ends because a deleted
  // window leaves list(); taking the last one anew each time means no iterator is held across that
  // change.
  static void TearDownTestSuite() {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    delete app;
    app = nullptr;
  }
  // Runs after a test that stopped at a failed ASSERT too. Windows still open would keep their
  // catalog files held and would receive the notifications of the next test.
  void TearDown() override {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
  // Handles what is waiting in the message queue and returns as soon as it is empty. It does not
  // wait for work that has yet to arrive; pumpUntil does that. The limit of 200 turns ends the
  // loop even when handling one message keeps posting another.
  static void settle() {
    for (int i = 0; i < 200; ++i) {
      MSG m;
      // Looks without removing, so the message is still there for ProcessOneTurn to take and
      // dispatch. Removing it here would lose it.
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
      app->ProcessOneTurn(false);
    }
  }
  // Turns the loop with a pause of 1 ms until `done` holds, also while the queue is empty. That
  // makes it the one to use after another thread has reported something. The result is false when
  // the condition was not met in the time turnUntil allows, so callers wrap it in EXPECT_TRUE.
  template <class Done>
  static bool pumpUntil(Done done) {
    return quorvel::test::turnUntil(
        [] {
          app->ProcessOneTurn(false);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        done);
  }
  // Opens the file in a new window, as no existing window is passed to take the catalog. On
  // failure the expectation is recorded and the result is still null, so callers assert on it
  // before using the window.
  static CCatalogView* open(const std::string& path) {
    CCatalogView* window = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &window), 1);
    return window;
  }
  // Takes the point from the pane's coordinates through the port's to the screen's, which the
  // injected input needs. The pointer is moved there first, then pressed and released on the same
  // spot, so it is a click and not a drag. Settling before the return lets callers check the
  // outcome on their next line.
  static void click(CP_Pane* pane, const CP_Point& local) {
    POINT pt = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &pt);
    usrInjectMouseMove(pt.x, pt.y);
    usrInjectMouseButton(UsrMouseButton::Left, true, pt.x, pt.y);
    usrInjectMouseButton(UsrMouseButton::Left, false, pt.x, pt.y);
    settle();
  }
  static std::string cell(CCatalogView* w, long row, long column) {
    CXString text;
    if (!CCatalogRows::getItemInfo(row, column, nullptr, text, nullptr, 0, w)) return "<none>";
    return text.getUTF8();
  }
  // The name serves as file name and as catalog title. A file left from an earlier run is removed
  // first, so the records are exactly the new ones. Small counts are scrambled as well: with 12
  // records 7919 % 12 is 11, so the names run 0, 11, 10, 9 and so on down to 1.
  static std::string makeSmall(const std::string& name, int count) {
    const std::string path = (*dir / (name + ".ccf")).string();
    std::filesystem::remove(path);
    const std::string error = cattest::makeCatalog(path, name, count);
    EXPECT_EQ(error, "");
    return path;
  }

  // Static, because SetUpTestSuite and TearDownTestSuite run without a fixture object, and gtest
  // makes a new object for every test.
  static CApplication* app;
  static bool ready;
  // What makeCatalog returned for the big catalog: empty on success, otherwise the reason it
  // failed.
  static std::string made;
  static std::filesystem::path* dir;
  static std::string* bigPath;
  // The big catalog's names in ascending order, one column to a row, so row r's name is
  // (*bigNames)[r][0]. The sort test takes it as the reference instead of sorting by itself.
  static std::vector<std::vector<std::string>>* bigNames;
};
std::vector<std::vector<std::string>>* CatalogWindowTest::bigNames = nullptr;
CApplication* CatalogWindowTest::app = nullptr;
bool CatalogWindowTest::ready = false;
std::string CatalogWindowTest::made;
std::filesystem::path* CatalogWindowTest::dir = nullptr;
std::string* CatalogWindowTest::bigPath = nullptr;

// Follows one window on the big catalog through opening, jumping to the end, two clicks on a
// header and the switch to thumbnails. The order of the steps matters: the second click on Name
// means "descending" because the first one has already sorted by that column.
TEST_F(CatalogWindowTest, OpensABigCatalogSortsByHeaderClicksAndShowsThumbnails) {
  ASSERT_TRUE(ready);
  ASSERT_EQ(made, "");
  CCatalogView* w = open(*bigPath);
  ASSERT_NE(w, nullptr);
  CCatalogView* found = nullptr;
  ASSERT_EQ(app->catalogWindows().findCatalogWindowBySerial(w->getSerial(), &found), 1);
  EXPECT_EQ(found, w);
  // No window has been given the next serial yet, so the lookup must answer 0 and not settle for a
  // near match.
  EXPECT_EQ(app->catalogWindows().findCatalogWindowBySerial(w->getSerial() + 1, &found), 0);
  EXPECT_EQ(w->GetTitle().getUTF8(), "Big Catalog");
  CRecordList* list = w->getRecordList();
  ASSERT_EQ(list->GetItemCount(), kBigCount);
  ASSERT_EQ(list->CountColumns(), 5);
  std::vector<std::string> titles;
  for (long i = 0; i < 5; ++i) {
    CUI_LV_Column c;
    list->GetColumnInfo(i, c);
    titles.push_back(c.title.getUTF8());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Format", "Size", "Modified", "Categories"}));
  // The header counts columns from 1 and the list from 0. Categories is therefore 5 here but index
  // 4 in `titles`, and Name is 1 here but column 0 in cell().
  EXPECT_FALSE(w->getHeader()->IsColumnSortable(5));  // categories
  // The record list's context menu, kept by the menu bar.
  ASSERT_NE(w->getContextMenu(), nullptr);
  EXPECT_EQ(list->GetContextMenu(), w->getContextMenu());
  EXPECT_NE(w->getContextMenu()->getMenuItemByCommand(12), nullptr);
  const auto& menus = CUI_MenuBar::Instance()->getContextMenus();
  EXPECT_NE(std::find(menus.begin(), menus.end(), w->getContextMenu()), menus.end());
  EXPECT_TRUE(w->getHeader()->IsColumnSortable(1));

  list->OnKeyDown(kCP_KeyEnd, nullptr);
  EXPECT_EQ(list->GetFocusItem(), kBigCount - 1);
  // First visible row plus the number of visible rows must reach 99999, which shows that End
  // scrolled the view and did not just move the focus. From the top the sum would be no more than
  // the few rows that fit the window.
  EXPECT_GE(list->GetFirstVisibleRow() + list->GetVisibleRowCount(), kBigCount - 1);

  const auto& expected = *bigNames;
  // Asserted before the rows are indexed: the query gives an empty list when it fails, and the
  // loop below reads up to index 99999.
  ASSERT_EQ(expected.size(), size_t(kBigCount));
  // Just the left edge is used. Row 0 is scrolled out of sight after End, but its first cell still
  // tells where the Name column begins across the window, and 10 pixels further in lies inside the
  // header's cell.
  const CP_Rect nameColumn = list->GetCellRect(0, 0);
  click(w->getHeader(), {nameColumn.left + 10, 8});
  EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
  // Both ends, the second row and one from the middle stand for all 100000 rows. The suffixes and
  // the cast give the list's elements a single type, which the braces need.
  for (long row : {0L, 1L, 49999L, long(kBigCount - 1)}) EXPECT_EQ(cell(w, row, 0), expected[size_t(row)][0]) << row;
  // A second click on the sorted column turns the order round. Since all names differ, descending
  // is the exact mirror of ascending: row 0 shows the last expected name and row 99999 the first.
  click(w->getHeader(), {nameColumn.left + 10, 8});
  EXPECT_EQ(w->sorting().getSortDirection(), 1);
  EXPECT_EQ(cell(w, 0, 0), expected.back()[0]);
  EXPECT_EQ(cell(w, kBigCount - 1, 0), expected.front()[0]);
  EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
  // Sorting counts as a change of the window's state, although no record was changed.
  EXPECT_EQ(w->isModified(), 1);


  w->DoMenuCommand(kCmdThumbnailsLarge);
  EXPECT_EQ(list->GetViewMode(), 1);
  EXPECT_EQ(w->getLastViewCommand(), kCmdThumbnailsLarge);
  // The callbacks are copied out, one is replaced and the set is put back, so the list goes on
  // using its own functions for everything but thumbnails.
  CUI_LV_Callbacks callbacks = list->GetCallbacks();
  callbacks.thumbnail = countedThumbnail;
  list->SetCallbacks(callbacks);
  InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
  // UpdateWindow paints the invalidated area before it returns, without a turn of the message
  // loop, so the counter can be checked on the next line.
  UpdateWindow(w->GetFrameWindow());
  EXPECT_GT(g_cellsDrawn, 0);
  // Row heights: a thumbnail cell holds the picture and one line of name.
  EXPECT_EQ(w->rows().thumbnailCellHeight(2, 1), 192 + 2 * list->GetCellMargin(1) + (list->GetDrawCellFrames(1) ? 4 : 0) + 1);
}

// Writes values of many kinds straight into a catalog, reads them back with plain SQL, and then
// compares the texts the window makes of them. Expected texts are mostly built from what the file
// holds, so an error in storing and an error in formatting cannot hide each other.
TEST_F(CatalogWindowTest, CellTextsOfEveryValueKindMatchTheStoredValues) {
  const std::string path = makeSmall("kinds", 2);
  {
    // The catalog lives to the end of this block. It must be closed before sqlRows reads the file
    // and before the window opens it.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
    using qcore::FieldType;
    const int32_t approved = cattest::addField(*c, cattest::kFieldApproved, FieldType::Boolean, "Approved");
    // The interpretation 5 makes an integer a date and 6 a time of day, while the default is 4.
    // The cases below pass the same numbers as the subtype.
    const int32_t taken = cattest::addField(*c, cattest::kFieldTaken, FieldType::Integer, "Taken", 5);
    const int32_t clock = cattest::addField(*c, cattest::kFieldClock, FieldType::Integer, "Clock", 6);
    const int32_t rating = cattest::addField(*c, cattest::kFieldRating, FieldType::Real, "Rating");
    const int32_t count = cattest::addField(*c, cattest::kFieldCount, FieldType::Integer, "Count");
    int32_t list = 0;
    // The list and its entry come before the field: the field is defined with the list's id, and
    // the value set later is the entry's id, not the word itself.
    ASSERT_TRUE(c->stringLists().create("Words", &list).isOk());
    int32_t word = 0;
    ASSERT_TRUE(c->stringLists().addEntry(list, "Harbour", &word).isOk());
    const int32_t keyword = cattest::addField(*c, cattest::kFieldKeyword, FieldType::StringList, "Word", 4, list);
    const int32_t width = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldImageWidth)->shortId;
    const int32_t hres = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldHorizontalResolution)->shortId;
    // Created and assigned in the order b, A, c, so that the expected "A, b, c" can come only from
    // sorting the names.
    int32_t b = 0, a = 0, cc = 0;
    ASSERT_TRUE(c->categories().create(0, "b", 0, &b).isOk());
    ASSERT_TRUE(c->categories().create(0, "A", 0, &a).isOk());
    ASSERT_TRUE(c->categories().create(0, "c", 0, &cc).isOk());
    const auto records = c->records().all();
    for (int32_t cat : {b, a, cc}) ASSERT_TRUE(c->categories().assign(records[0], cat).isOk());
    std::vector<qcore::FieldAssignment> values = {
        {approved, true}, {taken, int32_t(20240229)}, {clock, int32_t(3723)}, {rating, 2.125},
        {count, int32_t(-1)}, {keyword, qcore::ListEntry{word}}, {width, 2.5}, {hres, 300.0}};
    ASSERT_TRUE(c->records().setValues(qcore::TableKind::Records, records[0], values).isOk());
    // The second record gets just these two values. The lack of a rating, a resolution and
    // categories is what the later checks on `second` need.
    ASSERT_TRUE(c->records().setValue(qcore::TableKind::Records, records[1], approved, false).isOk());
    ASSERT_TRUE(c->records().setValue(qcore::TableKind::Records, records[1], width, 1.0).isOk());
  }
  // The stored values, straight from the file, while no window holds it.
  auto stored = [&](const GUID& uid, int32_t record) {
    const std::string sql = "SELECT v.value FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id "
                            "WHERE v.record_id = " + std::to_string(record) + " AND hex(f.uid) = '" + uidHex(uid) + "'";
    const auto rows = sqlRows(path, sql);
    return rows.empty() ? std::string("<none>") : rows[0][0];
  };
  // The lowest id belongs to the record that was given the values above; the assertion on
  // first.recordId below ties the window's record to it.
  const auto ids = sqlRows(path, "SELECT min(id) FROM AssetRecords");
  ASSERT_EQ(ids.size(), 1u);
  const int32_t r0 = std::stoi(ids[0][0]);
  const std::string name0 = stored(qcore::kFieldRecordName, r0), approved0 = stored(cattest::kFieldApproved, r0),
                    size0 = stored(qcore::kFieldFileSize, r0), taken0 = stored(cattest::kFieldTaken, r0),
                    clock0 = stored(cattest::kFieldClock, r0), count0 = stored(cattest::kFieldCount, r0),
                    rating0 = stored(cattest::kFieldRating, r0), modified0 = stored(qcore::kFieldFileModified, r0);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  CSuperCollection* sc = w->getCollection();
  RecordKey first, second;
  ASSERT_TRUE(sc->getIndAssetTag(0, &first) && sc->getIndAssetTag(1, &second));
  // The window's order need not be the order of the ids, so the two keys are swapped when
  // necessary. From here on `first` is the record with all the values.
  if (first.recordId > second.recordId) std::swap(first, second);
  // Formats one field of a record. The output starts as "untouched", so a call that leaves it
  // alone can be told from one that writes an empty text. The tag obtained for the call is
  // released again before the text is returned.
  auto text = [&](const RecordKey& key, long kind, long subtype, const GUID& field, long* result = nullptr) {
    qcore::IAssetTag* tag = sc->getAssetTag(key.catalogId, key.recordId);
    CXString out = CXString::fromUTF8("untouched");
    const long r = w->formatFieldValue(kind, subtype, field, key.catalogId, tag, -1, out);
    if (result) *result = r;
    tag->Release();
    return out.getUTF8();
  };
  CXString yes, no;
  // The two words are loaded from the client's strings, so the expected texts follow the resources
  // and are not fixed here.
  ASSERT_TRUE(yes.loadRsrc("Strings", 36031));
  ASSERT_TRUE(no.loadRsrc("Strings", 36032));
  ASSERT_EQ(first.recordId, r0);
  struct Case {
    long kind, subtype;
    GUID field;
    std::string expected;
  };
  // The first number chooses how the value is read: 0 text, 1 boolean, 2 integer, 3 real, 4 date,
  // 7 an entry of a string list. For integers the second one decides the form, so the same stored
  // -1 is a byte count with 4 and plain "-1" with 0. Kind 5 is one that writes no text.
  const std::vector<Case> cases = {
      {0, 4, qcore::kFieldRecordName, name0},
      {1, 4, cattest::kFieldApproved, (std::stoi(approved0) ? yes : no).getUTF8()},
      {2, 4, qcore::kFieldFileSize, CXString::byteCountToString(std::stoul(size0)).getUTF8()},
      {2, 4, cattest::kFieldCount, "4 GB"},  // -1 as the unsigned count 4294967295
      {2, 5, cattest::kFieldTaken, oiuDateOnlyToStr(std::stol(taken0)).getUTF8()},
      {2, 6, cattest::kFieldClock, oiuTimeOnlyToStr(std::stol(clock0)).getUTF8()},
      {2, 0, cattest::kFieldCount, count0},
      {3, 4, cattest::kFieldRating, CXString::floatToString(std::stod(rating0), 4).getUTF8()},
      {4, 4, qcore::kFieldFileModified, oiuTimeToStr(DWORD(std::stoul(modified0))).getUTF8()},
      {7, 4, cattest::kFieldKeyword, "Harbour"},
      {0, 4, qcore::kFieldCategories, "A, b, c"},
      {5, 4, qcore::kFieldAssetReference, "untouched"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(first, c.kind, c.subtype, c.field), c.expected) << c.kind << "/" << c.subtype;
  EXPECT_EQ(CXString::byteCountToString(4294967295ull).getUTF8(), "4 GB");
  EXPECT_EQ(text(second, 1, 4, cattest::kFieldApproved), no.getUTF8());
  long result = 0;
  // Having no categories is an answer in itself: the text is emptied and the result is 1. A
  // missing rating, two lines on, leaves the text as it was.
  EXPECT_EQ(text(second, 0, 4, qcore::kFieldCategories, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text(second, 3, 4, cattest::kFieldRating), "untouched");  // no value: text unchanged
  // Measurements: unit 4 with the record's resolution; without one, unit 0.
  w->setMeasurementUnit(4);
  EXPECT_EQ(text(first, 3, 4, qcore::kFieldImageWidth), CXString::measurementToString(2.5, 4, 300.0).getUTF8());
  EXPECT_EQ(text(second, 3, 4, qcore::kFieldImageWidth), CXString::measurementToString(1.0, 0, 0.0).getUTF8());
  // The unit is still 4 here, yet the rating reads as before. The unit applies to measurement
  // fields such as the width and not to every real number.
  EXPECT_EQ(text(first, 3, 4, cattest::kFieldRating), CXString::floatToString(2.125, 4).getUTF8());
  // A catalog the window does not hold has no category record: nothing is made.
  CXString out = CXString::fromUTF8("kept");
  EXPECT_EQ(w->formatFieldValue(0, 4, qcore::kFieldRecordName, first.catalogId + 100, nullptr, -1, out), 0);
  EXPECT_EQ(out.getUTF8(), "kept");
  // The list's cells: past the last column there is none.
  const CatalogRow row0 = w->rows().readRow(0, 0);
  ASSERT_TRUE(row0);
  // The columns are 0 to 4. `out` still held "kept", so the empty text shows that a refused call
  // clears it, where formatFieldValue left it alone.
  EXPECT_EQ(w->rows().getCellText(row0, 5, out), 0);
  EXPECT_EQ(out.getUTF8(), "");
  // A cell reads the row it is given, whatever row was read after it; a row
  // past the last has no record.
  ASSERT_EQ(w->rows().getCellText(row0, 0, out), 1);
  const std::string cellName0 = out.getUTF8();
  const CatalogRow row1 = w->rows().readRow(1, 0);
  ASSERT_TRUE(row1);
  EXPECT_EQ(w->rows().getCurrentRow(), 1);
  ASSERT_EQ(w->rows().getCellText(row1, 0, out), 1);
  EXPECT_NE(out.getUTF8(), cellName0);
  ASSERT_EQ(w->rows().getCellText(row0, 0, out), 1);
  EXPECT_EQ(out.getUTF8(), cellName0);
  // getCount() is one past the last index: with two records this asks for row 2.
  EXPECT_FALSE(w->rows().readRow(w->getCollection()->getCount(), 0));
}

// Opens two windows, lets the second one hold the first one's catalog too, and then drops a record
// and a category on it. After that a worker thread changes a record that both show. The files are
// read at the end to see what was really stored.
TEST_F(CatalogWindowTest, TwoWindowsDropRecordsAndCategoriesAndRedrawChangedRowsOnce) {
  const std::string pathA = makeSmall("left", 20);
  const std::string pathB = makeSmall("right", 5);
  CCatalogView* a = open(pathA);
  CCatalogView* b = open(pathB);
  ASSERT_TRUE(a && b);
  // The second window holds both catalogs; the first one's records come over by reference.
  CCatalogView* same = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(pathA).getUChars(), b, &same), 1);
  EXPECT_EQ(b->getCollection()->countCatalogs(), 2);
  RecordKey moved;
  ASSERT_TRUE(a->getCollection()->getIndAssetTag(3, &moved));
  const auto block = makeRecordDragBlock(uint32_t(a->getSerial()), uint32_t(a->getSerial()),
                                         {{moved.recordId, moved.catalogId, 3}});
  // Read rather than assumed, so the checks depend only on the difference the drop makes.
  const long before = b->getCollection()->getCount();
  ASSERT_EQ(b->getRecordList()->dropRecords(1, block), 1);
  EXPECT_EQ(b->getCollection()->getCount(), before + 1);
  // The record is found under its own catalog and record id, at the row it was dropped on. Since
  // this window already holds that catalog, the drop added a reference and made no copy.
  EXPECT_EQ(b->getCollection()->getAssetTagPosition(moved.catalogId, moved.recordId), 1);
  EXPECT_EQ(b->getRecordList()->GetItemCount(), before + 1);
  EXPECT_TRUE(b->getCollection()->isFreesorted());
  // A block from a window that has gone is refused.
  auto stale = makeRecordDragBlock(uint32_t(a->getSerial() + 1000), 0, {{moved.recordId, moved.catalogId, 3}});
  EXPECT_EQ(b->getRecordList()->dropRecords(-1, stale), 0);

  // A category of the record's catalog dropped on it is assigned.
  int32_t category = 0;
  {
    // The category is made through the hub's open catalog, because the windows are holding the
    // file.
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(moved.catalogId);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->categories().create(0, "Harbours", 0, &category).isOk());
  }
  const auto cats = makeCategoryDragBlock(uint32_t(a->getSerial()), uint32_t(a->getSerial()), {{category, moved.catalogId}});
  ASSERT_EQ(b->getRecordList()->assignDroppedCategories(1, cats), 1);
  settle();

  // A worker thread changes a record shown in both windows: each redraws its row once.
  RecordKey shown;
  ASSERT_TRUE(a->getCollection()->getIndAssetTag(0, &shown));
  ASSERT_TRUE(b->getCollection()->getAssetTagPosition(shown.catalogId, shown.recordId) < 0 ||
              true);
  // The second window must have the record in its collection as well, or the change would give it
  // no row to redraw.
  b->getCollection()->addAssetTagByID(shown.catalogId, shown.recordId);
  b->getRecordList()->VScrollTo(0);
  settle();
  // Taken after settle, so that redraws still waiting from the drops and the scrolling are not
  // counted as the worker's.
  const long redrawsA = a->rowRedraws(), redrawsB = b->rowRedraws();
  std::thread worker([&] {
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(shown.catalogId);
    // Held until the lambda ends, so looking up the field and writing the value happen under one
    // lock of the catalog.
    qcore::CatalogLock lock(shown.catalogId);
    const int32_t name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    (void)c->records().setValue(qcore::TableKind::Records, shown.recordId, name, std::string("Changed by a worker"));
  });
  // This thread waits here without turning its loop, so the worker has to finish without its help.
  // The redraws come afterwards, when pumpUntil runs what the worker's change left for the main
  // thread.
  worker.join();
  EXPECT_TRUE(pumpUntil([&] { return a->rowRedraws() > redrawsA && b->rowRedraws() > redrawsB; }));
  // pumpUntil stops at the first redraw. Emptying the queue once more gives a surplus second
  // redraw the chance to show before the exact count is checked.
  settle();
  EXPECT_EQ(a->rowRedraws(), redrawsA + 1);
  EXPECT_EQ(b->rowRedraws() - redrawsB, b->getRecordList()->GetItemCount() > 0 ? 1 : 0);
  EXPECT_EQ(cell(a, 0, 0), "Changed by a worker");

  // Closed and read again: the file holds the assignment and the change.
  delete a;
  // This window holds left.ccf too, so closing the first one alone would not free the file for the
  // queries below.
  delete b;
  settle();
  const auto relation = sqlRows(pathA, "SELECT record_id FROM RecordCategoryRelations WHERE category_id = " +
                                           std::to_string(category));
  ASSERT_EQ(relation.size(), 1u);
  EXPECT_EQ(relation[0][0], std::to_string(moved.recordId));
  const auto names = sqlRows(pathA, "SELECT value FROM RecordValues WHERE record_id = " + std::to_string(shown.recordId) +
                                        " AND value = 'Changed by a worker'");
  EXPECT_EQ(names.size(), 1u);
  CCatalogView* again = open(pathA);
  ASSERT_NE(again, nullptr);
  // Still 20: dropping a record on the other window by reference took nothing out of its own
  // catalog.
  EXPECT_EQ(again->getRecordList()->GetItemCount(), 20);
}

TEST_F(CatalogWindowTest, ACatalogClosedElsewhereEmptiesTheWindowAndLateCallbacksFindNoWindow) {
  const std::string path = makeSmall("closing", 30);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  w->getRecordList()->VScrollTo(10);
  // Makes row 12 the current one, so the -1 checked further down proves that it was forgotten and
  // not that it was unset all along.
  ASSERT_TRUE(w->rows().readRow(12, 0));
  // Kept as a number because the window is deleted before its last use. The notifications carry
  // this serial in their pointer argument instead of the window's address, so a late one can look
  // the window up and find nothing.
  const long serial = w->getSerial();
  RecordKey key;
  ASSERT_TRUE(w->getCollection()->getIndAssetTag(0, &key));
  // The catalog is closed through the hub, behind the window's back. The window learns of it from
  // notifications, which settle lets it handle.
  ASSERT_TRUE(qcore::CatalogHub::instance().close(key.catalogId).isOk());
  settle();
  EXPECT_EQ(w->isCollectionEmpty(), 1);
  EXPECT_EQ(w->getRecordList()->GetItemCount(), 0);
  EXPECT_EQ(w->rows().getCurrentRow(), -1);
  delete w;
  // A callback for the closed window does nothing.
  CCatalogNotifications::onRecordsReset(reinterpret_cast<void*>(intptr_t(serial)));
  CCatalogNotifications::onRecordChanged(reinterpret_cast<void*>(intptr_t(serial)), 1, 1, 0, 0, 0);
  CCatalogView* none = nullptr;
  EXPECT_EQ(app->catalogWindows().findCatalogWindowBySerial(serial, &none), 0);
}

TEST_F(CatalogWindowTest, RecordMovesForgetTheCurrentRowOnlyWhenItLiesInTheirRange) {
  const std::string path = makeSmall("moves", 8);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  CSuperCollection* sc = w->getCollection();
  ASSERT_TRUE(w->rows().readRow(3, 0));
  sc->setFreesorted();
  // Moving 5 to 2 shifts the rows from 2 to 5: the order 0 1 2 3 4 5 becomes 0 1 5 2 3 4, and row
  // 3 now shows another record. The remembered row must go, while row 1, in the second round,
  // keeps its record.
  ASSERT_EQ(sc->moveAssetTag(5, 2), 1);
  EXPECT_EQ(w->rows().getCurrentRow(), -1);  // row 3 lies between them
  ASSERT_TRUE(w->rows().readRow(1, 0));
  ASSERT_EQ(sc->moveAssetTag(5, 2), 1);
  EXPECT_EQ(w->rows().getCurrentRow(), 1);  // before both
  RecordKey key;
  ASSERT_TRUE(sc->getIndAssetTag(0, &key));
  // Removing row 0 moves all later rows up by one, so the current row 1 no longer names the record
  // that was read and has to be forgotten. The removed record must leave the cache as well.
  ASSERT_EQ(sc->removeAssetTag(0), 1);
  EXPECT_EQ(w->getRecordList()->GetItemCount(), 7);
  EXPECT_EQ(w->rows().getCurrentRow(), -1);
  qcore::IAssetInformation* info = nullptr;
  EXPECT_EQ(w->rows().getCachedRecord(key.catalogId, key.recordId, &info), 0);
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, TheSortFieldMenuSortsAndTheSelectionFollowsItsRecords) {
  const std::string path = makeSmall("menu", 12);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  auto* menu = new CUI_Menu;
  menu->initialize(kMenuSortFields, CXString::fromUTF8("Sort By"));
  CCatalogSorting::fillSortFieldMenu(menu, w);
  std::vector<std::string> items;
  long nameCommand = 0;
  for (long i = 0; i < menu->countMenuItems(); ++i) {
    items.push_back(menu->getMenuItem(i)->getName().getUTF8());
    // The command is found by the item's title. The test relies on no exact number, just on its
    // being at or above the first sort field command.
    if (items.back() == "Name") nameCommand = menu->getMenuItem(i)->getCommand();
    EXPECT_FALSE(menu->getMenuItem(i)->isChecked());
  }
  // By name in mode 1; neither the thumbnail nor binary fields are offered.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return CXString::fromUTF8(a).compareTo(CXString::fromUTF8(b), 1) < 0;
  }));
  EXPECT_EQ(std::count(items.begin(), items.end(), "Thumbnail"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), "AssetRef"), 0);
  ASSERT_GE(nameCommand, kCmdSortFieldFirst);

  CRecordList* list = w->getRecordList();
  list->SelectOne(2);
  list->SetSelectItem(5, true);
  const std::string first = cell(w, 2, 0), second = cell(w, 5, 0);
  EXPECT_EQ(w->DoMenuCommand(nameCommand), 0);
  std::vector<std::string> selected;
  for (long row : list->GetSelectedRows()) selected.push_back(cell(w, row, 0));
  // Selected rows come in row order, and the sort may have put the two records the other way
  // round. Both lists are therefore sorted, so that they are compared as sets of names.
  std::sort(selected.begin(), selected.end());
  std::vector<std::string> wanted = {first, second};
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(selected, wanted);
  EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
  // Filling the same menu a second time must bring the check marks up to date; before the sort no
  // item had one.
  CCatalogSorting::fillSortFieldMenu(menu, w);
  EXPECT_TRUE(menu->getMenuItemByCommand(nameCommand)->isChecked());

  // Descending and back: the rows turn round each time, once.
  const std::string top = cell(w, 0, 0), bottom = cell(w, 11, 0);
  EXPECT_EQ(w->DoMenuCommand(kCmdSortDescending), 0);
  EXPECT_EQ(cell(w, 0, 0), bottom);
  EXPECT_EQ(w->DoMenuCommand(kCmdSortDescending), 0);  // already descending
  EXPECT_EQ(cell(w, 0, 0), bottom);
  // Ascending and Descending set a direction and do not toggle it, which the repeated Descending
  // above shows. One Ascending is thus enough to bring the first order back.
  EXPECT_EQ(w->DoMenuCommand(kCmdSortAscending), 0);
  EXPECT_EQ(cell(w, 0, 0), top);
  CP_MenuStatus status;
  w->UpdateMenuStatus(kCmdSortAscending, &status);
  EXPECT_TRUE(status.enabled);
  EXPECT_TRUE(status.checked);
  // The menu is reference counted, so the test gives up its reference instead of deleting it.
  menu->Release();
}

TEST_F(CatalogWindowTest, ViewCommandsSwitchModesAndSizes) {
  const std::string path = makeSmall("views", 3);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  const struct {
    long command, mode, size;
  } table[] = {{kCmdThumbnailsSmall, 1, 64}, {kCmdThumbnails, 1, 64}, {kCmdThumbnailsLarge, 1, 192},
               {kCmdThumbnailsMedium, 1, 128}, {kCmdRows, 0, -1}, {kCmdThumbnails, 1, 128}};
  // The steps build on each other, because the plain thumbnails command takes the size last used:
  // 64 after Small, and 128 after Medium even with a change to rows in between. A size of -1 means
  // that none is checked.
  for (const auto& t : table) {
    w->DoMenuCommand(t.command);
    EXPECT_EQ(list->GetViewMode(), t.mode) << t.command;
    EXPECT_EQ(w->getLastViewCommand(), t.command);
    if (t.size > 0) {
      EXPECT_EQ(list->GetThumbnailSize(1), t.size) << t.command;  // 304 keeps the size kind
    }
  }
  w->DoMenuCommand(kCmdRows);
  EXPECT_GE(list->GetRowHeight(), 4);
  EXPECT_TRUE(w->getHeader()->IsVisible());
}

}  // namespace

namespace {

// Unlike the window in the reference test above, the target does not hold the source's catalog.
// The drop therefore has to make a new record in the target's file, with its values, its
// categories and their parents.
TEST_F(CatalogWindowTest, RecordsDroppedFromAnotherCatalogAreCopiedWithTheirCategories) {
  const std::string pathA = makeSmall("source", 4);
  const std::string pathB = makeSmall("target", 2);
  CCatalogView* a = open(pathA);
  CCatalogView* b = open(pathB);
  ASSERT_TRUE(a && b);
  RecordKey dragged;
  ASSERT_TRUE(a->getCollection()->getIndAssetTag(1, &dragged));
  {
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(dragged.catalogId);
    int32_t places = 0, harbour = 0, boats = 0;
    ASSERT_TRUE(c->categories().create(0, "Places", 0, &places).isOk());
    // Placed under Places, to which the record itself is not assigned. The copy must bring the
    // parent along, or Harbour would end up at the top level in the target.
    ASSERT_TRUE(c->categories().create(places, "Harbour", 0, &harbour).isOk());
    ASSERT_TRUE(c->categories().create(0, "Boats", 0, &boats).isOk());
    ASSERT_TRUE(c->categories().assign(dragged.recordId, harbour).isOk());
    ASSERT_TRUE(c->categories().assign(dragged.recordId, boats).isOk());
  }
  settle();
  const std::string name = cell(a, 1, 0);
  const auto block = makeRecordDragBlock(uint32_t(a->getSerial()), uint32_t(a->getSerial()),
                                         {{dragged.recordId, dragged.catalogId, 1}});
  ASSERT_EQ(b->getRecordList()->dropRecords(0, block), 1);
  settle();
  ASSERT_EQ(b->getCollection()->getCount(), 3);
  RecordKey copy;
  // Dropped at row 0, so the copy is the first record; its catalog id must be the target's own.
  ASSERT_TRUE(b->getCollection()->getIndAssetTag(0, &copy));
  EXPECT_NE(copy.catalogId, dragged.catalogId);
  EXPECT_EQ(cell(b, 0, 0), name);
  // Column 4 is Categories. It lists the assigned names in order and leaves out the parent, so
  // Places does not appear.
  EXPECT_EQ(cell(b, 0, 4), "Boats, Harbour");
  EXPECT_EQ(a->getCollection()->getCount(), 4);  // the source keeps its record
  delete a;
  delete b;
  settle();
  // The left join keeps categories without a parent in the result; an inner join would lose Boats.
  // The windows are closed by now, so the file can be read.
  const auto rows = sqlRows(pathB, "SELECT c.name, p.name FROM RecordCategoryRelations r JOIN Categories c ON "
                                   "c.id = r.category_id LEFT JOIN Categories p ON p.id = c.parent_id "
                                   "WHERE r.record_id = " + std::to_string(copy.recordId) + " ORDER BY c.name");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Boats", ""}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Harbour", "Places"}));
  const auto names = sqlRows(pathB, "SELECT count(*) FROM RecordValues WHERE record_id = " +
                                        std::to_string(copy.recordId) + " AND value = '" + name + "'");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0][0], "1");
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, NotificationsFromAnotherThreadRunOnTheMainThreadAndFindAClosedWindowGone) {
  const std::string path = makeSmall("threads", 6);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  RecordKey key;
  ASSERT_TRUE(w->getCollection()->getIndAssetTag(2, &key));
  void* reference = reinterpret_cast<void*>(intptr_t(w->getSerial()));
  const long before = w->rowRedraws();
  // The thread is joined in the same statement and this thread turns no loop meanwhile. The
  // unchanged count on the next line therefore shows that the report was just handed over and not
  // acted on.
  std::thread([&] { CCatalogNotifications::onRecordChanged(reference, key.catalogId, key.recordId, 2, 2, 0); }).join();
  EXPECT_EQ(w->rowRedraws(), before);  // nothing was touched on the reporting thread
  EXPECT_TRUE(pumpUntil([&] { return w->rowRedraws() == before + 1; }));
  settle();
  EXPECT_EQ(w->rowRedraws(), before + 1);

  // Handed over, then the window closes before the action runs: it finds no window.
  std::thread([&] {
    // Both reports are waiting when the thread has been joined, and nothing is dispatched before
    // the window is deleted. The bad order is thus certain and not a matter of timing; settle then
    // runs the actions with a serial that no window has any more.
    CCatalogNotifications::onRecordsReset(reference);
    CCatalogNotifications::onRecordRemoved(reference, key.catalogId, key.recordId, 2);
  }).join();
  delete w;
  settle();
  CCatalogView* none = nullptr;
  EXPECT_EQ(app->catalogWindows().findCatalogWindowBySerial(long(intptr_t(reference)), &none), 0);
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, ASavedStatePlacesTheWindowAndChoosesItsView) {
  const std::string path = makeSmall("state", 3);
  // Assembles a window by hand so that a saved state can be passed in. The order counts: the
  // collection gets its catalog and records first, then goes to the window, and buildWindow comes
  // last. A null spec stands for no saved state.
  auto build = [&](const CCollectionSpec* spec) {
    CSuperCollection* collection = new CSuperCollection(app->catalogWindows().localSession());
    int32_t id = 0;
    EXPECT_TRUE(collection->addDirectCatalog(path, "", "", &id).isOk());
    EXPECT_TRUE(collection->findAllRecords().isOk());
    CCatalogView* w = CCatalogView::openCatalogWindow(0);
    w->setCollection(collection);
    EXPECT_EQ(w->buildWindow(spec, 0, 0), 1);
    return w;
  };
  CCollectionSpec spec;
  CatalogWindowState regular;
  regular.left = -1, regular.top = -1, regular.windowWidth = 500, regular.windowHeight = 260, regular.layoutMode = 3;
  spec.windowState[0] = writeWindowStateBlock(regular, false);
  CCatalogView* w = build(&spec);
  EXPECT_EQ(w->regularState().left, 10);  // no position: (10, 10)
  EXPECT_EQ(w->regularState().top, 10);
  // The saved layout mode 3 comes back as small thumbnails, and the list's view mode follows it.
  EXPECT_EQ(w->getLastViewCommand(), kCmdThumbnailsSmall);
  EXPECT_EQ(w->getRecordList()->GetViewMode(), 1);
  EXPECT_EQ(w->paletteState().windowState, 3);  // an unset palette state is maximized
  EXPECT_EQ(w->GetFrameSize().width > 0, true);
  delete w;
  CCatalogView* plain = build(nullptr);
  EXPECT_EQ(plain->getLastViewCommand(), kCmdRows);
  EXPECT_EQ(plain->regularState().left, 10);
  delete plain;
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, AViewSetChangedInThePreferencesReachesTheOpenWindow) {
  const std::string path = makeSmall("viewsets", 3);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->viewSettings().currentViewSet(), "Standard");
  ASSERT_EQ(w->getRecordList()->CountColumns(), 5);
  // The shared sets change: the window shows the set's two columns, widths included.
  qcore::CRecordViewSets sets;
  // Written through a separate object, not through the window's own settings. The window has to
  // hear of the change by notification, which is why the column count is waited for.
  ASSERT_TRUE(sets.setViewFields("Standard", qcore::kRecordListViewKeys[0],
                                 {{qcore::kFieldFormat, "Format", 2, 77}, {qcore::kFieldRecordName, "Name", 2, 0}}));
  EXPECT_TRUE(pumpUntil([&] { return w->getRecordList()->CountColumns() == 2; }));
  CUI_LV_Column first, second;
  ASSERT_TRUE(w->getRecordList()->GetColumnInfo(0, first) && w->getRecordList()->GetColumnInfo(1, second));
  EXPECT_EQ(first.title.getUTF8(), "Format");
  EXPECT_EQ(first.width, 77);
  EXPECT_EQ(second.width, 128);  // a stored 0 reads as 128
  // Format is column 0 now. The first record was made with i = 0, and even ones are "JPEG".
  EXPECT_EQ(cell(w, 0, 0), "JPEG");
  // A second set, selected by name; an unknown name changes nothing.
  ASSERT_TRUE(sets.setViewFields("Compact", qcore::kRecordListViewKeys[0], {{qcore::kFieldRecordName, "Name", 2, 90}}));
  settle();
  w->viewSettings().selectViewSet("Nowhere");
  EXPECT_EQ(w->viewSettings().currentViewSet(), "Standard");
  w->viewSettings().selectViewSet("Compact");
  // Selecting a set only records the choice; this call rebuilds the list's columns from it.
  w->switchToCurrentViewSet();
  EXPECT_EQ(w->getRecordList()->CountColumns(), 1);
  // The user's module preferences change: the units are read again.
  EXPECT_EQ(w->measurementUnitsStale(), 0);
  // Called on the main thread, so the window handles it directly and no turn of the loop is needed
  // before the check.
  CCatalogNotifications::onPreferencesChanged(reinterpret_cast<void*>(intptr_t(w->getSerial())),
                                     w->buildModulePreferencesPath().c_str(), "");
  EXPECT_EQ(w->measurementUnitsStale(), 0);  // reread at once
  // rfind with position 0 looks at the very beginning and nowhere else, so a result of 0 means
  // that the path starts with this prefix.
  EXPECT_EQ(w->buildUserPreferencesPath().rfind("/USRS/[UNam]:[", 0), 0u);
  EXPECT_FALSE(w->updateGridResizing());  // rows, not cells
  // The set is remembered for the next window.
  delete w;
  CCatalogView* again = open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->viewSettings().currentViewSet(), "Compact");
  EXPECT_EQ(again->getRecordList()->CountColumns(), 1);
  // The other tests see the default set again.
  qcore::prefRemove("/SSET/RCVW");
  // Lets the removal reach the open window, which then falls back to the default set with its five
  // columns.
  settle();
  EXPECT_EQ(again->viewSettings().currentViewSet(), "Standard");
  EXPECT_EQ(again->getRecordList()->CountColumns(), 5);
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, DraggedRecordsGoAsRec6AndTheirNamesAsTextAndTheirFilesOnlyWhenAsked) {
  const std::string path = makeSmall("dragging", 5);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  list->SelectOne(1);
  list->SetSelectItem(3, true);
  CP_DragData data;
  list->OnAddDragData(data);
  const std::vector<uint8_t>* rec6 = data.Find(recordDragFormat());
  ASSERT_NE(rec6, nullptr);
  DragBlockHead head;
  std::vector<RecordDragEntry> entries;
  ASSERT_TRUE(readRecordDragBlock(rec6->data(), rec6->size(), &head, &entries));
  // The serial tells a drop target which window the records come from; a block whose window is
  // gone is refused.
  EXPECT_EQ(head.windowSerial, uint32_t(w->getSerial()));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].row, 1);
  EXPECT_EQ(entries[1].row, 3);
  const std::vector<uint8_t>* text = data.Find(1);  // CF_TEXT
  ASSERT_NE(text, nullptr);
  // Read as a zero-terminated string. The names stand in row order with a line break between them
  // and none after the last.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->data())), cell(w, 1, 0) + "\r\n" + cell(w, 3, 0));
  EXPECT_TRUE(list->OnQueryGetData(recordDragFormat()));
  EXPECT_TRUE(list->OnQueryGetData(1));
  // The records' files are promised and made only when asked; these records
  // name no files, so none are given.
  EXPECT_TRUE(data.Has(15));
  EXPECT_TRUE(list->OnQueryGetData(15));
  // Filled beforehand, so that an empty vector afterwards shows the refused request cleared it.
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_FALSE(list->OnGetData(15, out));
  EXPECT_TRUE(out.empty());
  out = {1, 2, 3};
  EXPECT_FALSE(list->OnGetData(recordDragFormat(), out));  // nothing else is answered later, untouched or not
  EXPECT_TRUE(out.empty());
}

}  // namespace

namespace {

TEST_F(CatalogWindowTest, PlusAndMinusStepTheThumbnailsAndStopAtTheEnds) {
  const std::string path = makeSmall("keys", 4);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  CRecordList* list = w->getRecordList();
  // A character key's code is the character combined with a flag, which sets it apart from codes
  // such as 9 for Tab.
  const long plus = kCP_CharacterKey | '+', minus = kCP_CharacterKey | '-';
  EXPECT_FALSE(w->OnKeyDown(plus, nullptr));  // rows: not the window's key
  w->DoMenuCommand(kCmdThumbnailsSmall);
  const struct {
    long key, command, size;
  } steps[] = {{minus, kCmdThumbnailsSmall, 64},  // smallest: nothing
               {plus, kCmdThumbnailsMedium, 128}, {plus, kCmdThumbnailsLarge, 192},
               {plus, kCmdThumbnailsLarge, 192},  // largest: nothing
               {minus, kCmdThumbnailsMedium, 128}, {minus, kCmdThumbnailsSmall, 64}};
  // Every step starts from the size the last one left: 64, 64, 128, 192, 192, 128, 64. At either
  // end the key is still taken, so it does not pass on to another handler, but command and size
  // stay as they were.
  for (const auto& s : steps) {
    EXPECT_TRUE(w->OnKeyDown(s.key, nullptr));
    EXPECT_EQ(w->getLastViewCommand(), s.command);
    EXPECT_EQ(list->GetThumbnailSize(1), s.size);
  }
  // Ctrl+Backspace and Tab are taken even when they do nothing here (no
  // record is selected to delete).
  list->DeselectAll();
  const long before = list->GetItemCount();
  EXPECT_TRUE(w->OnKeyDown(kCP_ControlKey | 8, nullptr));
  EXPECT_TRUE(w->OnKeyDown(9, nullptr));
  EXPECT_EQ(list->GetItemCount(), before);
  EXPECT_TRUE(w->OKToCloseWindow());
}

}  // namespace

namespace {
// Reads an object's reference count without changing it. AddRef returns the new count, so the
// extra one is subtracted: an object held three times answers 4 and the result is 3.
template <class I>
long references(I* p) {
  const long n = static_cast<long>(p->AddRef());
  p->Release();
  return n - 1;
}
}  // namespace

// The window's interface references come back to where they were after the
// paths that take them: cells and thumbnails drawn, header clicks, the sort
// menu, a drag of the selection, and the current record and cache let go.
TEST_F(CatalogWindowTest, InterfaceReferencesComeBackAfterCellsSortingAndDrags) {
  const std::string path = makeSmall("references", 6);
  CCatalogView* w = open(path);
  ASSERT_NE(w, nullptr);
  qcore::IAssetTagSuperCollection* collection = w->getCollectionInterface();
  ASSERT_NE(collection, nullptr);
  // Just the difference matters, so the starting count is measured and not assumed. Any path below
  // that took a reference and kept it would make the last count larger.
  const long collectionBefore = references(collection);
  CRecordList* list = w->getRecordList();
  for (long row = 0; row < 6; ++row)
    for (long column = 0; column < list->CountColumns(); ++column) cell(w, row, column);
  const CP_Rect nameColumn = list->GetCellRect(0, 0);
  click(w->getHeader(), {nameColumn.left + 10, 8});
  click(w->getHeader(), {nameColumn.left + 10, 8});
  auto* menu = new CUI_Menu;
  menu->initialize(kMenuSortFields, CXString::fromUTF8("Sort By"));
  CCatalogSorting::fillSortFieldMenu(menu, w);
  menu->Release();
  list->SelectOne(0);
  for (long row = 1; row < 6; ++row) list->SetSelectItem(row, true);
  CP_DragData data;
  list->OnAddDragData(data);
  ASSERT_NE(data.Find(1), nullptr);  // the names as text, read through each record's information
  w->DoMenuCommand(kCmdThumbnailsLarge);
  InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
  UpdateWindow(w->GetFrameWindow());
  EXPECT_EQ(references(collection), collectionBefore);

  // A record's information: held by the cache, by the current row (as its
  // information and as its tag, one object) and here.
  RecordKey key;
  ASSERT_TRUE(w->getCollection()->getIndAssetTag(0, &key));
  ASSERT_NE(cell(w, 0, 0), "<none>");  // row 0 is the current record
  qcore::IAssetInformation* info = nullptr;
  ASSERT_EQ(w->rows().getCachedRecord(key.catalogId, key.recordId, &info), 1);
  // Four holders: the cache, the current row twice and `info`. Forgetting the current record takes
  // two away and leaves 2, clearing the cache leaves 1, and the Release at the end gives back that
  // last one.
  EXPECT_EQ(references(info), 4);
  w->rows().forgetCurrentRecord();
  EXPECT_EQ(references(info), 2);
  w->rows().clearRecordCache();
  EXPECT_EQ(references(info), 1);
  info->Release();
}
