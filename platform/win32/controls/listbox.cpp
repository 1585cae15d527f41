// LISTBOX: single, multiple and extended selection, sorted lists, owner-drawn
// items of fixed and variable height, keyboard and mouse, LBN_ notifications.
#include "platform/win32/controls/listbox.h"

#include <algorithm>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/kernel/kernel.h"

namespace ctl {

// Runs the list box window: handle sorts messages into groups, and the group handlers work on one
// item vector and the indexes cur_, caret_, anchor_ and top_. In a single-selection list cur_ is
// the selection; in multiple and extended lists it is the selected flag of the items, and select
// does nothing. Changes to items, heights or position end in updateScroll and redraw. With
// owner_.notify set, the same class is the list of a combo box: notifications go to that window
// and owner-draw requests to its parent. WM_CREATE sets the row height that geometry, paging and
// hit tests rely on.
bool ListBox::ownerDraw() const { return lbStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// An owner-drawn list without LBS_HASSTRINGS keeps only the caller's value in data; the text of
// its items stays empty.
bool ListBox::hasStrings() const { return !ownerDraw() || (lbStyle() & LBS_HASSTRINGS); }
bool ListBox::multiSel() const { return lbStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool ListBox::extendedSel() const { return lbStyle() & LBS_EXTENDEDSEL; }

int ListBox::defaultHeight() const {
  HDC dc = GetDC(hwnd_);
  // Metrics are those of the font selected in the DC, so the control's font goes in first, and the
  // old one goes back before the release.
  HGDIOBJ old = SelectObject(dc, font());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return std::max<int>(1, tm.tmHeight);
}

// WM_MEASUREITEM to the owner's window; fixed lists ask once, variable lists per item.
int ListBox::measure(int index, ULONG_PTR data) const {
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = owner_.ctlType;
  mi.CtlID = static_cast<UINT>(owner_.notify ? owner_.ctlId : id());
  mi.itemID = static_cast<UINT>(index);
  // The owner answers by writing into mi during the send, so this default stands when it leaves
  // the height alone.
  mi.itemHeight = static_cast<UINT>(defaultHeight());
  mi.itemData = data;
  RECT r = client();
  mi.itemWidth = static_cast<UINT>(r.right - r.left);
  // The list of a combo box asks the parent of the combo, since that is the window that knows the
  // control.
  HWND target = GetParent(owner_.notify ? owner_.notify : hwnd_);
  if (target) SendMessageW(target, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  // The height is held to 1 to 255: an answer of 0 becomes 1 and 400 becomes 255. A height of 0
  // would give a row that itemAt can never hit.
  return std::max<int>(1, static_cast<int>(std::min<UINT>(mi.itemHeight, 255)));
}

// Per-item heights count only in variable lists; elsewhere the index is ignored. 16 stands in
// until a height has been measured.
int ListBox::itemHeightAt(int i) const {
  if ((lbStyle() & LBS_OWNERDRAWVARIABLE) && valid(i)) return items_[static_cast<size_t>(i)].height;
  return fixedHeight_ > 0 ? fixedHeight_ : 16;
}

int ListBox::totalHeight() const {
  int h = 0;
  for (int i = 0; i < count(); ++i) h += itemHeightAt(i);
  return h;
}

// Coordinates are relative to the first shown item, so items above it get negative ones. With rows
// of 16 and top_ = 2, item 4 spans 32 to 48 and item 0 spans -32 to -16.
RECT ListBox::itemRect(int i) const {
  RECT c = client();
  int y = 0;
  if (i >= top_) {
    for (int k = top_; k < i; ++k) y += itemHeightAt(k);
  } else {
    for (int k = i; k < top_; ++k) y -= itemHeightAt(k);
  }
  return RECT{0, y, c.right, y + itemHeightAt(i)};
}

// The search starts at top_, so a negative y and a y below the last item both answer -1.
int ListBox::itemAt(int y) const {
  int top = 0;
  for (int i = top_; i < count(); ++i) {
    const int h = itemHeightAt(i);
    if (y >= top && y < top + h) return i;
    top += h;
  }
  return -1;
}

// Counts whole rows only: a client height of 50 with rows of 16 gives 3. The floor of 1 lets
// paging move even when a single item is taller than the window.
int ListBox::visibleRows() const {
  const RECT c = client();
  int h = 0, n = 0;
  for (int i = top_; i < count(); ++i) {
    h += itemHeightAt(i);
    if (h > c.bottom) break;
    ++n;
  }
  return std::max(1, n);
}

void ListBox::updateScroll() {
  // A list made with WS_VSCROLL shows its bar while there is something to scroll.
  if (!vscroll_) return;
  // The range is in items, not pixels. 100 items with 10 visible give 0 to 99 and a page of 10, so
  // the thumb stops at 90.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count() - 1),
                static_cast<UINT>(visibleRows()), top_, 0};
  if (lbStyle() & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

// Going up jumps straight to the item. Going down moves one row at a time, because with variable
// heights visibleRows changes with top_. The test top_ < i ends the loop when the item itself does
// not fit.
void ListBox::ensureVisible(int i) {
  if (!valid(i)) return;
  if (i < top_) top_ = i;
  else
    while (i >= top_ + visibleRows() && top_ < i) ++top_;
  updateScroll();
}

void ListBox::sendNotify(WORD code) const {
  // A combo box needs these codes for its own work, so they are sent to it whether or not
  // LBS_NOTIFY is set.
  if (owner_.notify) {
    SendMessageW(owner_.notify, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(hwnd_));
    return;
  }
  if (style() & LBS_NOTIFY) notify(code);
}

void ListBox::setCaret(int i) {
  if (!valid(i)) return;
  caret_ = i;
  ensureVisible(i);
  redraw();
}

// An index out of range clears the selection but leaves the caret where it was. LBN_SELCHANGE goes
// out only when asked for and only when cur_ really changed, so selections set by message stay
// silent.
void ListBox::select(int index, bool notifyChange) {
  if (multiSel()) return;
  const int old = cur_;
  cur_ = valid(index) ? index : -1;
  if (cur_ >= 0) setCaret(cur_);
  redraw();
  if (notifyChange && old != cur_) sendNotify(LBN_SELCHANGE);
}

// Ends may come in either order and beyond the list. On an empty list the call (0, -1) becomes -1
// to 0, and the clamped loop runs zero times.
void ListBox::selectRange(int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  for (int i = std::max(0, a); i <= std::min(b, count() - 1); ++i) items_[static_cast<size_t>(i)].selected = on;
}

int ListBox::insert(int index, LPARAM lParam, bool sorted) {
  Item it;
  if (hasStrings()) {
    it.text = textArg(lParam, callerUnicode());
  } else {
    it.data = static_cast<ULONG_PTR>(lParam);
  }
  if (sorted && hasStrings()) {
    // Equal texts compare as <= 0, so a new item goes behind its equals: "b" put into a, b, c
    // lands at index 2.
    index = 0;
    while (index < count() && compareNoCase(items_[static_cast<size_t>(index)].text, it.text) <= 0) ++index;
  } else if (index < 0 || index > count()) {
    // A negative index appends, while one past the end is refused.
    if (index > count()) return LB_ERR;
    index = count();
  }
  try {
    items_.insert(items_.begin() + index, it);
  } catch (const std::bad_alloc&) {
    sendNotify(LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  // The item is already in the list when the owner is asked, so the index it receives is a real
  // one.
  if (lbStyle() & LBS_OWNERDRAWVARIABLE) items_[static_cast<size_t>(index)].height = measure(index, it.data);
  // An item at or behind the new one moves down by one, and cur_ moves along to keep the same item
  // selected. The count test leaves the caret at 0 when the first item arrives.
  if (cur_ >= index) ++cur_;
  if (caret_ >= index && count() > 1) ++caret_;
  updateScroll();
  redraw();
  return index;
}

// The search begins after start and wraps round, so start itself is tried last: with 5 items and
// start 3 the order is 4, 0, 1, 2, 3. A start of -1, or one out of range, begins at item 0.
int ListBox::find(int start, const std::u16string& s, bool exact) const {
  const int n = count();
  if (n == 0) return LB_ERR;
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const Item& it = items_[static_cast<size_t>(i)];
    if (!hasStrings()) return LB_ERR;
    if (exact ? equalNoCase(it.text, s) : startsNoCase(it.text, s)) return i;
  }
  return LB_ERR;
}

// Single lists select the item and multiple lists toggle it. Extended lists follow the modifiers:
// plain selects just this item, ctrl toggles it, and shift selects from the anchor. A click on no
// item arrives as -1 and is dropped here.
void ListBox::clickAt(int index, bool shift, bool ctrl) {
  if (!valid(index)) return;
  if (!multiSel()) {
    select(index, true);
    return;
  }
  if (!extendedSel()) {
    auto& it = items_[static_cast<size_t>(index)];
    it.selected = !it.selected;
  } else if (shift && anchor_ >= 0) {
    // The anchor stays put on shift, so the range can be drawn anew: with the anchor at 2, a click
    // on 5 selects 2 to 5 and a following one on 0 selects 0 to 2. With ctrl held as well, the
    // earlier selection is kept.
    if (!ctrl) selectRange(0, count() - 1, false);
    selectRange(anchor_, index, true);
  } else if (ctrl) {
    auto& it = items_[static_cast<size_t>(index)];
    it.selected = !it.selected;
    anchor_ = index;
  } else {
    selectRange(0, count() - 1, false);
    items_[static_cast<size_t>(index)].selected = true;
    anchor_ = index;
  }
  setCaret(index);
  sendNotify(LBN_SELCHANGE);
}

LRESULT ListBox::onKey(int vk) {
  if (count() == 0) return 0;
  // -1 means no selection yet. From there both Up and Down lead to item 0, and Page Down counts
  // from 0.
  const int from = multiSel() ? caret_ : (cur_ < 0 ? -1 : cur_);
  int to = from;
  switch (vk) {
    case VK_UP: to = std::max(0, from - 1); break;
    case VK_DOWN: to = std::min(count() - 1, from + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count() - 1; break;
    case VK_PRIOR: to = std::max(0, from - visibleRows()); break;
    case VK_NEXT: to = std::min(count() - 1, std::max(0, from) + visibleRows()); break;
    case VK_SPACE:
      // In an extended list Space passes ctrl as true, so it toggles the caret item without
      // clearing the others.
      if (multiSel()) clickAt(caret_, false, !extendedSel() ? false : true);
      return 0;
    default: return 0;
  }
  if (to == from && from >= 0) return 0;
  if (!multiSel()) {
    select(to, true);
  } else if (extendedSel()) {
    clickAt(to, GetKeyState(VK_SHIFT) < 0, false);
  } else {
    // In a multiple-selection list the arrows move only the caret; Space does the selecting.
    setCaret(to);
  }
  return 0;
}

void ListBox::drawItem(HDC dc, int i, RECT r, UINT action, UINT state) const {
  // -1 is the empty selection field of a combo box: the owner is still asked to
  // draw it (item id -1, no data); there is no text of ours to draw.
  static const Item kNoItem{};
  const bool valid = i >= 0 && static_cast<size_t>(i) < items_.size();
  const Item& it = valid ? items_[static_cast<size_t>(i)] : kNoItem;
  if (ownerDraw()) {
    DRAWITEMSTRUCT di{};
    di.CtlType = owner_.ctlType;
    di.CtlID = static_cast<UINT>(owner_.notify ? owner_.ctlId : id());
    di.itemID = valid ? static_cast<UINT>(i) : static_cast<UINT>(-1);
    di.itemAction = action;
    di.itemState = state;
    // The owner gets the window being drawn on, which can differ from the list itself when
    // owner_.item is set.
    di.hwndItem = owner_.item ? owner_.item : hwnd_;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = it.data;
    HWND target = GetParent(owner_.notify ? owner_.notify : hwnd_);
    // The owner paints during this send; di lives on the stack and is gone afterwards.
    if (target) SendMessageW(target, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  const bool sel = state & ODS_SELECTED;
  if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  const COLORREF old = SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT
                                                        : (IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
  if (!it.text.empty()) TextOutW(dc, r.left + 2, r.top, it.text.c_str(), static_cast<int>(it.text.size()));
  SetTextColor(dc, old);
  if (state & ODS_FOCUS) DrawFocusRect(dc, &r);
}

LRESULT ListBox::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return 0;
  HGDIOBJ oldFont = SelectObject(dc, font());
  const RECT c = client();
  // The list of a combo box takes the system window colour; a list of its own gets its brush
  // through WM_CTLCOLORLISTBOX.
  HBRUSH bg = owner_.notify ? GetSysColorBrush(COLOR_WINDOW) : colorBrush(dc, WM_CTLCOLORLISTBOX);
  // The whole client area is filled here because WM_ERASEBKGND answers 1 without painting.
  FillRect(dc, &c, bg);
  for (int i = top_; i < count(); ++i) {
    const RECT r = itemRect(i);
    // Rows run downwards, so the first one that starts below the client area ends the work.
    if (r.top >= c.bottom) break;
    const Item& it = items_[static_cast<size_t>(i)];
    const bool sel = multiSel() ? it.selected : i == cur_;
    UINT state = (sel ? ODS_SELECTED : 0) | (IsWindowEnabled(hwnd_) ? 0 : ODS_DISABLED);
    if (i == caret_ && focused()) state |= ODS_FOCUS;
    drawItem(dc, i, r, ODA_DRAWENTIRE, state);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd_, &ps);
  return 0;
}

// A fixed owner-drawn list asks once, with item 0 and no data. Other lists use the font height,
// which in a variable list serves only indexes without an item.
void ListBox::remeasure() {
  fixedHeight_ = (lbStyle() & LBS_OWNERDRAWFIXED) ? measure(0, 0) : defaultHeight();
}

// The group handlers treat their last message as the default case, so they depend on this routing.
// A message added to a group here needs its own case there; in onContents, for example, it would
// otherwise run as LB_SETITEMDATA.
LRESULT ListBox::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_GETDLGCODE:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_SETFONT:
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return onWindow(msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL: return onMouse(msg, wParam, lParam);
    case WM_VSCROLL: return onVScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
    case WM_KEYDOWN: return onKey(static_cast<int>(wParam));
    case WM_CHAR: return onChar(wParam);
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA: return onContents(msg, wParam, lParam);
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
    case LB_GETCARETINDEX:
    case LB_SETCARETINDEX:
    case LB_GETANCHORINDEX:
    case LB_SETANCHORINDEX: return onSelection(msg, wParam, lParam);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: return onSearch(msg, wParam, lParam);
    case LB_GETTOPINDEX:
    case LB_SETTOPINDEX:
    case LB_GETITEMRECT:
    case LB_GETITEMHEIGHT:
    case LB_SETITEMHEIGHT:
    case LB_ITEMFROMPOINT:
    case LB_SETTABSTOPS:
    case LB_SETHORIZONTALEXTENT:
    case LB_GETHORIZONTALEXTENT: return onLayout(msg, wParam, lParam);
    default: return Control::handle(msg, wParam, lParam);
  }
}

// Creation, painting, font, size and focus.
LRESULT ListBox::onWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // Remembered from creation because showing or hiding a scroll bar can change the WS_VSCROLL
      // bit of the live style.
      vscroll_ = style() & WS_VSCROLL;
      remeasure();
      updateScroll();
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: return paint();
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      Control::handle(msg, wParam, lParam);
      // An owner-drawn list keeps the height its owner gave; only rows drawn here follow the font.
      if (!ownerDraw()) fixedHeight_ = defaultHeight();
      return 0;
    case WM_SIZE: updateScroll(); return 0;
    default:  // WM_SETFOCUS, WM_KILLFOCUS
      redraw();
      sendNotify(msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
  }
}

// Clicks pick items; a click in a combo box's list ends the drop-down.
LRESULT ListBox::onMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
      // The list of a combo box does not take the focus when clicked.
      if (!owner_.comboList) SetFocus(hwnd_);
      clickAt(itemAt(p.y), wParam & MK_SHIFT, wParam & MK_CONTROL);
      return 0;
    case WM_LBUTTONUP:
      if (owner_.comboList) {
        const RECT c = client();
        // The press has already selected the item; the release only tells the combo how to close.
        // Letting go outside the client area or below the last item counts as a cancel.
        sendNotify(PtInRect(&c, p) && itemAt(p.y) >= 0 ? kListCloseUp : kListCloseCancel);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (itemAt(p.y) >= 0) sendNotify(LBN_DBLCLK);
      return 0;
    default: {  // WM_MOUSEWHEEL: the user's lines a notch
      const int d = usrWheelLines(static_cast<SHORT>(HIWORD(wParam)), wheelCarry_, visibleRows());
      if (!d) return 0;
      top_ = std::clamp(top_ + d, 0, std::max(0, count() - 1));
      updateScroll();
      redraw();
      return 0;
    }
  }
}

LRESULT ListBox::onVScroll(WORD request, int thumb) {
  int t = top_;
  switch (request) {
    case SB_LINEUP: --t; break;
    case SB_LINEDOWN: ++t; break;
    case SB_PAGEUP: t -= visibleRows(); break;
    case SB_PAGEDOWN: t += visibleRows(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: t = thumb; break;
    case SB_TOP: t = 0; break;
    case SB_BOTTOM: t = count(); break;
    default: return 0;
  }
  // The clamp also settles the overshooting requests: SB_BOTTOM asks for count(), and with 20
  // items and 6 visible rows that becomes 14.
  top_ = std::clamp(t, 0, std::max(0, count() - visibleRows()));
  updateScroll();
  redraw();
  return 0;
}

// Typing selects the next item that starts with what was typed within a second.
LRESULT ListBox::onChar(WPARAM ch) {
  if (!hasStrings() || ch < 0x20) return 0;
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to 0.
  if (now - typedAt_ > 1000) typed_.clear();
  typedAt_ = now;
  typed_ += static_cast<char16_t>(ch);
  // find begins one past its start. With cur_ = 3 a first letter therefore looks from item 4 on,
  // while a longer prefix looks from item 3, so the current item may go on matching.
  int hit = find(multiSel() ? caret_ - 1 : cur_ - (typed_.size() > 1 ? 1 : 0), typed_, false);
  if (hit < 0 && typed_.size() > 1) {
    // When the longer text matches nothing, the last character starts a new search behind the
    // current item. Typing one letter again and again thus steps through the items that begin with
    // it.
    typed_ = typed_.substr(typed_.size() - 1);
    hit = find(multiSel() ? caret_ : cur_, typed_, false);
  }
  if (hit >= 0) {
    if (multiSel()) setCaret(hit);
    else select(hit, true);
  }
  return 0;
}

// Adding, removing and reading items.
LRESULT ListBox::onContents(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case LB_ADDSTRING: return insert(-1, lParam, lbStyle() & LBS_SORT);
    case LB_INSERTSTRING: return insert(i, lParam, false);
    case LB_DELETESTRING:
      if (!valid(i)) return LB_ERR;
      items_.erase(items_.begin() + i);
      // The erase comes first, so count() is already the new number in the clamps below. Deleting
      // the selected item clears the selection; deleting one before it shifts cur_ down by one.
      if (cur_ == i) cur_ = -1;
      else if (cur_ > i) --cur_;
      if (caret_ >= count()) caret_ = std::max(0, count() - 1);
      if (top_ >= count()) top_ = std::max(0, count() - 1);
      updateScroll();
      redraw();
      return count();
    case LB_RESETCONTENT:
      items_.clear();
      cur_ = -1;
      caret_ = top_ = 0;
      anchor_ = -1;
      updateScroll();
      redraw();
      return 0;
    case LB_GETCOUNT: return count();
    case LB_GETTEXT:
      if (!valid(i) || !lParam) return LB_ERR;
      if (!hasStrings()) {
        *reinterpret_cast<ULONG_PTR*>(lParam) = items_[static_cast<size_t>(i)].data;
        return sizeof(ULONG_PTR);
      }
      // LB_GETTEXT carries no buffer size, so the caller must bring a buffer that is large enough,
      // as told by LB_GETTEXTLEN.
      return textOut(items_[static_cast<size_t>(i)].text, lParam, -1, callerUnicode());
    case LB_GETTEXTLEN:
      if (!valid(i)) return LB_ERR;
      if (!hasStrings()) return sizeof(ULONG_PTR);
      return textLength(items_[static_cast<size_t>(i)].text, callerUnicode());
    case LB_GETITEMDATA:
      if (!valid(i)) return LB_ERR;
      return static_cast<LRESULT>(items_[static_cast<size_t>(i)].data);
    default:  // LB_SETITEMDATA
      if (!valid(i)) return LB_ERR;
      items_[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
  }
}

// The selection, the caret and the anchor; a single-selection list has no
// selection ranges.
LRESULT ListBox::onSelection(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case LB_SETCURSEL:
      if (multiSel()) return LB_ERR;
      select(i, false);
      // Passing -1 clears the selection and still answers LB_ERR, so that result does not mean the
      // call did nothing.
      return valid(i) ? i : LB_ERR;
    case LB_GETCURSEL:
      // A list with several selections has no current item, so the caret is answered.
      if (multiSel()) return caret_ < count() ? caret_ : LB_ERR;
      return cur_;
    case LB_SETSEL: {
      if (!multiSel()) return LB_ERR;
      const int idx = static_cast<int>(lParam);
      // Index -1 stands for the whole list and leaves the anchor alone; a single item becomes the
      // new anchor.
      if (idx == -1) selectRange(0, count() - 1, wParam != 0);
      else if (valid(idx)) {
        items_[static_cast<size_t>(idx)].selected = wParam != 0;
        anchor_ = idx;
      } else {
        return LB_ERR;
      }
      redraw();
      return 0;
    }
    case LB_GETSEL:
      if (!valid(i)) return LB_ERR;
      return multiSel() ? (items_[static_cast<size_t>(i)].selected ? 1 : 0) : (i == cur_ ? 1 : 0);
    case LB_GETSELCOUNT:
      if (!multiSel()) return LB_ERR;
      return std::count_if(items_.begin(), items_.end(), [](const Item& it) { return it.selected; });
    case LB_GETSELITEMS: {
      if (!multiSel() || !lParam) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the number of ints the caller's buffer holds, and copying stops there.
      for (int k = 0; k < count() && n < i; ++k)
        if (items_[static_cast<size_t>(k)].selected) out[n++] = k;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!multiSel()) return LB_ERR;
      // Both ends are packed into one lParam as 16-bit words, so this message reaches no index
      // above 65535.
      selectRange(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)), wParam != 0);
      redraw();
      return 0;
    case LB_SELITEMRANGEEX: {
      if (!multiSel()) return LB_ERR;
      const int a = i, b = static_cast<int>(lParam);
      // The order of the ends picks the action: 2 and 5 select items 2 to 5, while 5 and 2
      // deselect them.
      if (a <= b) selectRange(a, b, true);
      else selectRange(b, a, false);
      redraw();
      return 0;
    }
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX:
      if (!valid(i)) return LB_ERR;
      setCaret(i);
      return 0;
    case LB_GETANCHORINDEX: return anchor_;
    default:  // LB_SETANCHORINDEX
      if (!valid(i)) return LB_ERR;
      anchor_ = i;
      return 0;
  }
}

LRESULT ListBox::onSearch(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
  const std::u16string text = textArg(lParam, callerUnicode());
  const int hit = find(start, text, msg == LB_FINDSTRINGEXACT);
  // In a multiple or extended list LB_SELECTSTRING only answers the match and selects nothing.
  if (msg == LB_SELECTSTRING && hit >= 0 && !multiSel()) select(hit, false);
  return hit;
}

// Scrolling position, item geometry and the extents.
LRESULT ListBox::onLayout(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
      // Index 0 is accepted on an empty list, where it is the only sensible top.
      if (!valid(i) && !(i == 0 && count() == 0)) return LB_ERR;
      top_ = std::max(0, i);
      updateScroll();
      redraw();
      return 0;
    case LB_GETITEMRECT:
      // On an empty list item 0 yields the rectangle that a first row would take.
      if (!lParam || (!valid(i) && !(i == 0 && count() == 0))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = itemRect(i);
      return 1;
    case LB_GETITEMHEIGHT: return itemHeightAt(i);
    case LB_SETITEMHEIGHT: {
      const int h = LOWORD(static_cast<uintptr_t>(lParam));
      if (h <= 0 || h > 255) return LB_ERR;
      if (lbStyle() & LBS_OWNERDRAWVARIABLE) {
        if (!valid(i)) return LB_ERR;
        items_[static_cast<size_t>(i)].height = h;
      } else {
        fixedHeight_ = h;
      }
      updateScroll();
      redraw();
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      const int hit = itemAt(GET_Y_LPARAM(lParam));
      // Only y is tested. The high word is 1 when no item lies there, and the low word then names
      // the last item, or 0 in an empty list.
      return hit < 0 ? MAKELONG(static_cast<WORD>(std::max(0, count() - 1)), 1) : MAKELONG(static_cast<WORD>(hit), 0);
    }
    case LB_SETTABSTOPS: return TRUE;
    default: return 0;  // LB_SETHORIZONTALEXTENT, LB_GETHORIZONTALEXTENT: no horizontal scrolling
  }
}

void registerListBoxClass() {
  // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS, and LBN_DBLCLK depends on it.
  // Both class names run the same code; what sets a combo's list apart is owner_.
  registerControlClass("ListBox", controlProc<ListBox>, CS_DBLCLKS, nullptr, -1);
  registerControlClass("ComboLBox", controlProc<ListBox>, CS_DBLCLKS, nullptr, -1);
}

}  // namespace ctl
