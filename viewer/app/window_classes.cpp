#include "viewer/app/resources.h"
#include "viewer/app/window_procs.h"

bool vwRegisterTipClass(HINSTANCE instance) {
  WNDCLASSA tip{};
  tip.style = CS_OWNDC | CS_SAVEBITS;  // a tip keeps its graphics port
  tip.lpfnWndProc = vwTipWndProc;
  tip.hInstance = instance;
  tip.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  tip.lpszClassName = kTipClassName;
  return RegisterClassA(&tip) != 0;
}

bool vwRegisterWindowClasses(HINSTANCE instance) {
  WNDCLASSA frame{};
  frame.lpfnWndProc = vwFrameWndProc;
  frame.hInstance = instance;
  frame.hIcon = vwLoadProgramIcon(instance, "AppIcon");
  frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  frame.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
  frame.lpszMenuName = "AppMenu";
  frame.lpszClassName = kFrameClassName;
  if (!RegisterClassA(&frame)) return false;

  WNDCLASSA child{};
  child.style = CS_OWNDC;
  child.lpfnWndProc = vwChildWndProc;
  child.hInstance = instance;
  child.hIcon = vwLoadProgramIcon(instance, "DocIcon");
  child.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  child.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  child.lpszClassName = kChildClassName;
  if (!RegisterClassA(&child)) return false;

  return vwRegisterTipClass(instance);
}
