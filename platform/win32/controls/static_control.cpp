// STATIC: text, rectangles and frames, icons and bitmaps.
#include "platform/win32/controls/static_control.h"

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/controls/resource_api.h"

namespace ctl {
namespace {

class Static : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE: {
        // An icon or bitmap static names its image in its text (a resource name).
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        const DWORD t = type();
        if (cs && (t == SS_ICON || t == SS_BITMAP) && cs->lpszName) {
          std::string name;
          if (IS_INTRESOURCE(cs->lpszName)) {
            name.clear();
          } else {
            for (const char16_t* p = cs->lpszName; *p; ++p) name += static_cast<char>(*p);
          }
          LPCSTR n = IS_INTRESOURCE(cs->lpszName) ? reinterpret_cast<LPCSTR>(cs->lpszName) : name.c_str();
          if (!name.empty() && name[0] == '#') n = MAKEINTRESOURCEA(std::atoi(name.c_str() + 1));
          if (t == SS_ICON) image_ = LoadIconA(cs->hInstance, n);
          else image_ = LoadBitmapA(cs->hInstance, n);
        }
        return 0;
      }
      case WM_NCHITTEST: return (style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
      case WM_GETDLGCODE: return DLGC_STATIC;
      case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hwnd_, msg, wParam, lParam);
        redraw();
        return r;
      }
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN:
        if (style() & SS_NOTIFY) notify(STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (style() & SS_NOTIFY) notify(STN_DBLCLK);
        return 0;
      case STM_SETICON:
      case STM_SETIMAGE: {
        HANDLE old = image_;
        image_ = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        redraw();
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETICON:
      case STM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  DWORD type() const { return style() & SS_TYPEMASK; }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ oldFont = SelectObject(dc, font());
    RECT r = client();
    const DWORD t = type();
    HBRUSH bg = colorBrush(dc, WM_CTLCOLORSTATIC);
    switch (t) {
      case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
      case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
      case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
      case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
      case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
      case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
      case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
      case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
      case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
      case SS_ICON:
        FillRect(dc, &r, bg);
        if (image_) DrawIconEx(dc, 0, 0, static_cast<HICON>(image_), 0, 0, 0, nullptr, DI_NORMAL);
        break;
      case SS_BITMAP: {
        FillRect(dc, &r, bg);
        BITMAP bm{};
        if (image_ && GetObjectW(image_, sizeof bm, &bm)) {
          HDC mem = CreateCompatibleDC(dc);
          HGDIOBJ old = SelectObject(mem, image_);
          BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
          SelectObject(mem, old);
          DeleteDC(mem);
        }
        break;
      }
      case SS_OWNERDRAW: {
        DRAWITEMSTRUCT di{ODT_STATIC, static_cast<UINT>(id()), 0, ODA_DRAWENTIRE, 0, hwnd_, dc, r, 0};
        if (HWND p = parent()) SendMessageW(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        break;
      }
      default: {
        FillRect(dc, &r, bg);
        const int n = GetWindowTextLengthW(hwnd_);
        std::u16string s(static_cast<size_t>(n) + 1, u'\0');
        GetWindowTextW(hwnd_, s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        UINT f = (t == SS_CENTER) ? DT_CENTER : (t == SS_RIGHT) ? DT_RIGHT : DT_LEFT;
        if (t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP) f |= DT_SINGLELINE;
        else f |= DT_WORDBREAK;
        if (style() & SS_NOPREFIX) f |= DT_NOPREFIX;
        if (style() & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        SetBkMode(dc, TRANSPARENT);
        if (!enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, s.c_str(), n, &r, f);
        break;
      }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  HANDLE image_ = nullptr;
};

}  // namespace

void registerStaticClass() { registerControlClass("Static", controlProc<Static>, CS_DBLCLKS, nullptr, -1); }

}  // namespace ctl
