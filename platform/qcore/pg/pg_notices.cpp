/*
 * Changes go out as one line of text and come back in through a background thread that waits on
 * the server's socket. The thread takes notifications off libpq while it holds the lock, parses
 * them, lets go of the lock and then posts each to the main thread, where the catalog is looked up
 * and its listeners are told. The connection and the channel map are shared with callers of listen
 * and unlisten, so both are used under that one lock.
 */
#include "platform/qcore/pg/pg_notices.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <random>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/main_thread.h"
#include "platform/qcore/pg/pg_connection.h"

namespace qcore {

namespace {

constexpr std::string_view kMagic = "quorvel1";
// The highest kind pgReadNotice accepts; a notice with a kind numbered above it is refused whole.
constexpr int kLastKind = static_cast<int>(ChangeKind::CatalogReloaded);

// The whole text must be one decimal number: "12x" stops before the end and fails, and so does a
// value too large for 64 bits.
bool readNumber(std::string_view text, int64_t* out) {
  if (text.empty()) return false;
  const auto end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, *out);
  return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

std::string pgNoticeChannel(int32_t catalogId) { return "quorvel_catalog_" + std::to_string(catalogId); }

std::string pgNoticeSender() {
  // A forked process is another client: its name is made again.
  static std::mutex lock;
  static pid_t madeIn = 0;
  static std::string sender;
  std::lock_guard<std::mutex> g(lock);
  if (madeIn == ::getpid()) return sender;
  madeIn = ::getpid();
  sender = [] {
    char host[64] = {};
    // One byte less than the buffer is offered, so a host name cut to fit still ends in a zero.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::string name;
    // Spaces separate the words of a payload, so one left in the host name would split the sender
    // in two and make the notice unreadable.
    for (const char* p = host; *p; ++p)
      if (*p > ' ' && *p != ':') name += *p;
    std::random_device rd;
    return (name.empty() ? "host" : name) + ":" + std::to_string(::getpid()) + ":" + std::to_string(rd());
  }();
  return sender;
}

std::string pgNoticePayload(const std::string& sender, const std::vector<CatalogChange>& changes) {
  std::string text = std::string(kMagic) + " " + sender;
  for (const CatalogChange& c : changes) {
    text += ' ';
    text += std::to_string(static_cast<int>(c.kind));
    text += ':';
    text += std::to_string(c.id);
    // Checked after each change is added: a kind 2 with ID 17 adds the five characters " 2:17",
    // and once the text passes the limit all changes gathered so far give way to the single word.
    if (text.size() > kPgNoticeMaxPayload) return std::string(kMagic) + " " + sender + " reload";
  }
  return text;
}

bool pgReadNotice(std::string_view payload, CatalogNotice* out) {
  *out = {};
  if (payload.size() > 8000) return false;
  std::vector<std::string_view> words;
  size_t at = 0;
  // Two spaces in a row or one at the end yield an empty word, which has no colon and so fails
  // below.
  while (at <= payload.size()) {
    const size_t space = payload.find(' ', at);
    const size_t end = space == std::string_view::npos ? payload.size() : space;
    words.push_back(payload.substr(at, end - at));
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  if (words.size() < 2 || words[0] != kMagic || words[1].empty()) return false;
  out->sender = std::string(words[1]);
  if (words.size() == 3 && words[2] == "reload") {
    out->reload = true;
    return true;
  }
  for (size_t i = 2; i < words.size(); ++i) {
    const size_t colon = words[i].find(':');
    int64_t kind = 0, id = 0;
    // The ranges are checked on 64-bit values, before the casts below could cut them. On failure
    // the changes already read stay in `out`, so it counts only when the result is true.
    if (colon == std::string_view::npos || !readNumber(words[i].substr(0, colon), &kind) ||
        !readNumber(words[i].substr(colon + 1), &id) || kind < 0 || kind > kLastKind || id < INT32_MIN ||
        id > INT32_MAX)
      return false;
    out->changes.push_back({static_cast<ChangeKind>(kind), static_cast<int32_t>(id)});
  }
  return true;
}

PgNoticeListener::PgNoticeListener(std::unique_ptr<PgConnection> connection) : db_(std::move(connection)) {
  // A new connection listens on every channel again: this listener makes it.
  if (db_) db_->setReconnects(false);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  // Started last, since the thread uses the connection and the wake pipe at once.
  thread_ = std::thread([this] { run(); });
}

PgNoticeListener::~PgNoticeListener() {
  // The flag is set before the byte is written, so the woken thread sees it; the pipe is closed
  // only after the join, as the thread may still be polling it. Without a pipe, the thread's
  // one-second poll timeout lets it see the flag.
  stop_ = true;
  if (wake_[1] >= 0) static_cast<void>(::write(wake_[1], "x", 1));
  if (thread_.joinable()) thread_.join();
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

Status PgNoticeListener::listen(int32_t id, const std::string& location) {
  std::lock_guard<std::mutex> g(lock_);
  const std::string channel = pgNoticeChannel(id);
  if (channels_.contains(channel)) return Status::ok();
  QCORE_TRY(db_->exec("LISTEN " + channel));
  // Recorded only once the server accepted LISTEN, so a failed call can be repeated.
  channels_[channel] = {id, location};
  return Status::ok();
}

Status PgNoticeListener::unlisten(int32_t id) {
  std::lock_guard<std::mutex> g(lock_);
  const std::string channel = pgNoticeChannel(id);
  // Forgotten before the server is told: even if UNLISTEN fails, later notices find no entry and a
  // new connection does not listen here again.
  if (!channels_.erase(channel)) return Status::ok();
  return db_->exec("UNLISTEN " + channel);
}

void PgNoticeListener::hand(int32_t id, const CatalogNotice& notice) {
  std::string location;
  {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = channels_.find(pgNoticeChannel(id));
    if (it == channels_.end()) return;
    location = it->second.second;
  }
  qcOnMainThread(
      [location, notice] {
        CatalogHub& hub = CatalogHub::instance();
        // Looked up when the task runs, because the catalog may have been closed since the notice
        // was queued.
        const int32_t catalogId = hub.idOfLocation(location);
        Catalog* c = catalogId ? hub.catalog(catalogId) : nullptr;
        if (!c) return;
        std::vector<CatalogChange> changes = notice.changes;
        if (notice.reload) changes = {{ChangeKind::CatalogReloaded, 0}};
        // The field definitions another client changed are read again first.
        bool fields = notice.reload;
        for (const CatalogChange& change : changes) fields = fields || change.kind == ChangeKind::FieldsChanged;
        if (fields) {
          CatalogLock lock(catalogId);
          static_cast<void>(c->fields().load());
        }
        hub.deliverChanges(catalogId, changes);
      },
      false);
}

bool PgNoticeListener::connectAgain(std::vector<int32_t>* missed) {
  std::lock_guard<std::mutex> g(lock_);
  if (!db_->isOpen() || !db_->reconnect()) return false;
  for (const auto& [channel, entry] : channels_)
    if (!db_->exec("LISTEN " + channel)) return false;
  // Filled only after every LISTEN succeeded, so that the catalogs are read again once new changes
  // are already being heard.
  for (const auto& [channel, entry] : channels_) missed->push_back(entry.first);
  return true;
}

void PgNoticeListener::run() {
  // A lost connection (the server restarted, or ended it) is made again,
  // once a second, until the listener ends.
  bool lost = false;
  while (!stop_) {
    if (lost) {
      std::vector<int32_t> missed;
      if (!connectAgain(&missed)) {
        // Waits a second before the next try, or less when the destructor writes to the pipe.
        pollfd wake{wake_[0], POLLIN, 0};
        static_cast<void>(::poll(&wake, wake_[0] >= 0 ? 1 : 0, 1000));
        continue;
      }
      lost = false;
      // What other clients changed meanwhile was not heard: the catalogs are read again.
      CatalogNotice reload;
      reload.reload = true;
      for (int32_t id : missed) hand(id, reload);
    }
    int socket = -1;
    {
      std::lock_guard<std::mutex> g(lock_);
      // Asked for in each round, since a new connection may have another socket.
      socket = db_->isOpen() ? pq().PQsocket(db_->handle()) : -1;
    }
    if (socket < 0) {
      if (!db_->isOpen()) return;  // never connected
      lost = true;
      continue;
    }
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, wake_[0] >= 0 ? 2 : 1, 1000) <= 0) continue;
    if (stop_) return;
    std::vector<std::pair<int32_t, CatalogNotice>> got;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (!pq().PQconsumeInput(db_->handle()) || pq().PQstatus(db_->handle()) != CONNECTION_OK) {
        lost = true;
        continue;
      }
      // PQnotifies gives only what PQconsumeInput has already read, so the loop empties the queue
      // without waiting.
      while (PGnotify* n = pq().PQnotifies(db_->handle())) {
        CatalogNotice notice;
        const auto it = channels_.find(n->relname);
        if (it != channels_.end() && pgReadNotice(n->extra, &notice) && notice.sender != pgNoticeSender())
          got.emplace_back(it->second.first, std::move(notice));
        pq().PQfreemem(n);
      }
    }
    // Done after the lock is released, because hand() takes the same non-recursive mutex.
    for (const auto& [id, notice] : got) hand(id, notice);
  }
}

}  // namespace qcore
