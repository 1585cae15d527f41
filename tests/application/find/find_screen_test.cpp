// The find window under Xvfb, driven with xdotool the way a user works it:
// Ctrl+F opens it from the catalog window, the combo boxes of the rows are
// chosen with the mouse and the keyboard, values are typed, the picture
// buttons add and remove rows, Return runs the search. On a generated catalog
// of 100 000 records the records found equal a filter by hand over the values
// that sqlite3 reads from the catalog file, for a table of cases. The rows
// come back when the window is opened again. A screenshot stays as an artifact.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

using quorvel::test::run;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One row of a case as the user enters it.
struct Row {
  const char* connector;  // "and", "or"; ignored for the first row
  const char* field;
  const char* op;
  const char* value;  // typed, or the list entry chosen; null for none
};

class FindScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() { startScreen("1280x1024x24"); }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null && command -v sqlite3 > /dev/null") != 0)
      GTEST_SKIP() << "xdotool or sqlite3 is not installed";
  }
  // The screen point in the middle of a pane.
  static std::string at(CP_Pane* pane) {
    const CP_Rect r = pane->GetPortBoundsRect();
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
};

std::set<int32_t> shownRecords(CCatalogView* w) {
  std::set<int32_t> ids;
  CSuperCollection* c = w->getCollection();
  for (long row = 0; c && row < c->getCount(); ++row)
    if (RecordKey key; c->getIndAssetTag(row, &key)) ids.insert(key.recordId);
  return ids;
}

TEST_F(FindScreenTest, RowsChosenWithTheMouseAndTypedFindWhatAFilterByHandFinds) {
  const std::filesystem::path dir = quorvel::test::freshDir("find_screen");
  const std::string file = (dir / "finds.ccf").string();
  findtest::FieldIds f;
  constexpr int kRecords = 100000, kThumbnails = 400, kCategorised = 3000;
  ASSERT_EQ(findtest::makeFindCatalog(file, kRecords, &f, kThumbnails, kCategorised), "");
  const auto categoryPaths = findtest::readCategoryPaths(file);
  ASSERT_FALSE(categoryPaths.empty());
  // Whether one of a record's categories, or a category above one, passes.
  auto inCategory = [&](int32_t r, const std::function<bool(const std::string& path, const std::string& name)>& test) {
    auto it = categoryPaths.find(r);
    if (it == categoryPaths.end()) return false;
    for (const std::string& path : it->second)
      for (size_t end = 0; end != std::string::npos;) {
        end = path.find('/', end + 1);
        const std::string upTo = path.substr(0, end);
        if (test(upTo, upTo.substr(upTo.rfind('/') == std::string::npos ? 0 : upTo.rfind('/') + 1))) return true;
      }
    return false;
  };
  const findtest::Values values = findtest::readValues(file);
  ASSERT_EQ(values.size(), size_t(kRecords));
  const std::string betaId = findtest::sqliteOne(
      file, "SELECT entry_id FROM StringListTexts WHERE text = 'beta'");
  ASSERT_FALSE(betaId.empty());

  // Predicates over the values sqlite3 gave.
  auto text = [&](int32_t r, int32_t field) -> const std::string* {
    auto it = values.at(r).find(field);
    return it == values.at(r).end() ? nullptr : &it->second;
  };
  auto number = [&](int32_t r, int32_t field) { return std::stod(*text(r, field)); };
  // Noon of 2023-11-20 (UTC): a date without time of day stands for its middle.
  const double noon = 1700438400.0 + 43200.0;
  // The thumbnail statistics' fields, known once the catalog is open.
  int32_t meanField = 0, deviationField = 0;
  auto statistic = [&](int32_t r, int32_t field) { return text(r, field) ? std::stoi(*text(r, field)) : -1000; };

  struct Case {
    const char* what;
    std::vector<Row> rows;
    long method;  // 0 new search, 1 add to the found, 2 search in the found
    std::function<bool(int32_t)> wanted;
  };
  const std::vector<Case> cases = {
      {"text contains, whatever the case", {{"", "Name", "contains", "SET 12"}}, 0,
       [&](int32_t r) { return lower(*text(r, f.name)).find("set 12") != std::string::npos; }},
      {"text starts with", {{"", "Name", "starts with", "photo 99"}}, 0,
       [&](int32_t r) { return lower(*text(r, f.name)).starts_with("photo 99"); }},
      {"text is", {{"", "Name", "is", "asset 301"}}, 0, [&](int32_t r) { return lower(*text(r, f.name)) == "asset 301"; }},
      {"text does not contain counts the records without the field",
       {{"", "Note", "does not contain", "3"}}, 0,
       [&](int32_t r) { return !text(r, f.note) || text(r, f.note)->find('3') == std::string::npos; }},
      {"text has no value", {{"", "Note", "has no value", nullptr}}, 0, [&](int32_t r) { return !text(r, f.note); }},
      {"integer below zero", {{"", "Count", "is less than", "0"}}, 0, [&](int32_t r) { return number(r, f.count) < 0; }},
      {"integer at its edges, or-ed",
       {{"", "Count", "is at most", "-199"}, {"or", "Count", "is at least", "799"}}, 0,
       [&](int32_t r) { return number(r, f.count) <= -199 || number(r, f.count) >= 799; }},
      {"integer is not", {{"", "Count", "is not", "5"}}, 0, [&](int32_t r) { return number(r, f.count) != 5; }},
      {"real and truth value, and-ed",
       {{"", "Rating", "is greater than", "120.5"}, {"and", "Approved", "is", "Yes"}}, 0,
       [&](int32_t r) { return number(r, f.rating) > 120.5 && *text(r, f.approved) == "1"; }},
      {"a date without time of day", {{"", "Taken", "is before", "2023-11-20"}}, 0,
       [&](int32_t r) { return number(r, f.taken) < noon; }},
      {"a date with its time", {{"", "Taken", "is after", "2024-03-01 05:00:00"}}, 0,
       [&](int32_t r) { return number(r, f.taken) > 1709269200.0; }},
      {"string list entry", {{"", "Keyword", "is", "beta"}}, 0,
       [&](int32_t r) { return text(r, f.keyword) && *text(r, f.keyword) == betaId; }},
      {"thumbnail likeness to a record: mean within 10, deviation within 30",
       {{"", "Thumbnail", "is", "Asset 0"}}, 0,
       [&](int32_t r) {
         return text(r, meanField) && text(r, deviationField) && std::abs(statistic(r, meanField) - 60) <= 10 &&
                statistic(r, deviationField) <= 30;
       }},
      {"category name contains, whatever the case", {{"", "Categories", "contains", "AT"}}, 0,
       [&](int32_t r) {
         return inCategory(r, [](const std::string&, const std::string& n) { return lower(n).find("at") != std::string::npos; });
       }},
      {"category by its path", {{"", "Categories", "is", "animals/dogs"}}, 0,
       [&](int32_t r) { return inCategory(r, [](const std::string& p, const std::string&) { return p == "animals/dogs"; }); }},
      {"category name starts with takes the subcategories", {{"", "Categories", "starts with", "ANI"}}, 0,
       [&](int32_t r) {
         return inCategory(r, [](const std::string&, const std::string& n) { return lower(n).starts_with("ani"); });
       }},
      {"not in a category and its subcategories", {{"", "Categories", "is not", "animals"}}, 0,
       [&](int32_t r) { return !inCategory(r, [](const std::string& p, const std::string&) { return p == "animals"; }); }},
      {"not in a category the catalog lacks: every record", {{"", "Categories", "is not", "Nowhere"}}, 0,
       [&](int32_t) { return true; }},
      {"in a category the catalog lacks: none", {{"", "Categories", "is", "Nowhere"}}, 0,
       [&](int32_t) { return false; }},
      {"a new search", {{"", "Count", "is", "7"}}, 0, [&](int32_t r) { return number(r, f.count) == 7; }},
      {"added to the records found", {{"", "Count", "is", "8"}}, 1,
       [&](int32_t r) { return number(r, f.count) == 7 || number(r, f.count) == 8; }},
      {"narrowing the records found", {{"", "Name", "starts with", "asset"}}, 2,
       [&](int32_t r) {
         return (number(r, f.count) == 7 || number(r, f.count) == 8) && lower(*text(r, f.name)).starts_with("asset");
       }},
  };

  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &w), 1);
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getCollection() && w->getCollection()->getCount() == kRecords; }));
  pump(app, 100);

  // Storing a thumbnail stored the luminance mean and deviation beside it.
  {
    qcore::Catalog* catalog = w->getCollection()->getIndCatalog(0)->getCatalog();
    ASSERT_NE(catalog, nullptr);
    meanField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailMean)->shortId;
    deviationField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailDeviation)->shortId;
    for (int i = 0; i < kThumbnails; ++i) {
      int32_t mean = 0, deviation = 0;
      findtest::thumbnailStatistics(i, &mean, &deviation);
      ASSERT_EQ(statistic(i + 1, meanField), mean) << "record " << i + 1;
      ASSERT_EQ(statistic(i + 1, deviationField), deviation) << "record " << i + 1;
    }
    EXPECT_FALSE(text(kThumbnails + 1, meanField));
    EXPECT_FALSE(text(kThumbnails + 1, deviationField));
  }

  // Ctrl+F in the catalog window opens the record find window.
  ASSERT_EQ(run("xdotool mousemove " + at(w->getRecordList()) + " click 1"), 0);
  pump(app, 50);
  ASSERT_EQ(run("xdotool key ctrl+f"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getFindWindow(0) != nullptr; }, 20000));
  auto* find = static_cast<CFindWindow*>(w->getFindWindow(0));
  ASSERT_TRUE(pumpUntil(app, [&] { return find->IsVisible(); }));
  ASSERT_EQ(find->rows().size(), 1u);

  auto fieldItem = [&](const char* name) {
    for (size_t i = 0; i < find->fieldNames().size(); ++i)
      if (find->fieldNames()[i].getUTF8() == name) return static_cast<long>(i) + 1;
    return 0L;
  };
  auto operatorItem = [&](CFindCondition* row, const char* label) {
    for (long k = 1; k <= row->operatorBox()->CountMenuItems(); ++k)
      if (row->operatorBox()->GetItemText(k).getUTF8() == label) return k;
    return 0L;
  };
  auto listItem = [&](CFindComboBox* box, const char* label) {
    for (long k = 1; k <= box->CountMenuItems(); ++k)
      if (box->GetItemText(k).getUTF8() == label) return k;
    return 0L;
  };
  // A click on a combo box opens its menu (its loop runs inside the click);
  // once it is open, Down picks item after item.
  auto choose = [&](CFindComboBox* box, long item) {
    if (item < 1) return false;
    if (box->GetControlVal() == item) return true;
    std::string keys;
    for (long i = 0; i < item; ++i) keys += " Down";
    std::atomic<bool> opened{false}, done{false};
    std::thread user([&] {
      const int shown = quorvel::test::shownWindows();
      run("xdotool mousemove " + at(box) + " click 1");
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!CUI_MDIMainWindow::IsMenuOpen() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      opened = CUI_MDIMainWindow::IsMenuOpen();
      // The menu's window shows a moment after the flag.
      quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() > shown; }, 5000);
      run("xdotool key --delay 60" + keys + " sleep 0.2 key Return");
      // A menu that missed the keys is closed, so that the test goes on to fail.
      const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (CUI_MDIMainWindow::IsMenuOpen() && std::chrono::steady_clock::now() < closeBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (CUI_MDIMainWindow::IsMenuOpen()) run("xdotool key Escape");
      done = true;
    });
    const bool chosen = pumpUntil(app, [&] { return done && box->GetControlVal() == item; }, 30000);
    user.join();
    if (chosen) return true;
    ADD_FAILURE() << (opened ? "" : "the menu did not open; ") << "item " << box->GetControlVal()
                  << " is chosen, not item " << item;
    return false;
  };
  auto type = [&](CFindValueEdit* edit, const std::string& value) {
    if (run("xdotool mousemove " + at(edit) + " click 1") != 0) return false;
    if (!pumpUntil(app, [&] { return edit->IsTarget(); }, 20000)) return false;
    // The click leaves the caret at the end: back over the old text, then the new one.
    const size_t old = edit->GetText().length();
    if (old && run("xdotool key --delay 5 --repeat " + std::to_string(old) + " BackSpace") != 0) return false;
    if (!pumpUntil(app, [&] { return edit->GetText().isEmpty(); }, 20000)) return false;
    if (run("xdotool type --delay 15 -- '" + value + "'") != 0) return false;
    if (pumpUntil(app, [&] { return edit->GetText().getUTF8() == value; }, 20000)) return true;
    ADD_FAILURE() << "the value shows \"" << edit->GetText().getUTF8() << "\", not \"" << value << "\"";
    return false;
  };
  auto click = [&](CP_Pane* pane) { return run("xdotool mousemove " + at(pane) + " click 1") == 0; };
  // A row becomes the current one with a click in its value, or by working
  // one of its boxes when the value is a list.
  auto makeCurrent = [&](CFindCondition* row) {
    if (row->valueEdit()->IsShown()) {
      return click(row->valueEdit()) && pumpUntil(app, [&] { return row->valueEdit()->IsTarget(); });
    }
    return choose(row->connectorBox(), 3 - row->connectorBox()->GetControlVal());
  };

  // A case that hangs leaves a picture of the screen.
  std::atomic<int> caseNumber{0};
  std::atomic<bool> over{false};
  std::thread watchdog([&] {
    int seen = -1;
    auto since = std::chrono::steady_clock::now();
    while (!over) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (caseNumber != seen) seen = caseNumber, since = std::chrono::steady_clock::now();
      else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(45)) {
        run("xwd -root -silent -display " + quorvel::test::ScreenTest::display() + " | convert xwd:- png:'" ARTIFACT_DIR "/hang.png'");
        since = std::chrono::steady_clock::now() + std::chrono::hours(1);
      }
    }
  });
  struct Join {
    std::atomic<bool>& over;
    std::thread& t;
    ~Join() { over = true, t.join(); }
  } join{over, watchdog};
  std::filesystem::create_directories(ARTIFACT_DIR);
  for (const Case& c : cases) {
    ++caseNumber;
    SCOPED_TRACE(c.what);
    // As many rows as the case has: the picture buttons beside the current row.
    while (find->rows().size() < c.rows.size()) {
      const size_t before = find->rows().size();
      ASSERT_TRUE(makeCurrent(find->rows().back()));
      ASSERT_TRUE(click(find->pictureButton(CPicturePane::kInsertAfter)));
      ASSERT_TRUE(pumpUntil(app, [&] { return find->rows().size() == before + 1; }));
    }
    while (find->rows().size() > c.rows.size()) {
      const size_t before = find->rows().size();
      ASSERT_TRUE(makeCurrent(find->rows().back()));
      ASSERT_TRUE(click(find->pictureButton(CPicturePane::kRemove)));
      ASSERT_TRUE(pumpUntil(app, [&] { return find->rows().size() == before - 1; }));
    }
    for (size_t i = 0; i < c.rows.size(); ++i) {
      CFindCondition* row = find->rows()[i];
      const Row& r = c.rows[i];
      if (i > 0) {
        ASSERT_TRUE(choose(row->connectorBox(), std::string(r.connector) == "and" ? 1 : 2));
      }
      ASSERT_TRUE(choose(row->fieldBox(), fieldItem(r.field))) << r.field;
      ASSERT_TRUE(choose(row->operatorBox(), operatorItem(row, r.op))) << r.op;
      if (!r.value) continue;
      if (row->valueList()->IsShown()) {
        ASSERT_TRUE(choose(row->valueList(), listItem(row->valueList(), r.value)));
      } else {
        ASSERT_TRUE(type(row->valueEdit(), r.value));
      }
    }
    const long radio = c.method == 0 ? kFindItemNewSearch : c.method == 1 ? kFindItemAddTo : kFindItemNarrow;
    ASSERT_TRUE(click(find->item(radio)));
    ASSERT_TRUE(pumpUntil(app, [&] { return find->searchMethod() == c.method; }));

    std::set<int32_t> expected;
    for (const auto& [id, fields] : values)
      if (c.wanted(id)) expected.insert(id);
    // Return in the last value, or on the Find button when the value takes none.
    if (c.rows.back().value) {
      ASSERT_EQ(run("xdotool key Return"), 0);
    } else {
      ASSERT_TRUE(click(find->item(kFindItemFind)));
    }
    pumpUntil(app, [&] { return shownRecords(w) == expected; }, 30000);
    const std::set<int32_t> found = shownRecords(w);
    EXPECT_EQ(found.size(), expected.size()) << find->lastError();
    EXPECT_TRUE(found == expected) << find->lastError();
  }

  // The window as the last case left it.
  const std::string artifacts = ARTIFACT_DIR;
  std::filesystem::create_directories(artifacts);
  EXPECT_TRUE(usrWriteWindowPng(find->GetFrameWindow(), (artifacts + "/find_window.png").c_str()));

  // Escape closes the window; Ctrl+F opens it again with the rows of the last search.
  const std::string lastRows = find->buildQueryText(false);
  ASSERT_EQ(run("xdotool key Escape"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getFindWindow(0) == nullptr; }));
  ASSERT_EQ(run("xdotool mousemove " + at(w->getRecordList()) + " click 1"), 0);
  pump(app, 50);
  ASSERT_EQ(run("xdotool key ctrl+f"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getFindWindow(0) != nullptr; }, 20000));
  find = static_cast<CFindWindow*>(w->getFindWindow(0));
  EXPECT_EQ(find->buildQueryText(false), lastRows);
  EXPECT_EQ(find->searchMethod(), 2);

  // The complex view shows the rows as query text, which finds the same records.
  ASSERT_TRUE(click(find->item(kFindItemNewSearch)));
  ASSERT_TRUE(click(find->item(kFindItemView)));
  ASSERT_TRUE(pumpUntil(app, [&] { return find->isComplexView() && find->searchMethod() == 0; }));
  EXPECT_EQ(find->complexText()->GetText().getUTF8(), "(Name ^ asset)");
  {
    std::set<int32_t> startsWithAsset;
    for (const auto& [id, fields] : values)
      if (lower(*text(id, f.name)).starts_with("asset")) startsWithAsset.insert(id);
    ASSERT_TRUE(pumpUntil(app, [&] { return find->complexText()->IsTarget(); }));
    ASSERT_EQ(run("xdotool key Return"), 0);
    pumpUntil(app, [&] { return shownRecords(w) == startsWithAsset; }, 30000);
    EXPECT_TRUE(shownRecords(w) == startsWithAsset) << find->lastError();
  }
  // Text that does not parse names its place, and nothing runs.
  {
    const std::set<int32_t> before = shownRecords(w);
    ASSERT_TRUE(click(find->complexText()));
    const size_t old = find->complexText()->GetText().length();
    ASSERT_EQ(run("xdotool key --delay 5 --repeat " + std::to_string(old) + " BackSpace"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return find->complexText()->GetText().isEmpty(); }));
    ASSERT_EQ(run("xdotool type --delay 15 -- '(Count > 5) && (Count <'"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return find->complexText()->GetText().length() == 23; }));
    ASSERT_EQ(run("xdotool key Return"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return !find->lastError().empty(); }));
    EXPECT_NE(find->lastError().find("position 24"), std::string::npos) << find->lastError();
    EXPECT_EQ(find->counter()->GetText().getUTF8(), find->lastError());
    EXPECT_TRUE(shownRecords(w) == before);
  }
  // Back to the rows, which the complex text did not change.
  ASSERT_TRUE(click(find->item(kFindItemView)));
  ASSERT_TRUE(pumpUntil(app, [&] { return !find->isComplexView(); }));
  EXPECT_EQ(find->buildQueryText(false), lastRows);

  // Into a new window: the owner keeps its records, the new window shows the found ones.
  const std::set<int32_t> ownerBefore = shownRecords(w);
  ASSERT_TRUE(click(find->item(kFindItemIntoNewWindow)));
  ASSERT_TRUE(pumpUntil(app, [&] { return find->resultsIntoNewWindow() && find->searchMethod() == 0; }));
  CFindCondition* row = find->rows().front();
  ASSERT_TRUE(choose(row->fieldBox(), fieldItem("Count")));
  ASSERT_TRUE(choose(row->operatorBox(), operatorItem(row, "is greater than")));
  ASSERT_TRUE(type(row->valueEdit(), "790"));
  const size_t windows = app.catalogWindows().list().size();
  ASSERT_EQ(run("xdotool key Return"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return app.catalogWindows().list().size() == windows + 1; }));
  CCatalogView* fresh = app.catalogWindows().list().back();
  std::set<int32_t> expected;
  for (const auto& [id, fields] : values)
    if (number(id, f.count) > 790) expected.insert(id);
  pumpUntil(app, [&] { return shownRecords(fresh) == expected; }, 30000);
  EXPECT_TRUE(shownRecords(fresh) == expected);
  EXPECT_TRUE(shownRecords(w) == ownerBefore);
  EXPECT_EQ(find->collection(), fresh->getCollection());
  app.catalogWindows().closeAll();
  pump(app, 50);
}

}  // namespace
