// The dialog manager: the "#32770" window procedure, DefDlgProc, creating
// dialogs from templates, the modal loop and EndDialog.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/controls_init.h"
#include "platform/win32/controls/dialog_state.h"
#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_store.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

// Turns a dialog template into a window with controls and runs it until it closes. The creation
// entry points lead to createDialog, which makes the window, fills its DialogState, adds the items
// and sends WM_INITDIALOG; the DialogBox forms then pass the window to runModal. dialogWindowProc
// offers messages to the dialog procedure first and falls back to defaultDialogMessage. They share
// a map from window to state, which carries the font, the default id, the last focus and the ended
// flag that EndDialog sets and runModal watches.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
// An in-memory template of unknown size is read no further than this.
constexpr size_t kIndirectTemplateBound = 1 << 20;

// Allocated once and never freed, so the lock and the map below stay valid while static objects
// are destroyed at exit.
std::mutex& statesLock() {
  static auto* m = new std::mutex;
  return *m;
}
// The lock guards the map itself; the fields of a DialogState are read and written without it.
std::map<HWND, std::shared_ptr<DialogState>>& states() {
  static auto* m = new std::map<HWND, std::shared_ptr<DialogState>>;
  return *m;
}

DLGPROC procOf(HWND hwnd) { return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC)); }

// Messages whose answer is the dialog procedure's return value itself, not DWLP_MSGRESULT.
bool answersDirectly(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG || msg == 0x0039 /* WM_COMPAREITEM */ ||
         msg == 0x002E /* WM_VKEYTOITEM */ || msg == 0x002F /* WM_CHARTOITEM */ || msg == 0x0037 /* WM_QUERYDRAGICON */;
}

SIZE baseUnitsOf(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{};
  GetTextExtentPoint32W(dc, kAlphabet, 52, &sz);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The sample has 52 letters, so dividing by 26 gives twice the average width, and the halving
  // rounds it: a width of 338 gives 13, then (13 + 1) / 2 = 7.
  SIZE units{(sz.cx / 26 + 1) / 2, tm.tmHeight};
  // Keeps the units above zero when measuring fails, so dialogs do not collapse to nothing.
  if (units.cx <= 0) units.cx = 6;
  if (units.cy <= 0) units.cy = 13;
  return units;
}

void setDefaultButton(HWND dlg, DialogState& st, int id) {
  // The old button is restyled only if it still reports itself as the default, so a control of
  // another kind never gets BM_SETSTYLE. An id of 0 leaves the dialog without a default.
  if (st.defId && st.defId != id) {
    HWND old = GetDlgItem(dlg, st.defId);
    if (old && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  st.defId = id;
  HWND now = id ? GetDlgItem(dlg, id) : nullptr;
  if (now && (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// What DefDlgProc does for a message the dialog procedure left alone.
LRESULT defaultDialogMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Holding the shared pointer keeps the state alive through the handler, even if a message sent
  // from here destroys the dialog.
  auto st = dialogState(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Sent to the dialog itself, so the dialog procedure can supply the background brush; a null
      // answer falls back to the button face colour.
      HBRUSH b = reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, b ? b : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // A disabled Cancel button blocks closing. Without such a button the command still goes out,
      // with a null control handle.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      if (!st || !st->defId) return 0;
      // The id sits in the low word and DC_HASDEFID in the high word, which lets the caller tell a
      // real id from the plain 0 above.
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(st->defId), DC_HASDEFID));
    case DM_SETDEFID:
      if (st) setDefaultButton(hwnd, *st, static_cast<int>(wParam));
      return TRUE;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETFONT:
      // Setting the same handle again changes nothing, so createDialog can announce its own font
      // without losing ownership of it. A different font belongs to the sender, and the units are
      // measured anew for later MapDialogRect calls.
      if (st && reinterpret_cast<HFONT>(wParam) != st->font) {
        if (st->ownsFont && st->font) DeleteObject(st->font);
        st->font = reinterpret_cast<HFONT>(wParam);
        st->ownsFont = false;
        st->baseUnits = baseUnitsOf(st->font ? st->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
      }
      return 0;
    case WM_ACTIVATE:
      if (!st) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Remembered only when the focus is inside this dialog, to be given back on the next
        // activation.
        if (f && IsChild(hwnd, f)) st->lastFocus = f;
      } else if (st->lastFocus && IsWindow(st->lastFocus)) {
        SetFocus(st->lastFocus);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS: {
      // Focus on the dialog itself is passed on to the last focused control, or to the first tab
      // stop if there is none.
      HWND f = st && st->lastFocus && IsWindow(st->lastFocus) ? st->lastFocus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
      if (f) setDialogFocus(hwnd, f);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target;
      // The low word of lParam selects the meaning of wParam: nonzero makes it the handle of the
      // target, zero makes it a direction, where nonzero means backwards.
      if (LOWORD(static_cast<uintptr_t>(lParam))) target = reinterpret_cast<HWND>(wParam);
      else target = GetNextDlgTabItem(hwnd, dialogChildOf(hwnd, GetFocus()), wParam != 0);
      if (target) setDialogFocus(hwnd, target);
      return 0;
    }
    case WM_NCDESTROY: {
      // WM_NCDESTROY is the last message a window gets, so the font and the map entry are released
      // here; the local pointer keeps the state itself until the return.
      if (st && st->ownsFont && st->font) DeleteObject(st->font);
      dropDialogState(hwnd);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND createItem(HWND dlg, HINSTANCE instance, const DialogItemTemplate& it, HFONT font) {
  std::u16string cls;
  if (it.className.isOrdinal) {
    // An unknown ordinal gives no class name, and the item counts as failed.
    const char16_t* n = standardClassName(it.className.ordinal);
    if (!n) return nullptr;
    cls = n;
  } else {
    cls = it.className.text;
  }
  // A text given as an ordinal is passed on in "#number" form, so 7 becomes "#7".
  std::u16string text = it.text.isOrdinal ? u"#" + widen(std::to_string(it.text.ordinal)) : it.text.text;
  // Dialog units become pixels through the dialog's state, so its baseUnits must be set before the
  // first item is made.
  RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
  MapDialogRect(dlg, &r);
  // The creation data goes to WM_CREATE as a pointer to its size word and bytes.
  std::vector<uint8_t> data;
  if (!it.creationData.empty()) {
    // The size word counts itself: 4 bytes of data make a block of 6 that starts with the value 6.
    const WORD n = static_cast<WORD>(it.creationData.size() + 2);
    data.resize(n);
    std::memcpy(data.data(), &n, 2);
    std::memcpy(data.data() + 2, it.creationData.data(), it.creationData.size());
  }
  // Items are forced to be children whatever the template says; for a child window the menu
  // argument carries the control id.
  HWND h = CreateWindowExW(it.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), text.c_str(), (it.style | WS_CHILD) & ~WS_POPUP,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, dlg,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id & 0xFFFF)), instance,
                           data.empty() ? nullptr : data.data());
  if (!h) return nullptr;
  // Controls keep their template order, which is the tab order.
  SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

HFONT fontOf(const DialogTemplateData& t, bool* owned) {
  *owned = false;
  // Stock fonts are handed out with *owned FALSE, as they must not be deleted by the dialog.
  if (!(t.style & DS_SETFONT) || t.face.empty()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The height below is rounded and negative, which asks for character height instead of cell
  // height: 8 points give (768 + 36) / 72 = 11, stored as -11.
  LOGFONTW lf{};
  // Points at 96 pixels an inch.
  lf.lfHeight = -static_cast<LONG>((static_cast<int>(t.pointSize) * 96 + 36) / 72);
  lf.lfWeight = t.weight ? t.weight : 400;
  lf.lfItalic = t.italic;
  lf.lfCharSet = t.charset;
  // lfFaceName holds 32 units, so a longer name is cut to 31 to leave room for the terminator.
  const size_t n = std::min<size_t>(t.face.size(), 31);
  std::copy(t.face.begin(), t.face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
  lf.lfFaceName[n] = 0;
  HFONT f = CreateFontIndirectW(&lf);
  if (!f) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  *owned = true;
  return f;
}

}  // namespace

// Answers null for a window without an entry and never creates one, which is how EndDialog and
// MapDialogRect recognise a window that is not a dialog.
std::shared_ptr<DialogState> dialogState(HWND hwnd) {
  std::lock_guard g(statesLock());
  auto it = states().find(hwnd);
  return it == states().end() ? nullptr : it->second;
}

// Returns the existing entry if there is one. It runs at WM_NCCREATE and again once createDialog
// has the window, since a template may name a class whose procedure does not come through here.
std::shared_ptr<DialogState> makeDialogState(HWND hwnd) {
  std::lock_guard g(statesLock());
  auto& s = states()[hwnd];
  if (!s) s = std::make_shared<DialogState>();
  return s;
}

// Removes only the map's reference; a caller such as runModal that still holds the pointer can go
// on reading the result.
void dropDialogState(HWND hwnd) {
  std::lock_guard g(statesLock());
  states().erase(hwnd);
}

LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) makeDialogState(hwnd);
  if (DLGPROC proc = procOf(hwnd)) {
    // Cleared before each call, so a procedure that answers TRUE without storing a result yields 0
    // and not the result of an earlier message.
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    const INT_PTR r = proc(hwnd, msg, wParam, lParam);
    if (r) {
      if (answersDirectly(msg)) return r;
      // The procedure may have destroyed the window, and then its words can no longer be read.
      if (!IsWindow(hwnd)) return 0;
      return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
    }
    if (!IsWindow(hwnd)) return 0;
  }
  return defaultDialogMessage(hwnd, msg, wParam, lParam);
}

void registerDialogClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = dialogWindowProc;
  // The extra bytes hold the result, procedure and user words at offsets 0, 8 and 16, 8 bytes
  // each, so 24 of the 30 are used.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kDialogClassName;
  usrRegisterSystemClass(wc, false);
}

// Climbs from a nested window to the direct child of the dialog that contains it, as from the edit
// field inside a combo box to the combo box. It gives null when the climb meets a window that is
// not a child, because GetParent would go on to its owner.
HWND dialogChildOf(HWND dialog, HWND hwnd) {
  while (hwnd && GetParent(hwnd) != dialog) {
    if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

void setDialogFocus(HWND dialog, HWND control) {
  (void)dialog;
  if (!control) return;
  // Controls with selectable text get all of it selected, so typing replaces the old contents.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

// Creates a dialog from a read template; hidden when `hidden` (the modal loop shows it).
HWND createDialog(HINSTANCE instance, const DialogTemplateData& t, HWND owner, DLGPROC proc, LPARAM param,
                  bool modal) {
  ensureControlClasses();
  DWORD style = t.style;
  const bool visible = style & WS_VISIBLE;
  // The dialog stays hidden while its items are made and WM_INITDIALOG runs; the remembered flag
  // shows it at the end.
  style &= ~WS_VISIBLE;
  DWORD exStyle = t.exStyle | WS_EX_CONTROLPARENT;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & DS_CONTROL)) {
    // A dialog used as a control inside another one loses its caption, system menu and popup style
    // and becomes a child.
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    exStyle = (exStyle & ~WS_EX_DLGMODALFRAME);
  }
  bool ownsFont = false;
  HFONT font = fontOf(t, &ownsFont);
  const SIZE units = baseUnitsOf(font);

  RECT r{0, 0, t.cx * units.cx / 4, t.cy * units.cy / 8};
  HMENU menu = nullptr;
  // A child window has no menu; CreateWindowEx would take that argument as its id.
  if (!t.menu.empty() && !(style & WS_CHILD)) {
    if (t.menu.isOrdinal) menu = LoadMenuA(instance, MAKEINTRESOURCEA(t.menu.ordinal));
    else menu = LoadMenuW(instance, t.menu.text.c_str());
  }
  // The template gives the client size, and this grows it by the frame, caption and menu to the
  // size of the window.
  AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int x = t.x * units.cx / 4, y = t.y * units.cy / 8;
  if (style & WS_CHILD) {
    // Child dialogs are placed in their parent's client area.
  } else if ((style & DS_CENTER) || t.x == static_cast<SHORT>(0x8000)) {
    // Centres on the owner if there is one, else on the screen: an owner from 100 to 900 and a
    // dialog 300 wide give x = 100 + (800 - 300) / 2 = 350.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindow(owner)) GetWindowRect(owner, &area);
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
  } else if (!(style & DS_ABSALIGN) && owner) {
    // Without DS_ABSALIGN the template position counts from the owner's client corner, so it is
    // shifted to screen coordinates.
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  std::u16string cls = t.className.empty() ? widen(kDialogClassName)
                       : t.className.isOrdinal ? u"#" + widen(std::to_string(t.className.ordinal))
                                               : t.className.text;
  HWND dlg = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style, x, y, w, h, owner, menu, instance, nullptr);
  if (!dlg) {
    // No window took over the font and the menu, so they are freed here. After this point the font
    // is deleted at WM_NCDESTROY through the state.
    if (ownsFont) DeleteObject(font);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  auto st = makeDialogState(dlg);
  st->modal = modal;
  st->font = font;
  st->ownsFont = ownsFont;
  st->baseUnits = units;
  // Stored only once the state is filled. Messages sent during CreateWindowExW therefore do not
  // reach the dialog procedure, while the WM_SETFONT below does.
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (t.style & DS_SETFONT) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const auto& it : t.items) {
    HWND c = createItem(dlg, instance, it, font);
    if (!c && !(t.style & DS_NOFAILCREATE)) {
      // Destroying the dialog also removes the items made so far. The error is set afterwards so
      // that the destruction cannot overwrite it.
      DestroyWindow(dlg);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // The first item that reports itself as a default button wins; later ones do not replace it.
    if (c && !st->defId && (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      st->defId = static_cast<int>(it.id & 0xFFFF);
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  const INT_PTR focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dlg)) return nullptr;
  // A nonzero answer asks for the default focus, which is left alone if the procedure has already
  // put it inside the dialog.
  if (focus && first && !IsChild(dlg, GetFocus())) setDialogFocus(dlg, first);
  if (visible || modal) {
    // A modal dialog ended during WM_INITDIALOG is never shown; runModal then finds `ended` set
    // and returns its result at once.
    if (!modal || !st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  }
  return dlg;
}

HWND createDialogFrom(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                      bool modal) {
  DialogTemplateData t;
  if (!readDialogTemplate(data, size, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return createDialog(instance, t, owner, proc, param, modal);
}

// The owner of a modal dialog that ends is enabled before the dialog hides:
// a hidden active window hands the activation to its owner only when the
// owner takes input, else to no window at all, and the keys would then go
// nowhere until the user clicks a window.
void enableOwner(DialogState& st) {
  HWND owner = st.disabledOwner;
  // Cleared before enabling, so the second call, from runModal after EndDialog, does nothing.
  st.disabledOwner = nullptr;
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
}

INT_PTR runModal(HWND dlg, HWND owner) {
  if (!dlg) return -1;
  // Held for the whole loop, so the result can be read after the window is gone.
  auto st = dialogState(dlg);
  if (!st) return -1;
  // Only an owner that was enabled is disabled and remembered; one disabled by somebody else stays
  // that way when this dialog ends.
  if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    st->disabledOwner = owner;
  }
  const bool idleMsgs = !(GetWindowLongPtrW(dlg, GWL_STYLE) & DS_NOIDLEMSG);
  bool idleSent = false;
  MSG m;
  while (!st->ended && IsWindow(dlg)) {
    // Looks without removing anything. With an empty queue the owner gets one WM_ENTERIDLE per
    // idle period, and the `continue` tests again whether the dialog ended meanwhile.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (owner && idleMsgs && !idleSent) {
        SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
        idleSent = true;
        continue;
      }
    }
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT is posted again so that the outer message loop sees it too; this loop stops, with
      // -1 as its result unless the dialog had ended.
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    idleSent = false;
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  const INT_PTR result = st->ended ? st->result : -1;
  // Covers the ways out that did not pass through EndDialog, such as WM_QUIT or a destroyed
  // window.
  enableOwner(*st);
  // Activation moves to the owner while the dialog still exists, before it is destroyed below.
  if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

}  // namespace ctl

using namespace ctl;

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return createDialogFrom(instance, tmpl, kIndirectTemplateBound, owner, proc, param, false);
}
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateDialogIndirectParamA(instance, tmpl, owner, proc, param);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void* data = findResourceData(instance, name, RT_DIALOG, &size);
  if (!data) return nullptr;
  return createDialogFrom(instance, data, size, owner, proc, param, false);
}
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  // An ordinal name is a number and not a pointer to text, so it is passed on unconverted. The
  // narrowed string lives until the call below returns.
  std::string n = IS_INTRESOURCE(name) ? std::string() : narrow(name);
  return CreateDialogParamA(instance, IS_INTRESOURCE(name) ? reinterpret_cast<LPCSTR>(name) : n.c_str(), owner, proc,
                            param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  HWND dlg = createDialogFrom(instance, tmpl, kIndirectTemplateBound, owner, proc, param, true);
  // -1 reports that no dialog was created, also when its procedure destroyed it during
  // WM_INITDIALOG.
  return dlg ? runModal(dlg, owner) : -1;
}
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return DialogBoxIndirectParamA(instance, tmpl, owner, proc, param);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void* data = findResourceData(instance, name, RT_DIALOG, &size);
  if (!data) return -1;
  HWND dlg = createDialogFrom(instance, data, size, owner, proc, param, true);
  return dlg ? runModal(dlg, owner) : -1;
}
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  std::string n = IS_INTRESOURCE(name) ? std::string() : narrow(name);
  return DialogBoxParamA(instance, IS_INTRESOURCE(name) ? reinterpret_cast<LPCSTR>(name) : n.c_str(), owner, proc,
                         param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto st = dialogState(dialog);
  if (!st) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The window is not destroyed here, since its procedure is usually still running: runModal does
  // that after its loop stops. For a modeless dialog the result is only recorded, and its creator
  // still has to destroy it.
  st->ended = true;
  st->result = result;
  if (st->modal) {
    enableOwner(*st);
    ShowWindow(dialog, SW_HIDE);
  }
  // Wakes the modal loop when it waits.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Runs the whole dialog window procedure, so a class with its own window procedure that passes
  // messages here still gets its DLGPROC called and its state made and dropped.
  return dialogWindowProc(dialog, msg, wParam, lParam);
}
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return dialogWindowProc(dialog, msg, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  auto st = dialogState(dialog);
  if (!st || !rect) {
    SetLastError(st ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const SIZE u = st->baseUnits;
  // Each edge is scaled by itself and rounded toward zero: with 6 pixel units, left 7 and right 57
  // become 10 and 85.
  rect->left = rect->left * u.cx / 4;
  rect->right = rect->right * u.cx / 4;
  rect->top = rect->top * u.cy / 8;
  rect->bottom = rect->bottom * u.cy / 8;
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // Measured once from the stock font and then kept; a dialog with a font of its own can have
  // other units, which MapDialogRect uses.
  static const SIZE u = baseUnitsOf(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy)));
}
