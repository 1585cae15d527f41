// The clipboard within a process and between processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/kernel/kernel.h"
#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

namespace {

// Tests the clipboard from this process and from a second one, a helper program started through
// popen. runPeer hands its argument string to a shell, gathers all that the helper prints and
// returns its exit code, or -1 when popen fails. putText copies bytes into a movable block and
// gives that block to the clipboard, so it needs the clipboard open. The stored data outlives a
// single test, so tests that put new data there empty the clipboard first.
int runPeer(const std::string& args, std::string* out = nullptr) {
  FILE* p = popen((std::string(HELPER) + " " + args).c_str(), "r");
  if (!p) return -1;
  char buf[256];
  std::string s;
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) s.append(buf, n);
  const int rc = pclose(p);
  if (out) *out = s;
  // pclose returns a wait status rather than the exit code; the macro extracts the number, so a
  // peer that ends with 2 is seen as 2.
  return WEXITSTATUS(rc);
}

void putText(UINT format, const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  // Once this succeeds the block belongs to the system, so it is not freed here. A failed
  // assertion leaves only this function, and the calling test runs on.
  ASSERT_EQ(SetClipboardData(format, h), h);
}

}  // namespace

TEST(Clipboard, DataSetByOneProcessIsReadByAnother) {
  ASSERT_EQ(runPeer("put from-the-peer"), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "from-the-peer");
  GlobalUnlock(h);
  const UINT custom = RegisterClipboardFormatA("Quorvel Test Format");
  // Registered formats start at 0xC000. The peer registered the same name, and both must get the
  // same number for the lookup to find its four bytes.
  ASSERT_GE(custom, 0xC000u);
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));
  HANDLE c = GetClipboardData(custom);
  ASSERT_TRUE(c);
  EXPECT_EQ(GlobalSize(c), 4u);
  EXPECT_EQ(std::memcmp(GlobalLock(c), "\x01\x02\x03\x04", 4), 0);
  GlobalUnlock(c);
  // Unicode text is made from the ANSI text on request.
  HANDLE u = GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(u))), u"from-the-peer");
  GlobalUnlock(u);
  std::vector<UINT> formats;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  // The Unicode text fetched above must not appear: only the two formats the peer stored are
  // listed, in the order it set them.
  EXPECT_EQ(formats, (std::vector<UINT>{CF_TEXT, custom}));

  // Now this process writes and the peer reads.
  EXPECT_TRUE(EmptyClipboard());
  // Thirteen characters and the terminator make 14 bytes. The peer prints with %s, so the zero has
  // to travel too.
  putText(CF_TEXT, "from-the-test", 14);
  EXPECT_TRUE(CloseClipboard());
  std::string got;
  EXPECT_EQ(runPeer("get", &got), 0);
  EXPECT_EQ(got, "from-the-test");
}

TEST(Clipboard, CallsNeedAnOpenClipboard) {
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);  // no rendering on request
  CloseClipboard();
}

TEST(Clipboard, LyingFileAndUnterminatedTextAreHandledSafely) {
  // A clipboard file whose entry claims more bytes than the file holds reads as empty.
  {
    // The inner block closes the stream, which puts the bytes in the file before the clipboard is
    // asked. The size written is 2^40, but only three bytes follow it.
    std::ofstream f(std::string(krnRuntimeDir()) + "/clipboard", std::ios::binary);
    const uint32_t head[] = {0x504C4351, 1, CF_TEXT, 0};
    const uint64_t size = 1ull << 40;
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    f.write(reinterpret_cast<const char*>(&size), sizeof size);
    f.write("abc", 3);
  }
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  // Text without its terminator: a paste reads no further than the block.
  EmptyClipboard();
  const char16_t unterminated[] = {u'p', u'a', u's', u't', u'e'};
  putText(CF_UNICODETEXT, unterminated, sizeof unterminated);
  CloseClipboard();
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  SendMessageA(edit, WM_PASTE, 0, 0);
  char buf[32];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "paste");
  // Copy from an edit puts its selection on the clipboard.
  SendMessageA(edit, EM_SETSEL, 1, 3);
  // The selection from 1 to 3 covers the second and third characters of "paste", hence "as" below.
  SendMessageA(edit, WM_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE t = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(t);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(t)), "as");
  CloseClipboard();
  DestroyWindow(edit);
}

TEST(Clipboard, BitmapsTravelAsDibs) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  // A negative height makes the rows run top-down, so the first DWORD of bits is the top left
  // pixel. The bitmap still reports a height of 2.
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bmp);
  static_cast<DWORD*>(bits)[0] = 0x00123456;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_EQ(SetClipboardData(CF_BITMAP, bmp), bmp);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HBITMAP back = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_TRUE(back);
  BITMAP bm{};
  GetObjectA(back, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, back);
  // The DIB keeps red in bits 16 to 23 while RGB keeps it in the lowest byte, so 0x00123456 must
  // come back as red 0x12, green 0x34, blue 0x56.
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0x12, 0x34, 0x56));
  SelectObject(mem, old);
  DeleteDC(mem);
  CloseClipboard();
  DeleteObject(bmp);
}
