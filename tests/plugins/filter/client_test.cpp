// The viewer client against a scripted viewer in this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "plugins/filter/viewer_commands.h"
#include "plugins/filter/viewer_link.h"
#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_render.h"
#include "plugins/filter/viewer_transport.h"
#include "tests/plugins/filter/fake_viewer.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

void standardPreferences(FakeViewer& viewer) {
  viewer.preferences = {
      {u"default_toolset", u"77"},          {u"default_toolflags", u"2164260864"},
      {u"redlining_fontname", u"Arial"},    {u"redlining_fontsize", u"12"},
      {u"redlining_linewidth", u"0.5000"},  {u"redlining_linecolor", u"1,2,3"},
      {u"redlining_annotation_age", u"-1"}, {u"use_default_printer", u"1"},
      {u"object_behavior", u"2"},           {u"anti_aliasing", u"1"},
  };
}

fs::path temporaryFolder() {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  return fs::path(std::string(folder, n));
}

std::u16string wide(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

TEST(ViewerClient, ConnectsReadsThePreferencesAndSetsTheTool) {
  FakeViewer viewer;
  standardPreferences(viewer);
  viewer.toolSetReply = 99;
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  ASSERT_TRUE(link.isActive());
  const ViewerSession* s = link.session();
  EXPECT_EQ(s->prefs.defaultToolset, 77u);
  EXPECT_EQ(s->prefs.defaultToolflags, 0x81000000u);
  EXPECT_EQ(s->prefs.fontName, u"Arial");
  EXPECT_EQ(s->prefs.fontSize, 12);
  EXPECT_DOUBLE_EQ(s->prefs.lineWidth, 0.5);
  EXPECT_EQ(s->prefs.lineColor[0], 1);
  EXPECT_EQ(s->prefs.lineColor[2], 3);
  EXPECT_EQ(s->prefs.annotationAge, -1);
  EXPECT_EQ(s->prefs.objectBehavior, 2);
  EXPECT_EQ(viewer.count(REQ_CONNECT), 1);
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_GET_PREFERENCE), 10);

  // The tool request carries the preferred tool set and flags; its reply sets the session's.
  ASSERT_EQ(viewer.count(REQ_API_COMMAND, CMD_SET_TOOL), 1);
  const auto all = viewer.received();
  const auto& tool = all.back().record;
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffRecordSize), kCommandRecordSize);
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffArgCount), 1u);
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffToolMask), 77u);
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffToolSet), 77u);
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffToolFlags), 0x81000000u);
  EXPECT_EQ(reqGetWord(tool.data(), kReqOffToolWord), 2u);  // bit 2 of 77
  EXPECT_EQ(s->toolSet, 99u);

  // A second start on an active link makes no new session.
  ViewerSession* before = link.session();
  EXPECT_EQ(link.start(nullptr, nullptr), kSessionOk);
  EXPECT_EQ(link.session(), before);
  EXPECT_EQ(viewer.count(REQ_CONNECT), 1);

  link.stop();
  EXPECT_FALSE(link.isActive());
  EXPECT_EQ(viewer.count(REQ_RESET_VIEW), 1);
  EXPECT_EQ(viewer.count(REQ_CLOSE_VIEW), 1);
}

TEST(ViewerClient, SessionFailuresAnswerTheirCodes) {
  {
    FakeViewer viewer;
    standardPreferences(viewer);
    viewer.version = 0x05000100;
    ViewerSession* session = nullptr;
    EXPECT_EQ(CreateViewerSession(&session, nullptr, nullptr), kSessionBadVersion);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(viewer.count(REQ_QUIT), 1);
  }
  {
    FakeViewer viewer;
    standardPreferences(viewer);
    viewer.preferences.erase(u"object_behavior");
    ViewerSession* session = nullptr;
    EXPECT_EQ(CreateViewerSession(&session, nullptr, nullptr), kSessionNoPreferences);
    EXPECT_EQ(session, nullptr);
  }
  {
    // No viewer window and no program beside this test: nothing to connect to.
    ViewerSession* session = nullptr;
    EXPECT_EQ(CreateViewerSession(&session, nullptr, nullptr), kSessionNoViewer);
    EXPECT_EQ(SendViewerRequest(nullptr, REQ_CONNECT, nullptr, 0), 1);
  }
}

// A runtime folder that cannot be used is the reported cause, not a missing viewer.
TEST(ViewerClient, AnUnusableRuntimeFolderIsTheReportedCause) {
  const fs::path root = quorvel::test::freshDir("linked-runtime");
  fs::create_directory_symlink(quorvel::test::freshDir("elsewhere"), root / "orvik");
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  ::testing::internal::CaptureStderr();
  ViewerSession* session = nullptr;
  const int16_t result = CreateViewerSession(&session, nullptr, nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  EXPECT_EQ(result, kSessionNoViewer);
  EXPECT_NE(said.find("TAVRO_Filter: The runtime folder \"" + (root / "orvik").string() + "\""), std::string::npos)
      << said;
  EXPECT_NE(said.find("symbolic link"), std::string::npos) << said;
}

TEST(ViewerClient, AReplyLengthBeyondTheAreaIsNoReply) {
  FakeViewer viewer;
  standardPreferences(viewer);
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  for (uint32_t length : {0xFFFFFFF0u, 0x80000000u, uint32_t(kSharedMapSize - 3)}) {
    SCOPED_TRACE(length);
    viewer.hostileLength = length;
    std::u16string value = u"stale";
    EXPECT_FALSE(ReadViewerPreference(link.session(), u"anti_aliasing", value));
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(reqGetWord(viewer.view(), 0), 0u);  // cleared all the same
  }
  viewer.hostileLength = 0;
  std::u16string value;
  EXPECT_TRUE(ReadViewerPreference(link.session(), u"anti_aliasing", value));
  EXPECT_EQ(value, u"1");
}

// A session keeps sending to the frame it found; when that frame is gone its
// next request finds the viewer's new frame, and without any it fails.
TEST(ViewerClient, ARequestAfterTheFrameWentReachesTheNewFrame) {
  auto first = std::make_unique<FakeViewer>();
  standardPreferences(*first);
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  const HWND old = link.session()->frame;
  first.reset();
  std::u16string value;
  EXPECT_FALSE(ReadViewerPreference(link.session(), u"anti_aliasing", value));
  FakeViewer second;
  standardPreferences(second);
  second.preferences.insert_or_assign(u"anti_aliasing", std::u16string(1, u'0'));
  ASSERT_TRUE(ReadViewerPreference(link.session(), u"anti_aliasing", value));
  EXPECT_EQ(value, u"0");
  EXPECT_EQ(second.count(REQ_API_COMMAND, CMD_GET_PREFERENCE), 1);
  EXPECT_NE(link.session()->frame, old);
  EXPECT_EQ(link.session()->frame, FindViewerWindow());
}

TEST(ViewerClient, EveryRequestWaitsWhileTheViewerIsBusy) {
  FakeViewer viewer;
  standardPreferences(viewer);
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  // The viewer keeps the area marked busy (every read clears the marker, so it
  // writes it again) for five reads, then marks it idle. An area found cleared
  // says idle, so the stand-in must write again before the client's next read
  // (kBusyPollMs after the last): an attempt in which it may have been too late
  // for that (it last saw the marker longer ago than half that pause) proves
  // nothing and is made again. The area may also hold the viewer's reply by
  // the time the stand-in looks again: only its own marker counts as seen.
  using Clock = std::chrono::steady_clock;
  const auto inTime = std::chrono::milliseconds(kBusyPollMs / 2);
  int clean = 0;
  for (int attempt = 0; attempt < 20 && clean == 0; ++attempt) {
    // Times are taken before the marker is seen and after it is written again,
    // so a pause of this thread anywhere in between counts as late.
    const Clock::time_point start = Clock::now();
    reqPutWord(viewer.view(), 4, kBusyMarker);
    reqPutWord(viewer.view(), 0, 4);
    std::atomic<int> polls{0};
    std::atomic<bool> late{false}, answered{false};
    std::thread idle([&] {
      Clock::time_point marked = start;
      while (polls < 5 && !answered) {
        const Clock::time_point now = Clock::now();
        const uint32_t length = reqGetWord(viewer.view(), 0);
        if (length == 4 && reqGetWord(viewer.view(), 4) == kBusyMarker) {
          marked = now;
        } else if (length != 0) {
          // Something else is there (the reply): the client went on, and if
          // this thread was away too long, maybe because of that.
          if (now - marked > inTime) late = true;
        } else {
          ++polls;
          const Clock::time_point writing = Clock::now();
          reqPutWord(viewer.view(), 4, polls < 5 ? kBusyMarker : kIdleMarker);
          reqPutWord(viewer.view(), 0, 4);
          if (Clock::now() - marked > inTime) late = true;
          marked = writing;
        }
        std::this_thread::yield();
      }
      // The client may have read its reply before this thread looked again.
      if (polls < 5 && Clock::now() - marked > inTime) late = true;
    });
    std::u16string value;
    const bool read = ReadViewerPreference(link.session(), u"redlining_fontsize", value);
    answered = true;
    idle.join();
    if (late) continue;
    ++clean;
    EXPECT_TRUE(read);
    const auto all = viewer.received();
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(all.back().pendingWord, kIdleMarker) << "the request went while the area was marked busy";
  }
  EXPECT_EQ(clean, 1) << "the stand-in never kept up with the client";
}

TEST(ViewerClient, ViewRectanglesAreSentOnlyWhenLargeEnoughAndChanged) {
  FakeViewer viewer;
  standardPreferences(viewer);
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  const int before = viewer.count(REQ_API_COMMAND, CMD_SET_VIEW_RECT);
  const int32_t thin[4] = {0, 0, 32, 200};  // 32 high, 200 wide
  EXPECT_EQ(link.setViewRect(thin), 1);
  const int32_t first[4] = {0, 0, 300, 400};
  EXPECT_EQ(link.setViewRect(first), 0);  // no rectangle and no view yet: only kept
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_SET_VIEW_RECT), before);
  EXPECT_EQ(link.setViewRect(first), 1);  // unchanged
  const int32_t second[4] = {10, 20, 310, 420};
  EXPECT_EQ(link.setViewRect(second), 0);
  ASSERT_EQ(viewer.count(REQ_API_COMMAND, CMD_SET_VIEW_RECT), before + 1);
  const auto all = viewer.received();
  const auto& record = all.back().record;
  EXPECT_EQ(reqGetWord(record.data(), kReqOffRect), 10u);
  EXPECT_EQ(reqGetWord(record.data(), kReqOffRect + 4), 20u);
  EXPECT_EQ(reqGetWord(record.data(), kReqOffRect + 8), 310u);
  EXPECT_EQ(reqGetWord(record.data(), kReqOffRect + 12), 420u);

  // The edge each way: a side of 32 pixels is not sent, one of 33 is.
  struct Case {
    int32_t rect[4];
    bool sent;
  };
  const Case cases[] = {
      {{0, 0, 32, 200}, false}, {{0, 0, 200, 32}, false}, {{0, 0, 33, 200}, true},
      {{0, 0, 200, 33}, true},  {{7, 9, 40, 42}, true},
  };
  for (const Case& c : cases) {
    const int sentBefore = viewer.count(REQ_API_COMMAND, CMD_SET_VIEW_RECT);
    EXPECT_EQ(link.setViewRect(c.rect), c.sent ? 0 : 1) << c.rect[2] << "x" << c.rect[3];
    EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_SET_VIEW_RECT), sentBefore + (c.sent ? 1 : 0))
        << c.rect[2] << "x" << c.rect[3];
  }
  const std::vector<uint8_t> last = viewer.received().back().record;
  EXPECT_EQ(reqGetWord(last.data(), kReqOffRect + 8), 40u);
  EXPECT_EQ(reqGetWord(last.data(), kReqOffRect + 12), 42u);
}

TEST(ViewerClient, OpeningSendsThePathTwiceAndKeepsIt) {
  FakeViewer viewer;
  standardPreferences(viewer);
  CViewerLink link;
  ASSERT_EQ(link.start(nullptr, nullptr), kSessionOk);
  link.setOpenFlag(true);
  ASSERT_TRUE(link.openFile(u"/data/plan.cgm"));
  ASSERT_EQ(viewer.count(REQ_API_COMMAND, CMD_OPEN_DOCUMENT), 1);
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_SET_FLAG), 1);
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_GET_VIEW_ORIGIN), 1);
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_GET_VIEW_SIZE), 1);
  for (const auto& r : viewer.received()) {
    if (r.code != REQ_API_COMMAND || reqGetWord(r.record.data(), kCmdOffSubCommand) != CMD_OPEN_DOCUMENT) continue;
    EXPECT_EQ(recordText(r.record.data(), kCmdOffPath, kCmdPathUnits), u"/data/plan.cgm");
    EXPECT_EQ(recordText(r.record.data(), kCmdOffValue, kCmdValueUnits), u"/data/plan.cgm");
  }
  EXPECT_EQ(link.session()->documentPath, u"/data/plan.cgm");
  // A path that does not fit the record is refused, not cut.
  EXPECT_FALSE(link.openFile(std::u16string(3000, u'a')));
  EXPECT_EQ(viewer.count(REQ_API_COMMAND, CMD_OPEN_DOCUMENT), 1);
  link.reset();
  EXPECT_TRUE(link.session()->documentPath.empty());
  EXPECT_EQ(viewer.count(REQ_RESET_VIEW), 1);
}

// ---- rendering ----

class Rendering : public ::testing::Test {
 protected:
  void SetUp() override {
    standardPreferences(viewer_);
    ASSERT_EQ(link_.start(nullptr, nullptr), kSessionOk);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, 40, 40};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }

  static void writeMetafile(const fs::path& path) {
    const RECT frame{0, 0, 1000, 1000};
    HDC recorder = CreateEnhMetaFileA(nullptr, path.string().c_str(), &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    RECT box{0, 0, 40, 40};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(recorder, &box, red);
    DeleteObject(red);
    DeleteEnhMetaFile(CloseEnhMetaFile(recorder));
  }

  bool render() {
    const int32_t rect[4] = {0, 0, 40, 40};  // top, left, bottom, right
    return link_.renderInto(dc_, rect);
  }

  FakeViewer viewer_;
  CViewerLink link_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(Rendering, PlaysTheViewersMetafileAndDeletesIt) {
  const fs::path file = temporaryFolder() / "view-1.emf";
  writeMetafile(file);
  viewer_.metafilePath = wide(file);
  ASSERT_TRUE(render());
  EXPECT_EQ(GetPixel(dc_, 20, 20), RGB(255, 0, 0));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Rendering, ABrokenMetafileInTheTemporaryFolderIsDeletedUnplayed) {
  const fs::path file = temporaryFolder() / "view-2.emf";
  std::ofstream(file) << "not a metafile";
  viewer_.metafilePath = wide(file);
  EXPECT_FALSE(render());
  EXPECT_EQ(GetPixel(dc_, 20, 20), RGB(255, 255, 255));
  EXPECT_FALSE(fs::exists(file));
  // Missing altogether: nothing to play, nothing to delete.
  EXPECT_FALSE(render());
}

TEST_F(Rendering, FilesOutsideTheTemporaryFolderAreNeverTouched) {
  const fs::path elsewhere = quorvel::test::freshDir("documents") / "keep.emf";
  writeMetafile(elsewhere);
  const fs::path nested = temporaryFolder() / "sub";
  fs::create_directories(nested);
  writeMetafile(nested / "keep.emf");
  const fs::path link = temporaryFolder() / "link.emf";
  fs::create_symlink(elsewhere, link);
  for (const fs::path& target : {elsewhere, nested / "keep.emf", link, temporaryFolder() / ".." / "keep.emf",
                                 temporaryFolder() / "sub" / ".." / ".." / "keep.emf"}) {
    SCOPED_TRACE(target.string());
    viewer_.metafilePath = wide(target);
    EXPECT_FALSE(render());
  }
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_TRUE(fs::exists(nested / "keep.emf"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(GetPixel(dc_, 20, 20), RGB(255, 255, 255));
}

TEST_F(Rendering, APathWithoutItsTerminatorIsRefused) {
  viewer_.renderPathUnterminated = true;
  EXPECT_FALSE(render());
}

// ---- several host threads ----

TEST(ViewerClient, ThreadsSharingTheReplyAreaEachGetTheirOwnReplies) {
  FakeViewer viewer;
  standardPreferences(viewer);
  const std::u16string keys[4] = {u"default_toolset", u"redlining_linecolor", u"redlining_fontname",
                                  u"redlining_annotation_age"};
  // Sessions are made at the same time too.
  CViewerLink links[4];
  std::atomic<int> startFailures{0};
  {
    std::vector<std::thread> starters;
    for (auto& link : links)
      starters.emplace_back([&] { startFailures += link.start(nullptr, nullptr) != kSessionOk; });
    for (auto& t : starters) t.join();
  }
  ASSERT_EQ(startFailures, 0);
  std::atomic<int> mismatches{0}, failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::u16string value;
        if (!ReadViewerPreference(links[t].session(), keys[t], value)) ++failures;
        else if (value != viewer.preferences.at(keys[t])) ++mismatches;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
