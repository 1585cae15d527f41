// Drops on the find window's value boxes under Xvfb, dragged with xdotool
// the way a user drags: a record from the record list onto a Count row takes
// its count, and a category onto it is refused; a category from the catalog
// window's tree onto the value of a Categories row finds that category's
// records (and those of its subcategories); a record onto the Thumbnail row
// finds the records whose likeness statistics lie within the ranges around
// the dropped record's. Choosing a combo box's item with Return runs no
// search. The value of the Format row offers the filters' format names, and
// a text row offers the values searched for before, newest first. The records found equal a filter by hand
// over the values sqlite3 reads from the catalog file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/find/find_condition.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"
#include "tests/application/find/find_fixture.h"
#include "tests/application/find/find_window_screen.h"
#include "tests/platform/qcore/test_filter.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

using cattest::middleOf;
using quorvel::test::run;

std::set<int32_t> shownRecords(CCatalogView* w) {
  std::set<int32_t> ids;
  CSuperCollection* c = w->getCollection();
  for (long row = 0; c && row < c->getCount(); ++row)
    if (RecordKey key; c->getIndAssetTag(row, &key)) ids.insert(key.recordId);
  return ids;
}

class FindDropScreenTest : public findtest::FindWindowScreenTest {
 protected:
  std::string treeRow(const std::string& name) {
    const long row = rowOf(name);
    return row < 0 ? "" : at(row);
  }
  // The client on the catalog `file` of `records` records, and its find
  // window opened with Ctrl+F in the record list; null when either did not come.
  CFindWindow* openFindWindow(const std::string& file, long records) {
    if (!openWindow(file) || !pumpUntil([&] { return window->getCollection()->getCount() == records; })) return nullptr;
    pump(100);
    return FindWindowScreenTest::openFindWindow();
  }
};

TEST_F(FindDropScreenTest, CategoriesAndRecordsDroppedOnValuesFindWhatTheyStandFor) {
  const std::string file = (dir / "drops.ccf").string();
  findtest::FieldIds f;
  constexpr int kRecords = 300;
  ASSERT_EQ(findtest::makeFindCatalog(file, kRecords, &f, 40, 100), "");
  const auto categoryPaths = findtest::readCategoryPaths(file);
  const findtest::Values values = findtest::readValues(file);

  ASSERT_TRUE(openWindow(file));
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == kRecords; }));
  ASSERT_TRUE(pumpUntil([&] { return !treeRow("animals").empty(); }));
  pump(100);
  // The catalog window on the left, the find window beside it.
  CFindWindow* find = FindWindowScreenTest::openFindWindow();
  ASSERT_NE(find, nullptr);
  moveAside(find);
  CFindCondition* row = find->rows().front();

  auto expect = [&](const std::function<bool(int32_t)>& wanted) {
    std::set<int32_t> ids;
    for (const auto& [id, fields] : values)
      if (wanted(id)) ids.insert(id);
    return ids;
  };
  // The catalog window's status line counts the rows the list shows, of all the catalog's records.
  auto statusCounts = [&](size_t shown) {
    const CStatusItem* status = window->getRecordsStatusItem();
    const std::string text = status ? status->getText().getUTF8() : "";
    return text.starts_with(std::to_string(shown) + " ") &&
           text.find(" " + std::to_string(kRecords) + " ") != std::string::npos;
  };
  auto statusText = [&] {
    return window->getRecordsStatusItem() ? window->getRecordsStatusItem()->getText().getUTF8() : std::string();
  };
  auto field = [&](int32_t r, int32_t id) -> const std::string* {
    auto it = values.at(r).find(id);
    return it == values.at(r).end() ? nullptr : &it->second;
  };

  // A record onto a Count row: its count.
  ASSERT_TRUE(choose(row->fieldBox(), "Count"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));
  // The Return that chose the items was the menus' alone: nothing was searched.
  pump(100);
  ASSERT_EQ(shownRecords(window).size(), size_t(kRecords));
  EXPECT_TRUE(pumpUntil([&] { return statusCounts(kRecords); })) << statusText();
  RecordKey key;
  ASSERT_TRUE(window->getCollection()->getIndAssetTag(0, &key));
  const std::string count = *field(key.recordId, f.count);
  ASSERT_TRUE(user("mousemove " + record(0) + " click 1"));
  ASSERT_TRUE(drag(record(0), middleOf(row->valueEdit())));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->GetText().getUTF8() == count; }))
      << row->valueEdit()->GetText().getUTF8() << " for " << count;
  // A category onto the Count row is refused: the count stays.
  ASSERT_TRUE(drag(treeRow("plants"), middleOf(row->valueEdit())));
  EXPECT_EQ(row->valueEdit()->GetText().getUTF8(), count);
  ASSERT_TRUE(search(row));
  const std::set<int32_t> sameCount = expect([&](int32_t r) { return *field(r, f.count) == count; });
  EXPECT_TRUE(pumpUntil([&] { return shownRecords(window) == sameCount; }, 30000)) << find->lastError();
  EXPECT_TRUE(pumpUntil([&] { return statusCounts(sameCount.size()); })) << statusText() << " for " << sameCount.size();

  // A category from the tree onto a Categories row: its records and its subcategories'.
  ASSERT_TRUE(choose(row->fieldBox(), "Categories"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));
  ASSERT_TRUE(user("mousemove " + treeRow("animals") + " click 1"));
  ASSERT_TRUE(drag(treeRow("animals"), middleOf(row->valueEdit())));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->GetText().getUTF8() == "animals"; }))
      << row->valueEdit()->GetText().getUTF8();
  const std::set<int32_t> animals = expect([&](int32_t r) {
    auto it = categoryPaths.find(r);
    if (it == categoryPaths.end()) return false;
    for (const std::string& p : it->second)
      if (p == "animals" || p.starts_with("animals/")) return true;
    return false;
  });
  ASSERT_FALSE(animals.empty());
  ASSERT_TRUE(search(row));
  EXPECT_TRUE(pumpUntil([&] { return shownRecords(window) == animals; }, 30000)) << find->lastError();
  EXPECT_TRUE(pumpUntil([&] { return statusCounts(animals.size()); })) << statusText() << " for " << animals.size();
  ASSERT_EQ(shownRecords(window).size(), animals.size());

  // A record onto the Thumbnail row: the records alike within mean 10 and deviation 30.
  int32_t meanField = 0, deviationField = 0;
  {
    qcore::Catalog* catalog = window->getCollection()->getIndCatalog(0)->getCatalog();
    meanField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailMean)->shortId;
    deviationField = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnailDeviation)->shortId;
  }
  ASSERT_TRUE(choose(row->fieldBox(), "Thumbnail"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));
  ASSERT_TRUE(window->getCollection()->getIndAssetTag(0, &key));
  const std::string* mean = field(key.recordId, meanField);
  const std::string* deviation = field(key.recordId, deviationField);
  ASSERT_TRUE(mean && deviation) << "the first row's record has a thumbnail";
  ASSERT_TRUE(user("mousemove " + record(0) + " click 1"));
  ASSERT_TRUE(drag(record(0), middleOf(row->valueEdit())));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->GetText().getUTF8() == *field(key.recordId, f.name); }))
      << row->valueEdit()->GetText().getUTF8();
  const int m = std::stoi(*mean), d = std::stoi(*deviation);
  const std::set<int32_t> alike = expect([&](int32_t r) {
    const std::string* rm = field(r, meanField);
    const std::string* rd = field(r, deviationField);
    return rm && rd && std::abs(std::stoi(*rm) - m) <= 10 && std::abs(std::stoi(*rd) - d) <= 30;
  });
  ASSERT_FALSE(alike.empty());
  ASSERT_TRUE(search(row));
  EXPECT_TRUE(pumpUntil([&] { return shownRecords(window) == alike; }, 30000)) << find->lastError();
  EXPECT_TRUE(pumpUntil([&] { return statusCounts(alike.size()); })) << statusText() << " for " << alike.size();
  ASSERT_EQ(shownRecords(window).size(), alike.size());

  EXPECT_TRUE(quorvel::test::ScreenTest::shot("find-drops"));
}

TEST_F(FindDropScreenTest, TheFormatValueOffersTheFiltersFormatsAndTextValuesOfferWhatWasSearchedBefore) {
  const std::string file = (dir / "choices.ccf").string();
  findtest::FieldIds f;
  constexpr int kRecords = 60;
  ASSERT_EQ(findtest::makeFindCatalog(file, kRecords, &f), "");
  // Every third record is a JPEG image, as a filter named it.
  std::set<int32_t> jpegs;
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(file, {}, &c).isOk());
    const int32_t format = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldFormat)->shortId;
    for (int32_t id = 1; id <= kRecords; id += 3) {
      const std::vector<qcore::FieldAssignment> values{{format, qcore::Value(std::string("JPEG Image"))}};
      ASSERT_TRUE(c->records().setValues(qcore::TableKind::Records, id, values).isOk());
      jpegs.insert(id);
    }
  }
  qcore::test::registerTestFilter();  // its formats: "PNG Image", "JPEG Image"
  CFindWindow* find = openFindWindow(file, kRecords);
  ASSERT_NE(find, nullptr);
  CFindCondition* row = find->rows().front();
  CFindValueEdit* value = row->valueEdit();
  auto focusValue = [&] {
    return user("mousemove " + middleOf(value) + " click 1") && pumpUntil([&] { return value->IsTarget(); });
  };

  // Down in the Format value lists the formats; the second is chosen with Return.
  ASSERT_TRUE(choose(row->fieldBox(), "Format"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));
  ASSERT_TRUE(focusValue());
  EXPECT_EQ(row->valueChoices(), (std::vector<CXString>{CXString("PNG Image"), CXString("JPEG Image")}));
  ASSERT_TRUE(user("key Down sleep 0.6 key --delay 60 Down Down sleep 0.3 key Return"));  // opens the list, then its second item
  ASSERT_TRUE(pumpUntil([&] { return value->GetText().getUTF8() == "JPEG Image"; })) << value->GetText().getUTF8();
  ASSERT_TRUE(search(row));
  EXPECT_TRUE(pumpUntil([&] { return shownRecords(window) == jpegs; }, 30000)) << find->lastError();
  // The format field remembers nothing.
  EXPECT_EQ(row->valueChoices().size(), 2u);

  // A text row: the values searched for come back newest first.
  ASSERT_TRUE(choose(row->fieldBox(), "Name"));
  ASSERT_TRUE(choose(row->operatorBox(), "contains"));
  EXPECT_TRUE(row->valueChoices().empty());
  for (const char* searched : {"set 1", "photo 2"}) {
    ASSERT_TRUE(focusValue());
    ASSERT_TRUE(user("key --delay 5 --repeat 20 BackSpace"));
    ASSERT_TRUE(user(std::string("type --delay 15 -- '") + searched + "'"));
    ASSERT_TRUE(pumpUntil([&] { return value->GetText().getUTF8() == searched; }));
    ASSERT_TRUE(user("key Return"));
  }
  EXPECT_EQ(row->valueChoices(), (std::vector<CXString>{CXString("photo 2"), CXString("set 1")}));
  ASSERT_TRUE(focusValue());
  ASSERT_TRUE(user("key Down sleep 0.6 key --delay 60 Down Down sleep 0.3 key Return"));  // opens the list, then its second item
  ASSERT_TRUE(pumpUntil([&] { return value->GetText().getUTF8() == "set 1"; })) << value->GetText().getUTF8();
  // A field that offers nothing beeps and keeps its text.
  ASSERT_TRUE(choose(row->fieldBox(), "Note"));
  ASSERT_TRUE(focusValue());
  const std::string before = value->GetText().getUTF8();
  ASSERT_TRUE(user("key Down"));
  EXPECT_EQ(value->GetText().getUTF8(), before);
  EXPECT_FALSE(CUI_MDIMainWindow::IsMenuOpen());
}

}  // namespace

namespace {

// A plain category typed by name: "Categories is plants" finds the records
// of the category, the same ones as "Categories contains plants", and the
// ones sqlite3 lists in it; so does "is cats" for the category below
// "animals", as its path does; "is" on a category the catalog lacks finds none.
// A new field reads the value box's text again for its own type: the row's
// old value goes, the text stays and becomes the new field's value. The query
// menu is a button that shows its label and opens its menu on a plain click.
TEST_F(FindDropScreenTest, IsOnAPlainCategoryFindsWhatContainsFindsAndANewFieldReadsTheValueAgain) {
  const std::string file = (dir / "plain.ccf").string();
  findtest::FieldIds f;
  constexpr int kRecords = 60;
  ASSERT_EQ(findtest::makeFindCatalog(file, kRecords, &f, 0, kRecords), "");
  // The records sqlite3 lists in a category (by its path), and in those below it.
  const auto categoryPaths = findtest::readCategoryPaths(file);
  auto recordsIn = [&](const std::string& path) {
    std::set<int32_t> out;
    for (const auto& [record, paths] : categoryPaths)
      for (const std::string& p : paths)
        if (p == path || p.starts_with(path + "/")) out.insert(record);
    return out;
  };
  ASSERT_EQ(recordsIn("plants").size(), size_t(kRecords / 5));
  ASSERT_EQ(recordsIn("animals/cats").size(), size_t(kRecords / 5));

  CFindWindow* find = openFindWindow(file, kRecords);
  ASSERT_NE(find, nullptr);
  CFindCondition* row = find->rows().front();
  auto typeValue = [&](const std::string& text) {
    CFindValueEdit* edit = row->valueEdit();
    if (!user("mousemove " + middleOf(edit) + " click 1") || !pumpUntil([&] { return edit->IsTarget(); })) return false;
    const size_t old = edit->GetText().length();
    if (old && !user("key --delay 5 --repeat " + std::to_string(old) + " BackSpace")) return false;
    return user("type --delay 15 -- '" + text + "'") && pumpUntil([&] { return edit->GetText().getUTF8() == text; });
  };

  // Name contains "plants" first: the category field reads "plants" as a
  // category, and the name's text value is gone.
  ASSERT_TRUE(choose(row->fieldBox(), "Name"));
  ASSERT_TRUE(typeValue("plants"));
  ASSERT_TRUE(choose(row->fieldBox(), "Categories"));
  EXPECT_EQ(row->valueEdit()->GetText().getUTF8(), "plants");
  EXPECT_EQ(row->getValue()->categoryText.getUTF8(), "plants");
  EXPECT_EQ(row->getValue()->text.getUTF8(), "") << "the old field's value stays behind";

  // A top-level category, and one below another typed by its name alone.
  struct Case {
    const char* op;
    const char* typed;
    std::set<int32_t> wanted;
  };
  const Case cases[] = {{"contains", "plants", recordsIn("plants")},
                        {"is", "plants", recordsIn("plants")},
                        {"contains", "cats", recordsIn("animals/cats")},
                        {"is", "cats", recordsIn("animals/cats")},
                        {"is", "animals/cats", recordsIn("animals/cats")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.typed);
    ASSERT_TRUE(user("mousemove " + middleOf(find->item(kFindItemNewSearch)) + " click 1"));
    ASSERT_TRUE(choose(row->operatorBox(), c.op));
    ASSERT_TRUE(typeValue(c.typed));
    ASSERT_TRUE(search(row));
    EXPECT_TRUE(pumpUntil([&] { return shownRecords(window) == c.wanted; }, 30000))
        << shownRecords(window).size() << " records found; " << find->lastError();
    // Show all again between the two.
    ASSERT_TRUE(user("mousemove " + middleOf(find->item(kFindItemShowAll)) + " click 1"));
    ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == kRecords; }));
  }
  ASSERT_TRUE(typeValue("Nowhere"));
  ASSERT_TRUE(search(row));
  EXPECT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 0; }, 30000));

  // A text field after the category row reads the box's text as text; the
  // category value goes.
  ASSERT_TRUE(choose(row->fieldBox(), "Note"));
  EXPECT_EQ(row->getValue()->text.getUTF8(), "Nowhere");
  EXPECT_EQ(row->getValue()->categoryText.getUTF8(), "");

  // The query button names itself and a click opens its menu.
  CFindQueryButton* button = find->queryButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetTitle().getUTF8().starts_with("Queries")) << button->GetTitle().getUTF8();
  std::atomic<bool> opened{false}, done{false};
  std::thread hand([&] {
    run("xdotool mousemove " + middleOf(button) + " click 1");
    opened = quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 20000);
    run("xdotool sleep 0.3 key Escape");
    done = true;
  });
  pumpUntil([&] { return done.load(); });
  hand.join();
  EXPECT_TRUE(opened) << "a click opened the query menu";
  pump(50);
  EXPECT_TRUE(usrWriteWindowPng(find->GetFrameWindow(), ARTIFACT_DIR "/find_query_button.png"));
}

}  // namespace
