// The listening side of the channel: one thread per process accepts connections
// from the user's other processes on "<runtime>/windows/<pid>.sock", checks each
// peer's user id, reads frames and hands every request to the thread that owns
// its window. Replies are written by that thread when the message is answered.
//
// No peer can hold up the others: every socket is non-blocking, a reply the
// peer's socket does not take waits in that peer's bounded queue (a peer that
// lets it overflow is dropped), a peer with many requests unanswered is not
// read until they are, the bytes of all requests being received or served are
// bounded together, and a process without a free descriptor sheds its idlest
// peer or rests its listener instead of spinning on it.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/remote_ids.h"
#include "platform/win32/user/remote_limits.h"
#include "platform/win32/user/remote_policy.h"
#include "platform/win32/user/remote_wire.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

IncomingBudget g_incoming(kMaxIncomingBytes);
int g_serverWake = -1;  // eventfd: a connection's state changed on another thread

void wakeServer() {
  uint64_t one = 1;
  (void)!write(g_serverWake, &one, sizeof one);
}

struct Connection {
  // Shared with the threads that answer requests, under `m`.
  std::mutex m;
  int fd = -1;
  bool dead = false;         // to be closed by the server thread
  size_t inFlight = 0;       // requests read and not yet answered
  ReplyQueue out{kMaxQueuedReplyBytes};

  // The server thread's own: the frame being received.
  uint8_t head[wire::kHeaderSize];
  size_t headUsed = 0;
  std::vector<uint8_t> frame;  // the whole frame, once its header was read
  size_t frameUsed = 0;
  size_t unclaimed = 0;        // the part of the frame's claim no handler took over
  uint64_t lastActive = 0;
  bool inputEnded = false;     // the peer shut its sending side: answer, then close (set under `m`)

  ~Connection() {
    if (fd >= 0) close(fd);
  }

  // The server thread's view: closing ends every later reply.
  void shut() {
    std::lock_guard g(m);
    dead = true;
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // Writes what the socket takes of the queue; false when the peer must go.
  bool flushLocked() {
    while (!out.empty()) {
      ssize_t n = send(fd, out.front(), out.frontSize(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) return false;
      out.consume(static_cast<size_t>(n));
    }
    return true;
  }

  bool flush() {
    std::lock_guard g(m);
    if (dead) return false;
    if (!flushLocked()) dead = true;
    return !dead;
  }

  // Answers one request, from whichever thread served it.
  void reply(uint32_t seq, wire::Op op, DWORD error, int64_t result, std::vector<uint8_t> payload = {}) {
    wire::Frame f;
    f.kind = wire::Kind::Reply;
    f.op = op;
    f.seq = seq;
    f.count = error;
    f.wParam = static_cast<uint64_t>(result);
    f.payload = std::move(payload);
    std::vector<uint8_t> bytes = wire::encode(f);
    std::lock_guard g(m);
    if (dead) return;  // the peer went; nobody waits for this answer
    const bool wasFull = inFlight >= kMaxRequestsInFlight;
    if (inFlight) --inFlight;
    const bool wasEmpty = out.empty();
    if (!out.push(std::move(bytes)) || !flushLocked()) {
      dead = true;  // a peer that does not read its replies is dropped
      wakeServer();
      return;
    }
    // The server polls for what changed: a queue to drain, a peer to read again.
    // A peer that half-closed is closed once its last answer went.
    if ((wasEmpty && !out.empty()) || wasFull || (inputEnded && inFlight == 0)) wakeServer();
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

// Queues a request for the window's thread; the reply goes out when it is
// answered, and the request's bytes leave the budget then.
void deliverToOwner(const ConnPtr& c, const wire::Frame& f, const WindowPtr& w, std::shared_ptr<SentMessage> sm) {
  QueuePtr q = queueOf(w->thread);
  const uint32_t seq = f.seq;
  const wire::Op op = f.op;
  std::weak_ptr<Connection> weak = c;
  // The request's bytes stay claimed while the message lives, payload and all.
  struct Claim {
    size_t bytes = 0;
    ~Claim() { g_incoming.release(bytes); }
  };
  auto claim = std::make_shared<Claim>();
  claim->bytes = c->unclaimed;
  c->unclaimed = 0;
  sm->onDone = [weak, seq, op, claim](LRESULT r, DWORD error) {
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
      if (f.msg < 1 || f.msg > kLastRemoteOp) return c->reply(f.seq, f.op, ERROR_INVALID_PARAMETER, 0);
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
        postToThreadAnswering(w->thread, m, [&](DWORD error) { c->reply(f.seq, f.op, error, error == 0); });
        return;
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

// Serves a frame that has arrived whole; its claim goes back unless a
// window's thread took it over.
void serveFrame(const ConnPtr& c) {
  wire::Frame f;
  size_t used = 0;
  wire::decode(c->frame.data(), c->frame.size(), &f, &used);
  std::vector<uint8_t>().swap(c->frame);
  c->headUsed = c->frameUsed = 0;
  {
    std::lock_guard g(c->m);
    ++c->inFlight;
  }
  handle(c, f);
  g_incoming.release(c->unclaimed);
  c->unclaimed = 0;
}

// Reads what arrived, a bounded amount at a time so that every peer gets its
// turn; false when the connection must close.
bool readFrom(const ConnPtr& c) {
  size_t budget = 256u << 10;
  while (budget > 0) {
    {
      std::lock_guard g(c->m);
      if (c->dead) return false;
      if (c->inFlight >= kMaxRequestsInFlight) return true;  // read again once answered
    }
    uint8_t* into;
    size_t want;
    if (c->frame.empty()) {
      into = c->head + c->headUsed;
      want = wire::kHeaderSize - c->headUsed;
    } else {
      into = c->frame.data() + c->frameUsed;
      want = std::min(c->frame.size() - c->frameUsed, budget);
    }
    ssize_t n = recv(c->fd, into, want, MSG_DONTWAIT);
    if (n == 0) {
      // A half-close: nothing more comes, but what was asked is still answered.
      std::lock_guard g(c->m);
      c->inputEnded = true;
      return true;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    budget -= std::min(budget, static_cast<size_t>(n));
    c->lastActive = nowMs();
    if (c->frame.empty()) {
      c->headUsed += static_cast<size_t>(n);
      size_t length = 0;
      wire::Decode d = wire::checkHeader(c->head, c->headUsed, &length);
      if (d == wire::Decode::Bad) return false;  // not our protocol: drop the peer
      if (c->headUsed < wire::kHeaderSize) continue;
      // The whole frame is claimed before any of it is kept: a peer whose
      // frame would pass the budget of all peers is dropped.
      if (!g_incoming.claim(length)) return false;
      c->unclaimed = length;
      c->frame.resize(length);
      std::memcpy(c->frame.data(), c->head, wire::kHeaderSize);
      c->frameUsed = wire::kHeaderSize;
    } else {
      c->frameUsed += static_cast<size_t>(n);
    }
    if (c->frameUsed == c->frame.size()) serveFrame(c);
  }
  return true;
}

// A peer between requests: nothing half received, unread, unanswered or unsent.
bool isIdle(Connection& c) {
  if (c.headUsed || !c.frame.empty()) return false;
  std::lock_guard g(c.m);
  int unread = 0;
  if (c.dead || c.inFlight || !c.out.empty() || ioctl(c.fd, FIONREAD, &unread) != 0 || unread) return false;
  return true;
}

void drop(std::vector<ConnPtr>& conns, size_t i) {
  ConnPtr c = conns[i];
  g_incoming.release(c->unclaimed);
  c->unclaimed = 0;
  c->shut();
  conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
}

// Out of descriptors: the peer idle the longest makes room. False when none is idle.
bool shedIdlest(std::vector<ConnPtr>& conns) {
  size_t best = conns.size();
  for (size_t i = 0; i < conns.size(); ++i)
    if (isIdle(*conns[i]) && (best == conns.size() || conns[i]->lastActive < conns[best]->lastActive)) best = i;
  if (best == conns.size()) return false;
  drop(conns, best);
  return true;
}

// How many peers may be connected at once: the process keeps descriptors for
// its own files, mappings and mutexes however many peers come.
size_t connectionCap() {
  static const size_t cap = [] {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return size_t{4096};
    const size_t open = static_cast<size_t>(lim.rlim_cur);
    return open > kReservedDescriptors + 16 ? open - kReservedDescriptors : size_t{16};
  }();
  return cap;
}

// Takes the connections waiting at the listener; false when the listener
// must rest because no descriptor is left.
bool acceptAll(int listenFd, std::vector<ConnPtr>& conns) {
  for (int taken = 0; taken < 64; ++taken) {
    if (conns.size() >= connectionCap() && !shedIdlest(conns)) return false;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        if (shedIdlest(conns)) continue;
        return false;
      }
      return true;  // nothing more waiting
    }
    if (!sameUser(fd)) {
      close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->lastActive = nowMs();
    conns.push_back(std::move(c));
  }
  return true;
}

void serve(int listenFd) {
  std::vector<ConnPtr> conns;
  std::vector<pollfd> fds;
  uint64_t listenerRestsUntil = 0;
  while (g_running) {
    const uint64_t now = nowMs();
    const bool listening = now >= listenerRestsUntil;
    fds.clear();
    fds.push_back({g_serverWake, POLLIN, 0});
    fds.push_back({listening ? listenFd : -1, POLLIN, 0});
    for (auto& c : conns) {
      short events = 0;
      {
        std::lock_guard g(c->m);
        if (c->dead) events = POLLOUT;  // dropped elsewhere: closed below at once
        if (c->inFlight < kMaxRequestsInFlight && !c->inputEnded) events |= POLLIN;
        if (!c->out.empty()) events |= POLLOUT;
      }
      fds.push_back({c->fd, events, 0});
    }
    const int wait = listening ? 500 : static_cast<int>(listenerRestsUntil - now);
    if (poll(fds.data(), fds.size(), wait) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      (void)!read(g_serverWake, &count, sizeof count);
    }
    const size_t before = conns.size();
    for (size_t i = conns.size(); i-- > 0;) {
      const short revents = fds[i + 2].revents;
      ConnPtr c = conns[i];
      bool keep = true;
      if (revents & POLLOUT) keep = c->flush();
      if (keep && c->inputEnded && (revents & (POLLHUP | POLLERR))) keep = false;  // gone both ways
      if (keep && !c->inputEnded && (revents & (POLLIN | POLLHUP | POLLERR))) keep = readFrom(c);
      if (keep) {
        std::lock_guard g(c->m);
        keep = !c->dead && !(c->inputEnded && c->inFlight == 0 && c->out.empty());
      }
      if (!keep) drop(conns, i);
    }
    // A descriptor came free: the listener need not rest any longer.
    if (conns.size() < before) listenerRestsUntil = 0;
    if (listening && (fds[1].revents & POLLIN) && !acceptAll(listenFd, conns))
      listenerRestsUntil = nowMs() + kAcceptBackoffMs;
  }
}

}  // namespace

void startServer() {
  std::call_once(g_started, [] {
    std::string path = socketPathOf(static_cast<DWORD>(getpid()));
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    g_serverWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (g_serverWake < 0) {
      close(fd);
      return;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());  // left by an earlier process of the same id
    mode_t old = umask(0177);
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (rc != 0 || listen(fd, 128) != 0) {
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
    case RemoteOp::ClientSize: {
      RECT r{};
      if (!GetClientRect(h, &r)) return 0;
      return static_cast<LRESULT>(static_cast<uint64_t>(static_cast<uint32_t>(r.right)) << 32 |
                                  static_cast<uint32_t>(r.bottom));
    }
    case RemoteOp::LendPixels: return lendWindowPixels(h, arg);
    case RemoteOp::TakePixels: return takeWindowPixels(h, arg);
    case RemoteOp::Pointer: {
      POINT p{};
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      uint64_t buttons = 0;
      if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) buttons |= 1;
      if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) buttons |= 2;
      if (GetAsyncKeyState(VK_MBUTTON) & 0x8000) buttons |= 4;
      return static_cast<LRESULT>(buttons << 32 | (static_cast<uint64_t>(static_cast<uint16_t>(p.y)) << 16) |
                                  static_cast<uint16_t>(p.x));
    }
  }
  return 0;
}

}  // namespace wm
