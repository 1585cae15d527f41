// Modal dialogs from templates, driven by keyboard input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/controls/dialog_template.h"
#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

namespace {

// Builds dialog templates in memory, runs them as dialogs and feeds them keys through a Script
// while the modal loop is running. runForm points g_form at the caller's result and blocks until
// formProc has copied the controls' contents there and ended the dialog. Since g_form is one
// shared pointer, forms run one at a time. Further tests cover the return of focus to an owner,
// item helpers, damaged templates, message boxes and the line breaking their text depends on.
constexpr int kEdit = 100, kCheck = 101, kList = 102;

// The class is given by its predefined ordinal: 0x80 is a button, 0x81 an edit and 0x83 a list
// box. Position and size are in dialog units, not pixels.
ctl::DialogItemTemplate item(WORD cls, DWORD style, int id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                             const char16_t* text = u"") {
  ctl::DialogItemTemplate it;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.id = static_cast<DWORD>(id);
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.className.isOrdinal = true;
  it.className.ordinal = cls;
  it.text.text = text;
  return it;
}

// The order of the items is also the tab order, which the Tab test relies on. The ampersand in the
// check box text makes T its mnemonic.
std::vector<uint8_t> formTemplate() {
  ctl::DialogTemplateData t;
  // DS_SETFONT says that a point size and a face name follow in the template; without it a reader
  // would not expect them.
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 200;
  t.cy = 120;
  t.title = u"Form";
  t.pointSize = 8;
  t.face = u"MS Shell Dlg";
  t.items.push_back(item(0x81, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEdit, 8, 8, 120, 12));
  t.items.push_back(item(0x80, WS_TABSTOP | BS_AUTO3STATE, kCheck, 8, 24, 120, 10, u"&Three states"));
  t.items.push_back(item(0x83, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kList, 8, 38, 120, 50));
  t.items.push_back(item(0x80, WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 140, 8, 50, 14, u"OK"));
  t.items.push_back(item(0x80, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 140, 26, 50, 14, u"Cancel"));
  return ctl::writeDialogTemplate(t);
}

// The start values 99 and -2 are neither a check state nor a list box answer (no selection is -1),
// so a form that never reported its contents can be told apart.
struct FormResult {
  std::string text;
  UINT check = 99;
  int listSel = -2;
  std::vector<UINT> checkStates;
  std::vector<int> focusOrder;
  std::vector<UINT> subclassSaw;
  HWND dialog = nullptr;
  bool subclass = false;
};

// Borrowed from the running test. It must be set before the dialog is created, because
// WM_INITDIALOG already writes through it.
FormResult* g_form = nullptr;
WNDPROC g_editProc = nullptr;

LRESULT subclassedEdit(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN || m == WM_CHAR) {
    // Both kinds of message share one list: characters are stored as they are, key presses with
    // 0x10000 added. The letter x gives 0x10058 for its key and 0x78 for its character.
    g_form->subclassSaw.push_back(m == WM_CHAR ? static_cast<UINT>(w) : 0x10000u + static_cast<UINT>(w));
    if (m == WM_CHAR && w == 'x') return 0;  // the subclass eats every 'x'
  }
  // Everything but the eaten 'x' goes on to the edit's own procedure, saved when the dialog was
  // initialised. It is called through CallWindowProcA because the saved value need not be a plain
  // function address.
  return CallWindowProcA(g_editProc, h, m, w, l);
}

INT_PTR formProc(HWND h, UINT m, WPARAM w, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      g_form->dialog = h;
      for (const char* s : {"alpha", "beta", "gamma"}) SendDlgItemMessageA(h, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      if (g_form->subclass)
        g_editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(GetDlgItem(h, kEdit), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclassedEdit)));
      // TRUE lets the dialog manager put the focus on the first tab stop, the edit, so the scripts
      // can type at once.
      return TRUE;
    case WM_COMMAND:
      // List box notifications arrive as WM_COMMAND too, so only the two button ids end the form.
      // The contents are read before EndDialog, while the controls still exist.
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
        char buf[64];
        GetDlgItemTextA(h, kEdit, buf, sizeof buf);
        g_form->text = buf;
        g_form->check = IsDlgButtonChecked(h, kCheck);
        g_form->listSel = static_cast<int>(SendDlgItemMessageA(h, kList, LB_GETCURSEL, 0, 0));
        EndDialog(h, LOWORD(w));
      }
      return TRUE;
    default: return FALSE;
  }
}

int focusId() { return GetDlgCtrlID(GetFocus()); }

INT_PTR runForm(FormResult& r, std::vector<std::function<void()>> steps) {
  g_form = &r;
  // The template bytes and the script are locals that must last until the modal call returns. The
  // script has to exist before that call, since nothing after it runs while the dialog is open.
  const auto bytes = formTemplate();
  Script script(std::move(steps));
  return DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, formProc, 0);
}

}  // namespace

TEST(Dialog, KeyboardFillsTheFormAndReturnGivesOk) {
  FormResult r;
  // The handle is read when the step runs, not when the script is built; by then WM_INITDIALOG has
  // filled it in.
  auto recordCheck = [&] { r.checkStates.push_back(IsDlgButtonChecked(r.dialog, kCheck)); };
  const INT_PTR result = runForm(
      r, {[] { typeText("hello"); }, [] { pressKey(VK_TAB, u'\t'); },
          [] { pressKey(VK_SPACE, u' '); }, recordCheck, [] { pressKey(VK_SPACE, u' '); }, recordCheck,
          [] { pressKey(VK_SPACE, u' '); }, recordCheck, [] { pressKey(VK_SPACE, u' '); }, recordCheck,
          [] { pressKey(VK_TAB, u'\t'); }, [] { pressKey(VK_DOWN); }, [] { pressKey(VK_DOWN); },
          [] { pressKey(VK_RETURN, u'\r'); }});
  // Return is pressed while the list box has the focus, so it is the default button, OK, that
  // answers.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(r.text, "hello");
  // Each space moves the check box one state on, from unchecked to checked, indeterminate and back
  // to unchecked. The fourth press therefore ends on checked. In the list the first Down selects
  // item 0 and the second item 1.
  EXPECT_EQ(r.checkStates, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
  EXPECT_EQ(r.check, BST_CHECKED);
  EXPECT_EQ(r.listSel, 1);  // "beta"
}

TEST(Dialog, EscapeGivesCancel) {
  FormResult r;
  EXPECT_EQ(runForm(r, {[] { typeText("abc"); }, [] { pressKey(VK_ESCAPE, 27); }}), IDCANCEL);
  // formProc collects the fields for Cancel as well as for OK, so the typed text is there even
  // after Escape.
  EXPECT_EQ(r.text, "abc");
}

TEST(Dialog, TabWalksTheTabOrderAndShiftTabWalksBack) {
  FormResult r;
  auto note = [&] { r.focusOrder.push_back(focusId()); };
  // The first note comes before any key and records where the focus starts.
  std::vector<std::function<void()>> steps{note};
  for (int i = 0; i < 5; ++i) {
    steps.push_back([] { pressKey(VK_TAB, u'\t'); });
    steps.push_back(note);
  }
  steps.push_back([] {
    usrInjectKey(VK_SHIFT, true);
    pressKey(VK_TAB, u'\t');
    usrInjectKey(VK_SHIFT, false);
  });
  steps.push_back(note);
  steps.push_back([] { pressKey(VK_ESCAPE, 27); });
  runForm(r, steps);
  // Five Tabs visit the other four controls and wrap round to the edit; Shift+Tab then wraps back
  // to Cancel. With the starting focus that makes seven entries.
  EXPECT_EQ(r.focusOrder, (std::vector<int>{kEdit, kCheck, kList, IDOK, IDCANCEL, kEdit, IDCANCEL}));
}

namespace {
// What the owner's child is typed.
std::string g_typed;
WNDPROC g_childProc = nullptr;
// Records characters only, then passes every message on to the procedure the child had before.
LRESULT typingChild(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHAR) g_typed += static_cast<char>(w);
  return CallWindowProcA(g_childProc, h, m, w, l);
}
}  // namespace

// A modal dialog that ends hands the activation back to the window it disabled, and the keyboard to the child
// that had it: the next key reaches that child, not a window that is gone.
TEST(Dialog, TheOwnerHasTheKeyboardAgainWhenTheDialogEnds) {
  HWND frame = makeFrame("Owner");
  HWND child = CreateWindowExA(0, "CtlTestFrame", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, frame, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  g_childProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(typingChild)));
  const auto bytes = formTemplate();
  // Each case opens its own modal window over the frame and closes it with a key. The Script is a
  // local of the lambda, so it lasts exactly as long as the modal call it drives.
  const struct {
    const char* how;
    std::function<INT_PTR()> run;
    INT_PTR answer;
  } cases[] = {
      {"Return in a dialog", [&] {
         FormResult r;
         g_form = &r;
         Script script({[] { pressKey(VK_RETURN, u'\r'); }});
         return DialogBoxIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), frame, formProc, 0);
       }, IDOK},
      {"Escape in a message box", [&] {
         Script script({[] { pressKey(VK_ESCAPE, 27); }});
         return static_cast<INT_PTR>(MessageBoxA(frame, "Go on?", "Question", MB_OKCANCEL));
       }, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The focus is set again for each case, so the check afterwards does not depend on how the
    // previous one ended.
    SetFocus(child);
    ASSERT_EQ(GetFocus(), child);
    EXPECT_EQ(c.run(), c.answer);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), child);
    // Clearing here drops the previous case's letter and anything typed while the modal window was
    // open. No modal loop runs any more, so pump has to deliver the key.
    g_typed.clear();
    pressKey('K', u'k');
    pump();
    EXPECT_EQ(g_typed, "k") << "the key after the dialog reaches the child that had the keyboard";
  }
  DestroyWindow(frame);
}

TEST(Dialog, SubclassedEditSeesKeysBeforeTheControl) {
  FormResult r;
  r.subclass = true;
  runForm(r, {[] { typeText("axb"); }, [] { pressKey(VK_RETURN, u'\r'); }});
  EXPECT_EQ(r.text, "ab");
  // The subclass saw every key and character, the eaten 'x' among them.
  std::vector<UINT> chars;
  for (UINT v : r.subclassSaw)
    if (v < 0x10000) chars.push_back(v);
  // Key presses were filtered out by their added 0x10000. The 'x' is in this list although it
  // never reached the edit, whose text is "ab".
  EXPECT_EQ(chars, (std::vector<UINT>{'a', 'x', 'b'}));
  // Three letters give at least three key presses and three characters; the closing Return may add
  // more.
  EXPECT_GE(r.subclassSaw.size(), 6u);
}

TEST(Dialog, MnemonicClicksItsButton) {
  FormResult r;
  runForm(r, {[] { pressKey(VK_TAB, u'\t'); }, [&] { r.checkStates.push_back(IsDlgButtonChecked(r.dialog, kCheck)); },
              [] {
                // Alt is held down around the T so that it counts as the mnemonic of "&Three
                // states". The state is recorded before and after, which shows that the key
                // clicked the box.
                usrInjectKey(VK_MENU, true);
                pressKey('T', u't');
                usrInjectKey(VK_MENU, false);
              },
              [&] { r.checkStates.push_back(IsDlgButtonChecked(r.dialog, kCheck)); },
              [] { pressKey(VK_ESCAPE, 27); }});
  EXPECT_EQ(r.checkStates, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED}));
}

TEST(Dialog, ItemHelpersAndDefaultId) {
  const auto bytes = formTemplate();
  // This dialog is modeless and its procedure leaves every message unhandled, so the answers below
  // come from the default dialog handling and no script is needed.
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
                                      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(d);
  // The low word holds the id of the default button and the high word the flag saying that there
  // is one.
  EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  SendMessageA(d, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(SendMessageA(d, DM_GETDEFID, 0, 0))), IDCANCEL);
  // Changing the default id must also change the button itself: Cancel now reports that it is the
  // default push button.
  EXPECT_EQ(SendDlgItemMessageA(d, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);

  // The cast turns -42 into 4294967254; the TRUE argument makes the call treat it as signed and
  // write "-42".
  EXPECT_TRUE(SetDlgItemInt(d, kEdit, static_cast<UINT>(-42), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, kEdit, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  // The values sit at the limits: 4294967295 is the largest UINT and one more fails, while
  // 2147483648 is one above the largest signed int. Spaces around a number are accepted, letters
  // after it are not. A failure returns 0, which only the flag tells apart from a real zero.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {{" 17 ", FALSE, TRUE, 17}, {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0},
               {"-1", FALSE, FALSE, 0},  {"2147483648", TRUE, FALSE, 0},          {"12a", TRUE, FALSE, 0},
               {"", TRUE, FALSE, 0}};
  for (const auto& c : cases) {
    SetDlgItemTextA(d, kEdit, c.text);
    EXPECT_EQ(GetDlgItemInt(d, kEdit, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  EXPECT_TRUE(CheckDlgButton(d, kCheck, BST_INDETERMINATE));
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), BST_INDETERMINATE);
  EXPECT_FALSE(GetDlgItem(d, 9999));
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, kList)), kList);

  // Four horizontal and eight vertical units are the average width and the height of a character
  // in the dialog's font. Characters are taller than wide, so the mapped bottom must exceed the
  // mapped right without fixing any pixel values.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(d, &units));
  EXPECT_GT(units.right, 0);
  EXPECT_GT(units.bottom, units.right);
  EXPECT_FALSE(MapDialogRect(GetDlgItem(d, kList), &units));  // not a dialog
  DestroyWindow(d);
}

TEST(Dialog, ClonedDialogClassRunsDialogs) {
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "#32770", &wc));
  // The copied class keeps the window procedure and extra bytes of the standard dialog class,
  // which the dialog functions need. Only the style, name and instance are changed.
  wc.style |= CS_OWNDC;
  wc.lpszClassName = "ClonedDialogClass";
  wc.hInstance = nullptr;
  ASSERT_TRUE(RegisterClassA(&wc));
  ctl::DialogTemplateData t;
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 100;
  t.cy = 50;
  t.className.text = u"ClonedDialogClass";
  t.items.push_back(item(0x80, WS_TABSTOP, IDOK, 10, 10, 40, 14, u"OK"));
  const auto bytes = ctl::writeDialogTemplate(t);
  FormResult r;
  g_form = &r;
  Script script({[] { pressKey(VK_RETURN, u'\r'); }});
  // The lambda captures nothing, as it must to convert to a plain dialog procedure, and so reports
  // through g_form. The class name is taken at initialisation because the window is gone once the
  // call returns.
  const INT_PTR res = DialogBoxIndirectParamA(
      nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
      [](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        char cls[64];
        if (m == WM_INITDIALOG) {
          GetClassNameA(h, cls, sizeof cls);
          g_form->text = cls;
        }
        if (m == WM_COMMAND) EndDialog(h, LOWORD(w));
        return m == WM_INITDIALOG || m == WM_COMMAND;
      },
      0);
  EXPECT_EQ(res, IDOK);
  EXPECT_EQ(r.text, "ClonedDialogClass");
}

TEST(Dialog, BrokenTemplatesFailCleanly) {
  const auto good = formTemplate();
  // Cut at every length: never a dialog, never a crash.
  for (size_t n = 0; n < good.size() - 1; n += 3) {
    // The lengths tried are 0, 3, 6 and so on. The reader is told n, not the size of the vector,
    // so the added byte lies outside what it may use.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    cut.resize(n + 1, 0);  // keep the buffer non-empty
    ctl::DialogTemplateData t;
    EXPECT_FALSE(ctl::readDialogTemplate(cut.data(), n, &t)) << n;
  }
  // A count far above the items present.
  std::vector<uint8_t> lying = good;
  // The item count is a 16-bit field after the two 32-bit style fields, at offset 8. It now claims
  // 65535 items where five are present.
  lying[8] = 0xFF;
  lying[9] = 0xFF;
  std::string why;
  ctl::DialogTemplateData t;
  EXPECT_FALSE(ctl::readDialogTemplate(lying.data(), lying.size(), &t, &why));
  EXPECT_NE(why.find("more items"), std::string::npos);
  // A missing template gives -1, the failure value, which cannot be mistaken for a button id.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, nullptr, nullptr, 0), -1);
}

TEST(MessageBox, AnswersTheButtonPressed) {
  Script script({[] { pressKey(VK_TAB, u'\t'); }, [] { pressKey(VK_RETURN, u'\r'); }});
  // OK/Cancel with the second button as default; Tab moves from Cancel to OK.
  EXPECT_EQ(MessageBoxA(nullptr, "A problem with the dialog stack has occured.", "Error",
                        MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION),
            IDOK);
  Script escape({[] { pressKey(VK_ESCAPE, 27); }});
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Question", MB_YESNOCANCEL), IDCANCEL);
  // The plain letter is enough here; Alt is not held down.
  Script yes({[] { pressKey('Y', u'y'); }});
  EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "Question", MB_YESNO), IDYES);
}

TEST(DrawText, WordBreaksComeAfterSpacesAndPathSeparatorsAndNeverOverflow) {
  HDC dc = GetDC(nullptr);
  // Widths and line breaks depend on the font, so measuring and wrapping use the same one. The old
  // font is selected again before the context is released.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  auto widthOf = [&](const std::u16string& t) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  RECT one{0, 0, 1000, 0};
  // DT_CALCRECT only measures and draws nothing. This height of one line is the unit by which the
  // line counts below are checked.
  const int lineHeight = DrawTextW(dc, u"M", 1, &one, DT_CALCRECT | DT_SINGLELINE);
  // The line is as wide as the widest expected line, or as the whole text,
  // and `extra` pixels.
  struct Case {
    std::u16string text;
    bool wholeText;
    int extra;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"alpha beta", true, 0, {u"alpha beta"}},       // fits at its edge
      {u"alpha beta", true, -1, {u"alpha", u"beta"}},  // one pixel less: the space breaks
      {u"alpha beta gamma", false, 0, {u"alpha", u"beta", u"gamma"}},
      {u"/home/ann/pictures/harbour.png", false, 0, {u"/home/ann/", u"pictures/", u"harbour.png"}},
      {u"C:\\Images\\Harbour\\north.tif", false, 0, {u"C:\\Images\\", u"Harbour\\", u"north.tif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " " + std::to_string(c.extra));
    int width = 0;
    // The narrowest width that holds every expected line is used, which forces the listed breaks.
    // For a whole-text case the full width replaces it: with 0 extra "alpha beta" stays on one
    // line, with -1 it takes two.
    for (const auto& l : c.lines) width = std::max(width, widthOf(l));
    if (c.wholeText) width = widthOf(c.text);
    width += c.extra;
    RECT r{0, 0, width, 0};
    const int height = DrawTextW(dc, c.text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_LE(r.right, width);
    EXPECT_EQ(height, lineHeight * static_cast<int>(c.lines.size()));
  }
  // A run with no place to break is cut where it must: nothing passes the edge.
  const std::u16string run(200, u'x');
  RECT r{0, 0, 10 * widthOf(u"x"), 0};
  const int height = DrawTextW(dc, run.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_LE(r.right, 10 * widthOf(u"x"));
  // At most ten x fit across the width, so 200 of them need at least 20 lines.
  EXPECT_GE(height, 20 * lineHeight);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

TEST(MessageBox, ALongPathWrapsWithinTheWorkArea) {
  std::u16string path = u"The file ";
  // Adds 30 folders of eight characters each, their last letters running from a to z and then a to
  // d. The text becomes far too long for one line and has many separators to break at.
  for (int i = 0; i < 30; ++i) path += u"/folder" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
  path += u"/harbour.png could not be opened.";
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT box{}, label{};
  std::vector<RECT> labels;
  // This step runs while the message box is open. It stores the rectangles in the test's locals,
  // because the windows no longer exist after MessageBoxW returns.
  Script script({[&] {
    HWND dialog = GetActiveWindow();
    GetWindowRect(dialog, &box);
    // The label: the child whose text is the message.
    HWND text = nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c && !text; c = GetWindow(c, GW_HWNDNEXT)) {
      char16_t got[2048] = {};
      GetWindowTextW(c, got, 2048);
      if (path == got) text = c;
    }
    if (text) GetWindowRect(text, &label);
    if (text) usrWriteWindowPng(dialog, "wrapped-message-box.png");  // kept beside the test
    // Pressed whether or not the label was found; otherwise the box would stay open and the test
    // would never get on.
    pressKey(VK_RETURN, u'\r');
  }});
  EXPECT_EQ(MessageBoxW(nullptr, path.c_str(), u"Open", MB_OK | MB_ICONEXCLAMATION), IDOK);
  EXPECT_GE(box.left, work.left);
  EXPECT_LE(box.right, work.right);
  // The box may take five eighths of the work area's width plus 100 pixels: with a width of 1280
  // that is 800 + 100 = 900.
  EXPECT_LE(box.right - box.left, (work.right - work.left) * 5 / 8 + 100);
  // The whole text fits its label: measured as drawn there, wrapped, it is no wider.
  ASSERT_GT(label.right, label.left);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // Only the width matters on input. DT_CALCRECT sets the height to what the wrapped text needs
  // and widens the rectangle if a word does not fit, so both sides are compared with the label.
  RECT need{0, 0, label.right - label.left, 0};
  DrawTextW(dc, path.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  RECT line{0, 0, 1000, 0};
  DrawTextW(dc, u"M", 1, &line, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_LE(need.right, label.right - label.left);
  EXPECT_LE(need.bottom, label.bottom - label.top);
  // Without at least two lines the checks above could pass with no wrapping at all.
  EXPECT_GE(need.bottom, 2 * line.bottom) << "the path wrapped onto more lines";
}
