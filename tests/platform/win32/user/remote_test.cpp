// Two processes: the peer program serves a window; this process finds it, talks
// to it, and sees it go.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/remote_wire.h"
#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

struct Peer {
  PROCESS_INFORMATION pi{};
  HWND hwnd = nullptr;

  explicit Peer(const char* title = "peer window") {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWMINNOACTIVE;
    std::string cmd = std::string("\"") + HELPER + "\" \"" + title + "\"";
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    if (WaitForInputIdle(pi.hProcess, 10000) != 0) return;
    hwnd = FindWindowA("QuorvelPeerClass", title);
  }
  ~Peer() {
    if (pi.hProcess) {
      if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }
  DWORD exitCode() {
    DWORD code = 0;
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
};

std::string socketOf(DWORD pid) { return krnRuntimeDir() + "/windows/" + std::to_string(pid) + ".sock"; }

int connectRaw(DWORD pid) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = socketOf(pid);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends raw bytes; answers the reply frame, or an empty one when the peer hung up.
wm::wire::Frame rawExchange(int fd, const std::vector<uint8_t>& bytes, bool* closed) {
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::vector<uint8_t> in;
  wm::wire::Frame f;
  *closed = false;
  for (;;) {
    size_t used;
    if (wm::wire::decode(in.data(), in.size(), &f, &used) == wm::wire::Decode::Ok) return f;
    uint8_t buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      *closed = true;
      return f;
    }
    in.insert(in.end(), buf, buf + n);
  }
}

TEST(CrossProcess, FindSendCopyDataAndSeeThePeerGo) {
  Peer peer;
  ASSERT_NE(peer.hwnd, nullptr);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer.hwnd, &pid), 0u);
  EXPECT_EQ(pid, peer.pi.dwProcessId);
  EXPECT_TRUE(IsWindow(peer.hwnd));
  char text[64];
  EXPECT_EQ(GetClassNameA(peer.hwnd, text, sizeof text), 16);
  EXPECT_STREQ(text, "QuorvelPeerClass");
  GetWindowTextA(peer.hwnd, text, sizeof text);
  EXPECT_STREQ(text, "peer window");
  // Started with show command 7: its first ShowWindow took it.
  EXPECT_TRUE(IsWindowVisible(peer.hwnd));
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 4, 0, 0), 1);

  // What a second instance does to the first: restore it, bring it to the front.
  EXPECT_EQ(GetLastActivePopup(peer.hwnd), peer.hwnd);
  EXPECT_TRUE(ShowWindow(peer.hwnd, SW_RESTORE));  // it was visible
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 4, 0, 0), 0);
  EXPECT_TRUE(SetForegroundWindow(peer.hwnd));
  std::vector<HWND> all;
  EnumWindows([](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
              reinterpret_cast<LPARAM>(&all));
  EXPECT_NE(std::find(all.begin(), all.end(), peer.hwnd), all.end());

  std::vector<uint8_t> data(10 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  COPYDATASTRUCT cds{1, static_cast<DWORD>(data.size()), data.data()};
  const int64_t sum = std::accumulate(data.begin(), data.end(), int64_t{0});
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), sum);
  COPYDATASTRUCT empty{3, 0, nullptr};  // a request without a record
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 1, 40, 2), 42);
  EXPECT_EQ(SendMessageA(peer.hwnd, RegisterWindowMessageA("QuorvelPeerPing"), 0, 0), 0x1234);
  EXPECT_TRUE(PostMessageA(peer.hwnd, WM_USER + 7, 0, 0));
  for (int i = 0; i < 100 && std::string(text) != "renamed"; ++i) {
    Sleep(10);
    GetWindowTextA(peer.hwnd, text, sizeof text);
  }
  EXPECT_STREQ(text, "renamed");
  EXPECT_EQ(FindWindowA(nullptr, "renamed"), peer.hwnd);

  // The peer calls back into this process while this send waits.
  onMessage(WM_USER + 2, [](HWND, WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); });
  HWND mine = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  COPYDATASTRUCT back{2, 0, nullptr};
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&back)), 1010);
  clearHandlers();
  DestroyWindow(mine);

  // Messages whose parameters are pointers do not cross; WM_COPYDATA is never posted.
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(PostMessageA(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  EXPECT_FALSE(DestroyWindow(peer.hwnd));  // not ours to destroy

  // A slow answer: the timeout ends the wait, and the peer still answers afterwards.
  DWORD_PTR result = 0;
  EXPECT_EQ(SendMessageTimeoutA(peer.hwnd, WM_USER + 5, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 1, 1, 1), 2);

  SendMessageA(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.exitCode(), 0u);
  EXPECT_FALSE(IsWindow(peer.hwnd));
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 1, 1, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageA(peer.hwnd, WM_USER + 1, 1, 2));
  EXPECT_EQ(FindWindowA("QuorvelPeerClass", "renamed"), nullptr);
}

TEST(CrossProcess, APeerThatDiesDuringASendFailsIt) {
  Peer peer("dying peer");
  ASSERT_NE(peer.hwnd, nullptr);
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 6, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(peer.exitCode(), 3u);
}

// A post is answered before the receiver can act on it, so a receiver that
// ends at once (as a program does on its quit command) still lets its sender
// know the post arrived.
TEST(CrossProcess, APostIsAnsweredBeforeTheReceiverActsOnIt) {
  for (int round = 0; round < 30; ++round) {
    Peer peer("quitting peer");
    ASSERT_NE(peer.hwnd, nullptr) << round;
    EXPECT_TRUE(PostMessageA(peer.hwnd, WM_USER + 8, 0, 0)) << "round " << round << " error " << GetLastError();
    EXPECT_EQ(peer.exitCode(), 4u) << round;
  }
}

TEST(CrossProcess, GarbageAndBadFramesAreRefused) {
  Peer peer("guarded peer");
  ASSERT_NE(peer.hwnd, nullptr);
  const DWORD pid = peer.pi.dwProcessId;
  bool closed;

  // Bytes of no protocol: the peer hangs up.
  int fd = connectRaw(pid);
  ASSERT_GE(fd, 0);
  rawExchange(fd, std::vector<uint8_t>(100, 0xAB), &closed);
  EXPECT_TRUE(closed);
  close(fd);

  struct Case {
    const char* what;
    wm::wire::Frame frame;
    DWORD error;
  };
  auto copyData = [&](uint32_t declared, size_t actual) {
    wm::wire::Frame f;
    f.op = wm::wire::Op::Send;
    f.hwnd = hwndToWire(peer.hwnd);
    f.msg = WM_COPYDATA;
    f.count = declared;
    f.payload.assign(actual, 1);
    return f;
  };
  wm::wire::Frame pointerMsg;
  pointerMsg.op = wm::wire::Op::Send;
  pointerMsg.hwnd = hwndToWire(peer.hwnd);
  pointerMsg.msg = WM_GETTEXT;
  pointerMsg.wParam = 100;
  pointerMsg.lParam = 0x1000;
  wm::wire::Frame noWindow = copyData(0, 0);
  noWindow.hwnd = 0x00020001 ^ hwndToWire(peer.hwnd);
  wm::wire::Frame badOp = copyData(0, 0);
  badOp.op = wm::wire::Op::Call;
  badOp.msg = 99;
  const Case cases[] = {
      {"declared more data than sent", copyData(5000, 10), ERROR_INVALID_DATA},
      {"declared less data than sent", copyData(1, 10), ERROR_INVALID_DATA},
      {"a pointer message", pointerMsg, ERROR_INVALID_PARAMETER},
      {"an unknown window", noWindow, ERROR_INVALID_WINDOW_HANDLE},
      {"an unknown operation", badOp, ERROR_INVALID_PARAMETER},
  };
  fd = connectRaw(pid);
  ASSERT_GE(fd, 0);
  for (const Case& c : cases) {
    wm::wire::Frame reply = rawExchange(fd, wm::wire::encode(c.frame), &closed);
    ASSERT_FALSE(closed) << c.what;
    EXPECT_EQ(reply.count, c.error) << c.what;
  }
  // A header claiming a frame larger than any allowed: dropped without reading it.
  std::vector<uint8_t> huge = wm::wire::encode(copyData(0, 0));
  huge[12] = 0xFF;
  huge[13] = 0xFF;
  huge[14] = 0xFF;
  huge[15] = 0x7F;
  rawExchange(fd, huge, &closed);
  EXPECT_TRUE(closed);
  close(fd);

  // The peer is unharmed.
  COPYDATASTRUCT cds{1, 3, const_cast<char*>("abc")};
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 'a' + 'b' + 'c');
  SendMessageA(peer.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(peer.exitCode(), 0u);
}

// A peer that asks and never reads its answers is dropped once they pass its
// bound, and the window goes on serving everyone else.
TEST(CrossProcess, APeerThatNeverReadsIsDroppedAndOthersAreServed) {
  Peer peer("patient peer");
  ASSERT_NE(peer.hwnd, nullptr);
  int fd = connectRaw(peer.pi.dwProcessId);
  ASSERT_GE(fd, 0);
  const timeval patience{10, 0};  // a peer that is never dropped stalls this side instead
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  wm::wire::Frame list;
  list.op = wm::wire::Op::List;
  std::vector<uint8_t> burst;
  constexpr int kRequests = 60000;  // answers of 52 bytes each: far past the bound
  for (int i = 0; i < kRequests; ++i) {
    list.seq = static_cast<uint32_t>(i + 1);
    std::vector<uint8_t> one = wm::wire::encode(list);
    burst.insert(burst.end(), one.begin(), one.end());
  }
  size_t sent = 0;
  while (sent < burst.size()) {
    ssize_t n = send(fd, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // dropped while still asking
    sent += static_cast<size_t>(n);
  }
  // Reading now: the connection ends before every answer came.
  size_t received = 0;
  uint8_t buf[65536];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) received += static_cast<size_t>(n);
  close(fd);
  EXPECT_LT(received, kRequests * (wm::wire::kHeaderSize + 4));
  EXPECT_EQ(SendMessageA(peer.hwnd, WM_USER + 1, 40, 2), 42);
  SendMessageA(peer.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(peer.exitCode(), 0u);
}

// A peer that sends its requests at once and shuts its sending side gets
// every answer before the connection closes.
TEST(CrossProcess, APeerThatHalfClosesGetsEveryAnswer) {
  Peer peer("half-closed peer");
  ASSERT_NE(peer.hwnd, nullptr);
  int fd = connectRaw(peer.pi.dwProcessId);
  ASSERT_GE(fd, 0);
  const timeval patience{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  constexpr int kRequests = 64;
  std::vector<uint8_t> burst;
  for (int i = 0; i < kRequests; ++i) {
    wm::wire::Frame f;
    f.op = wm::wire::Op::Send;
    f.seq = static_cast<uint32_t>(i + 1);
    f.hwnd = hwndToWire(peer.hwnd);
    f.msg = WM_USER + 1;
    f.wParam = static_cast<uint64_t>(i);
    f.lParam = 1000;
    std::vector<uint8_t> one = wm::wire::encode(f);
    burst.insert(burst.end(), one.begin(), one.end());
  }
  ASSERT_EQ(send(fd, burst.data(), burst.size(), MSG_NOSIGNAL), static_cast<ssize_t>(burst.size()));
  ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
  // Read until the server closes (or the receive times out).
  std::vector<uint8_t> in;
  uint8_t buf[4096];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) in.insert(in.end(), buf, buf + n);
  close(fd);
  std::vector<uint32_t> seqs;
  size_t at = 0;
  for (wm::wire::Frame f; at < in.size();) {
    size_t used = 0;
    ASSERT_EQ(wm::wire::decode(in.data() + at, in.size() - at, &f, &used), wm::wire::Decode::Ok);
    at += used;
    EXPECT_EQ(f.kind, wm::wire::Kind::Reply);
    EXPECT_EQ(static_cast<int64_t>(f.wParam), static_cast<int64_t>(f.seq - 1 + 1000)) << f.seq;
    seqs.push_back(f.seq);
  }
  ASSERT_EQ(seqs.size(), static_cast<size_t>(kRequests));
  std::sort(seqs.begin(), seqs.end());
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(seqs[static_cast<size_t>(i)], static_cast<uint32_t>(i + 1));
  SendMessageA(peer.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(peer.exitCode(), 0u);
}

}  // namespace

namespace {

// Another process's window as a drawing target: what is drawn through its DC
// reaches the window at release; a new DC starts with what the window shows.
TEST(CrossProcess, DrawingIntoAPeersWindowReachesIt) {
  Peer peer("canvas peer");
  ASSERT_NE(peer.hwnd, nullptr);
  ShowWindow(peer.hwnd, SW_RESTORE);  // started minimised: no client area to draw in
  EXPECT_EQ(GetWindowDC(peer.hwnd), nullptr);  // the frame is the peer's alone

  HDC dc = GetDC(peer.hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), peer.hwnd);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT square{5, 5, 20, 20};
  FillRect(dc, &square, red);
  DeleteObject(red);
  EXPECT_EQ(ReleaseDC(peer.hwnd, dc), 1);

  // Seen again through a fresh DC: the square is there, and nothing beside it.
  dc = GetDC(peer.hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 19, 19), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 60, 40), RGB(255, 255, 255));

  // The peer goes while the DC is out: the release hands nothing over and fails.
  SendMessageA(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.exitCode(), 0u);
  EXPECT_EQ(ReleaseDC(peer.hwnd, dc), 0);
  EXPECT_EQ(GetDC(peer.hwnd), nullptr);
}

}  // namespace
