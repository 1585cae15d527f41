// The progress component's window: shown while a progress runs, following its
// steps, cancelling it from its button, and fed from other threads through the
// main thread.

#include <thread>

#include "platform/orvik/orvik_com.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/widgets/wdg_progress_window.h"
#include "tests/platform/orvik/widgets/widgets_fixture.h"

namespace wdgtest {
namespace {

struct ProgressTest : WidgetFixture {
  void SetUp() override {
    WidgetFixture::SetUp();
    ASSERT_GE(comInit(), 0);
    CUI_ProgressPresenter::Install();
    ASSERT_GE(comGetFramework()->CoCreateInstance(CLSID_Progress, IID_IProgress, reinterpret_cast<void**>(&progress)), 0);
  }
  void TearDown() override {
    if (progress) progress->Release();
    CUI_ProgressPresenter::Uninstall();
    comExit();
    WidgetFixture::TearDown();
  }
  IProgress* progress = nullptr;
};

TEST_F(ProgressTest, WindowFollowsTheProgressAndCancels) {
  EXPECT_EQ(CUI_ProgressPresenter::GetWindow(), nullptr);
  progress->start("Copying", 1, 1);
  ASSERT_NE(CUI_ProgressPresenter::GetWindow(), nullptr);
  EXPECT_EQ(CUI_ProgressPresenter::GetWindow()->GetTitle(), CXString("Copying"));
  progress->setMaximum(10);
  progress->setStepText("file 3");
  progress->advance(3);
  EXPECT_EQ(CUI_ProgressPresenter::LastState().position, 3);
  EXPECT_EQ(CUI_ProgressPresenter::LastState().stepText, CXString("file 3"));
  paint();
  CUI_ProgressPresenter::PressCancel();
  LONG cancelled = 0;
  progress->isCancelled(&cancelled);
  EXPECT_EQ(cancelled, 1);
  progress->stop();
  EXPECT_EQ(CUI_ProgressPresenter::GetWindow(), nullptr);
}

TEST_F(ProgressTest, StepsFromAnotherThreadReachTheWindowOnTheMainThread) {
  std::thread worker([&] {
    progress->start("Indexing", 1, 0);
    progress->setMaximum(4);
    progress->advance(2);
  });
  worker.join();
  EXPECT_EQ(CUI_ProgressPresenter::GetWindow(), nullptr);  // not yet: made on the main thread
  cthRunPendingActions();
  ASSERT_NE(CUI_ProgressPresenter::GetWindow(), nullptr);
  CUI_ProgressPresenter::PressCancel();  // not cancellable: the button is off
  LONG cancelled = 1;
  progress->isCancelled(&cancelled);
  EXPECT_EQ(cancelled, 0);
  std::thread([&] { progress->stop(); }).join();
  cthRunPendingActions();
  EXPECT_EQ(CUI_ProgressPresenter::GetWindow(), nullptr);
}

}  // namespace
}  // namespace wdgtest
