/*
 * Shows the progress of a task in a small floating window with a text, a bar and a Cancel button.
 * The function set by Install records each reported state and passes it to present, which opens,
 * updates or deletes the one window; states from other threads get there inside a PresentAction.
 * Cancel runs the other way, from the button through the listener to the progress object. It does
 * not close the window itself: that happens when a state arrives that is no longer open or shown.
 */
#include "platform/orvik/widgets/wdg_progress_window.h"

#include <algorithm>
#include <mutex>

#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_controls.h"

namespace {

class ProgressWindow : public CP_Window, public CP_M_Listener {
 public:
  explicit ProgressWindow(const ProgressState& state)
      : CP_Window(CUI_Application::gUIApplication, property(), state.title), m_progress(state.progress) {
    m_text = new CP_StaticText(this, CP_Rect(10, 10, 28, 310), state.stepText);
    m_cancel = new CP_Button(this, CP_Rect(58, 230, 82, 310), "Cancel", 2);
    m_cancel->AddListener(this);
    // This reference lasts as long as the window, so a click on Cancel cannot reach a freed
    // object.
    if (m_progress) m_progress->AddRef();
    Update(state);
  }
  ~ProgressWindow() override {
    if (m_progress) m_progress->Release();
  }
  void Update(const ProgressState& state) {
    m_state = state;
    m_text->SetText(state.stepText);
    if (state.cancellable) m_cancel->Enable();
    else m_cancel->Disable();
    DoRefresh();
  }
  void ListenForMessage(const CP_Message& m) override {
    if (m.code == kCP_MsgClicked && m_progress) m_progress->cancel();
  }
  void PressCancel() {
    // Takes the same path as a real click, and does nothing while the button is disabled.
    if (m_cancel->IsEnabled()) ListenForMessage(CP_Message{2, kCP_MsgClicked, nullptr, nullptr});
  }
  void OnDrawSelf() override {
    CP_Canvas* canvas = GetCanvas();
    if (!canvas) return;
    canvas->FillRect(CalcLocalFrameRect(), CP_RGB_GRAY_1_COLOR);
    const CP_Rect bar(34, 10, 50, 310);
    canvas->FrameRect(bar, CP_RGB_GRAY_5_COLOR);
    if (m_state.maximum > 0) {
      // The inside of the bar is 298 wide, so position 50 of 200 fills 74. Clamping keeps a
      // position beyond the maximum inside the frame, and a maximum of 0 leaves the bar empty.
      const long filled = static_cast<long>(int64_t(bar.Width() - 2) * std::clamp<long>(m_state.position, 0, m_state.maximum) /
                                            m_state.maximum);
      canvas->FillRect(CP_Rect(bar.top + 1, bar.left + 1, bar.bottom - 1, bar.left + 1 + filled), GetSelectionColor());
    }
  }

 private:
  static CP_S_WindowProperty property() {
    CP_S_PaneInfo pane;
    pane.left = 120, pane.top = 120, pane.width = 320, pane.height = 92;
    CP_S_WindowProperty p(pane, kCP_WindowFloating);
    p.resizable = false;
    p.closable = false;
    return p;
  }
  IProgress* m_progress;
  ProgressState m_state;
  CP_StaticText* m_text = nullptr;
  CP_Button* m_cancel = nullptr;
};

// Hands one state over to the main thread (the action deletes itself).
class PresentAction : public CThreadAction {
 public:
  explicit PresentAction(const ProgressState& state) : CThreadAction(FALSE, TRUE), m_state(state) {
    // The reporting thread may drop its own reference before the main thread gets to this action.
    if (m_state.progress) m_state.progress->AddRef();
  }
  ~PresentAction() override {
    if (m_state.progress) m_state.progress->Release();
  }
  long doAction() override;

 private:
  ProgressState m_state;
};

struct Shared {
  std::mutex lock;
  ProgressState last;
  ProgressWindow* window = nullptr;
};
Shared& shared() {
  static Shared s;
  return s;
}

// Has to run on the main thread: it creates and deletes windows and uses s.window without taking
// the lock.
void present(const ProgressState& state) {
  Shared& s = shared();
  const bool visible = state.open && state.shown;
  if (visible && !s.window) {
    s.window = new ProgressWindow(state);
    s.window->Show();
  } else if (visible) {
    s.window->Update(state);
  } else if (s.window) {
    ProgressWindow* w = s.window;
    // Cleared before the delete, so a call made while the window is being destroyed does not find
    // it.
    s.window = nullptr;
    delete w;
  }
}

long PresentAction::doAction() {
  present(m_state);
  return 1;
}

}  // namespace

void CUI_ProgressPresenter::Install() {
  progSetPresenter([](const ProgressState& state) {
    {
      // The lock covers only the copy and is released before present runs; a report made from
      // within present would otherwise block on this non-recursive mutex.
      std::lock_guard<std::mutex> g(shared().lock);
      shared().last = state;
    }
    // Windows belong to the main thread: other threads hand the change over.
    if (cthIsMainThread()) {
      present(state);
      return;
    }
    auto* action = new PresentAction(state);
    if (!action->executeInMainThreadInternal() && !action->wasHandedOver()) delete action;  // quitting: not shown
  });
}

void CUI_ProgressPresenter::Uninstall() {
  // Removed first, so that later reports do not open a window again.
  progSetPresenter(nullptr);
  Shared& s = shared();
  delete s.window;
  s.window = nullptr;
}

CP_Window* CUI_ProgressPresenter::GetWindow() { return shared().window; }

const ProgressState& CUI_ProgressPresenter::LastState() { return shared().last; }

void CUI_ProgressPresenter::PressCancel() {
  if (shared().window) shared().window->PressCancel();
}
