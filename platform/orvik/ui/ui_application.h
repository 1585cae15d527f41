#pragma once
// The application: the last commander of the command chain, the main loop and
// the main window. CUI_Application::Run takes messages, hands main-thread
// actions over, and gives idle turns to the idlers whenever no message waits.

#include <string>

#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

class CP_Window;
class CUI_MenuBar;

// Commands the framework itself handles at the end of the chain.
enum : long {
  kCP_CmdQuit = 57665,   // the application quits (after asking every window)
  kCP_CmdAbout = 57664,  // the about box
  kCP_CmdPreferences = 57666,
};
// The message on which the main loop runs the main-thread actions.
constexpr UINT kCP_MsgThreadAction = 1149;

class CP_Application : public CP_M_Commander {
 public:
  CP_Application();
  ~CP_Application() override;

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  // Enables or disables the whole menu bar; the previous state.
  bool SetMenuBarEnablingState(bool enabled);
  bool GetMenuBarEnablingState() const { return m_menuBarEnabled; }

  bool IsQuitting() const { return m_quitting; }
  void SetQuitting(bool quitting) { m_quitting = quitting; }
  // Asks every window to close (OKToCloseWindow); when all agree the main loop
  // ends. False when a window refused.
  virtual bool DoQuit();

  static CP_Application* gApplication;

 protected:
  bool m_quitting = false;
  bool m_menuBarEnabled = true;
};

class CUI_Application : public CP_Application, public CP_M_EventDispatcher {
 public:
  // `programPath` is the program file (its folder holds the layouts);
  // `handleGrowth` the step by which the application's lists grow.
  CUI_Application(const char* programPath, HINSTANCE instance, long handleGrowth = 128);
  ~CUI_Application() override;

  // Virtual operations in the order of the application's table.
  virtual void DoIdleTimeEvents(CP_Event* event);
  virtual void OnMouseMoved(CP_Event* event);
  void DispatchEvent_Win(CP_Event* event) override;
  // The main loop: returns when the user quits (the exit code).
  virtual long Run();
  virtual void BuildMenus();
  virtual bool SetupMainWindow();
  virtual CP_Rect GetInitialAppFrameRect();
  virtual void RefreshToolbarTooltips() {}
  virtual long GetApplicationIcon() { return 0; }
  virtual void DoDeferredTasks() {}
  virtual void RegisterClasses();
  virtual void HandleAboutCommand() {}
  virtual void HandlePreferenceCommand() {}
  virtual void HandleQuitCommand();
  virtual void HandleStartupAction() {}
  virtual bool Initialize();
  virtual CUI_MenuBar* MakeMenuBar();
  virtual void ShowSplashScreen() {}
  virtual void MakeWindowsMenu() {}
  virtual void OnUncaughtException(const char* what);
  virtual long CallZAB(long, long, long) { return 0; }
  // Messages of the main frame the application sees first; true = handled.
  virtual bool HandleMainFrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual void ReceiveCommandLine(const char16_t* commandLine) { (void)commandLine; }
  virtual void IdleOnce() {}
  virtual bool IsPaletteMode() { return false; }
  virtual void ApplyMainWindowPlacement() {}

  long DoMenuCommand(long command) override;

  // One turn of the loop: every waiting message, then idle time when none was
  // left. `wait` blocks until a message comes or an idle tick passes.
  // False once the loop has ended (WM_QUIT or quitting).
  bool ProcessOneTurn(bool wait);

  // Shows the error the calling thread has pending, if any.
  static void ShowLastError();
  void DisableMainframe();
  void EnableMainframe();
  long GetDisableCount() const { return m_disableCount; }
  long GetModalState() const { return m_modalState; }
  void SetModalState(long state) { m_modalState = state; }

  const std::string& GetProgramPath() const { return m_programPath; }
  // The program's folder, ending in '/'.
  std::string GetProgramFolder() const;
  // The place of the layout and strings files (the program path).
  const char* GetNativeRsrcFile() const { return m_programPath.c_str(); }
  HINSTANCE GetInstance() const { return m_instance; }
  HWND GetMainFrameWindow() const;
  CUI_MenuBar* GetMenuBar() const { return m_menuBar; }
  void SetMenuBar(CUI_MenuBar* menuBar);
  // The menu bar's layout file, loaded by MakeMenuBar.
  void SetMenuBarFile(const CXString& name) { m_menuBarFile = name; }

  static CUI_Application* gUIApplication;
  static DWORD g_mainThreadID;
  // Milliseconds the loop waits between idle turns while idlers idle.
  static unsigned gIdleIntervalMs;

 protected:
  std::string m_programPath;
  HINSTANCE m_instance;
  long m_handleGrowth;
  bool m_initialized = false;
  bool m_loopEnded = false;
  long m_exitCode = 0;
  long m_disableCount = 0;
  long m_modalState = 0;
  CUI_MenuBar* m_menuBar = nullptr;
  CXString m_menuBarFile;
};
