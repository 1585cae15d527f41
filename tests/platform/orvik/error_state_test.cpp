/*
 * Exercises the error state each thread keeps for itself: its mode, its last error and the list it
 * collects. A recording presenter stands in for the message display, so tests can count what would
 * be shown. Tests that change the mode put it back, since later ones on the same thread start from
 * the report mode.
 */
#include "platform/orvik/error_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// The presenter captures this object's address, so it has to stay in place while installed. The
// destructor removes the presenter, also when a failed ASSERT leaves the test early.
struct Shown {
  std::vector<std::string> messages;
  Shown() {
    uerSetPresenter([this](const CXString&, const CXString& m) { messages.push_back(m.getUTF8()); });
  }
  ~Shown() { uerSetPresenter(nullptr); }
};

TEST(ErrorState, ReportsAreShownAndRecordedInMode1) {
  Shown shown;
  uerResetError_func();
  EXPECT_EQ(uerGetMode(), kErrModeReport);
  EXPECT_NE(uerNoError_func(kErrOutOfMemory, 0, 0, 0, "src/Application.cpp", 120), 0);
  ASSERT_EQ(shown.messages.size(), 1u);
  EXPECT_NE(shown.messages[0].find("Application.cpp, 120"), std::string::npos);
  uerError e;
  ASSERT_TRUE(uerGetLastError(e));
  EXPECT_EQ(e.code, 1000);
  // The folder is dropped from the source: "src/Application.cpp" is kept and shown as
  // "Application.cpp".
  EXPECT_EQ(e.source, "Application.cpp");
  EXPECT_EQ(e.line, 120);
  uerResetError_func();
  EXPECT_FALSE(uerGetLastError(e));
}

TEST(ErrorState, Mode2KeepsErrorsOutOfTheState) {
  Shown shown;
  uerResetError_func();
  long previous = uerSetMode_func(kErrModeSilent, "Test", 1);
  EXPECT_EQ(previous, kErrModeReport);
  uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Test", 2);
  uerError e;
  EXPECT_FALSE(uerGetLastError(e));
  EXPECT_TRUE(shown.messages.empty());
  // Setting a mode returns the one it replaces, so this call both restores the old mode and proves
  // that silent was in force.
  EXPECT_EQ(uerSetMode_func(previous, "Test", 3), kErrModeSilent);
}

TEST(ErrorState, TheModeScopeRestoresOnEveryPath) {
  uerSetMode_func(kErrModeReport, "Test", 1);
  try {
    CErrorModeScope silent(kErrModeSilent, "Test", 2);
    EXPECT_EQ(uerGetMode(), kErrModeSilent);
    {
      CErrorModeScope loud(kErrModeReport, "Test", 3);
      EXPECT_EQ(uerGetMode(), kErrModeReport);
    }
    EXPECT_EQ(uerGetMode(), kErrModeSilent);
    throw std::runtime_error("failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(uerGetMode(), kErrModeReport);
}

TEST(ErrorState, StateIsPerThread) {
  // Only this thread turns silent; the new thread starts in the report mode regardless.
  uerSetMode_func(kErrModeSilent, "Test", 1);
  std::thread other([] { EXPECT_EQ(uerGetMode(), kErrModeReport); });
  other.join();
  uerSetMode_func(kErrModeReport, "Test", 2);
}

void innerWork() {
  uerBeginCollectingErrors();
  uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Inner", 10);
  // Collections nest. The inner end returns an empty list although it asks for showing, and its
  // error stays in the outer list.
  EXPECT_TRUE(uerEndCollectingErrors(true).empty());  // an inner end shows nothing
}

TEST(ErrorState, CollectingGathersNestedCallsIntoOneList) {
  Shown shown;
  uerBeginCollectingErrors();
  uerNoError_func(kErrComponent, 0, 0, 0, "Outer", 1);
  innerWork();
  {
    CErrorModeScope silent(kErrModeSilent, "Outer", 2);
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Hidden", 3);  // not collected either
  }
  // The text handed in reaches the list unchanged, quotes included.
  uerNoModuleErr_func(51029, "NoSuchStrings", "Catalog \"A\" is locked.", 0, 0, "Quorvel_6", "CatalogView", 4);
  EXPECT_TRUE(shown.messages.empty());
  std::vector<uerError> list = uerEndCollectingErrors(true);
  // Three of the four errors, in the order raised: the one under the silent scope is missing.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].source, "Outer");
  EXPECT_EQ(list[1].source, "Inner");
  EXPECT_EQ(list[2].code, 51029);
  EXPECT_EQ(list[2].text.getUTF8(), "Catalog \"A\" is locked.");
  ASSERT_EQ(shown.messages.size(), 1u);  // one message for the whole list
  EXPECT_NE(shown.messages[0].find("Inner"), std::string::npos);
  EXPECT_NE(shown.messages[0].find("locked"), std::string::npos);
  EXPECT_FALSE(uerIsCollecting());
  EXPECT_TRUE(uerEndCollectingErrors(true).empty());  // unbalanced end is harmless
}

TEST(ErrorState, ListsCollectedOnAWorkerAreShownElsewhere) {
  Shown shown;
  std::vector<uerError> fromWorker;
  std::thread worker([&] {
    uerBeginCollectingErrors();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "DataLoading", 7);
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "DataLoading", 8);
    // False keeps the worker from showing anything; the list is plain data that another thread can
    // show after the join.
    fromWorker = uerEndCollectingErrors(false);
  });
  worker.join();
  EXPECT_TRUE(shown.messages.empty());
  uerShowErrors(fromWorker);
  // Two errors give one message, whose text is that of uerErrorsText for the whole list.
  ASSERT_EQ(shown.messages.size(), 1u);
  EXPECT_EQ(shown.messages[0], uerErrorsText(fromWorker).getUTF8());
}

}  // namespace
