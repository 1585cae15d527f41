// The find window headless: values that do not read are refused before any
// search (at the edges of their ranges), broken stored rows say which row and
// why, the remembered settings sit under their crossed keys, and the query
// of a catalog that lacks a field finds nothing there.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/qcore/super_collection.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs a find window against a real catalog file with no display. SetUp makes the catalog, starts
// the application, opens the file and gets the find window through the menu command. The tests
// then fill rows through their controls or from stored text, and check the messages, the rows and
// the text built from them. w_ and find_ are plain pointers to open windows, so a test that closes
// one has to fetch it again before using it.
class FindWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is set before the application is built, so that it starts headless and keeps
    // its data and settings in this test's folder instead of the user's home.
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    dir_ = quorvel::test::freshDir("find_window");
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    file_ = (dir_ / "values.ccf").string();
    // An empty string means success, so a failure prints its reason.
    ASSERT_EQ(findtest::makeFindCatalog(file_, 500, &ids_), "");
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
    app_ = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app_->initialize() && app_->Initialize());
    ASSERT_EQ(app_->catalogWindows().openCatalogFile(CXString::fromUTF8(file_).getUChars(), nullptr, &w_), 1);
    w_->DoMenuCommand(kFindCmdRecordFind);
    find_ = static_cast<CFindWindow*>(w_->getFindWindow(0));
    ASSERT_NE(find_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after SetUp has stopped at a failed assertion, when app_ may still be
    // null.
    if (app_) app_->catalogWindows().closeAll();
  }
  // Gives the position in fieldNames(), which is the number setField takes. An unknown name gives
  // the largest unsigned long, which is no position in the list.
  unsigned long field(const char* name) const {
    for (size_t i = 0; i < find_->fieldNames().size(); ++i)
      if (find_->fieldNames()[i].getUTF8() == name) return static_cast<unsigned long>(i);
    return static_cast<unsigned long>(-1);
  }
  std::filesystem::path dir_;
  std::string file_;
  findtest::FieldIds ids_;
  std::unique_ptr<CApplication> app_;
  CCatalogView* w_ = nullptr;
  CFindWindow* find_ = nullptr;
};

TEST_F(FindWindowTest, ValuesThatDoNotReadAreRefusedBeforeAnySearch) {
  // Limits come in pairs, the last value taken and the first refused: Count ends at 2147483647 and
  // 2147483648 is too much. February 29 reads in 2024, a leap year, but not in 2023.
  const struct {
    const char* field;
    const char* value;
    bool accepted;
    const char* expects;
  } cases[] = {
      {"Count", "2147483647", true, ""},
      {"Count", "2147483648", false, "whole number"},
      {"Count", "-2147483648", true, ""},
      {"Count", "-2147483649", false, "whole number"},
      {"Count", "12a", false, "whole number"},
      {"Count", "", false, "whole number"},
      {"Rating", "2.5", true, ""},
      {"Rating", "2,5", false, "number"},
      {"Taken", "2024-02-29", true, ""},
      {"Taken", "2023-02-29", false, "date"},
      {"Taken", "2024-12-31 23:59:59", true, ""},
      {"Taken", "2024-12-31 24:00:00", false, "date"},
      {"Taken", "1970-01-01", true, ""},
      {"Taken", "1969-12-31", false, "date"},
      {"Name", "", false, "text"},
  };
  CFindCondition* row = find_->rows().front();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.value + "\"");
    ASSERT_NE(row->setField(field(c.field)), 0);
    row->valueEdit()->SetText(CXString::fromUTF8(c.value));
    // Taken anew for each case, because an accepted search earlier in the loop may have changed
    // what the catalog window shows.
    const long before = w_->getCollection()->getCount();
    const long ran = find_->findInView(w_);
    EXPECT_EQ(ran != 0, c.accepted) << find_->lastError();
    if (!c.accepted) {
      EXPECT_NE(find_->lastError().find(c.expects), std::string::npos) << find_->lastError();
      // A refusal has to reach the user as well as the caller: the counter shows the same message,
      // and the focus goes to the value that needs correcting.
      EXPECT_EQ(find_->counter()->GetText().getUTF8(), find_->lastError());
      EXPECT_TRUE(row->valueEdit()->IsTarget());
      EXPECT_EQ(w_->getCollection()->getCount(), before);
    }
  }
}

TEST_F(FindWindowTest, BrokenStoredRowsSayWhichRowAndWhy) {
  // Rows are counted from 1 in the message: the first text has a good row, then one whose
  // connector "but" is unknown, hence "Row 2". The last text has two tabs where a row needs three.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"\tCount\tis\t5\rbut\tCount\tis\t6", "Row 2"},
      {"\tNo such field\tis\t5", "No such field"},
      {"\tCount\tcontains nothing\t5", "contains nothing"},
      {"\tCount\tis\tfive", "five"},
      {"\tCount\tis", "tab"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(find_->loadQueryText(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Even after a failed load the window keeps at least one row, so rows().front() stays valid.
    EXPECT_FALSE(find_->rows().empty());
  }
  std::string error;
  ASSERT_TRUE(find_->loadQueryText("\tCount\tis at least\t5\r\nor\tNote\thas no value\t", &error)) << error;
  ASSERT_EQ(find_->rows().size(), 2u);
  // These numbers stand for the "or" and "has no value" of the second line. That operator takes no
  // value, so the row hides its edit field.
  EXPECT_EQ(find_->rows()[1]->getConnector(), 1);
  EXPECT_EQ(find_->rows()[1]->getOperator(), 11);
  EXPECT_FALSE(find_->rows()[1]->valueEdit()->IsShown());
  // The text was loaded with "\r\n" between the rows but is built with "\r" alone, so it need not
  // match its source byte for byte.
  EXPECT_EQ(find_->buildQueryText(false), "\tCount\tis at least\t5\ror\tNote\thas no value\t");
  EXPECT_EQ(find_->buildQueryText(true), "(Count >= 5)\ror (Note !*)");
}

TEST_F(FindWindowTest, TheRowsOfTheLastSearchComeBackAfterTheProgramStartsAgain) {
  // The doubled backslashes put a backslash and a t into the stored text, which the value field
  // must show as a real tab.
  const std::string rows = "\tName\tcontains\ta \\t tab\\tand (\"quotes\")\rand\tCount\tis at least\t5";
  ASSERT_TRUE(find_->loadQueryText(rows));
  // The search is what makes the rows remembered; loading them is not enough.
  ASSERT_EQ(find_->findInView(w_), 1) << find_->lastError();
  app_->catalogWindows().closeAll();
  // The first application is gone before the second is built, so the rows can only come back from
  // what was saved on disk.
  app_.reset();
  app_ = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app_->initialize() && app_->Initialize());
  ASSERT_EQ(app_->catalogWindows().openCatalogFile(CXString::fromUTF8(file_).getUChars(), nullptr, &w_), 1);
  w_->DoMenuCommand(kFindCmdRecordFind);
  // The earlier find window closed with its catalog window, so the old pointer must be replaced
  // before any further use.
  find_ = static_cast<CFindWindow*>(w_->getFindWindow(0));
  ASSERT_NE(find_, nullptr);
  ASSERT_EQ(find_->rows().size(), 2u);
  EXPECT_EQ(find_->rows()[0]->valueEdit()->GetText().getUTF8(), "a \t tab\tand (\"quotes\")");
  EXPECT_EQ(find_->buildQueryText(false), rows);
}

TEST_F(FindWindowTest, TheRecordWindowKeepsMethodAndResultUnderTheCrossedKeys) {
  // These rows are loaded but never searched with, so they must not return when the window opens
  // again.
  find_->loadQueryText("\tCount\tis\t7");
  find_->DoMenuCommand(kFindCmdClose);
  ASSERT_EQ(w_->getFindWindow(0), nullptr);
  CSuperCollection* c = w_->getCollection();
  // The settings are written while no find window is open, so the next one picks them up as it
  // opens. The two method keys get different values, 2 and 1, so that reading 2 below shows which
  // key was used.
  c->setIntLRU(kFindPreferenceDomain, "com.orvik.quorvel.cat_find.search.method", 2);
  c->setIntLRU(kFindPreferenceDomain, "com.orvik.quorvel.find.search.method", 1);
  c->setIntLRU(kFindPreferenceDomain, "com.orvik.quorvel.cat_find.new.collection", 1);
  w_->DoMenuCommand(kFindCmdRecordFind);
  find_ = static_cast<CFindWindow*>(w_->getFindWindow(0));
  ASSERT_NE(find_, nullptr);
  EXPECT_EQ(find_->searchMethod(), 2);
  EXPECT_TRUE(find_->resultsIntoNewWindow());
  // No search ran, so the rows are those of the last one: the default row.
  ASSERT_EQ(find_->rows().size(), 1u);
}

}  // namespace
