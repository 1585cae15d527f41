/*
 * Shows error messages and the progress of running work in windows on the main thread. States may
 * be published on any thread: noteProgress records there whether the progress is open, and a copy
 * of the state then travels to the main thread, where presentProgress creates, updates or deletes
 * its window. Cancel goes the other way, from the button through cancelProgress to the progress,
 * under the lock that noteProgress also takes.
 */
#include "platform/orvik/ui/ui_presenters.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_dialog_items.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/win32/user/user.h"

namespace {

// Runs `work` on the main thread: now when this is it, else handed over
// without waiting (the poster goes on).
template <class Work>
void onMainThread(Work work) {
  if (cthIsMainThread()) {
    work();
    return;
  }
  struct Action : CThreadAction {
    explicit Action(Work w) : CThreadAction(FALSE, TRUE), work(std::move(w)) {}
    long doAction() override {
      work();
      return 1;
    }
    Work work;
  };
  auto* action = new Action(std::move(work));
  // Deleted here only if it neither ran nor was handed over; after a handover it may still be
  // waiting to run.
  if (!action->executeInMainThreadInternal(nullptr, 0) && !action->wasHandedOver()) delete action;
}

// The progresses that are open now, kept as their states are published (on
// the thread of the work). A Cancel press reaches a progress only while it
// is listed: the lock keeps it from going away during the call.
struct LiveProgresses {
  std::mutex lock;
  std::set<IProgress*> open;
};
LiveProgresses& liveProgresses() {
  static LiveProgresses live;
  return live;
}

void noteProgress(const ProgressState& state) {
  LiveProgresses& live = liveProgresses();
  std::lock_guard<std::mutex> g(live.lock);
  if (state.open) live.open.insert(state.progress);
  else live.open.erase(state.progress);
}

void cancelProgress(IProgress* progress) {
  LiveProgresses& live = liveProgresses();
  std::lock_guard<std::mutex> g(live.lock);
  // The pointer is used only if it is still listed. cancel() must not publish a state from inside
  // this call: noteProgress would lock the same non-recursive mutex again.
  if (live.open.count(progress)) progress->cancel();
}

constexpr long kCancelItem = 2;

class ProgressWindow : public CP_Window, public CP_M_Listener {
 public:
  explicit ProgressWindow(IProgress* progress)
      : CP_Window(nullptr, [] {
          CP_S_PaneInfo pane;
          pane.width = 360, pane.height = 70, pane.left = 200, pane.top = 200, pane.visible = false;
          CP_S_WindowProperty p(pane, kCP_WindowFloating);
          p.resizable = false;
          return p;
        }(), CXString()),
        m_progress(progress) {
    SetBackgroundColor(CP_RGBColor::From8(0xEC, 0xE9, 0xD8));
    const long width = GetFrame().Width();
    // Sits at the right edge: at width 360 it runs from 270 to 350, clear of the bar, which ends
    // at 260.
    m_cancel = new CUI_DialogItem(this, CP_Rect(34, width - 90, 58, width - 10), kCancelItem, CUI_DialogItemKind::Button,
                                  CXString("Cancel"));
    m_cancel->AddListener(this);
  }
  bool CanBecomeTarget() override { return false; }
  bool OKToCloseWindow() override { return false; }  // closes when the work ends

  void Update(const ProgressState& s) {
    SetTitle(s.title);
    m_step = s.stepText;
    m_position = s.position;
    m_maximum = s.maximum;
    // Once pressed, the button stays off: the work ends at its next check.
    if (s.cancellable && !s.cancelled) m_cancel->Enable();
    else m_cancel->Disable();
    DoRefresh();
  }
  void ListenForMessage(const CP_Message& m) override {
    if (m.code != kCP_MsgClicked || !m_progress || !m_cancel->IsEnabled()) return;
    cancelProgress(m_progress);
    // Off at once, without waiting for the next state, so a second press does nothing.
    m_cancel->Disable();
  }
  void OnDrawSelf() override {
    CP_Canvas* c = GetCanvas();
    if (!c) return;
    CP_ImgShape_Text::DrawTrunc(c, m_step, CP_Rect(10, 10, 28, GetFrame().Width() - 10));
    const CP_Rect bar(38, 10, 54, GetFrame().Width() - 100);
    c->FillRect(bar, CP_RGB_WHITE);
    c->FrameRect(bar, CP_RGB_GRAY_5_COLOR);
    // A maximum of 0 leaves the bar empty and avoids dividing by zero.
    if (m_maximum > 0) {
      CP_Rect done = bar;
      done.Inset(1, 1);
      // Multiplies before dividing, or the fraction would be cut to 0: a width of 248 at 25 of 100
      // fills 62. The clamp keeps the fill inside the bar.
      done.right = done.left + done.Width() * std::clamp<long>(m_position, 0, m_maximum) / m_maximum;
      c->FillRect(done, GetSelectionColor());
    }
  }

 private:
  IProgress* m_progress;
  CUI_DialogItem* m_cancel = nullptr;
  CXString m_step;
  long m_position = 0;
  long m_maximum = 0;
};

// No lock guards this map, so it belongs to the main thread, and so do the callers of
// cpPumpProgressWindows and cpRemovePresenters.
std::map<IProgress*, ProgressWindow*>& progressWindows() {
  static std::map<IProgress*, ProgressWindow*> map;
  return map;
}

void presentProgress(const ProgressState& state) {
  auto& map = progressWindows();
  auto it = map.find(state.progress);
  // A progress that is open but not shown loses its window too; a later shown state makes a new
  // one.
  if (!state.open || !state.shown) {
    if (it != map.end()) {
      delete it->second;
      map.erase(it);
    }
    return;
  }
  ProgressWindow* window = it == map.end() ? (map[state.progress] = new ProgressWindow(state.progress)) : it->second;
  // Filled before it is shown, so a new window does not appear empty.
  window->Update(state);
  window->Show();
}

}  // namespace

void cpInstallPresenters() {
  uerSetPresenter([](const CXString& title, const CXString& message) {
    onMainThread([title, message] {
      CXString text = message;
      // A title that repeats the message is left out, so the same text does not appear twice.
      if (!title.isEmpty() && title.str16() != message.str16()) text = CXString(title.str16() + u"\n\n" + message.str16());
      dlgShowDialog(2, text, 1);
    });
  });
  progSetPresenter([](const ProgressState& state) {
    // Recorded before the handover, so the list is right even while the main thread has yet to run
    // the action.
    noteProgress(state);
    // The action may run after this call returns, when the reference could be stale, so it carries
    // its own copy.
    ProgressState copy = state;
    onMainThread([copy] { presentProgress(copy); });
  });
}

void cpPumpProgressWindows() {
  std::vector<HWND> frames;
  // Handles are collected first because dispatching may change the map; IsWindow then catches a
  // frame that went away meanwhile.
  for (auto& [progress, window] : progressWindows()) frames.push_back(window->GetFrameWindow());
  for (HWND frame : frames) {
    MSG msg{};
    // Takes messages for this frame and its children only; the rest of the queue stays waiting.
    while (IsWindow(frame) && PeekMessageW(&msg, frame, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void cpRemovePresenters() {
  // Unhooked before the windows are deleted, so that no newly published state opens another.
  uerSetPresenter(nullptr);
  progSetPresenter(nullptr);
  for (auto& [progress, window] : progressWindows()) delete window;
  progressWindows().clear();
}
