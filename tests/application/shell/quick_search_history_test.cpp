// The quick-search history: newest last in the store, newest first in the
// popup, bounded, no duplicates, and a stored value of another kind is
// taken for an empty history.

#include <gtest/gtest.h>

#include "application/catalog/quick_search_history.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/upk.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace {

std::vector<std::string> stored(const CSuperCollection* collection) {
  Handle list = nullptr;
  EXPECT_EQ(loadQuickSearchHistory(kQuickSearchHistoryKey, collection, &list), 1);
  std::vector<std::string> out;
  for (const CXString& e : quickSearchHistoryEntries(list)) out.push_back(e.getUTF8());
  ommDisposeHdl(list);
  return out;
}

std::vector<std::string> menuTexts(const CUI_Menu& menu) {
  std::vector<std::string> out;
  for (long i = 0; i < menu.countMenuItems(); ++i) {
    CUI_MenuItem* item = menu.getMenuItem(i);
    out.push_back(item->isSeparator() ? "-" : item->getName().getUTF8());
  }
  return out;
}

class QuickSearchHistory : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(session_.initialize(0, nullptr, ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    collection_ = new CSuperCollection(&session_);
    clearQuickSearchHistory(kQuickSearchHistoryKey, collection_);
  }
  void TearDown() override { collection_->Release(); }
  void add(const char* text, long bound = kQuickSearchBound) {
    addQuickSearchHistory(kQuickSearchHistoryKey, CXString::fromUTF8(text), collection_, bound);
  }
  CQuorvelSession session_;
  CSuperCollection* collection_ = nullptr;
};

TEST_F(QuickSearchHistory, ARepeatedSearchMovesToTheNewestPlace) {
  add("tiger");
  add("lion");
  add("TIGER");  // equal when case does not count
  EXPECT_EQ(stored(collection_), (std::vector<std::string>{"lion", "TIGER"}));
}

TEST_F(QuickSearchHistory, TheBoundDropsTheOldestFirst) {
  for (int i = 1; i <= 3; ++i) add(("t" + std::to_string(i)).c_str(), 3);
  EXPECT_EQ(stored(collection_), (std::vector<std::string>{"t1", "t2", "t3"})) << "the bound itself is kept";
  add("t4", 3);
  EXPECT_EQ(stored(collection_), (std::vector<std::string>{"t2", "t3", "t4"}));
}

TEST_F(QuickSearchHistory, IsStoredInTheExchangeOrderAsAList) {
  add("äpfel");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(collection_->getBinaryLRU(kQuickSearchDomain, kQuickSearchHistoryKey, &bytes), 1);
  Handle h = ummNewHdlFromPtr(bytes.data(), bytes.size());
  EXPECT_TRUE(upkIsList(h));
  ASSERT_TRUE(upkSwap(h, 1));
  const void* data = nullptr;
  size_t size = 0;
  DWORD type = 0;
  ASSERT_TRUE(upkListGetIndPtr(h, 0, &data, &size, &type));
  EXPECT_EQ(type, kPackTypeIChr);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "\xE4pfel") << "8-bit text";
  ommDisposeHdl(h);
}

TEST_F(QuickSearchHistory, AValueOfAnotherKindIsAnEmptyHistory) {
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  collection_->setBinaryLRU(kQuickSearchDomain, kQuickSearchHistoryKey, junk, sizeof junk);
  EXPECT_TRUE(stored(collection_).empty());
  add("after");
  EXPECT_EQ(stored(collection_), std::vector<std::string>{"after"});
}

TEST_F(QuickSearchHistory, ThePopupShowsTheNewestFirstAndClears) {
  CUI_Menu popup;
  popup.initialize(348, CXString());
  fillQuickSearchMenu(&popup, collection_);
  ASSERT_EQ(popup.countMenuItems(), 1) << "only the clearing item";
  EXPECT_FALSE(popup.getMenuItem(0)->isEnabled());
  EXPECT_TRUE(isClearQuickSearchItem(&popup, 0));

  add("first");
  add("second");
  fillQuickSearchMenu(&popup, collection_);
  std::vector<std::string> texts = menuTexts(popup);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), (std::vector<std::string>{"second", "first", "-"}));
  EXPECT_TRUE(popup.getMenuItem(3)->isEnabled());
  EXPECT_TRUE(isClearQuickSearchItem(&popup, 3));
  EXPECT_FALSE(isClearQuickSearchItem(&popup, 2));

  clearQuickSearchHistory(kQuickSearchHistoryKey, collection_);
  EXPECT_TRUE(stored(collection_).empty());
}

}  // namespace
