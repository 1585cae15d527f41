#pragma once
// Small windows over everything else: tooltips shown when the mouse rests on
// a pane that has a help text, and the splash screen shown while the program
// starts.

#include <map>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

class CP_Pane;

// A borderless window showing a text (the tooltip's and the splash screen's).
class CP_TextPopup {
 public:
  CP_TextPopup() = default;
  CP_TextPopup(const CP_TextPopup&) = delete;
  CP_TextPopup& operator=(const CP_TextPopup&) = delete;
  ~CP_TextPopup();
  // Shows `text` with its top-left at `global` (size 0 = fit the text).
  void Show(const CXString& text, const CP_Point& global, const CP_Size& size = {});
  void Hide();
  bool IsVisible() const;
  const CXString& GetText() const { return m_text; }
  HWND GetWindow() const { return m_hwnd; }
  // The window procedure of every text popup.
  static LRESULT windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND m_hwnd = nullptr;
  CXString m_text;
};

// The help text of a pane (one per pane).
class CP_ToolTipAttachment {
 public:
  // Gives `pane` the help text (replacing an earlier one).
  static CP_ToolTipAttachment* Attach(CP_Pane* pane, const CXString& help);
  static CP_ToolTipAttachment* Find(const CP_Pane* pane);
  static void Detach(const CP_Pane* pane);
  static void FreeAllAttachments();
  void SetHelpString(const CXString& help) { m_help = help; }
  const CXString& GetHelpString() const { return m_help; }

 private:
  CXString m_help;
};

class CP_ToolTipsManager : public CP_M_Idler {
 public:
  static CP_ToolTipsManager& Instance();
  // The mouse must rest this long on a pane before its tip shows.
  void SetDelay(DWORD ms) { m_delay = ms; }
  // One look at where the mouse is (the idle turns call it with the cursor).
  void Poll(const CP_Point& global, DWORD nowMs);
  void OnIdleSelf(CP_Event* event) override;
  void HideToolTip();
  bool IsShowing() const { return m_popup.IsVisible(); }
  const CXString& GetShownText() const { return m_popup.GetText(); }

 private:
  CP_TextPopup m_popup;
  const CP_Pane* m_under = nullptr;
  CP_Point m_where;
  DWORD m_since = 0;
  DWORD m_delay = 600;
};

class CP_SplashScreen {
 public:
  // Shows `text` centred on the screen; it stays until Close or until
  // `milliseconds` passed (0 = until Close) when CloseIfDue is asked.
  void Show(const CXString& text, DWORD milliseconds = 0);
  void CloseIfDue(DWORD nowMs);
  void Close() { m_popup.Hide(); }
  bool IsShown() const { return m_popup.IsVisible(); }

 private:
  CP_TextPopup m_popup;
  DWORD m_until = 0;
};
