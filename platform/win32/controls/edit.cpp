// EDIT: single- and multi-line text entry with selection, a caret, the
// clipboard keys, one step of undo and the EN_ notifications.
#include "platform/win32/controls/edit.h"

#include <algorithm>

#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/edit_buffer.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/kernel/kernel.h"

namespace ctl {
namespace {

// Implements the Edit window class as a message handler over an EditBuffer, which holds the text,
// caret, selection, limit and undo. Typing, cursor keys, the mouse and the editing messages change
// the buffer and then call changedView(), which scrolls the caret into view and asks for a redraw;
// edits to the text get there through changed(), which also notifies the parent. WM_SETTEXT
// instead resets the scroll position itself. Positions are character indices into the whole text,
// and the layout helpers turn them into pixels and back with the control's font, scroll_ and
// firstLine_.
constexpr int kMargin = 1;

class Edit : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE: {
        if (style() & ES_PASSWORD) password_ = u'*';
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) buf_.setText(cs->lpszName);
        return 0;
      }
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<const MSG*>(lParam);
        // Return is claimed from the dialog only when the query comes with the Return key-down
        // itself and the style has ES_WANTRETURN; otherwise the dialog can use it for its default
        // button.
        if (multiline() && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (style() & ES_WANTRETURN))
          code |= DLGC_WANTMESSAGE;
        return code;
      }
      case WM_SETTEXT:
        buf_.setText(textArg(lParam, true));
        scroll_ = 0;
        firstLine_ = 0;
        redraw();
        if (!multiline()) notify(EN_CHANGE);
        return TRUE;
      case WM_GETTEXT: return textOut(buf_.text(), lParam, static_cast<long>(wParam), true);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(buf_.length());
      case WM_PAINT: return paint();
      // paint() fills the whole client area, so erasing first would only add flicker.
      case WM_ERASEBKGND: return 1;
      case WM_SETFOCUS:
        // paint() shows the caret, and without ES_NOHIDESEL the selection too, only with the
        // focus, so both focus changes need a redraw.
        redraw();
        notify(EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        redraw();
        notify(EN_KILLFOCUS);
        return 0;
      case WM_CHAR: return onChar(static_cast<char16_t>(wParam));
      case WM_KEYDOWN: return onKey(static_cast<int>(wParam));
      case WM_LBUTTONDOWN:
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        buf_.moveCaret(posFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), GetKeyState(VK_SHIFT) < 0);
        changedView();
        return 0;
      case WM_MOUSEMOVE:
        if (GetCapture() == hwnd_) {
          buf_.moveCaret(posFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
          changedView();
        }
        return 0;
      case WM_LBUTTONUP:
        if (GetCapture() == hwnd_) ReleaseCapture();
        return 0;
      case WM_MOUSEWHEEL:
        if (!multiline()) return Control::handle(msg, wParam, lParam);  // the parent's
        scrollLines(usrWheelLines(static_cast<SHORT>(HIWORD(wParam)), wheelCarry_, visibleLines()));
        return 0;
      case WM_LBUTTONDBLCLK:
        buf_.setSelection(static_cast<long>(buf_.wordLeft(buf_.caret())), static_cast<long>(buf_.wordRight(buf_.caret())));
        changedView();
        return 0;
      case EM_GETSEL: {
        const DWORD s = static_cast<DWORD>(buf_.selStart()), e = static_cast<DWORD>(buf_.selEnd());
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = e;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(s, 0xFFFF)),
                                             static_cast<WORD>(std::min<DWORD>(e, 0xFFFF))));
      }
      case EM_SETSEL:
        // Going through int makes 0xFFFFFFFF a -1 whatever the widths of WPARAM and long.
        buf_.setSelection(static_cast<long>(static_cast<int>(wParam)), static_cast<long>(static_cast<int>(lParam)));
        changedView();
        return 0;
      case EM_REPLACESEL:
        if (buf_.replaceSelection(filter(textArg(lParam, callerUnicode())), wParam != 0)) changed(false);
        return 0;
      case EM_LIMITTEXT: buf_.setLimit(static_cast<size_t>(wParam)); return 0;
      case EM_GETLIMITTEXT: return static_cast<LRESULT>(buf_.limit());
      case EM_GETLINECOUNT: return static_cast<LRESULT>(multiline() ? buf_.lineCount() : 1);
      case EM_LINEINDEX: {
        // A line of -1 asks for the caret's line; a line the buffer doesn't have is answered with
        // -1.
        const size_t line = static_cast<int>(wParam) < 0 ? buf_.lineFromPos(buf_.caret()) : static_cast<size_t>(wParam);
        const size_t i = buf_.lineIndex(line);
        return i == EditBuffer::npos ? -1 : static_cast<LRESULT>(i);
      }
      case EM_LINELENGTH: {
        if (static_cast<int>(wParam) < 0) return static_cast<LRESULT>(buf_.lineLength(buf_.lineFromPos(buf_.caret())));
        if (wParam > buf_.length()) return 0;
        return static_cast<LRESULT>(buf_.lineLength(buf_.lineFromPos(static_cast<size_t>(wParam))));
      }
      case EM_LINEFROMCHAR: {
        const size_t pos = static_cast<int>(wParam) < 0 ? buf_.selStart() : static_cast<size_t>(wParam);
        return static_cast<LRESULT>(buf_.lineFromPos(pos));
      }
      case EM_GETLINE: return getLine(static_cast<size_t>(wParam), lParam);
      case EM_CANUNDO: return buf_.canUndo();
      case EM_UNDO:
      case WM_UNDO:
        if (!buf_.undo()) return FALSE;
        changed(false);
        return TRUE;
      case EM_EMPTYUNDOBUFFER: buf_.clearUndo(); return 0;
      case EM_GETMODIFY: return buf_.modified();
      case EM_SETMODIFY: buf_.setModified(wParam != 0); return 0;
      case EM_SETREADONLY: {
        const DWORD s = style();
        SetWindowLongPtrW(hwnd_, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~ES_READONLY));
        redraw();
        return TRUE;
      }
      case EM_SETPASSWORDCHAR: password_ = static_cast<char16_t>(wParam); redraw(); return 0;
      case EM_GETPASSWORDCHAR: return password_;
      case EM_SCROLLCARET: changedView(); return TRUE;
      case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(multiline() ? firstLine_ : 0);
      case WM_COPY: copy(); return 0;
      case WM_CUT: cut(); return 0;
      case WM_PASTE: paste(); return 0;
      case WM_CLEAR:
        if (!readOnly() && buf_.replaceSelection(u"")) changed(true);
        return 0;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  bool multiline() const { return style() & ES_MULTILINE; }
  bool readOnly() const { return style() & ES_READONLY; }

  // What typed or pasted text becomes under the style: case, digits, one line.
  std::u16string filter(std::u16string s) const {
    const DWORD st = style();
    for (auto& c : s) {
      if ((st & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      if ((st & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    if (!multiline()) {
      // A single-line control keeps only what stands before the first line break: pasting
      // "ab\r\ncd" inserts "ab".
      const size_t br = s.find_first_of(u"\r\n");
      if (br != std::u16string::npos) s.resize(br);
    }
    return s;
  }

  // The common path after an edit: the view is brought up to date first, then the parent hears
  // EN_UPDATE before EN_CHANGE. The parent may call back into the control from either, so the
  // buffer has to be in its final state by then.
  void changed(bool user) {
    (void)user;
    changedView();
    notify(EN_UPDATE);
    notify(EN_CHANGE);
  }

  void changedView() {
    keepCaretVisible();
    redraw();
  }

  void insert(const std::u16string& s) {
    if (readOnly()) {
      MessageBeep(0);
      return;
    }
    // Worked out before the replacement, which ends the selection. Length 10 with 4 selected, 5
    // inserted and a limit of 10 gives 11, so EN_MAXTEXT follows, after the EN_CHANGE for whatever
    // did go in.
    const bool full = buf_.length() - (buf_.selEnd() - buf_.selStart()) + s.size() > buf_.limit();
    if (buf_.replaceSelection(s)) changed(true);
    if (full) notify(EN_MAXTEXT);
  }

  // Ctrl with a letter arrives here as the codes 1 to 26, and Backspace as 8. Keys that make no
  // character, such as the arrows and Insert, are handled by onKey().
  LRESULT onChar(char16_t c) {
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (c) {
      case 1: buf_.setSelection(0, -1); changedView(); return 0;  // Ctrl+A
      case 3: copy(); return 0;                                   // Ctrl+C
      case 22: paste(); return 0;                                 // Ctrl+V
      case 24: cut(); return 0;                                   // Ctrl+X
      case 26: handle(EM_UNDO, 0, 0); return 0;                   // Ctrl+Z
      case 8:
        if (readOnly()) return 0;
        if (buf_.deleteBackward()) changed(true);
        return 0;
      case u'\r':
      case u'\n':
        // A break is stored as the pair \r\n, whichever of the two characters came in; the Left
        // and Right keys look for that pair to step over it at once.
        if (multiline() && !readOnly()) insert(u"\r\n");
        return 0;
      case u'\t':
        if (multiline() && !ctrl) insert(u"\t");
        return 0;
      default: break;
    }
    if (c < 0x20 || ctrl) return 0;
    // The digit test covers typed characters; filter(), which pasted text also passes, deals with
    // case and line breaks.
    if ((style() & ES_NUMBER) && (c < u'0' || c > u'9')) {
      MessageBeep(0);
      return 0;
    }
    insert(filter(std::u16string(1, c)));
    return 0;
  }

  LRESULT onKey(int vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const size_t caret = buf_.caret();
    const size_t line = buf_.lineFromPos(caret);
    const size_t col = caret - buf_.lineIndex(line);
    auto move = [&](size_t pos) {
      // Plain Left or Right with a selection drops it and goes to its edge on that side instead of
      // moving a step: with 3 to 7 selected, Left gives 3 and Right 7. With Shift or Ctrl the
      // position worked out by the caller stands.
      if (!shift && buf_.hasSelection() && (vk == VK_LEFT || vk == VK_RIGHT) && !ctrl)
        pos = vk == VK_LEFT ? buf_.selStart() : buf_.selEnd();
      buf_.moveCaret(pos, shift);
      changedView();
    };
    switch (vk) {
      case VK_LEFT: {
        if (ctrl) return move(buf_.wordLeft(caret)), 0;
        // The pair \r\n counts as one step, so that the caret doesn't stop between its halves: in
        // "ab\r\ncd" Left goes from 4 to 2, and Right from 2 to 4.
        size_t back = (caret >= 2 && buf_.text()[caret - 1] == u'\n' && buf_.text()[caret - 2] == u'\r') ? 2 : 1;
        move(caret >= back ? caret - back : 0);
        return 0;
      }
      case VK_RIGHT: {
        if (ctrl) return move(buf_.wordRight(caret)), 0;
        const auto& t = buf_.text();
        size_t fwd = (caret + 1 < t.size() && t[caret] == u'\r' && t[caret + 1] == u'\n') ? 2 : 1;
        move(std::min(caret + fwd, t.size()));
        return 0;
      }
      case VK_HOME: move(ctrl ? 0 : buf_.lineIndex(line)); return 0;
      case VK_END: move(ctrl ? buf_.length() : buf_.lineIndex(line) + buf_.lineLength(line)); return 0;
      case VK_UP:
        if (!multiline()) return move(caret > 0 ? caret - 1 : 0), 0;
        // The column is cut to the length of the new line and not remembered: from column 8 to a
        // line of 3 characters the caret lands at 3, and the next step starts from 3.
        if (line > 0) move(buf_.lineIndex(line - 1) + std::min(col, buf_.lineLength(line - 1)));
        return 0;
      case VK_DOWN:
        if (!multiline()) return move(std::min(caret + 1, buf_.length())), 0;
        if (line + 1 < buf_.lineCount()) move(buf_.lineIndex(line + 1) + std::min(col, buf_.lineLength(line + 1)));
        return 0;
      case VK_DELETE:
        if (shift) return cut(), 0;
        if (!readOnly() && buf_.deleteForward()) changed(true);
        return 0;
      case VK_INSERT:
        if (ctrl) copy();
        else if (shift) paste();
        return 0;
      default: return 0;
    }
  }

  void copy() {
    // With a password character set nothing is copied, so the text behind the mask doesn't reach
    // the clipboard. cut() tests for it as well, as it would otherwise delete the selection
    // without a copy.
    if (!buf_.hasSelection() || password_) return;
    clipSetText(hwnd_, buf_.selectedText());
  }

  void cut() {
    if (readOnly() || password_) return;
    copy();
    if (buf_.replaceSelection(u"")) changed(true);
  }

  void paste() {
    std::u16string s;
    if (readOnly() || !clipGetText(hwnd_, &s)) return;
    if (!s.empty()) insert(filter(s));
  }

  LRESULT getLine(size_t line, LPARAM buffer) {
    if (!buffer) return 0;
    const bool wide = callerUnicode();
    // The caller puts the buffer's size in characters into its first WORD, so this is read before
    // the copy overwrites it. No terminating zero is written; the caller goes by the returned
    // count.
    const WORD room = *reinterpret_cast<WORD*>(buffer);
    if (line >= (multiline() ? buf_.lineCount() : 1)) return 0;
    std::u16string s = buf_.line(line);
    if (wide) {
      const size_t n = std::min<size_t>(s.size(), room);
      std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), reinterpret_cast<char16_t*>(buffer));
      return static_cast<LRESULT>(n);
    }
    std::string a = narrow(s);
    const size_t n = std::min<size_t>(a.size(), room);
    std::copy(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), reinterpret_cast<char*>(buffer));
    return static_cast<LRESULT>(n);
  }

  // ---- layout ----------------------------------------------------------------------------
  std::u16string shown(const std::u16string& s) const {
    return password_ ? std::u16string(s.size(), password_) : s;
  }

  int lineHeight(HDC dc) const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return std::max<int>(1, tm.tmHeight);
  }

  int widthOf(HDC dc, const std::u16string& s, size_t n) const {
    if (n == 0) return 0;
    // Measured as shown, so that in a masked text the caret and clicks go by the width of the mask
    // character.
    std::u16string t = shown(s.substr(0, n));
    SIZE sz{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
  }

  // Runs f with the control's font selected and gives back its result. f must return a value,
  // since r can't be void; that is why keepCaretVisible() ends its lambda with return 0. The old
  // font goes back in before the DC is released.
  template <class F>
  auto withDC(F f) const {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font());
    auto r = f(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return r;
  }

  size_t posFromPoint(int x, int y) const {
    return withDC([&](HDC dc) {
      size_t line = 0;
      if (multiline()) {
        // While dragging, y can lie above the window: -30 with a 16-pixel line gives -1, so the
        // line above the first visible one is chosen, and changedView() then scrolls it into view.
        const int l = std::max(0, (y - kMargin) / lineHeight(dc) + static_cast<int>(firstLine_));
        line = std::min(static_cast<size_t>(l), buf_.lineCount() - 1);
      }
      const std::u16string s = buf_.line(line);
      const int target = x - kMargin + scroll_;
      size_t best = 0;
      for (size_t i = 1; i <= s.size(); ++i) {
        // The point goes to the nearest gap between characters: i wins once the point reaches the
        // middle of character i - 1. With 10-pixel characters, 14 gives 1 and 15 gives 2.
        const int mid = (widthOf(dc, s, i - 1) + widthOf(dc, s, i)) / 2;
        if (mid <= target) best = i;
        else break;
      }
      return buf_.lineIndex(line) + best;
    });
  }

  int visibleLines() {
    return withDC([&](HDC dc) {
      const RECT r = client();
      return std::max(1, (r.bottom - r.top) / lineHeight(dc));
    });
  }

  // Moves the first visible line by `lines`, within the text; the caret stays.
  void scrollLines(int lines) {
    const long last = static_cast<long>(buf_.lineCount()) - 1;
    const size_t first = static_cast<size_t>(std::clamp(static_cast<long>(firstLine_) + lines, 0L, std::max(0L, last)));
    if (first == firstLine_) return;
    firstLine_ = first;
    redraw();
  }

  void keepCaretVisible() {
    withDC([&](HDC dc) {
      const RECT r = client();
      const size_t line = buf_.lineFromPos(buf_.caret());
      const int x = widthOf(dc, buf_.line(line), buf_.caret() - buf_.lineIndex(line));
      const int w = r.right - r.left - 2 * kMargin;
      // Jumps a quarter of the width further than needed, so that typing at the edge doesn't
      // scroll with each character: x = 210 in a width of 200 sets scroll_ to 60.
      if (x - scroll_ > w) scroll_ = x - w + w / 4;
      if (x < scroll_) scroll_ = std::max(0, x - w / 4);
      if (multiline()) {
        const int rows = std::max(1, (r.bottom - r.top) / lineHeight(dc));
        if (line < firstLine_) firstLine_ = line;
        if (line >= firstLine_ + static_cast<size_t>(rows)) firstLine_ = line - static_cast<size_t>(rows) + 1;
      }
      return 0;
    });
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ oldFont = SelectObject(dc, font());
    const RECT r = client();
    const bool grey = !enabled() || readOnly();
    HBRUSH bg = colorBrush(dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &r, bg);
    if (!enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const int lh = lineHeight(dc);
    const bool showSel = buf_.hasSelection() && (focused() || (style() & ES_NOHIDESEL));
    const size_t lines = multiline() ? buf_.lineCount() : 1;
    // Kept so that the text after a highlighted part returns to the colour chosen above.
    const COLORREF textColor = GetTextColor(dc);
    for (size_t l = multiline() ? firstLine_ : 0; l < lines; ++l) {
      const int y = kMargin + static_cast<int>(l - (multiline() ? firstLine_ : 0)) * lh;
      if (y > r.bottom) break;
      const std::u16string s = buf_.line(l);
      const std::u16string vis = shown(s);
      const int x0 = kMargin - scroll_;
      if (!vis.empty()) TextOutW(dc, x0, y, vis.c_str(), static_cast<int>(vis.size()));
      if (showSel) {
        const size_t start = buf_.lineIndex(l), end = start + s.size();
        // The part of the selection on this line: 4 to 9 selected and a line from 6 to 11 give 6
        // to 9, painted over the plain text already drawn.
        const size_t a = std::max(buf_.selStart(), start), b = std::min(buf_.selEnd(), end);
        if (a < b) {
          RECT sel{x0 + widthOf(dc, s, a - start), y, x0 + widthOf(dc, s, b - start), y + lh};
          FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
          SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
          const std::u16string part = vis.substr(a - start, b - a);
          TextOutW(dc, sel.left, y, part.c_str(), static_cast<int>(part.size()));
          SetTextColor(dc, textColor);
        }
      }
    }
    if (focused()) {
      const size_t line = buf_.lineFromPos(buf_.caret());
      // After a wheel scroll the caret can stand above the view; line - firstLine_ is unsigned and
      // would wrap there.
      if (!multiline() || line >= firstLine_) {
        const int x = kMargin - scroll_ + widthOf(dc, buf_.line(line), buf_.caret() - buf_.lineIndex(line));
        const int y = kMargin + static_cast<int>(multiline() ? line - firstLine_ : 0) * lh;
        RECT c{x, y, x + 1, y + lh};
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  EditBuffer buf_;
  char16_t password_ = 0;
  int scroll_ = 0;        // pixels scrolled to the left (single line and multi-line)
  size_t firstLine_ = 0;  // first visible line (multi-line)
  int wheelCarry_ = 0;    // a part wheel notch
};

}  // namespace

void registerEditClass() {
  // Without CS_DBLCLKS the window gets no WM_LBUTTONDBLCLK, and a double click would not select a
  // word.
  registerControlClass("Edit", controlProc<Edit>, CS_DBLCLKS, LoadCursorA(nullptr, IDC_IBEAM), -1);
}

}  // namespace ctl
