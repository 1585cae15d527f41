#pragma once
// Panes: the rectangles a window is made of. Each pane has a frame in its
// superview's local coordinates, a tree of sub-panes it owns, bindings that say
// which of its sides follow the superview's when that changes size, and draws
// itself in OnDrawSelf on the canvas its window prepares.

#include <vector>

#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/win32/types.h"

class CP_Event;
class CP_Window;
class CUI_Menu;

// Which sides of a pane stick to the same side of its superview.
struct CP_S_BoolRect {
  bool top = false;
  bool left = false;
  bool bottom = false;
  bool right = false;
};

struct CP_S_PaneInfo {
  long paneID = 0;
  long width = 0;
  long height = 0;
  bool visible = true;
  bool enabled = true;
  CP_S_BoolRect bindings;
  long left = 0;
  long top = 0;
  long userCon = 0;
  class CP_Pane* superView = nullptr;
};

class CP_Pane {
 public:
  explicit CP_Pane(const CP_S_PaneInfo& info);
  CP_Pane(CP_Pane* superView, const CP_Rect& frame, long paneID = 0);
  CP_Pane(const CP_Pane&) = delete;
  CP_Pane& operator=(const CP_Pane&) = delete;
  virtual ~CP_Pane();

  // ---- tree ----
  CP_Pane* GetSuperView() const { return m_superView; }
  const std::vector<CP_Pane*>& GetSubPanes() const { return m_subPanes; }
  // Moves this pane under `superView` (which then owns it).
  void PutInside(CP_Pane* superView);
  void AddSubPane(CP_Pane* sub) { if (sub) sub->PutInside(this); }
  // Takes a sub-pane out of the tree and deletes it.
  void DeleteSubPane(CP_Pane* sub);
  CP_Pane* FindPaneByID(long paneID);
  long GetPaneID() const { return m_paneID; }
  void SetPaneID(long id) { m_paneID = id; }
  long GetUserCon() const { return m_userCon; }
  void SetUserCon(long value) { m_userCon = value; }
  // The window the pane is in (null while it is in none).
  CP_Window* GetContainingWindow();

  // ---- frame and coordinates ----
  const CP_Rect& GetFrame() const { return m_frame; }  // in the superview's local coordinates
  CP_Size GetFrameSize() const { return m_frame.Size(); }
  CP_Point GetLocation() const { return m_frame.TopLeft(); }
  void SetBindings(const CP_S_BoolRect& bindings) { m_bindings = bindings; }
  void SetBindings(bool top, bool left, bool bottom, bool right) { m_bindings = {top, left, bottom, right}; }
  const CP_S_BoolRect& GetBindings() const { return m_bindings; }
  virtual void ResizeFrameTo(long width, long height, bool refresh = true);
  void ResizeFrameBy(long dh, long dv, bool refresh = true);
  virtual void MoveBy(long dh, long dv, bool refresh = true);
  void DoMove(long h, long v, bool refresh = true) { MoveBy(h - m_frame.left, v - m_frame.top, refresh); }
  void movePaneHorizontally(long h) { DoMove(h, m_frame.top); }

  // The pane that owns the platform window this pane draws into (its port).
  CP_Pane* GetPortPane();
  HWND GetPortWindow();
  // Where this pane's local (0,0) lies in its port.
  virtual CP_Point GetPortOrigin();
  CP_Rect GetPortBoundsRect();  // the frame in port coordinates
  CP_Point LocalToPort(const CP_Point& p) { return p + GetPortOrigin(); }
  CP_Point PortToLocal(const CP_Point& p) { return p - GetPortOrigin(); }
  CP_Rect PortToLocal(const CP_Rect& r);
  CP_Point GlobalToPort(const CP_Point& screen);
  CP_Point PortToGlobal(const CP_Point& port);
  // The frame's rectangle in local coordinates.
  virtual CP_Rect CalcLocalFrameRect();

  // ---- state ----
  bool IsVisible() const;  // shown, and every superview too
  bool IsShown() const { return m_visible; }
  virtual void Show();
  virtual void Hide();
  bool IsEnabled() const;
  void Enable();
  void Disable();
  virtual void ShowSelf() {}
  virtual void HideSelf() {}
  virtual void EnableSelf() {}
  virtual void DisableSelf() {}

  // ---- drawing ----
  void SetBackgroundColor(const CP_RGBColor& color);
  CP_RGBColor GetBackgroundColor() const { return m_background; }
  bool HasBackgroundColor() const { return m_hasBackground; }
  // Marks the pane's rectangle for redrawing.
  void DoRefresh();
  void InvalPortRect(const CP_Rect& portRect);
  // Draws this pane and its sub-panes that intersect `portUpdate`.
  void Draw(CP_Canvas* canvas, const CP_Rect& portUpdate);
  // Sets up the canvas for drawing this pane (origin and clipping).
  void PrepareDraw(CP_Canvas* canvas, const CP_Rect& portUpdate);
  static void ClearLastPrepareDrawPane() { s_lastPrepared = nullptr; }
  void SetCanvas(CP_Canvas* canvas) { m_canvas = canvas; }
  CP_Canvas* GetCanvas() const { return m_canvas; }
  virtual void OnDrawSelf() {}
  // Pages needed to print the pane (1 for a pane that fits a page).
  virtual long CountTiles(const CP_Size& pageSize);

  // ---- sizes ----
  virtual void OnSetSize(const CP_Size& newSize) { (void)newSize; }
  // The superview changed size by (dh, dv): the bound sides follow.
  virtual void OnSuperviewSizeChange(long dh, long dv, bool refresh);

  // ---- mouse and menus ----
  // The deepest visible, enabled pane at `portPoint` (this or below), or null.
  CP_Pane* FindPaneAt(const CP_Point& portPoint);
  // A click at `portPoint`: the pane that takes it runs HandleClickSelf.
  void Click(const CP_Point& portPoint, CP_Event* event);
  virtual void HandleClickSelf(const CP_Point& localPoint, CP_Event* event) { (void)localPoint, (void)event; }
  virtual void OnDoubleClick(const CP_Point& localPoint, CP_Event* event) { (void)localPoint, (void)event; }
  // The pane does not own the menu.
  void AttachContextMenu(CUI_Menu* menu) { m_contextMenu = menu; }
  CUI_Menu* GetContextMenu() const { return m_contextMenu; }
  // Shows the context menu at `globalPoint`; the chosen command goes along the
  // command chain. The command, or 0 when none was chosen.
  virtual long DoContextMenu(const CP_Point& globalPoint);
  // Where the context menu asked for from the keyboard opens (screen
  // coordinates): the frame's top-left corner unless the pane knows better.
  virtual CP_Point GetKeyboardContextPoint();
  // A wheel turn (WHEEL_DELTA a notch, up or left positive) over the pane, with
  // the MK_ keys; true when the pane scrolled or used it.
  virtual bool OnMouseWheel(long delta, bool horizontal, unsigned keys) {
    (void)delta, (void)horizontal, (void)keys;
    return false;
  }

  // ---- platform windows ----
  // Gives the pane a child window of its port, covering its frame.
  HWND CreatePaneChildWindow(DWORD style = 0, DWORD exStyle = 0);
  HWND GetPlatformWindow() const { return m_hwnd; }
  void SetFocus();
  // Messages of the pane's own window; true = handled (result in `result`).
  virtual bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual bool IsUnicodeAllowedWin() const { return true; }
  static CP_Pane* FromWindow(HWND hwnd);

 protected:
  // Binds `hwnd` to this pane (its messages come to HandleWinProcMessage).
  void AttachWindow(HWND hwnd);
  void DetachWindow();
  void UpdatePaneWindowPosition();
  CP_Pane* keyboardPane();
  // The default handling of the pane's own window's messages.
  virtual LRESULT DefaultWinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  friend LRESULT cpPaneWindowProc(HWND, UINT, WPARAM, LPARAM);

  CP_Rect m_frame;
  HWND m_hwnd = nullptr;

 private:
  long m_paneID = 0;
  long m_userCon = 0;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_hasBackground = false;
  CP_RGBColor m_background = CP_RGB_WHITE;
  CP_S_BoolRect m_bindings;
  CP_Pane* m_superView = nullptr;
  std::vector<CP_Pane*> m_subPanes;
  CP_Canvas* m_canvas = nullptr;
  CUI_Menu* m_contextMenu = nullptr;
  static CP_Pane* s_lastPrepared;
};

// The window procedure of every framework window (registered by the framework).
LRESULT cpPaneWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers the framework's window classes once ("CP_Window", "CP_MDIWindow",
// "CP_MDIChild", "CP_Pane").
void cpRegisterWindowClasses();
// Runs a context menu: installed by the menu layer; returns the chosen command.
extern long (*gCP_ContextMenuRunner)(CUI_Menu* menu, HWND owner, const CP_Point& globalPoint);
