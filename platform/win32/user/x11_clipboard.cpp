// The CLIPBOARD selection of X, served and read by a thread of its own on a
// connection of its own, so that neither depends on the message loop. The
// thread's window carries the selection while this process owns it; the
// runtime folder's "clipboard.x11" names that window for our other processes
// (or holds 0 once another program took the selection from us).
#include "platform/win32/user/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/kernel/runtime_dir.h"
#include "platform/win32/user/x11_exchange_text.h"
#include "platform/win32/utf.h"

namespace wm {

namespace {

// Keys into ClipFormats; the numbers are those Windows gives to CF_TEXT, CF_DIB, CF_UNICODETEXT
// and CF_HDROP.
constexpr UINT kText = 1, kDib = 8, kUnicodeText = 13, kHDrop = 15;
// Longest wait for a single X event. The time-outs of the calling threads are multiples of it, so
// raising it lengthens those too.
constexpr auto kAnswerTime = std::chrono::milliseconds(1500);
// 64 MiB, the limit both for one property read and for the sum of the pieces of an INCR transfer.
constexpr size_t kMaxIncoming = 64u << 20;

// ---- text ----

// UTF-16 up to its first NUL.
std::string utf8OfUtf16(const std::vector<uint8_t>& bytes) {
  // An odd last byte is dropped: 7 bytes give 3 units. Copying into a string also supplies a
  // terminator, so the length scan below ends even when the data holds no NUL.
  std::u16string w(bytes.size() / 2, u'\0');
  std::memcpy(w.data(), bytes.data(), w.size() * 2);
  w.resize(std::char_traits<char16_t>::length(w.c_str()));
  return utfUtf16ToUtf8(w);
}

// UTF-16 up to the text's first NUL, with a terminating NUL; bad sequences
// become U+FFFD.
std::vector<uint8_t> utf16OfUtf8(const std::string& s) {
  std::u16string w = utfUtf8ToUtf16(s);
  w.resize(std::char_traits<char16_t>::length(w.c_str()));
  // The extra zeroed unit is the terminator: "Hi" gives 3 units, 6 bytes.
  std::vector<uint8_t> out((w.size() + 1) * 2, 0);
  std::memcpy(out.data(), w.data(), w.size() * 2);
  return out;
}

std::string latin1OfUtf8(const std::string& utf8) {
  const std::vector<uint8_t> w = utf16OfUtf8(utf8);
  std::string out;
  // Works on UTF-16 units, so a character outside the basic plane, being a surrogate pair, comes
  // out as two question marks. The terminating NUL is left out.
  for (size_t i = 0; i + 1 < w.size(); i += 2) {
    const unsigned c = w[i] | w[i + 1] << 8;
    if (c) out += c < 0x100 ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string utf8OfLatin1(const std::string& s) { return utfLatin1ToUtf8(s); }

std::string ownerFilePath() { return std::string(krnRuntimeDir()) + "/clipboard.x11"; }

void writeOwnerFile(unsigned long window) {
  const std::string path = ownerFilePath(), tmp = path + ".new";
  // Written beside the real file and renamed over it, so that another process reads either the old
  // number or the new one, never a half-written file. If the write fails the old file stays.
  if (FILE* f = std::fopen(tmp.c_str(), "w")) {
    std::fprintf(f, "%lu\n", window);
    if (std::fclose(f) == 0) std::rename(tmp.c_str(), path.c_str());
    else std::remove(tmp.c_str());
  }
}

// The window the last of our owners named; -1 when there is no such file.
long long readOwnerFile() {
  FILE* f = std::fopen(ownerFilePath().c_str(), "r");
  if (!f) return -1;
  unsigned long window = 0;
  const bool ok = std::fscanf(f, "%lu", &window) == 1;
  std::fclose(f);
  return ok ? static_cast<long long>(window) : -1;
}

// The fourth byte is widened to unsigned first, because shifting a promoted int by 24 could reach
// its sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- the thread ----

::Display* g_bridgeDisplay = nullptr;
// Set by open() to the handler that was in place before ours, which goes on serving the other
// displays.
XIOErrorHandler g_previousIOError = nullptr;

// Owns the X connection and the thread that uses it. Callers never talk to X themselves: own() and
// foreign() post work, and the thread runs it between events. After open() the X state, the
// provider and the cache are touched on that thread alone, so they need no lock.
class Bridge {
 public:
  static Bridge* instance() {
    // The initialiser runs once, even with several threads calling. A failure is kept too: without
    // a usable display each later call gets nullptr and no new attempt is made. A bridge that
    // opened is never deleted, so the detached thread and posted work may keep using it.
    static Bridge* bridge = [] {
      const char* headless = std::getenv("QUORVEL_HEADLESS");
      const char* display = std::getenv("DISPLAY");
      // QUORVEL_HEADLESS set to anything but an empty string or "0" turns the bridge off, even
      // when DISPLAY is set.
      if ((headless && *headless && std::strcmp(headless, "0") != 0) || !display || !*display) return (Bridge*)nullptr;
      auto* b = new Bridge;
      if (!b->open()) {
        delete b;
        return (Bridge*)nullptr;
      }
      std::thread([b] { b->run(); }).detach();
      return b;
    }();
    return bridge;
  }

  // The work runs on the thread; what it answers lives in a shared state, so
  // that a caller who gave up waiting leaves nothing dangling.
  bool own(ClipProvider provider) {
    if (dead_) return false;
    struct State {
      bool done = false, result = false;
    };
    auto state = std::make_shared<State>();
    // The provider is stored on the thread, where serve() reads it. The mutex is taken only after
    // takeSelection(), which may wait for the server; holding it earlier would block post() for
    // that time.
    post([this, state, provider] {
      provider_ = provider;
      const bool result = takeSelection();
      std::lock_guard g(mutex_);
      state->result = result;
      state->done = true;
      cv_.notify_all();
    });
    std::unique_lock g(mutex_);
    // 3 seconds, twice the single wait inside takeSelection(). A time-out answers false, but the
    // posted work is not withdrawn and may still run afterwards.
    cv_.wait_for(g, kAnswerTime * 2, [&] { return state->done || dead_; });
    return state->done && state->result;
  }

  // Asks the thread what the selection holds. A dead connection or a time-out answers Ours, and
  // `out` is written only when the answer is Foreign.
  ForeignClipboard foreign(ClipFormats* out) {
    if (dead_) return ForeignClipboard::Ours;
    struct State {
      bool done = false;
      ForeignClipboard answer = ForeignClipboard::Ours;
      ClipFormats formats;
    };
    auto state = std::make_shared<State>();
    post([this, state] {
      ClipFormats got;
      const ForeignClipboard a = readForeign(&got);
      std::lock_guard g(mutex_);
      state->answer = a;
      state->formats = std::move(got);
      state->done = true;
      cv_.notify_all();
    });
    std::unique_lock g(mutex_);
    // The thread bounds each wait for the other program; this is the backstop.
    cv_.wait_for(g, kAnswerTime * 6, [&] { return state->done || dead_; });
    if (!state->done) return ForeignClipboard::Ours;
    if (state->answer == ForeignClipboard::Foreign && out) *out = std::move(state->formats);
    return state->answer;
  }

 private:
  bool open() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return false;
    // A display that goes away ends only the clipboard's side of X; the
    // clipboard goes on with our processes' file.
    XSetIOErrorExitHandler(dpy_, [](::Display*, void* self) { static_cast<Bridge*>(self)->dead_ = true; }, this);
    // The first handler of a broken connection is the process's: ours passes
    // every other display on to the one before it.
    g_bridgeDisplay = dpy_;
    g_previousIOError = XSetIOErrorHandler([](::Display* d) {
      if (d == g_bridgeDisplay) return 0;
      return g_previousIOError ? g_previousIOError(d) : 0;
    });
    // The pipe lets post() interrupt the poll in run(), which otherwise wakes only for X events.
    if (::pipe(wake_) != 0) {
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
      return false;
    }
    XSetWindowAttributes attributes{};
    // Property events are needed twice: serverTime() reads its time stamp from one, and the pieces
    // of an INCR transfer are announced by them.
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    timestampAtom_ = atom("TIMESTAMP");
    incr_ = atom("INCR");
    utf8_ = atom("UTF8_STRING");
    textPlainUtf8_ = atom("text/plain;charset=utf-8");
    textPlain_ = atom("text/plain");
    text_ = atom("TEXT");
    uriList_ = atom("text/uri-list");
    gnomeFiles_ = atom("x-special/gnome-copied-files");
    png_ = atom("image/png");
    property_ = atom("_QUORVEL_CLIPBOARD");
    int error = 0;
    // Extension event numbers are assigned by the server, so handle() compares against this base
    // plus the notify code.
    hasFixes_ = XFixesQueryExtension(dpy_, &fixesEvent_, &error);
    if (hasFixes_) XFixesSelectSelectionInput(dpy_, DefaultRootWindow(dpy_), clipboard_, XFixesSetSelectionOwnerNotifyMask);
    // Request sizes come in 4-byte units, and the extended size is 0 where the server lacks big
    // requests. 1024 bytes are left for the request's own fields: a limit of 65535 units gives
    // 65535 * 4 - 1024 = 261116 bytes.
    maxBytes_ = static_cast<size_t>(XExtendedMaxRequestSize(dpy_) ? XExtendedMaxRequestSize(dpy_) : XMaxRequestSize(dpy_)) * 4 - 1024;
    XFlush(dpy_);
    return true;
  }

  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

  // Queues first, wakes second. Were the byte written first, the thread could read it, find the
  // queue empty and go back to sleep with the work still waiting.
  void post(std::function<void()> work) {
    {
      std::lock_guard g(mutex_);
      work_.push_back(std::move(work));
    }
    const char byte = 1;
    (void)!::write(wake_[1], &byte, 1);
  }

  void run() {
    for (;;) {
      std::deque<std::function<void()>> work;
      {
        // The whole queue is taken under the lock and run outside it, since the work items lock
        // the same mutex to hand over their results.
        std::lock_guard g(mutex_);
        work.swap(work_);
      }
      for (auto& w : work) w();
      if (dead_) return;  // callers find it dead and wait no more
      // Drained before polling: Xlib may already have read events into its own queue, and the
      // socket would then not show as readable for them.
      while (!dead_ && XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        handle(e);
      }
      pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        // One wake-up serves any number of posts, because the next turn takes the whole queue.
        // Bytes beyond these 64 only cause another turn.
        char buffer[64];
        (void)!::read(wake_[0], buffer, sizeof buffer);
      }
    }
  }

  // Waits for an event that `match` takes, handling the others; false on time-out.
  bool waitFor(const std::function<bool(const XEvent&)>& match, XEvent* out) {
    // One deadline for the whole wait, so unrelated events handled meanwhile do not prolong it.
    // Handling them here keeps requests for our own selection answered while we read from another
    // program.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    XFlush(dpy_);
    for (;;) {
      if (dead_) return false;
      while (!dead_ && XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (match(e)) {
          *out = e;
          return true;
        }
        handle(e);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  Time serverTime() {
    // Appending zero bytes changes nothing in the property, yet the server still sends a
    // PropertyNotify, and that event carries the server's current time.
    XChangeProperty(dpy_, window_, property_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    if (waitFor([&](const XEvent& x) { return x.type == PropertyNotify && x.xproperty.window == window_ &&
                                                 x.xproperty.atom == property_; },
                &e))
      return e.xproperty.time;
    // No event came in time; CurrentTime lets the caller go on without an exact stamp.
    return CurrentTime;
  }

  bool takeSelection() {
    // The real time is kept because the TIMESTAMP target has to answer with the moment the
    // selection was taken.
    ownedAt_ = serverTime();
    // Named first: the owner we take the selection from then finds us in the
    // file when it hears of its loss, and leaves the file alone.
    writeOwnerFile(window_);
    XSetSelectionOwner(dpy_, clipboard_, window_, ownedAt_);
    // XSetSelectionOwner reports no result, and the server ignores a request whose time is older
    // than the last change of owner, so the owner is asked for afterwards.
    const bool owned = XGetSelectionOwner(dpy_, clipboard_) == window_;
    owning_ = owned;
    // The file already named our window; 0 withdraws that claim.
    if (!owned) writeOwnerFile(0);
    return owned;
  }

  // Takes the events that no wait asked for, from the main loop, from waitFor() and from
  // readForeign(). It must not wait for events itself, as it may be running inside a wait.
  void handle(const XEvent& e) {
    if (e.type == SelectionRequest) {
      serve(e.xselectionrequest);
    } else if (e.type == SelectionClear && e.xselectionclear.window == window_ &&
               e.xselectionclear.selection == clipboard_) {
      owning_ = false;
      // Another program took the clipboard: what our file holds is no longer it.
      if (readOwnerFile() == static_cast<long long>(window_)) writeOwnerFile(0);
    } else if (hasFixes_ && e.type == fixesEvent_ + XFixesSelectionNotify) {
      // Moves with each change of owner, which makes the copy kept by readForeign() stale even if
      // the same window takes the selection again.
      ++generation_;
    }
  }

  // ---- serving ----

  void serve(const XSelectionRequestEvent& r) {
    // The reply starts out as a refusal, with property None; each branch that stores data puts the
    // property's name in.
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    // Older clients may send no property; by the selection convention the target's name is used
    // instead.
    const Atom property = r.property != None ? r.property : r.target;
    if (owning_ && r.selection == clipboard_ && r.owner == window_ && provider_) {
      // The formats are fetched from the provider anew for each request, on this thread, so the
      // provider must be callable from a thread other than the one that registered it.
      const ClipFormats formats = provider_();
      if (r.target == targets_) {
        std::vector<Atom> offered = {targets_, timestampAtom_};
        for (Atom a : offeredTargets(formats)) offered.push_back(a);
        XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        reply.property = property;
      } else if (r.target == timestampAtom_) {
        // Xlib takes format 32 data as an array of long, even where long has 8 bytes, so a 32-bit
        // variable would not do here.
        const long t = static_cast<long>(ownedAt_);
        XChangeProperty(dpy_, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&t), 1);
        reply.property = property;
      } else {
        std::string bytes;
        Atom type = r.target;
        // Data must fit into one request, as nothing is sent in pieces here. Anything larger than
        // maxBytes_ is refused.
        if (convertOut(formats, r.target, &bytes, &type) && bytes.size() <= maxBytes_) {
          XChangeProperty(dpy_, r.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
          reply.property = property;
        }
      }
    }
    // Sent for refusals as well; without an answer the requestor would wait until its own
    // time-out.
    XSendEvent(dpy_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(dpy_);
  }

  // What TARGETS lists, decided by which formats are present. Keep it in step with convertOut(): a
  // target named here needs a branch there.
  std::vector<Atom> offeredTargets(const ClipFormats& f) {
    std::vector<Atom> out;
    if (f.count(kUnicodeText) || f.count(kText)) out.insert(out.end(), {utf8_, textPlainUtf8_, XA_STRING, text_, textPlain_});
    if (f.count(kHDrop)) out.insert(out.end(), {uriList_, gnomeFiles_});
    if (f.count(kDib)) out.push_back(png_);
    return out;
  }

  static std::string textOf(const ClipFormats& f) {
    // Unicode text wins when both are present, since the other form holds single bytes only.
    if (auto it = f.find(kUnicodeText); it != f.end()) return utf8OfUtf16(it->second);
    if (auto it = f.find(kText); it != f.end()) {
      std::string a(reinterpret_cast<const char*>(it->second.data()), it->second.size());
      // Passing c_str() cuts the text at its first NUL, and the copy above guarantees there is
      // one.
      return utf8OfLatin1(a.c_str());
    }
    return {};
  }

  // Fills `out` for one target and answers false if the formats cannot supply it. `type` comes in
  // as the target itself and is changed only where the data has a different type.
  bool convertOut(const ClipFormats& f, Atom target, std::string* out, Atom* type) {
    const bool hasText = f.count(kUnicodeText) || f.count(kText);
    if (hasText && (target == utf8_ || target == textPlainUtf8_)) {
      *out = textOf(f);
      return true;
    }
    // TEXT and text/plain are answered as STRING, which is Latin-1, so characters above U+00FF
    // arrive as '?'.
    if (hasText && (target == XA_STRING || target == text_ || target == textPlain_)) {
      *out = latin1OfUtf8(textOf(f));
      *type = XA_STRING;
      return true;
    }
    auto files = f.find(kHDrop);
    if (files != f.end() && (target == uriList_ || target == gnomeFiles_)) {
      const std::vector<std::string> paths = xexReadHDrop(files->second.data(), files->second.size());
      if (paths.empty()) return false;
      std::string list = xexWriteUriList(paths);
      if (target == gnomeFiles_) {
        std::string lines = "copy";
        for (size_t start = 0; start < list.size();) {
          size_t end = list.find("\r\n", start);
          if (end == std::string::npos) end = list.size();
          lines += "\n" + list.substr(start, end - start);
          start = end + 2;
        }
        list = lines;
      }
      *out = std::move(list);
      return true;
    }
    auto dib = f.find(kDib);
    if (dib != f.end() && target == png_) {
      const std::vector<uint8_t> png = x11DibToPng(dib->second);
      if (png.empty()) return false;
      out->assign(png.begin(), png.end());
      return true;
    }
    return false;
  }

  // ---- reading another program's offer ----

  ForeignClipboard readForeign(ClipFormats* out) {
    // The round trip brings in every event the server has sent so far. Changes of owner are
    // therefore counted before generation_ is compared with the cache below.
    XSync(dpy_, False);
    while (!dead_ && XPending(dpy_)) {
      XEvent e;
      XNextEvent(dpy_, &e);
      handle(e);
    }
    if (dead_) return ForeignClipboard::Ours;
    const Window owner = XGetSelectionOwner(dpy_, clipboard_);
    const long long ours = readOwnerFile();
    // With no owner in X, a 0 in the file means another program had taken the clipboard from us
    // and is now gone. Any other content, or no file (-1), leaves our own clipboard in force.
    if (owner == None) return ours == 0 ? ForeignClipboard::Gone : ForeignClipboard::Ours;
    // The second test recognises a window of another of our processes, which is known only by the
    // number in the file.
    if (owner == window_ || static_cast<long long>(owner) == ours) return ForeignClipboard::Ours;
    // Without XFixes changes of owner go unnoticed, so the cache is not used and each call reads
    // the selection again.
    if (hasFixes_ && cacheValid_ && cacheOwner_ == owner && cacheGeneration_ == generation_) {
      *out = cache_;
      return ForeignClipboard::Foreign;
    }
    ClipFormats formats;
    std::string data;
    std::vector<Atom> offered;
    // If TARGETS cannot be had the list stays empty, no format is fetched, and the answer is still
    // Foreign with nothing in it.
    if (fetch(targets_, &data)) {
      // readProperty() delivers 32-bit items as longs, the size of an Atom, so on a 64-bit system
      // 24 bytes are 3 atoms.
      offered.resize(data.size() / sizeof(Atom));
      std::memcpy(offered.data(), data.data(), offered.size() * sizeof(Atom));
    }
    auto offers = [&](Atom a) { return std::find(offered.begin(), offered.end(), a) != offered.end(); };
    // Best first: both UTF-8 targets carry the full text, STRING only Latin-1. The first one that
    // can be fetched ends the search.
    for (Atom t : {utf8_, textPlainUtf8_, XA_STRING}) {
      if (!offers(t) || !fetch(t, &data)) continue;
      formats[kUnicodeText] = utf16OfUtf8(t == XA_STRING ? utf8OfLatin1(data) : data);
      break;
    }
    std::vector<std::string> paths;
    if (offers(uriList_) && fetch(uriList_, &data)) paths = xexReadUriList(data);
    if (paths.empty() && offers(gnomeFiles_) && fetch(gnomeFiles_, &data)) {
      // The first line holds the verb, such as "copy", so the URIs begin after the first newline.
      // Without one there are no files.
      const size_t first = data.find('\n');
      if (first != std::string::npos) paths = xexReadUriList(data.substr(first + 1));
    }
    if (!paths.empty()) formats[kHDrop] = xexWriteHDrop(paths);
    if (offers(png_) && fetch(png_, &data)) {
      std::vector<uint8_t> dib = x11PngToDib(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      if (!dib.empty()) formats[kDib] = std::move(dib);
    }
    cache_ = formats;
    cacheOwner_ = owner;
    cacheGeneration_ = generation_;
    cacheValid_ = true;
    *out = std::move(formats);
    return ForeignClipboard::Foreign;
  }

  // One conversion of the selection into our property, INCR transfers included.
  bool fetch(Atom target, std::string* out) {
    out->clear();
    // Clears what an earlier transfer may have left, so the property read below holds only this
    // answer.
    XDeleteProperty(dpy_, window_, property_);
    XConvertSelection(dpy_, clipboard_, target, property_, window_, CurrentTime);
    XEvent e;
    if (!waitFor([&](const XEvent& x) { return x.type == SelectionNotify && x.xselection.requestor == window_; }, &e) ||
        e.xselection.property == None)
      return false;
    Atom type = None;
    // Reading also deletes the property. For an INCR transfer that deletion is the signal for the
    // owner to send its first piece.
    if (!readProperty(out, &type, true)) return false;
    if (type != incr_) return true;
    // INCR: the owner sends pieces, each announced by a new value, ended by an empty one.
    out->clear();
    // Each turn waits for a new value, reads it and deletes it, which asks for the next piece. The
    // time limit applies to each piece, so a long transfer may go on as long as it keeps moving.
    for (;;) {
      if (!waitFor([&](const XEvent& x) {
            return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == property_ &&
                   x.xproperty.state == PropertyNewValue;
          }, &e))
        return false;
      std::string piece;
      if (!readProperty(&piece, &type, true)) return false;
      if (piece.empty()) return true;
      // Checked before appending, so `out` never grows past the limit.
      if (out->size() + piece.size() > kMaxIncoming) return false;
      *out += piece;
    }
  }

  // The whole property in one read (format 32 comes as longs, as Xlib gives it).
  bool readProperty(std::string* out, Atom* type, bool remove) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 4-byte units, so a quarter of kMaxIncoming asks for 64 MiB.
    if (XGetWindowProperty(dpy_, window_, property_, 0, static_cast<long>(kMaxIncoming / 4), False, AnyPropertyType,
                           type, &format, &count, &after, &data) != Success)
      return false;
    // The size of an item in memory, not on the wire: format 32 takes sizeof(long), 8 bytes on
    // 64-bit systems.
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data && count) out->append(reinterpret_cast<const char*>(data), count * unit);
    if (data) XFree(data);
    if (remove) XDeleteProperty(dpy_, window_, property_);
    XFlush(dpy_);
    // Bytes left over mean the property was larger than the limit, and a cut-off value counts as a
    // failure.
    return after == 0;
  }

  Display* dpy_ = nullptr;
  ::Window window_ = 0;
  int wake_[2] = {-1, -1};
  Atom clipboard_ = 0, targets_ = 0, timestampAtom_ = 0, incr_ = 0, utf8_ = 0, textPlainUtf8_ = 0, textPlain_ = 0,
       text_ = 0, uriList_ = 0, gnomeFiles_ = 0, png_ = 0, property_ = 0;
  bool hasFixes_ = false;
  int fixesEvent_ = 0;
  size_t maxBytes_ = 0;
  ClipProvider provider_ = nullptr;
  bool owning_ = false;
  Time ownedAt_ = CurrentTime;
  unsigned long generation_ = 0;
  bool cacheValid_ = false;
  ::Window cacheOwner_ = 0;
  unsigned long cacheGeneration_ = 0;
  ClipFormats cache_;
  // Atomic because the thread's I/O error handler sets it while callers read it, in own() and
  // foreign() even before they take the mutex.
  std::atomic<bool> dead_{false};

  // Guards work_ and the State objects shared with waiting callers.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> work_;
};

}  // namespace

bool x11ClipboardOwn(ClipProvider provider) {
  Bridge* b = Bridge::instance();
  return b && b->own(provider);
}

ForeignClipboard x11ClipboardForeign(ClipFormats* out) {
  Bridge* b = Bridge::instance();
  return b ? b->foreign(out) : ForeignClipboard::Ours;
}

// ---- pictures ----

std::vector<uint8_t> x11DibToPng(const std::vector<uint8_t>& dib) {
  // Accepts just the plain 40-byte header with uncompressed 32-bit pixels; other layouts give an
  // empty result, which convertOut() turns into a refusal.
  if (dib.size() < 40 || le32(dib.data()) != 40) return {};
  const int32_t width = static_cast<int32_t>(le32(dib.data() + 4));
  const int32_t height = static_cast<int32_t>(le32(dib.data() + 8));
  const uint16_t bits = static_cast<uint16_t>(dib[14] | dib[15] << 8);
  const uint32_t compression = le32(dib.data() + 16);
  if (bits != 32 || compression != 0 || width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767)
    return {};
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // Computed in 64 bits so the product cannot wrap. A picture of 2 by 2 needs 40 + 16 = 56 bytes.
  if (40 + static_cast<uint64_t>(rows) * static_cast<uint64_t>(width) * 4 > dib.size()) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = rows;
  image.format = PNG_FORMAT_BGRA;
  // Bottom-up rows: a negative stride (libpng still takes the buffer's start).
  const uint8_t* first = dib.data() + 40;
  // A positive height means the bottom row comes first. For a width of 3 the stride is then -12,
  // and 12 for a negative height.
  const png_int_32 stride = height > 0 ? -width * 4 : width * 4;
  // The DIB's fourth byte is no alpha unless some pixel sets it.
  bool anyAlpha = false;
  // The fourth byte of the first pixel is at 43. If all of them are 0, treating them as alpha
  // would make the whole picture transparent, so a copy with 0xFF there is written instead.
  for (size_t i = 40 + 3; i < dib.size(); i += 4) anyAlpha = anyAlpha || dib[i] != 0;
  std::vector<uint8_t> opaque;
  if (!anyAlpha) {
    opaque.assign(dib.begin() + 40, dib.end());
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
    first = opaque.data();
  }
  png_alloc_size_t size = 0;
  // With no buffer libpng only reports the size needed; the second call writes the file, and
  // `size` then holds the bytes really used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, first, stride, nullptr) || size == 0) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, first, stride, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> x11PngToDib(const uint8_t* data, size_t size) {
  if (!data || size < 8) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return {};
  // The size is checked before anything is allocated from it. Leaving here needs png_image_free,
  // as the successful begin call holds memory.
  if (image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767) {
    png_image_free(&image);
    return {};
  }
  image.format = PNG_FORMAT_BGRA;
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  // The zero fill also sets the header fields not written below, among them compression. A picture
  // of 3 by 2 has rows of 12 bytes and takes 40 + 24 = 64.
  std::vector<uint8_t> dib(40 + rowBytes * image.height, 0);
  put32(dib.data(), 40);
  put32(dib.data() + 4, image.width);
  put32(dib.data() + 8, image.height);  // bottom-up
  dib[12] = 1;
  dib[14] = 32;
  put32(dib.data() + 20, static_cast<uint32_t>(rowBytes * image.height));
  // Bottom-up: a negative stride over the rows' memory from its start.
  if (!png_image_finish_read(&image, nullptr, dib.data() + 40, -static_cast<png_int_32>(rowBytes), nullptr)) {
    png_image_free(&image);
    return {};
  }
  return dib;
}

}  // namespace wm
