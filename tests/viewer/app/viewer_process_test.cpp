// DvQuorvel as a client drives it: started hidden, found by its class, served
// through WM_COPYDATA and the reply area, and closed by QUIT.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/viewer/app/viewer_client.h"
#include "tests/viewer/requests/request_builder.h"
#include "viewer/dialogs/dialogs.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/prefs_folder.h"
#include "viewer/base/winpath.h"
#include "viewer/requests/api_preferences.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/shared_map.h"
#include "tests/support/corpus.h"

using namespace apptest;
using reqtest::command;
using reqtest::header;

namespace {

constexpr WORD kShowHidden = 7;

HWND startAndFind(ViewerProcess& viewer) {
  if (!viewer.started || WaitForInputIdle(viewer.pi.hProcess, 10000) != 0) return nullptr;
  return FindWindowA("DVQuorvelClass", nullptr);
}

std::u16string replyValue(const ReplyArea& area) { return reqtest::valueText(area.view + 4); }

std::string existingFile(const char* name) {
  const std::string path = (quorvel::test::freshDir("viewer-files") / name).string();
  std::ofstream(path) << "BEGMF";
  return path;
}

// A top-level window of class `cls` that the process `pid` shows, or null.
HWND windowOfProcess(const char* cls, DWORD pid) {
  for (int i = 0; i < 200; ++i) {
    for (HWND h = FindWindowExA(nullptr, nullptr, cls, nullptr); h; h = FindWindowExA(nullptr, h, cls, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(h, &owner);
      if (owner == pid) return h;
    }
    Sleep(50);
  }
  return nullptr;
}

}  // namespace

TEST(ViewerProcess, ServesAClientAndQuits) {
  ViewerProcess viewer("", kShowHidden);
  HWND frame = startAndFind(viewer);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(IsWindowVisible(frame));
  DWORD pid = 0;
  GetWindowThreadProcessId(frame, &pid);
  EXPECT_EQ(pid, viewer.pi.dwProcessId);

  ReplyArea area;
  EXPECT_FALSE(area.open());  // the first connect makes the reply area
  ASSERT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);
  ASSERT_TRUE(area.open());
  EXPECT_EQ(area.word(0), 4u);
  EXPECT_EQ(area.word(4), kConnectVersion);

  const uint32_t sentinel = 0x5EA1ED;
  std::memcpy(area.view + kHotspotOffset, &sentinel, 4);
  ASSERT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);
  EXPECT_EQ(area.word(4), kConnectVersion);
  EXPECT_EQ(area.word(kHotspotOffset), sentinel);

  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, command(CMD_GET_PREFERENCE, u"redlining_linecolor")), 1);
  EXPECT_EQ(area.word(0), kCommandRecordSize);
  EXPECT_EQ(replyValue(area), u"255,0,0");
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, command(CMD_SET_PREFERENCE, u"redlining_fontsize", u"20")), 1);
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, command(CMD_GET_PREFERENCE, u"redlining_fontsize")), 1);
  EXPECT_EQ(replyValue(area), u"20");
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, command(CMD_SET_PREFERENCE, u"redlining_fontsize", u"abc")), -1);

  // Refusals: wrong argument count, codes not served, records cut short.
  std::vector<uint8_t> noArgs = command(CMD_GET_PREFERENCE, u"redlining_fontsize");
  reqPutWord(noArgs.data(), kReqOffArgCount, 0);
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, noArgs), 0);
  EXPECT_EQ(sendRequest(frame, 0xF007, header(6)), 0);
  EXPECT_EQ(sendRequest(frame, 0x12345, header(0)), 0);
  EXPECT_EQ(sendRequest(frame, 0x1000000FFull, header(0)), 0);  // QUIT in its low 32 bits
  EXPECT_EQ(sendRequest(frame, 0x100000001ull, {}), 0);         // CONNECT in its low 32 bits
  EXPECT_EQ(sendRequest(frame, REQ_DRAW_VIEW, header(0)), 0);
  const std::vector<uint8_t> full = command(CMD_GET_PREFERENCE, u"redlining_fontsize");
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, std::vector<uint8_t>(full.begin(), full.begin() + 30)), 0);
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, std::vector<uint8_t>(full.begin(), full.begin() + 100)), 0);
  EXPECT_EQ(sendRequest(frame, REQ_API_COMMAND, {}), 0);
  EXPECT_EQ(sendRequest(frame, REQ_CLOSE_VIEW, header(0, 0x7FFF0001)), 0);
  std::vector<uint8_t> foreignWindow = header(0);
  reqPutWord(foreignWindow.data(), kReqOffRequester, 0x7FFF0002);
  EXPECT_EQ(sendRequest(frame, REQ_DRAW_VIEW, foreignWindow), 0);
  const std::string drawing = existingFile("drawing.cgm");
  std::vector<uint8_t> line(drawing.begin(), drawing.end());
  line.push_back(0);
  EXPECT_EQ(sendRequest(frame, REQ_COMMAND_LINE, line), 0);
  ASSERT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);  // still serving

  // A second viewer with a file name hands it to this one and ends.
  ViewerProcess second(drawing, 1);
  ASSERT_TRUE(second.started);
  EXPECT_EQ(second.waitForExit(20000), 0u);
  EXPECT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);

  EXPECT_EQ(sendRequest(frame, REQ_QUIT, {}), 0);
  EXPECT_EQ(viewer.waitForExit(20000), 0u);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "DYOVIEW_5_MUTEX"), nullptr);
  area.close();
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, kSharedMapName), nullptr);
}

// A file named on the command line that is not there is reported by the viewer
// itself, before any opener: an alert, while the viewer keeps serving.
TEST(ViewerProcess, AMissingFileOnTheCommandLineShowsAnAlert) {
  const std::string missing = (quorvel::test::freshDir("viewer-missing") / "missing.dyo").string();
  ViewerProcess viewer("\"" + missing + "\"", kShowHidden);
  HWND frame = startAndFind(viewer);
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(windowOfProcess(kDialogClass, viewer.pi.dwProcessId), nullptr);
  EXPECT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);
}

// The last opened files outlive the viewer: a second run that opens another
// file lists both, the newer first, in the preferences folder's list that
// the File menu shows; a file handed over by a second start is opened by the
// running viewer and listed too.
TEST(ViewerProcess, TheLastOpenedFilesAreKeptAcrossRuns) {
  namespace fs = std::filesystem;
  const fs::path corpus = quorvel::test::corpusDir() / "cgm";
  const fs::path first = corpus / "jcgm-core/allelm01.cgm", second = corpus / "gnu-plotutils/plot2cgm_d08b196.cgm";
  if (!fs::exists(first) || !fs::exists(second)) GTEST_SKIP() << "third-party test files missing in " << corpus;
  std::u16string folder;
  ASSERT_TRUE(prefLocateFolder(&folder));
  const fs::path list = fs::path(pathUtf8(folder.c_str())) / "Recent Files.txt";
  fs::remove(list);
  const auto lines = [&] {
    std::vector<std::string> out;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  for (const fs::path& file : {first, second}) {
    SCOPED_TRACE(file.string());
    ViewerProcess viewer("\"" + file.string() + "\"", kShowHidden);
    HWND frame = startAndFind(viewer);
    ASSERT_NE(frame, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((lines().empty() || lines()[0] != file.string()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0], file.string());
    ASSERT_TRUE(PostMessageA(frame, WM_COMMAND, kCmdExit, 0));
    EXPECT_EQ(viewer.waitForExit(20000), 0u);
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{second.string(), first.string()}));

  // A second start with a file hands it to the running viewer, whose opener
  // opens it (and so lists it first), and ends.
  ViewerProcess running("", kShowHidden);
  HWND frame = startAndFind(running);
  ASSERT_NE(frame, nullptr);
  {
    ViewerProcess handing("\"" + first.string() + "\"", 1);
    ASSERT_TRUE(handing.started);
    EXPECT_EQ(handing.waitForExit(20000), 0u);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((lines().empty() || lines()[0] != first.string()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(lines(), (std::vector<std::string>{first.string(), second.string()}));
  ASSERT_TRUE(PostMessageA(frame, WM_COMMAND, kCmdExit, 0));
  EXPECT_EQ(running.waitForExit(20000), 0u);
}

// The frame menu's Exit ends the viewer the way the system close does.
TEST(ViewerProcess, ExitCommandEndsTheViewer) {
  ViewerProcess viewer("", kShowHidden);
  HWND frame = startAndFind(viewer);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(sendRequest(frame, REQ_CONNECT, {}), 1);
  ASSERT_TRUE(PostMessageA(frame, WM_COMMAND, kCmdExit, 0));
  EXPECT_EQ(viewer.waitForExit(20000), 0u);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "DYOVIEW_5_MUTEX"), nullptr);
}

namespace {
struct Forwarded {
  int count = 0;
  ULONG_PTR code = 0;
  DWORD size = 0;
  std::string text;
} g_forwarded;

LRESULT standInFrame(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    ++g_forwarded.count;
    g_forwarded.code = cds->dwData;
    g_forwarded.size = cds->cbData;
    g_forwarded.text.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}
}  // namespace

// This process plays the running viewer: a window of the frame's class.
TEST(ViewerProcess, SecondInstanceForwardsItsCommandLineAndEnds) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = standInFrame;
  cls.lpszClassName = "DVQuorvelClass";
  ASSERT_TRUE(RegisterClassA(&cls));
  HWND standIn = CreateWindowExA(0, "DVQuorvelClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(standIn, nullptr);

  g_forwarded = {};
  {
    ViewerProcess second("a.cgm", 1);
    ASSERT_TRUE(second.started);
    EXPECT_EQ(second.waitForExit(20000), 0u);
  }
  EXPECT_EQ(g_forwarded.count, 1);
  EXPECT_EQ(g_forwarded.code, 9999u);
  EXPECT_EQ(g_forwarded.size, 6u);
  EXPECT_EQ(g_forwarded.text, std::string("a.cgm", 6));

  {
    ViewerProcess quoted("\"two words.cgm\" Embedding", 1);
    EXPECT_EQ(quoted.waitForExit(20000), 0u);
  }
  EXPECT_EQ(g_forwarded.count, 2);
  EXPECT_EQ(g_forwarded.text, std::string("\"two words.cgm\" Embedding", 26));

  {
    ViewerProcess bare("", 1);  // nothing to forward
    EXPECT_EQ(bare.waitForExit(20000), 0u);
  }
  EXPECT_EQ(g_forwarded.count, 2);
  DestroyWindow(standIn);
  UnregisterClassA("DVQuorvelClass", nullptr);
}

// Another user got to the runtime folder first: the viewer says so and fails,
// instead of ending quietly with success.
TEST(ViewerProcess, ASquattedRuntimeFolderIsReportedAndFails) {
  const std::filesystem::path root = quorvel::test::freshDir("squatted-runtime");
  const std::filesystem::path folder = root / "orvik";
  std::filesystem::create_directory(folder);
  if (chown(folder.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "giving a folder away needs the right to";
  const std::string cmd = "XDG_RUNTIME_DIR=" + krnQuoteArgument(root.string()) + " QUORVEL_HEADLESS=1 " +
                          krnQuoteArgument(VIEWER) + " 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  const int status = pclose(out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("DvQuorvel: "), std::string::npos) << text;
  EXPECT_NE(text.find("\"" + folder.string() + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("belongs to user"), std::string::npos) << text;
  EXPECT_NE(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
}

// The render program opens files as the viewer does and writes each drawing as a PNG.
TEST(ViewerProcess, TheRenderProgramWritesAPngAndALinePerFile) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::filesystem::path out = quorvel::test::freshDir("viewer-render");
  const std::string unknown = (out / "notes.txt").string();
  std::ofstream(unknown) << "no drawing here";
  // A copy: the importer writes its log beside the file.
  const std::string dxf = (out / "flange.dxf").string();
  std::filesystem::copy_file(quorvel::test::corpusDir().string() + "/dxf/qcad/flange.dxf", dxf);
  const std::string program = (std::filesystem::path(VIEWER).parent_path() / "DvQuorvelRender").string();
  const std::string command = "\"" + program + "\" -o \"" + out.string() + "\" -w 320 \"" + dxf + "\" \"" + unknown + "\"";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) lines += buffer;
  EXPECT_NE(pclose(p), 0);  // one file failed
  EXPECT_NE(lines.find("flange.dxf\t0\topened\t"), std::string::npos) << lines;
  EXPECT_NE(lines.find("notes.txt\t142\tformat not recognised\t0\t"), std::string::npos) << lines;
  std::ifstream png(out / "flange.dxf.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(out / "notes.txt.png"));
}

// Every DWG of 2004, 2007, 2010, 2013 and 2018 in the corpus opens through
// the opener and renders to a PNG; the drawings the corpus holds as DWG and
// DXF of the same version give the same PNG.
TEST(ViewerProcess, DwgDrawingsFrom2004To2018RenderAndMatchTheirDxf) {
  namespace fs = std::filesystem;
  const fs::path data = quorvel::test::corpusDir() / "dwg" / "libredwg-test-data";
  const fs::path dxfData = quorvel::test::corpusDir() / "dxf" / "libredwg-test-data";
  if (!fs::exists(data)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(data)) {
    std::ifstream in(e.path(), std::ios::binary);
    char version[7] = {};
    in.read(version, 6);
    const std::string v = version;
    if (e.path().extension() == ".dwg" && v >= "AC1018" && v <= "AC1032") files.push_back(e.path().string());
  }
  ASSERT_EQ(files.size(), 43u);
  for (const char* pair : {"2007__Arc", "2007__Polyline"}) files.push_back((dxfData / (std::string(pair) + ".dxf")).string());
  const fs::path out = quorvel::test::freshDir("viewer-render-dwg");
  // Copies: the importer writes its logs beside the files.
  fs::create_directories(out / "in");
  for (std::string& f : files) {
    const fs::path copy = out / "in" / fs::path(f).filename();
    fs::copy_file(f, copy, fs::copy_options::overwrite_existing);
    f = copy.string();
  }
  const std::string program = (fs::path(VIEWER).parent_path() / "DvQuorvelRender").string();
  std::string command = "\"" + program + "\" -o \"" + out.string() + "\" -w 320";
  for (const std::string& f : files) command += " \"" + f + "\"";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) lines += buffer;
  EXPECT_EQ(pclose(p), 0) << lines;
  auto bytesOf = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const std::string& f : files) {
    const std::string name = fs::path(f).filename().string();
    EXPECT_NE(lines.find(name + "\t0\topened\t"), std::string::npos) << name << "\n" << lines;
    EXPECT_EQ(bytesOf(out / (name + ".png")).substr(1, 3), "PNG") << name;
  }
  for (const char* pair : {"2007__Arc", "2007__Polyline"}) {
    const std::string dwg = bytesOf(out / (std::string(pair) + ".dwg.png"));
    EXPECT_GT(dwg.size(), 100u);
    EXPECT_TRUE(dwg == bytesOf(out / (std::string(pair) + ".dxf.png"))) << pair;
  }
}
