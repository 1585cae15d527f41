#pragma once
// What the user sees of the progress component: a small window with the
// operation's title, its step text, a bar and a Cancel button, shown while a
// progress is open and asked to be shown. Installed as the component's
// presenter; the window is made, updated and closed on the main thread.

#include "platform/orvik/progress.h"

class CP_Window;

class CUI_ProgressPresenter {
 public:
  // Installs the presenter (once per process); Uninstall removes it and closes its window.
  static void Install();
  static void Uninstall();
  // The open progress window, or null.
  static CP_Window* GetWindow();
  // The last state shown (for checks).
  static const ProgressState& LastState();
  // Presses the window's Cancel button (as the user would).
  static void PressCancel();
};
