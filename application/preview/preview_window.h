#pragma once
// CPreviewWindow: a document window that shows one record's asset through a
// preview container filling its whole content. A catalog window keeps at most
// one preview window per record; asking again brings it to the front. The
// window's title follows the container's status text and, while it may, its
// size follows the content's preferred size.
//
//   openPreviewWindow(nullptr, nullptr, &ref, catalogWindow);   // 1 when shown

#include <vector>

#include "application/preview/preview_owner.h"
#include "application/preview/preview_record_ref.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/preferences.h"
#include "platform/win32/types.h"

class COrvikPreviewView;
class CP_TextField_SingleLine;

// The floating toolbar of full screen ("PreviewToolbarFullScreen"): its
// commands go to the preview window.
class CFullScreenToolbar : public CUI_Toolbar {
 public:
  CFullScreenToolbar(CP_Pane* superView, CP_M_Commander* commander, const CP_Rect& frame);
  void OnHandleToolbarCommand(long command) override;
  // The command passed to the commander's DoMenuCommand; 0 without one.
  long handleCommand(long command);
  // The window that takes the keyboard back after a button's command.
  void setKeyWindow(HWND window) { m_keyWindow = window; }

 private:
  CP_M_Commander* m_target;
  HWND m_keyWindow = nullptr;
};

// The calendar clock of the loop, in whole seconds (oiuCurrentTime unless a
// test sets another; null restores it).
using PreviewLoopClock = DWORD (*)();
void setPreviewLoopClock(PreviewLoopClock clock);

class CPreviewWindow : public CP_Window, public CP_M_Listener, public CP_M_Idler {
 public:
  static constexpr long kMinWidth = 290, kMinHeight = 100;

  CPreviewWindow(CP_M_Commander* super, const CP_S_WindowProperty& property, const tPreviewPreferencesRec& prefs);
  ~CPreviewWindow() override;

  // Fills the new window with a container showing the record; 1 or 0.
  long buildContents(CPreviewOwner* owner, const PreviewRecordRef* ref, qcore::IAssetTag* tag,
                     qcore::IAssetAccess* access);

  COrvikPreviewView* container() const { return m_container; }
  // Where the content was placed (MDI client coordinates).
  CP_Point contentLocation() const { return {GetProperty().paneInfo.left, GetProperty().paneInfo.top}; }
  // The size limits of the content; sizeTo keeps within them.
  void setSizeLimits(const CP_Size& maximum);
  void sizeTo(const CP_Size& size);
  CPreviewOwner* owner() const { return m_owner; }

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  // The container's shown sub-view becomes the command target.
  void becomeTarget();
  void ListenForMessage(const CP_Message& message) override;
  void OnIdleSelf(CP_Event* event) override;

  // Switches full-screen mode on or off (it toggles); with closeAfter the
  // window closes again when full screen ends.
  void enterFullScreen(long closeAfter);
  HWND fullScreenWindow() const { return m_fullScreenWindow; }
  bool inFullScreen() const { return m_fullScreenState; }
  // The window procedure of "Full-Screen-Preview".
  static LRESULT fullScreenPreviewWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Starts or stops stepping through the records every loopInterval seconds.
  void toggleLoop();
  bool looping() const { return m_looping; }
  long loopInterval() const { return m_loopInterval; }
  CFullScreenToolbar* fullScreenToolbar() const { return m_fullScreenToolbar; }
  CP_Window* fullScreenToolbarWindow() const { return m_toolbarWindow; }
  CP_TextField_SingleLine* intervalField() const { return m_intervalField; }

 private:
  // Full screen has ended (by the switch or because its window went).
  void afterFullScreen();
  // The normal layout again: the window shown, the container's own view.
  void leaveFullScreenLayout();
  void createFullScreenToolbar();
  void destroyFullScreenToolbar();
  void raiseFullScreenToolbar();
  void updateLoopButton();

  CPreviewOwner* m_owner = nullptr;
  tPreviewPreferencesRec m_prefs{};
  COrvikPreviewView* m_container = nullptr;
  long m_autoSize = 1;
  CP_Size m_maxSize{32000, 32000};
  HWND m_fullScreenWindow = nullptr;
  long m_leaveFullScreenRequested = 0;
  bool m_fullScreenState = false;
  long m_closeAfterFullScreen = 0;
  CFullScreenToolbar* m_fullScreenToolbar = nullptr;
  CP_Window* m_toolbarWindow = nullptr;
  CUI_ToolbarButton* m_loopButton = nullptr;
  CUI_ToolbarButton* m_intervalItem = nullptr;
  CP_TextField_SingleLine* m_intervalField = nullptr;
  bool m_looping = false;
  long m_loopInterval = 5;
  DWORD m_lastLoopTime = 0;
};

// Opens the preview window of a record of the owner's window, or brings the
// one that shows it to the front; 1 when a window shows the record.
long openPreviewWindow(qcore::IAssetTag* tag, qcore::IAssetAccess* access, const PreviewRecordRef* ref,
                       CPreviewOwner* owner);
// Where the next window of a batch goes: a step down and right of the owner's
// last preview window, a new column after 10 steps down, back to the origin
// after 40 steps across. `reset` starts the batch at the origin.
CP_Point getNextPreviewWindowLocation(CPreviewOwner* owner);
// The column and origin rules of the cascade for a position a step further on.
CP_Point wrapPreviewCascade(CP_Point position, long step);
void resetPreviewWindowCascade();
