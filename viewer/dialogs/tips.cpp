// Tool tips: hits, the timer, placement and painting.

#include "viewer/dialogs/tips.h"

#include <cstring>

#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/port_text.h"
#include "viewer/port/port_window.h"
#include "viewer/base/strings16.h"
#include "viewer/system/sysui.h"
#include "viewer/dialogs/control_record.h"
#include "viewer/dialogs/controls.h"

namespace {

TipState gTips;
TipProc gTipProc = nullptr;  // the procedure of the current tip's owner

LRESULT tipWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      dlgPaintTip(window);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProcA(window, msg, wParam, lParam);
  }
}

void tipTimerProc(HWND, UINT, UINT_PTR, DWORD) { dlgTipTimerTick(); }

bool ensureTipMachinery() {
  if (gTips.tipWindow && IsWindow(gTips.tipWindow)) return true;
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  HINSTANCE instance = dlgProgramInstance();
  if (!GetClassInfoExA(instance, kTipWindowClass, &existing)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = tipWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTipWindowClass;
    RegisterClassExA(&wc);
  }
  gTips.tipWindow = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTipWindowClass, "", WS_POPUP | WS_BORDER, 0,
                                    0, 10, 10, nullptr, nullptr, instance, nullptr);
  if (!gTips.tipWindow) return false;
  if (dlgServices().attachTipWindow && dlgServices().attachTipWindow(gTips.tipWindow) != 0) {
    DestroyWindow(gTips.tipWindow);
    gTips.tipWindow = nullptr;
    return false;
  }
  if (HWND frame = dlgFrameWindow()) SetTimer(frame, kTipTimerId, kTipTimerPeriod, tipTimerProc);
  return true;
}

bool timersSuspended() { return dlgServices().timersSuspended && dlgServices().timersSuspended(); }

bool sameTip(const TipInfo& a, const TipInfo& b) { return a.id == b.id && a.window == b.window; }

void takeHit(const TipInfo& hit, TipProc proc, POINT point) {
  if (!sameTip(hit, gTips.tip)) {
    dlgHideTip();
    gTips.tip = hit;
    gTips.tip.text[0] = 0;
    gTipProc = proc;
    if (proc) proc(hit.window, 3, &gTips.tip);
  }
  ensureTipMachinery();
  dlgTipPointerAt(&gTips, point, dlgTicks());
}

HFONT tipFont(int kind) {
  gpSetInterfaceFont(kind);
  return nullptr;
}

// Width and height of the tip text in its fonts.
void measureTip(int32_t* width, int32_t* height) {
  const TipInfo& tip = gTips.tip;
  float w = 0, h = 0;
  const char16_t* line = tip.text;
  int index = 0;
  while (true) {
    const char16_t* end = line;
    while (*end && *end != '\r') ++end;
    const bool bold = (tip.flags & kTipAllBold) || ((tip.flags & kTipFirstLineBold) && index == 0);
    tipFont(bold ? 12 : 11);
    float lw = 0, lh = 0;
    if (end > line) gpMeasureTextW(line, static_cast<int32_t>(end - line), &lw, &lh);
    if (lw > w) w = lw;
    h += 15;
    ++index;
    if (!*end) break;
    line = end + 1;
  }
  *width = static_cast<int32_t>(w + 0.5f) + 6;
  *height = static_cast<int32_t>(h + 0.5f) + 4;
}

void workArea(RECT* r) {
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, r, 0)) {
    r->left = r->top = 0;
    r->right = GetSystemMetrics(SM_CXSCREEN);
    r->bottom = GetSystemMetrics(SM_CYSCREEN);
  }
}

void showTip() {
  int32_t width = 0, height = 0;
  TipInfo& tip = gTips.tip;
  bool sized = false;
  if (gTipProc) {
    tip.extra[0] = tip.extra[1] = 0;
    sized = gTipProc(tip.window, 4, &tip) != 0;
    width = tip.extra[0];
    height = tip.extra[1];
  }
  if (!sized) {
    GraphicsPort port = nullptr;
    const DeviceRect screen{0, 0, 100, 2000};
    gpNewPortForDC(&port, &screen, nullptr);
    if (port) {
      const GraphicsPort previous = gpGetPort();
      gpSetPort(port);
      measureTip(&width, &height);
      gpDisposePort(port);
      if (previous) gpSetPort(previous);
    }
  }
  POINT p = gTips.lastPoint;
  HWND from = tip.window ? GetParent(tip.window) : nullptr;
  if (!from || !dlgIsToolkitControl(tip.window)) from = dlgFrameWindow();
  if (from) ClientToScreen(from, &p);
  RECT area;
  workArea(&area);
  RECT r{p.x, p.y + 19, p.x + width, p.y + 19 + height};
  if (r.bottom > area.bottom) OffsetRect(&r, 0, (p.y - 6 - height) - r.top);
  if (r.right > area.right - 3) OffsetRect(&r, (area.right - 3) - r.right, 0);
  if (r.left < area.left) OffsetRect(&r, area.left - r.left, 0);
  if (r.top < area.top) OffsetRect(&r, 0, area.top - r.top);
  SetWindowPos(gTips.tipWindow, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(gTips.tipWindow, nullptr, TRUE);
  UpdateWindow(gTips.tipWindow);
}

}  // namespace

TipState* appGetTipState() { return &gTips; }

void dlgInitTipState() {
  std::memset(&gTips, 0, sizeof gTips);
  gTips.tip.id = kNoTip;
  gTips.enabled = 1;
  gTipProc = nullptr;
}

void dlgEndTips() {
  if (gTips.tipWindow && IsWindow(gTips.tipWindow)) {
    if (dlgServices().detachTipWindow) dlgServices().detachTipWindow(gTips.tipWindow);
    DestroyWindow(gTips.tipWindow);
  }
  gTips.tipWindow = nullptr;
  if (HWND frame = dlgFrameWindow()) KillTimer(frame, kTipTimerId);
}

void dlgHideTip() {
  if (gTips.tipWindow && IsWindow(gTips.tipWindow)) ShowWindow(gTips.tipWindow, SW_HIDE);
  gTips.tip.id = kNoTip;
  gTips.tip.window = nullptr;
  gTips.tip.text[0] = 0;
  gTips.tip.flags = 0;
  gTips.lastMoveTime = 0;
  gTips.shownTime = 0;
  gTipProc = nullptr;
}

HWND dlgTipOwner() { return gTips.tip.id == kNoTip ? nullptr : gTips.tip.window; }

void dlgTrackTip(HWND control, POINT point) {
  if (!gTips.enabled || timersSuspended()) return;
  DeviceRect rect;
  dlgGetControlRect(control, &rect);
  const bool inside = point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
  TipProc proc = nullptr;
  if (!inside || !dlgCallControlProc(control, kCtlEventTipProc, &proc, dlgGetControlRefCon(control)) || !proc) {
    dlgHideTip();
    return;
  }
  TipInfo hit{};
  hit.window = control;
  hit.area = rect;
  hit.id = dlgGetWindowId(control);
  takeHit(hit, proc, point);
}

void dlgUpdateTip(POINT framePoint) {
  if (!gTips.enabled || timersSuspended()) return;
  const auto& s = dlgServices();
  HWND window = s.windowFromPoint ? s.windowFromPoint(framePoint) : nullptr;
  WindowTipAreas* areas = window && s.windowTipAreas ? s.windowTipAreas(window) : nullptr;
  if (!areas || !areas->entries) {
    dlgHideTip();
    return;
  }
  POINT p = framePoint;
  if (HWND frame = dlgFrameWindow()) MapWindowPoints(frame, window, &p, 1);
  const auto* entries = memHandleAs<TipAreaEntry>(areas->entries);
  const uint32_t count = memGetHandleSize(areas->entries) / sizeof(TipAreaEntry);
  for (uint32_t i = 0; i < count; ++i) {
    const TipAreaEntry& e = entries[i];
    if (p.x < e.area.left || p.x >= e.area.right || p.y < e.area.top || p.y >= e.area.bottom) continue;
    TipInfo hit{};
    hit.window = window;
    hit.area = e.area;
    hit.id = e.id;
    if (e.id < 0 && areas->tipProc) {
      hit.extra[0] = p.x;
      hit.extra[1] = p.y;
      if (areas->tipProc(window, 6, &hit)) {
        if (hit.id == kNoTip) continue;
        hit.area = e.area;
      } else {
        hit.id = e.id;
      }
    }
    takeHit(hit, areas->tipProc, framePoint);
    return;
  }
  dlgHideTip();
}

void dlgTipTimerTick() {
  const bool alive = gTips.tip.window && IsWindow(gTips.tip.window);
  switch (dlgTipTimerStep(&gTips, dlgTicks(), alive)) {
    case TipStep::show: showTip(); break;
    case TipStep::hide:
      if (gTips.tipWindow) ShowWindow(gTips.tipWindow, SW_HIDE);
      break;
    default: break;
  }
}

Result dlgResetWindowTips(HWND window) {
  if (!gTips.enabled) return resOk;
  dlgHideTip();
  const auto& s = dlgServices();
  if (WindowTipAreas* areas = s.windowTipAreas ? s.windowTipAreas(window) : nullptr) {
    if (areas->entries) memDisposeHandle(areas->entries);
    areas->entries = nullptr;
    if (areas->tipProc) areas->tipProc(window, 2, nullptr);
  }
  return resOk;
}

void dlgDisposeTipRecord(WindowTipAreas* record) {
  if (!record) return;
  if (record->entries) memDisposeHandle(record->entries);
  record->entries = nullptr;
}

void dlgPaintTip(HWND tipWindow) {
  TipInfo& tip = gTips.tip;
  if (tip.id < 0 && tip.id != kNoTip && (!gTipProc || gTipProc(tip.window, 5, &tip))) return;
  GraphicsPort port = vwGetWindowPort(tipWindow);
  bool own = false;
  if (!port) {
    if (gpNewWindowPort(&port, tipWindow) != resOk || !port) return;
    own = true;
  }
  const GraphicsPort previous = gpGetPort();
  gpSetPort(port);
  RGBColor16 back, fore;
  sysGetSystemColour(21, &back);
  sysGetSystemColour(20, &fore);
  gpSetBackColor(&back);
  gpSetForeColor(&fore);
  RECT client;
  GetClientRect(tipWindow, &client);
  DeviceRect r{client.top, client.left, client.bottom, client.right};
  gpEraseRect(&r);
  r = DeviceRect{r.top + 2, r.left + 2, r.bottom - 2, r.right - 2};
  const char16_t* line = tip.text;
  int32_t baseline = r.top + 10;
  for (int index = 0;; ++index) {
    const char16_t* end = line;
    while (*end && *end != '\r') ++end;
    const bool bold = (tip.flags & kTipAllBold) || ((tip.flags & kTipFirstLineBold) && index == 0);
    gpSetInterfaceFont(bold ? 12 : 11);
    gpMoveTo(r.left, baseline);
    if (end > line) gpDrawTextW(line, static_cast<int32_t>(end - line));
    if (!*end) break;
    line = end + 1;
    baseline += 15;
  }
  gpReleasePort(port);
  if (own) gpDisposeWindowPort(port, tipWindow);
  if (previous && previous != port) gpSetPort(previous);
}
