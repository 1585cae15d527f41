// The listening side of the channel: one thread per process accepts connections
// from the user's other processes on "<runtime>/windows/<pid>.sock", checks each
// peer's user id, reads frames and hands every request to the thread that owns
// its window. Replies are written by that thread when the message is answered.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/remote_ids.h"
#include "platform/win32/user/remote_policy.h"
#include "platform/win32/user/remote_wire.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

struct Connection {
  int fd = -1;
  std::mutex writeLock;
  std::vector<uint8_t> in;
  ~Connection() {
    if (fd >= 0) close(fd);
  }
  void reply(uint32_t seq, wire::Op op, DWORD error, int64_t result, std::vector<uint8_t> payload = {}) {
    wire::Frame f;
    f.kind = wire::Kind::Reply;
    f.op = op;
    f.seq = seq;
    f.count = error;
    f.wParam = static_cast<uint64_t>(result);
    f.payload = std::move(payload);
    std::vector<uint8_t> bytes = wire::encode(f);
    std::lock_guard g(writeLock);
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the peer went; nobody waits for this answer
      off += static_cast<size_t>(n);
    }
  }
};
using ConnPtr = std::shared_ptr<Connection>;

std::once_flag g_started;
std::atomic<bool> g_running{false};

bool sameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

std::vector<uint8_t> handleList(const std::vector<uint32_t>& handles) {
  wire::Writer w;
  w.u32(static_cast<uint32_t>(handles.size()));
  for (uint32_t h : handles) w.u32(h);
  return w.take();
}

std::vector<uint32_t> localTopLevels(const std::string* cls, const std::u16string* title, bool firstOnly) {
  std::vector<uint32_t> out;
  std::lock_guard g(lock());
  for (HWND h : topLevels()) {
    WindowPtr w = find(h);
    if (!w || w->destroying) continue;
    if (cls) {
      const std::string& a = w->cls->name;
      if (a.size() != cls->size()) continue;
      bool same = true;
      for (size_t i = 0; i < a.size() && same; ++i) same = std::tolower(static_cast<unsigned char>(a[i])) ==
                                                           std::tolower(static_cast<unsigned char>((*cls)[i]));
      if (!same) continue;
    }
    if (title) {
      const std::u16string& t = w->text;
      if (t.size() != title->size()) continue;
      bool same = true;
      for (size_t i = 0; i < t.size() && same; ++i) {
        char16_t x = t[i], y = (*title)[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y + 32);
        same = x == y;
      }
      if (!same) continue;
    }
    out.push_back(hwndToWire(h));
    if (firstOnly) break;
  }
  return out;
}

// Queues a request for the window's thread; the reply goes out when it is answered.
void deliverToOwner(const ConnPtr& c, const wire::Frame& f, const WindowPtr& w, std::shared_ptr<SentMessage> sm) {
  QueuePtr q = queueOf(w->thread);
  const uint32_t seq = f.seq;
  const wire::Op op = f.op;
  std::weak_ptr<Connection> weak = c;
  sm->onDone = [weak, seq, op](LRESULT r, DWORD error) {
    if (ConnPtr conn = weak.lock()) conn->reply(seq, op, error, r);
  };
  bool queued = false;
  if (q) {
    std::lock_guard g(q->m);
    if (q->alive) {
      q->sent.push_back(sm);
      q->sentCount = q->sent.size();
      queued = true;
    }
  }
  if (!queued) {
    c->reply(seq, op, ERROR_INVALID_WINDOW_HANDLE, 0);
    return;
  }
  q->wake();
}

void handle(const ConnPtr& c, wire::Frame& f) {
  using wire::Op;
  if (f.kind != wire::Kind::Request) return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
  switch (f.op) {
    case Op::Find: {
      std::string cls;
      std::u16string title;
      wire::Reader r(f.payload);
      if (f.wParam > 256 || f.lParam > 4096 || !r.bytes(static_cast<size_t>(f.wParam), &cls)) {
        return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
      }
      std::string units;
      if (!r.bytes(static_cast<size_t>(f.lParam) * 2, &units) || !r.done())
        return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
      title.resize(static_cast<size_t>(f.lParam));
      for (size_t i = 0; i < title.size(); ++i)
        title[i] = static_cast<char16_t>(static_cast<uint8_t>(units[2 * i]) | (static_cast<uint8_t>(units[2 * i + 1]) << 8));
      auto found = localTopLevels((f.msg & wire::kHasClass) ? &cls : nullptr, (f.msg & wire::kHasTitle) ? &title : nullptr,
                                  f.msg & wire::kFirstOnly);
      return c->reply(f.seq, f.op, 0, 0, handleList(found));
    }
    case Op::List: return c->reply(f.seq, f.op, 0, 0, handleList(localTopLevels(nullptr, nullptr, false)));
    case Op::Info: {
      WindowPtr w = find(hwndFromWire(f.hwnd));
      if (!w) return c->reply(f.seq, f.op, ERROR_INVALID_WINDOW_HANDLE, 0);
      wire::Writer out;
      {
        std::lock_guard g(lock());
        out.u32(static_cast<uint32_t>(getpid()));
        out.u32(w->thread);
        out.u32(w->style);
        out.u32(w->exStyle);
        out.u32(hwndToWire(w->parent));
        out.u32(hwndToWire(w->owner));
        out.u32(static_cast<uint32_t>(w->cls->name.size()));
        out.bytes(w->cls->name.data(), w->cls->name.size());
        out.text16(w->text);
      }
      return c->reply(f.seq, f.op, 0, 0, out.take());
    }
    case Op::Call: {
      WindowPtr w = find(hwndFromWire(f.hwnd));
      if (!w) return c->reply(f.seq, f.op, ERROR_INVALID_WINDOW_HANDLE, 0);
      if (f.msg < 1 || f.msg > 4) return c->reply(f.seq, f.op, ERROR_INVALID_PARAMETER, 0);
      auto sm = std::make_shared<SentMessage>();
      const HWND h = w->handle;
      const auto op = static_cast<RemoteOp>(f.msg);
      const WPARAM arg = static_cast<WPARAM>(f.wParam);
      sm->hwnd = h;
      sm->task = [h, op, arg] { return runRemoteOp(h, op, arg); };
      return deliverToOwner(c, f, w, sm);
    }
    case Op::Post:
    case Op::Send: {
      WindowPtr w = find(hwndFromWire(f.hwnd));
      if (!w) return c->reply(f.seq, f.op, ERROR_INVALID_WINDOW_HANDLE, 0);
      if (!crossesProcesses(f.msg)) return c->reply(f.seq, f.op, ERROR_INVALID_PARAMETER, 0);
      if (f.msg != WM_COPYDATA && (!f.payload.empty() || f.count))
        return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
      if (f.op == Op::Post) {
        if (f.msg == WM_COPYDATA) return c->reply(f.seq, f.op, ERROR_MESSAGE_SYNC_ONLY, 0);
        MSG m{w->handle, f.msg, static_cast<WPARAM>(f.wParam), static_cast<LPARAM>(f.lParam), 0, {}};
        bool ok = postToThread(w->thread, m);
        return c->reply(f.seq, f.op, ok ? 0 : GetLastError(), ok);
      }
      auto sm = std::make_shared<SentMessage>();
      sm->hwnd = w->handle;
      sm->msg = f.msg;
      sm->wParam = static_cast<WPARAM>(f.wParam);
      sm->lParam = static_cast<LPARAM>(f.lParam);
      if (f.msg == WM_COPYDATA) {
        // The data is checked against its declared size before anyone sees it.
        if (f.count != f.payload.size()) return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
        if (f.wParam > 0xFFFFFFFFu) return c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
        sm->payload = std::move(f.payload);
        sm->copyData.dwData = static_cast<ULONG_PTR>(f.lParam);
        sm->copyData.cbData = f.count;
        sm->copyData.lpData = sm->payload.empty() ? nullptr : sm->payload.data();
        sm->wParam = reinterpret_cast<WPARAM>(hwndFromWire(static_cast<uint32_t>(f.wParam)));
        sm->lParam = reinterpret_cast<LPARAM>(&sm->copyData);
      }
      return deliverToOwner(c, f, w, sm);
    }
  }
  c->reply(f.seq, f.op, ERROR_INVALID_DATA, 0);
}

// Reads what arrived; false when the connection must close.
bool readFrom(const ConnPtr& c) {
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = recv(c->fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    c->in.insert(c->in.end(), buf, buf + n);
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  size_t off = 0;
  for (;;) {
    wire::Frame f;
    size_t used = 0;
    wire::Decode d = wire::decode(c->in.data() + off, c->in.size() - off, &f, &used);
    if (d == wire::Decode::Bad) return false;  // not our protocol: drop the peer
    if (d == wire::Decode::NeedMore) break;
    off += used;
    handle(c, f);
  }
  c->in.erase(c->in.begin(), c->in.begin() + static_cast<std::ptrdiff_t>(off));
  return true;
}

void serve(int listenFd) {
  std::vector<ConnPtr> conns;
  while (g_running) {
    std::vector<pollfd> fds;
    fds.push_back({listenFd, POLLIN, 0});
    for (auto& c : conns) fds.push_back({c->fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 500) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = fds.size(); i-- > 1;) {
      if (!fds[i].revents) continue;
      if (!readFrom(conns[i - 1])) conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
    if (fds[0].revents & POLLIN) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (!sameUser(fd)) {
          close(fd);
        } else {
          auto c = std::make_shared<Connection>();
          c->fd = fd;
          conns.push_back(c);
        }
      }
    }
  }
}

}  // namespace

void startServer() {
  std::call_once(g_started, [] {
    std::string path = socketPathOf(static_cast<DWORD>(getpid()));
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());  // left by an earlier process of the same id
    mode_t old = umask(0177);
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (rc != 0 || listen(fd, 64) != 0) {
      close(fd);
      return;
    }
    g_running = true;
    std::thread([fd] { serve(fd); }).detach();
    static struct Cleanup {
      std::string path;
      ~Cleanup() { unlink(path.c_str()); }
    } cleanup{path};
  });
}

LRESULT runRemoteOp(HWND h, RemoteOp op, WPARAM arg) {
  switch (op) {
    case RemoteOp::Show: return ShowWindow(h, static_cast<int>(arg));
    case RemoteOp::Foreground: return SetForegroundWindow(h);
    case RemoteOp::LastActivePopup: return hwndToWire(GetLastActivePopup(h));
    case RemoteOp::BringToTop: return BringWindowToTop(h);
  }
  return 0;
}

}  // namespace wm
