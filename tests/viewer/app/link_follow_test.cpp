// A hotspot's link followed into another document, shown at its named view.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/win32/user/user.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/global_state.h"
#include "viewer/app/link_follow.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/formats.h"
#include "viewer/links/links.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/render/views.h"

namespace {

// Follows a link from one document window to another and checks which window is shown, what it
// displays and what goes to the desktop instead. The suite set-up builds the shared tables, the
// window classes, a frame and its MDI client, then registers the file formats and the link
// follower, which the test relies on. A helper writes the target document to the temporary folder
// and closes its window, so the follower has to load it from disk. Windows the test leaves open
// are closed in the suite tear-down, before the formats are cleared and the frame is destroyed.
class LinkFollow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appClearGlobals();
    tblInitDefaultTables();
    gpInitSharedFonts();
    fntBuildFontList();
    geoSetResolution(96);
    vwClearWindowGlobals();
    // Class registration has to precede the frame's creation below, which names one of these
    // classes.
    ASSERT_TRUE(vwRegisterWindowClasses(nullptr));
    WindowGlobals* g = vwGetWindowGlobals();
    g->frame = CreateWindowExA(0, kFrameClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    CLIENTCREATESTRUCT create{nullptr, 1};
    g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, g->frame,
                                   nullptr, nullptr, &create);
    docInstallModelNeighbours();
    vwInstallDocumentWindows();
    vwRegisterFileFormats();
    linkInstallFollower();
  }
  static void TearDownTestSuite() {
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
    dfileClearFormats();
    DestroyWindow(vwGetWindowGlobals()->frame);
  }
};

// A document with a line and the named view "Detail" of (40, 60)-(60, 70), saved.
std::string saveTarget() {
  HWND w = rndOpenDocumentWindow(nullptr);
  const Point3 a{0, 0, 0}, b{100, 80, 0};
  const StrokeAttributes pen{1, 1, -256};
  layAddObjectToCurrent(w, objNewLine(&a, &b, &pen));
  uint8_t record[kViewRecordFixed] = {};
  // The record starts with its own length in bytes; whatever is not filled in below stays zero.
  const uint32_t length = kViewRecordFixed;
  std::memcpy(record, &length, 4);
  // Six letters and the terminator, two bytes each, make 14 bytes.
  std::memcpy(record + kViewNameOffset, u"Detail", 14);
  // The order is left, top, right, bottom with y pointing up, so the view is 20 wide and 10 high.
  const float rect[4] = {40, 70, 60, 60};
  std::memcpy(record + kViewRectOffset, rect, sizeof rect);
  EXPECT_EQ(linkAddNamedView(w, record), resOk);
  const std::string path = testing::TempDir() + "link-target.dyo";
  FileStream* f = nullptr;
  EXPECT_EQ(fsNewStream(&f, pathFromUtf8(path).c_str()), resOk);
  EXPECT_EQ(fsOpen(f, kOpenWrite, true), resOk);
  EXPECT_EQ(dfileWriteObjectTree(f, w, nullptr), resOk);
  fsClose(f);
  fsDisposeStream(f);
  // With this window closed, following the link cannot simply find the target already open.
  appCloseDocumentView(w, 0);
  return path;
}

// The stages build on one another: the second follow expects the window opened by the first, and
// the URL stage reuses the second's attribute.
TEST_F(LinkFollow, AHotspotsLinkOpensItsTargetAtTheNamedView) {
  const std::string target = saveTarget();
  HWND source = rndOpenDocumentWindow(nullptr);
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, pathFromUtf8(testing::TempDir() + "link-source.dyo").c_str()), resOk);
  // The source needs only a path, whose folder the relative link starts from; nothing is written
  // under that name here.
  docSetFileStream(source, s);
  fsDisposeStream(s);

  // The view's automatic id, relative to the source's folder.
  const std::u16string text = u"link-target.dyo#dyovp_1";
  NamedAttribute entry{};
  std::memcpy(entry.name, u"linkuri", 16);
  entry.type = kAttrLink;
  // The size counts the terminator: 23 characters give (23 + 1) * 2 = 48 bytes.
  ASSERT_EQ(memNewHandle(&entry.value.handle, static_cast<uint32_t>((text.size() + 1) * 2)), resOk);
  std::memcpy(memHandleData(entry.value.handle), text.c_str(), (text.size() + 1) * 2);

  HWND shown = linkFollowHotspotLink(source, &entry);
  memDisposeHandle(entry.value.handle);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, source);
  EXPECT_EQ(vwGetFrontDocumentWindow(), shown);
  char16_t path[kStreamPathChars] = {};
  docGetFilePath(shown, path);
  EXPECT_EQ(pathUtf8(path), target);
  Handle views = nullptr;
  docGetNamedViews(shown, &views);
  ASSERT_EQ(linkCountViews(views), 1);
  ViewRecord view{};
  ASSERT_TRUE(docGetViewRect(shown, &view));
  DeviceRect client{};
  rndGetViewClientRect(shown, false, &client);
  // The smaller ratio lets the whole view fit: a client area of 400 x 300 would give min(20, 30) =
  // 20.
  const double expected = std::min((client.right - client.left) / 20.0, (client.bottom - client.top) / 10.0);
  EXPECT_NEAR(view.scale, expected, 1e-3 * expected);

  // Followed again, the open window is brought to the front, not opened twice.
  vwActivateWindow(source);
  // The copy brings along a handle already disposed of, so it must get a new one before use.
  NamedAttribute again = entry;
  ASSERT_EQ(memNewHandle(&again.value.handle, static_cast<uint32_t>((text.size() + 1) * 2)), resOk);
  std::memcpy(memHandleData(again.value.handle), text.c_str(), (text.size() + 1) * 2);
  EXPECT_EQ(linkFollowHotspotLink(source, &again), shown);
  memDisposeHandle(again.value.handle);
  // The two are the source and the target.
  EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), 2);

  // A URL opens no document here: it goes to the desktop's opener (a
  // stand-in on the PATH that writes down what it was handed).
  namespace fs = std::filesystem;
  const fs::path bin = fs::path(testing::TempDir()) / "opener-bin", said = bin / "said.txt";
  fs::create_directories(bin);
  // A file left by an earlier run would end the wait below at once with old content.
  fs::remove(said);
  {
    std::ofstream script(bin / "xdg-open");
    // The script writes under another name and then renames, so the polling loop never sees a
    // half-written file. Each argument gets its own line, so a split address would show as a
    // shortened first line.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << said.string() << ".part' && mv '" << said.string()
           << ".part' '" << said.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string searched = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + searched).c_str(), 1);
  const std::u16string url = u"http://example.com/x.dyo?a=1&b=$(id)";
  ASSERT_EQ(memNewHandle(&again.value.handle, static_cast<uint32_t>((url.size() + 1) * 2)), resOk);
  std::memcpy(memHandleData(again.value.handle), url.c_str(), (url.size() + 1) * 2);
  EXPECT_EQ(linkFollowHotspotLink(source, &again), nullptr);
  memDisposeHandle(again.value.handle);
  // The opener runs as a separate process, so its output is polled for. After 20 seconds the loop
  // gives up, and the comparison fails on an empty line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(said) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(said);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "http://example.com/x.dyo?a=1&b=$(id)");  // one argument, as written
  // Only web and mail addresses are handed over.
  for (const char16_t* refused : {u"file:///etc/passwd", u"javascript:alert(1)", u"-x http://a", u"http://a\nb",
                                  u"/usr/bin/xterm"})
    EXPECT_FALSE(linkOpenUrl(refused)) << pathUtf8(refused);
  setenv("PATH", searched.c_str(), 1);
}

}  // namespace
