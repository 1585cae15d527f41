// Resources compiled from fixtures/test_resources.qrc into this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_blob.h"
#include "platform/win32/kernel/kernel.h"
#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

namespace {
HINSTANCE self() { return GetModuleHandleA(nullptr); }

// A blob of one string resource, as a module's compiled resources hold it.
std::vector<uint8_t> stringBlob(uint16_t id, const std::u16string& text) {
  std::vector<uint8_t> entries, bytes(text.size() * 2);
  std::memcpy(bytes.data(), text.data(), bytes.size());
  ctl::ResourceKey type, name;
  type.ordinal = 6;  // RT_STRING
  name.ordinal = id;
  ctl::appendBlobEntry(entries, type, name, bytes);
  return ctl::finishBlob(std::move(entries), 1);
}
}  // namespace

// A module unloaded and loaded again registers a new copy of its blob (at
// another address when the loader puts it elsewhere): its strings are the new
// copy's, and nothing reads the old one.
TEST(Resources, AModuleLoadedAgainReadsItsNewBlobAndNotTheOneThatWent) {
  static const char anchor = 0;  // an address of this program, as a module's blob is of its module
  auto first = std::make_unique<std::vector<uint8_t>>(stringBlob(777, u"first copy"));
  ctlRegisterResources(&anchor, first->data(), first->size());
  char16_t w[64];
  ASSERT_EQ(LoadStringW(self(), 777, w, 64), 10);
  EXPECT_EQ(std::u16string(w), u"first copy");
  HRSRC held = FindResourceA(self(), MAKEINTRESOURCEA(777), RT_STRING);
  ASSERT_TRUE(held);
  // The module goes: its blob with it.
  ctlUnregisterResources(&anchor);
  std::fill(first->begin(), first->end(), 0xEE);
  first.reset();
  EXPECT_EQ(LoadStringW(self(), 777, w, 64), 0);
  EXPECT_EQ(LoadResource(self(), held), nullptr) << "a handle of the old blob leads nowhere";
  // Loaded again, elsewhere.
  const std::vector<uint8_t> second = stringBlob(777, u"second copy");
  ctlRegisterResources(&anchor, second.data(), second.size());
  ASSERT_EQ(LoadStringW(self(), 777, w, 64), 11);
  EXPECT_EQ(std::u16string(w), u"second copy");
  ctlUnregisterResources(&anchor);
}

TEST(Resources, StringsLoadCutAndFailForMissingIds) {
  char a[64];
  EXPECT_EQ(LoadStringA(self(), 100, a, sizeof a), 5);
  EXPECT_STREQ(a, "Hello");
  EXPECT_EQ(LoadStringA(nullptr, 100, a, sizeof a), 5);  // nullptr is the program
  char16_t w[64];
  EXPECT_EQ(LoadStringW(self(), 101, w, 64), 12);
  EXPECT_EQ(std::u16string(w), u"Grüße, world");
  EXPECT_EQ(LoadStringA(self(), 101, a, sizeof a), 12);
  EXPECT_EQ(static_cast<unsigned char>(a[2]), 0xFCu);  // 'ü' in the ANSI code page
  EXPECT_EQ(LoadStringA(self(), 2048, a, 7), 6);
  EXPECT_STREQ(a, "A long");
  const char16_t* direct = nullptr;
  EXPECT_EQ(LoadStringW(self(), 100, reinterpret_cast<LPWSTR>(&direct), 0), 5);
  EXPECT_EQ(std::u16string(direct, 5), u"Hello");
  std::strcpy(a, "junk");
  EXPECT_EQ(LoadStringA(self(), 4242, a, sizeof a), 0);
  EXPECT_STREQ(a, "");
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadStringA(self(), 100, nullptr, 10), 0);
  EXPECT_EQ(LoadStringA(self(), 0x12345, a, sizeof a), 0);
}

TEST(Resources, MenuTemplateLoads) {
  HMENU m = LoadMenuA(self(), "testmenu");  // names compare without regard to case
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuItemID(m, 1), 103u);
  char text[32];
  GetMenuStringA(m, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  DestroyMenu(m);
  EXPECT_EQ(LoadMenuA(self(), "NoSuchMenu"), nullptr);
}

TEST(Resources, DialogTemplateHasTheWindowsLayout) {
  HRSRC r = FindResourceA(self(), MAKEINTRESOURCEA(200), RT_DIALOG);
  ASSERT_TRUE(r);
  const auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(self(), r)));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->style, 0x80C80080u | DS_SETFONT);
  EXPECT_EQ(t->cdit, 2);
  EXPECT_EQ(t->cx, 160);
  ctl::DialogTemplateData d;
  ASSERT_TRUE(ctl::readDialogTemplate(t, SizeofResource(self(), r), &d));
  EXPECT_EQ(d.title, u"About");
  EXPECT_EQ(d.face, u"MS Shell Dlg");
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[1].id, 1u);
  EXPECT_EQ(d.items[1].className.text, u"Button");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 4, 0u);  // templates start aligned for the code that walks them

  EXPECT_EQ(FindResourceA(self(), MAKEINTRESOURCEA(201), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResourceA(self(), MAKEINTRESOURCEA(1), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

  HWND owner = makeFrame("owner");
  bool ownerEnabled = true;
  Script script({[&] { ownerEnabled = IsWindowEnabled(owner); }, [] { pressKey(VK_RETURN, u'\r'); }});
  EXPECT_EQ(DialogBoxParamA(self(), MAKEINTRESOURCEA(200), owner,
                            [](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                              if (m == WM_COMMAND) EndDialog(h, LOWORD(w));
                              return m == WM_INITDIALOG || m == WM_COMMAND;
                            },
                            0),
            IDOK);
  EXPECT_FALSE(ownerEnabled);  // the owner is disabled while the dialog runs
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
  EXPECT_EQ(DialogBoxParamA(self(), "missing", nullptr, nullptr, 0), -1);
}

TEST(Resources, AcceleratorTurnsCtrlOIntoItsCommand) {
  HACCEL accel = LoadAcceleratorsA(self(), "TestAccel");
  ASSERT_TRUE(accel);
  ACCEL entries[4];
  ASSERT_EQ(CopyAcceleratorTableA(accel, entries, 4), 2);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[1].key, 0x11);  // ^Q as a character

  HWND frame = makeFrame("accel");
  usrInjectKey(VK_CONTROL, true);
  usrInjectKey('O', true, 0x0F);
  usrInjectKey('O', false);
  usrInjectKey(VK_CONTROL, false);
  usrInjectKey('O', true, u'o');  // without Ctrl: no command
  usrInjectKey('O', false);
  MSG m;
  int translated = 0;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorA(frame, accel, &m)) {
      ++translated;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(translated, 1);
  int commands = 0;
  for (const MSG& msg : frameLog())
    if (msg.message == WM_COMMAND) {
      ++commands;
      EXPECT_EQ(msg.wParam, MAKEWPARAM(101, 1));
    }
  EXPECT_EQ(commands, 1);
  EXPECT_TRUE(DestroyAcceleratorTable(accel));
  EXPECT_FALSE(DestroyAcceleratorTable(accel));
  EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(self(), "none"), nullptr);
  DestroyWindow(frame);
}

TEST(Resources, IconsBitmapsAndCursors) {
  HICON icon = LoadIconA(self(), "AppIcon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(LoadIconA(self(), "appicon"), icon);  // loaded once, shared
  HBITMAP bmp = LoadBitmapA(self(), MAKEINTRESOURCEA(2000));
  ASSERT_TRUE(bmp);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(bmp, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 0, 255));
  // The icon's transparent half leaves what was there; its opaque half is red.
  HBITMAP canvas = CreateCompatibleBitmap(GetDC(nullptr), 16, 16);
  SelectObject(mem, canvas);
  RECT all{0, 0, 16, 16};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DrawIconEx(mem, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(mem, 2, 8), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 12, 8), RGB(255, 0, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_TRUE(LoadIconA(nullptr, IDI_EXCLAMATION));
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
  EXPECT_TRUE(LoadCursorA(self(), MAKEINTRESOURCEA(9000)));
  EXPECT_EQ(LoadBitmapA(self(), MAKEINTRESOURCEA(2001)), nullptr);
}
