// The clipboard and the X CLIPBOARD selection, under an Xvfb of this test
// (skipped without one): another X program's text, file lists and pictures
// are read as CF_UNICODETEXT, CF_HDROP and CF_DIB; what we copy reaches it
// as UTF8_STRING, text/uri-list and image/png, and private formats do not.
#include <thread>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/x11_clipboard.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

namespace {

quorvel::test::Xvfb* g_server = nullptr;

struct X11Clipboard : ::testing::Test {
  static void SetUpTestSuite() {
    unsetenv("QUORVEL_HEADLESS");
    g_server = quorvel::test::Xvfb::forProcess("320x240x24");
    if (g_server->running()) setenv("DISPLAY", g_server->display().c_str(), 1);
  }
  void SetUp() override {
    if (!g_server || !g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::filesystem::path dir;
};

std::string peer(const std::string& args, int* status) {
  FILE* p = popen((std::string(PEER) + " " + args).c_str(), "r");
  std::string out;
  char buf[4096];
  for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int rc = p ? pclose(p) : -1;
  *status = rc >= 0 ? WEXITSTATUS(rc) : -1;
  return out;
}

// A peer that owns the selection with one offer until it loses it.
struct OwningPeer {
  OwningPeer(const std::filesystem::path& file, const std::string& type, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    pipe = popen(("exec " + std::string(PEER) + " own '" + type + "' '" + file.string() + "'").c_str(), "r");
    char line[32] = {};
    ready = pipe && std::fgets(line, sizeof line, pipe) && std::sscanf(line, "ready %d", &pid) == 1;
  }
  ~OwningPeer() {
    if (pid > 0) kill(pid, SIGTERM);  // the peer this test started
    if (pipe) pclose(pipe);
  }
  FILE* pipe = nullptr;
  int pid = 0;
  bool ready = false;
};

HGLOBAL block(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

std::vector<uint8_t> clipboardBytes(UINT format) {
  std::vector<uint8_t> out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(format)) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    out.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

std::u16string wide(const std::vector<uint8_t>& bytes) {
  std::u16string w(bytes.size() / 2, u'\0');
  std::memcpy(w.data(), bytes.data(), w.size() * 2);
  w.resize(std::char_traits<char16_t>::length(w.c_str()));
  return w;
}

// A 3x2 DIB whose pixels all differ (bottom-up rows, no alpha).
std::vector<uint8_t> smallDib() {
  std::vector<uint8_t> dib(40 + 3 * 2 * 4, 0);
  dib[0] = 40;
  dib[4] = 3;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 32;
  for (int i = 0; i < 6; ++i) {
    dib[40 + i * 4] = static_cast<uint8_t>(10 * i);        // blue
    dib[40 + i * 4 + 1] = static_cast<uint8_t>(20 + i);    // green
    dib[40 + i * 4 + 2] = static_cast<uint8_t>(200 - i);   // red
  }
  return dib;
}

TEST_F(X11Clipboard, AnotherProgramsTextAndFilesArePastedAsUnicodeTextAndAFileDrop) {
  {
    OwningPeer text(dir / "text", "UTF8_STRING", "Grüße \xF0\x9F\x93\x81 from X");
    ASSERT_TRUE(text.ready);
    EXPECT_EQ(wide(clipboardBytes(CF_UNICODETEXT)), u"Grüße \U0001F4C1 from X");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    CloseClipboard();
  }
  const std::filesystem::path a = dir / "a b.png", b = dir / "ü.tif";
  OwningPeer files(dir / "list", "text/uri-list",
                   "# two files\r\n" + xexWriteUriList({a.string(), b.string()}) + "http://example.com/x\r\n");
  ASSERT_TRUE(files.ready);
  const std::vector<uint8_t> drop = clipboardBytes(CF_HDROP);
  EXPECT_EQ(xexReadHDrop(drop.data(), drop.size()), (std::vector<std::string>{a.string(), b.string()}));
}

TEST_F(X11Clipboard, AnotherProgramsPngIsPastedAsADib) {
  const std::vector<uint8_t> png = wm::x11DibToPng(smallDib());
  ASSERT_GT(png.size(), 8u);
  OwningPeer picture(dir / "png", "image/png", std::string(png.begin(), png.end()));
  ASSERT_TRUE(picture.ready);
  const std::vector<uint8_t> dib = clipboardBytes(CF_DIB);
  ASSERT_EQ(dib.size(), smallDib().size());
  const std::vector<uint8_t> original = smallDib();
  for (size_t i = 40; i < dib.size(); i += 4) {
    EXPECT_EQ(dib[i], original[i]) << i;
    EXPECT_EQ(dib[i + 1], original[i + 1]) << i;
    EXPECT_EQ(dib[i + 2], original[i + 2]) << i;
  }
}

TEST_F(X11Clipboard, OurCopiesReachOtherProgramsButPrivateFormatsDoNot) {
  const UINT privateFormat = RegisterClipboardFormatA("CF_Q6_RECORD_ID");
  const std::vector<std::string> paths = {(dir / "one.jpg").string(), (dir / "two files.cgm").string()};
  const std::vector<uint8_t> drop = xexWriteHDrop(paths);
  const char16_t text[] = u"copied \u00e9";
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_HDROP, block(drop.data(), drop.size())));
  ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, block(text, sizeof text)));
  ASSERT_TRUE(SetClipboardData(CF_DIB, block(smallDib().data(), smallDib().size())));
  ASSERT_TRUE(SetClipboardData(privateFormat, block("secret", 6)));
  ASSERT_TRUE(CloseClipboard());

  int status = -1;
  const std::string targets = peer("targets", &status);
  ASSERT_EQ(status, 0);
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING", "text/uri-list", "x-special/gnome-copied-files", "image/png"})
    EXPECT_NE(targets.find(std::string(t) + "\n"), std::string::npos) << t << " in\n" << targets;
  EXPECT_EQ(targets.find("CF_Q6"), std::string::npos);
  EXPECT_EQ(peer("get UTF8_STRING", &status), "copied \u00e9");
  EXPECT_EQ(peer("get STRING", &status), "copied \xe9");
  EXPECT_EQ(xexReadUriList(peer("get text/uri-list", &status)), paths);
  const std::string gnome = peer("get x-special/gnome-copied-files", &status);
  EXPECT_EQ(gnome.substr(0, 5), "copy\n");
  const std::string png = peer("get image/png", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(wm::x11PngToDib(reinterpret_cast<const uint8_t*>(png.data()), png.size()).size(), smallDib().size());
  peer("get CF_Q6_RECORD_ID", &status);
  EXPECT_EQ(status, 2) << "a private format is refused";
  // Our own copy reads back from our file, the private format too.
  EXPECT_EQ(clipboardBytes(privateFormat), (std::vector<uint8_t>{'s', 'e', 'c', 'r', 'e', 't'}));

  // Once another program copies and goes, the clipboard is empty, not our old copy.
  {
    OwningPeer other(dir / "other", "UTF8_STRING", "theirs");
    ASSERT_TRUE(other.ready);
    EXPECT_EQ(wide(clipboardBytes(CF_UNICODETEXT)), u"theirs");
  }
  // The owner's going reaches us as an X event of its own: wait for it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int formats = -1;
  bool privateLeft = true;
  do {
    ASSERT_TRUE(OpenClipboard(nullptr));
    privateLeft = IsClipboardFormatAvailable(privateFormat);
    formats = CountClipboardFormats();
    CloseClipboard();
    if (formats == 0 && !privateLeft) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  EXPECT_FALSE(privateLeft);
  EXPECT_EQ(formats, 0);
}

TEST(X11ClipboardPictures, DibAndPngConvertBothWaysAndBadInputGivesNothing) {
  const std::vector<uint8_t> dib = smallDib();
  const std::vector<uint8_t> png = wm::x11DibToPng(dib);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  const std::vector<uint8_t> back = wm::x11PngToDib(png.data(), png.size());
  ASSERT_EQ(back.size(), dib.size());
  for (size_t i = 40; i < dib.size(); i += 4) {
    EXPECT_EQ(back[i], dib[i]);
    EXPECT_EQ(back[i + 3], 0xFF) << "no alpha in the DIB: opaque";
  }
  std::vector<uint8_t> shortDib = dib;
  shortDib.pop_back();
  EXPECT_TRUE(wm::x11DibToPng(shortDib).empty());
  std::vector<uint8_t> eightBit = dib;
  eightBit[14] = 8;
  EXPECT_TRUE(wm::x11DibToPng(eightBit).empty());
  EXPECT_TRUE(wm::x11PngToDib(png.data(), png.size() / 2).empty());
  EXPECT_TRUE(wm::x11PngToDib(nullptr, 0).empty());
}

}  // namespace
