// Menu layout and drawing in the classic look.
#include "platform/win32/controls/menu_draw.h"

#include <algorithm>

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/fonts/fonts.h"

namespace ctl {
namespace {

// Measures, paints and hit-tests pop-up menus and menu bars from the items of the menu model.
// Layout writes each item's rectangle back into the shared Menu, and painting and hit-testing then
// read those rectangles, so layoutPopup has to run before paintPopup or popupItemAt. The menu bar
// functions lay out again on their own at each call. Pop-up rectangles are in client coordinates,
// bar rectangles in window coordinates. Owner-drawn items are measured and painted by messages to
// the owner window. The window procedure at the end connects pop-up painting to WM_PAINT.
constexpr int kCheckColumn = 18;
constexpr int kArrowColumn = 16;
constexpr int kSeparatorHeight = 8;
constexpr int kBarPadding = 7;

// A stock font belongs to the system, so callers select it and put the old font back but do not
// delete it.
HFONT menuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Without a tab, find answers npos and substr returns the whole text: "Open\tCtrl+O" gives "Open",
// and "Exit" stays "Exit".
std::u16string leftPart(const std::u16string& t) { return t.substr(0, t.find(u'\t')); }
std::u16string rightPart(const std::u16string& t) {
  const size_t tab = t.find(u'\t');
  return tab == std::u16string::npos ? std::u16string() : t.substr(tab + 1);
}

// DT_CALCRECT only measures: it widens the rectangle from left 0, so right is the width. Prefix
// handling stays on, so the "&" of a mnemonic adds no width, as in drawing.
int textWidth(HDC dc, const std::u16string& s) {
  RECT r{0, 0, 0, 0};
  if (s.empty()) return 0;
  DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return r.right;
}

// Width and height go in as 0 and the owner fills them in. The height is raised to at least 1, so
// an item without an owner, or one whose owner leaves the record alone, still takes a row of one
// pixel.
SIZE measureOwnerDrawn(HWND owner, const MenuItem& it) {
  MEASUREITEMSTRUCT mi{ODT_MENU, 0, it.id, 0, 0, it.data};
  if (owner) SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
  return SIZE{static_cast<LONG>(mi.itemWidth), static_cast<LONG>(std::max<UINT>(mi.itemHeight, 1))};
}

// For ODT_MENU the hwndItem field carries the menu handle, not a window, hence the cast. The owner
// paints the whole item, including highlight and check mark, from the state bits passed here.
void drawOwnerDrawn(HWND owner, HMENU menu, const MenuItem& it, HDC dc, bool hot) {
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_MENU;
  di.itemID = it.id;
  di.itemAction = ODA_DRAWENTIRE;
  di.itemState = (hot ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                 ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0);
  di.hwndItem = reinterpret_cast<HWND>(menu);
  di.hDC = dc;
  di.rcItem = it.rect;
  di.itemData = it.data;
  if (owner) SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
}

void drawItemText(HDC dc, const MenuItem& it, RECT r, bool hot) {
  const bool grey = it.disabled();
  SetBkMode(dc, TRANSPARENT);
  auto text = [&](const std::u16string& s, RECT box, UINT align) {
    if (s.empty()) return;
    // Disabled text looks engraved: a light copy one pixel right and down goes first, then the
    // grey text over it. On the highlight bar the light copy is left out and the grey text is
    // drawn alone.
    if (grey && !hot) {
      RECT shadow = box;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &shadow, align | DT_SINGLELINE | DT_VCENTER);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
      SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &box, align | DT_SINGLELINE | DT_VCENTER);
  };
  // Label and shortcut share the row, one aligned left after the check column, the other right
  // before the arrow column. These insets must match the sums in layoutPopup, or the texts
  // overlap.
  RECT left = r, right = r;
  left.left += kCheckColumn;
  right.right -= kArrowColumn;
  text(leftPart(it.text), left, DT_LEFT);
  text(rightPart(it.text), right, DT_RIGHT);
}

}  // namespace

// Works in two passes, because all rows share the width of the widest item: the first finds the
// widths, the second stacks the rectangles. An owner-drawn item is therefore asked for its size
// twice.
SIZE layoutPopup(HMENU menu, HWND owner) {
  auto m = menuOf(menu);
  if (!m) return SIZE{0, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, menuFont());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // A row is as high as the system menu height less one, or the font height plus 4 if that is
  // more: with 20 and 13 it is max(19, 17) = 19.
  const int rowH = std::max<int>(GetSystemMetrics(SM_CYMENU) - 1, tm.tmHeight + 4);
  int leftW = 0, rightW = 0, ownerW = 0;
  for (const auto& it : m->items) {
    if (it.separator()) continue;
    if (it.ownerDraw()) {
      ownerW = std::max<int>(ownerW, measureOwnerDrawn(owner, it).cx);
      continue;
    }
    leftW = std::max(leftW, textWidth(dc, leftPart(it.text)));
    rightW = std::max(rightW, textWidth(dc, rightPart(it.text)));
  }
  // The gap of 16 counts only if some item has a shortcut. With a label of 60 and a shortcut of
  // 40, the width is 18 + 60 + 56 + 16 = 150, and the window is 156 wide with its borders.
  // Owner-drawn widths are compared as they are, without the columns.
  const int width = std::max(ownerW, kCheckColumn + leftW + (rightW ? rightW + 16 : 0) + kArrowColumn);
  const int maxHeight = GetSystemMetrics(SM_CYSCREEN) - 2 * kPopupBorder;
  int y = 0;
  for (auto& it : m->items) {
    int h = it.separator() ? kSeparatorHeight : it.ownerDraw() ? measureOwnerDrawn(owner, it).cy : rowH;
    it.rect = RECT{kPopupBorder, kPopupBorder + y, kPopupBorder + width, kPopupBorder + y + h};
    y += h;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Only the window height is limited to the screen. Items past the limit keep rectangles below
  // the window's edge, where paintPopup stops.
  return SIZE{width + 2 * kPopupBorder, std::min(y, maxHeight) + 2 * kPopupBorder};
}

void paintPopup(HMENU menu, HDC dc, HWND owner) {
  auto m = menuOf(menu);
  if (!m) return;
  HGDIOBJ old = SelectObject(dc, menuFont());
  RECT frame{0, 0, 0, 0};
  // Without a window the frame stays empty, and the loop below ends at its first item.
  if (m->window) GetClientRect(m->window, &frame);
  FillRect(dc, &frame, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    const bool hot = static_cast<int>(i) == m->hot && !it.separator();
    RECT r = it.rect;
    // Rectangles run downwards in item order, so once one starts below the frame, the later ones
    // do too.
    if (r.top >= frame.bottom) break;
    if (it.separator()) {
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    // This comes before the highlight, check mark and arrow, which are left to the owner for such
    // items.
    if (it.ownerDraw()) {
      drawOwnerDrawn(owner, menu, it, dc, hot);
      continue;
    }
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (it.state & MF_CHECKED) {
      const COLORREF c = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
      HPEN pen = CreatePen(PS_SOLID, 1, c);
      HGDIOBJ op = SelectObject(dc, pen);
      const int cx = r.left + 5, cy = (r.top + r.bottom) / 2;
      // Three copies of the same thin stroke, each one pixel lower, make a thick check mark. For
      // r.left 3 and cy 12 the first runs from (8, 11) through (10, 13) to (15, 8), inside the
      // check column.
      for (int d = 0; d < 3; ++d) {
        MoveToEx(dc, cx, cy - 1 + d, nullptr);
        LineTo(dc, cx + 2, cy + 1 + d);
        LineTo(dc, cx + 7, cy - 4 + d);
      }
      // The pen must leave the DC before it is deleted, as GDI does not delete a selected object.
      SelectObject(dc, op);
      DeleteObject(pen);
    }
    drawItemText(dc, it, r, hot);
    if (it.sub) {
      const int ax = r.right - 9, ay = (r.top + r.bottom) / 2;
      POINT tri[3] = {{ax, ay - 4}, {ax, ay + 4}, {ax + 4, ay}};
      HGDIOBJ ob = SelectObject(dc, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      // The null pen keeps Polygon from outlining the arrow in the DC's current pen.
      HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
      Polygon(dc, tri, 3);
      SelectObject(dc, op);
      SelectObject(dc, ob);
    }
  }
  SelectObject(dc, old);
}

// Answers separators and disabled items as well, so the caller has to sort them out; menuBarItemAt
// skips separators itself.
int popupItemAt(HMENU menu, POINT p) {
  auto m = menuOf(menu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (PtInRect(&m->items[i].rect, p)) return static_cast<int>(i);
  return -1;
}

RECT menuBarBand(HWND frame) {
  if (!GetMenu(frame)) return RECT{0, 0, 0, 0};
  RECT wr;
  GetWindowRect(frame, &wr);
  POINT o{0, 0};
  ClientToScreen(frame, &o);
  RECT cr;
  GetClientRect(frame, &cr);
  // The band lies directly above the client area. With the window at (100, 100), the client origin
  // at (104, 142) and a menu height of 20, it starts at left 4 and runs from top 22 to 42.
  const int left = o.x - wr.left, top = o.y - wr.top;
  return RECT{left, top - GetSystemMetrics(SM_CYMENU), left + cr.right, top};
}

// Places the items in one row from left to right without wrapping. A text item gets 7 pixels on
// either side, so a label 30 wide takes 44; text after a tab is not counted.
void layoutMenuBar(HWND frame) {
  HMENU menu = GetMenu(frame);
  auto m = menuOf(menu);
  if (!m) return;
  m->window = frame;
  const RECT band = menuBarBand(frame);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, menuFont());
  int x = band.left;
  for (auto& it : m->items) {
    int w = it.separator() ? 6 : it.ownerDraw() ? measureOwnerDrawn(frame, it).cx
                                                 : textWidth(dc, leftPart(it.text)) + 2 * kBarPadding;
    it.rect = RECT{x, band.top, x + w, band.bottom - 1};
    x += w;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

void paintMenuBar(HWND frame, HDC dc) {
  HMENU menu = GetMenu(frame);
  auto m = menuOf(menu);
  if (!m) return;
  // Laying out first picks up items that were added, removed or renamed since the last paint.
  layoutMenuBar(frame);
  RECT band = menuBarBand(frame);
  FillRect(dc, &band, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, menuFont());
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.separator()) continue;
    const bool hot = static_cast<int>(i) == m->hot;
    if (it.ownerDraw()) {
      drawOwnerDrawn(frame, menu, it, dc, hot);
      continue;
    }
    RECT r = it.rect;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(it.disabled() ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const std::u16string t = leftPart(it.text);
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
}

int menuBarItemAt(HWND frame, POINT p) {
  auto m = menuOf(GetMenu(frame));
  if (!m) return -1;
  layoutMenuBar(frame);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!m->items[i].separator() && PtInRect(&m->items[i].rect, p)) return static_cast<int>(i);
  return -1;
}

namespace {

// The window's extra bytes hold the menu handle at offset 0 and the owner window one pointer
// further on. Both must be stored there before the first WM_PAINT.
LRESULT menuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HMENU menu = reinterpret_cast<HMENU>(GetWindowLongPtrW(hwnd, 0));
      HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, sizeof(void*)));
      if (dc) paintPopup(menu, dc, owner);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Answering 1 skips the background erase, since paintPopup fills the whole client area;
    // erasing too would only flicker.
    case WM_ERASEBKGND: return 1;
    // A click in a pop-up must not take activation away from the window that opened it.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void registerMenuClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = menuWindowProc;
  // Room for the two pointers that menuWindowProc reads.
  wc.cbWndExtra = 2 * sizeof(void*);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "#32768";
  usrRegisterSystemClass(wc, true);
}

}  // namespace ctl
