#pragma once
// The MDI main window (class "CP_MDIWindow"): the application's frame with its
// menu bar, its bars above and below, and the MDI client that holds the
// document windows. The desktop knows every window of the program.

#include <atomic>

#include "platform/orvik/ui/ui_window.h"

class CP_MDIMainWindow : public CP_Window {
 public:
  CP_MDIMainWindow(CP_M_Commander* superCommander, const CP_S_WindowProperty& property, const CXString& title);
  ~CP_MDIMainWindow() override;

  HWND GetMDIClient() const { return m_client; }
  // The MDI client's size: the room the document windows have.
  long GetContentWidth() const;
  long GetContentHeight() const;

  static CP_MDIMainWindow* gInstance;
  static HWND fsMDIClientWin;
  static HWND fsMDIFrameWin;

 protected:
  const char16_t* className() const override { return u"CP_MDIWindow"; }
  LRESULT DefaultWinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Fits the MDI client between the bars (WM_SIZE of the frame).
  virtual void LayoutClient();

  HWND m_client = nullptr;
};

class CUI_MDIMainWindow : public CP_MDIMainWindow {
 public:
  using CP_MDIMainWindow::CP_MDIMainWindow;

  // Bars above (tool bar) and below (status bar) the MDI client; null = none.
  // The window does not own them; hidden bars take no room.
  void SetBars(CP_Pane* topBar, CP_Pane* bottomBar);
  CP_Pane* GetTopBar() const { return m_topBar; }
  CP_Pane* GetBottomBar() const { return m_bottomBar; }
  // Fits the MDI client and the bars to the frame's content area.
  void AdaptMDIClientWinToMainframe();
  // Moves `topLeft` so that a window placed there is reachable on the screen's
  // work area (at least `visible` pixels of it inside).
  static void AdjustWindowPosToScreen(CP_Point& topLeft, const CP_Size& visible = CP_Size(100, 40));
  static void AdjustWindowPosToScreen(CP_Rect& bounds);
  // True while a menu of the menu bar or a popup menu is open.
  static bool IsMenuOpen() { return s_menuOpen; }
  static void SetMenuOpen(bool open) { s_menuOpen = open; }

  bool m_bForceNextDrawTreeView = false;
  bool m_bMainframeResizing = false;
  bool m_bMainframeGettingSmaller = false;

 protected:
  void LayoutClient() override { AdaptMDIClientWinToMainframe(); }
  bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  CP_Pane* m_topBar = nullptr;
  CP_Pane* m_bottomBar = nullptr;
  long m_lastWidth = 0;
  long m_lastHeight = 0;
  static std::atomic<bool> s_menuOpen;  // asked from other threads too
};

class CP_Desktop {
 public:
  static CP_Desktop& Instance();
  // The front-most visible document window (not a floating or topmost one).
  CP_Window* GetTopRegularWindow() const;
  // Every window, front to back.
  std::vector<CP_Window*> GetWindowsFrontToBack() const;
  // Where the next new window goes: each one a step further from the last.
  CP_Point NextStaggeredPosition(const CP_Point& start);
  long GetStaggerOffset() const { return m_staggerOffset; }
  void SetStaggerOffset(long offset) { m_staggerOffset = offset; }
  // Enables or disables the floating windows along with the main frame.
  void SyncEnableState(bool enabled);

 private:
  long m_staggerOffset = 22;
  long m_staggerCount = 0;
};

class CUI_Desktop : public CP_Desktop {
 public:
  static void Activate(CP_Window* window);
  static void Deactivate(CP_Window* window);
};
