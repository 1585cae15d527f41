// The checks of a catalog file: its shape and journal, SQLite's own checks,
// and the record of files already found sound.
#include "platform/qcore/catalog_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/kernel/runtime_dir.h"

namespace qcore {
namespace {

constexpr size_t kHeaderSize = 100;        // the database header on page 1
constexpr size_t kOffPageSize = 16;        // u16 BE; 1 means 65536
constexpr size_t kOffChangeCounter = 24;   // u32 BE
constexpr size_t kOffPageCount = 28;       // u32 BE, valid when the counters agree
constexpr size_t kOffValidFor = 92;        // u32 BE
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kWalFrameHeaderSize = 24;
constexpr uint32_t kWalMagic = 0x377F0682;  // | 1: checksums in big-endian words
constexpr uint32_t kWalVersion = 3007000;

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool readAt(int fd, void* into, size_t n, off_t at) {
  auto* p = static_cast<uint8_t*>(into);
  while (n > 0) {
    const ssize_t got = pread(fd, p, n, at);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    at += got;
  }
  return true;
}

// The running checksum of the journal over `data` (a multiple of 8 bytes).
void walChecksum(bool bigEndian, const uint8_t* data, size_t n, uint32_t sum[2]) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint32_t x0, x1;
    if (bigEndian) {
      x0 = be32(data + i);
      x1 = be32(data + i + 4);
    } else {
      std::memcpy(&x0, data + i, 4);
      std::memcpy(&x1, data + i + 4, 4);
    }
    sum[0] += x0 + sum[1];
    sum[1] += x1 + sum[0];
  }
}

// The write-ahead journal as SQLite's recovery reads it: its header, then
// frames whose salts are the header's and whose running checksums hold; the
// last such frame that ends a transaction ends the committed part. What
// follows is a stale tail (frames of a transaction a crash or a full disk cut
// short, or left from an earlier generation), which recovery ignores by design
// and which is no damage. The committed part is inconsistent when the chain
// breaks and yet picks up again after the break: frames of the same generation
// that check against each other and end a transaction follow a bad header or
// frame, so committed work lies beyond what recovery would keep.
struct JournalScan {
  std::string fault;
  uint64_t committedBytes = 0;  // header and frames up to the last commit; 0: none
};

JournalScan scanJournal(const std::string& walPath, size_t pageSize) {
  JournalScan scan;
  const int fd = ::open(walPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return scan;
  struct stat st{};
  const size_t size = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  uint8_t head[kWalHeaderSize];
  if (size < kWalHeaderSize || !readAt(fd, head, kWalHeaderSize, 0)) {
    ::close(fd);
    return scan;  // no frames: nothing committed in it
  }
  const size_t frameSize = kWalFrameHeaderSize + pageSize;
  const size_t frames = (size - kWalHeaderSize) / frameSize;
  std::vector<uint8_t> frame(frameSize);
  auto readFrame = [&](size_t i) {
    return readAt(fd, frame.data(), frameSize, static_cast<off_t>(kWalHeaderSize + i * frameSize));
  };
  // Extends the running checksum over frame i (read into `frame`) and tells
  // whether its stored checksum agrees.
  auto frameHolds = [&](bool bigEndian, const uint8_t salts[8], uint32_t sum[2]) {
    if (be32(frame.data()) == 0 || std::memcmp(frame.data() + 8, salts, 8) != 0) return false;
    walChecksum(bigEndian, frame.data(), 8, sum);
    walChecksum(bigEndian, frame.data() + kWalFrameHeaderSize, pageSize, sum);
    return sum[0] == be32(frame.data() + 16) && sum[1] == be32(frame.data() + 20);
  };
  auto isCommit = [&] { return be32(frame.data() + 4) != 0; };

  const bool headerShaped = (be32(head) & ~1u) == kWalMagic && be32(head + 4) == kWalVersion;
  bool bigEndian = be32(head) & 1;
  uint32_t sum[2] = {0, 0};
  walChecksum(bigEndian, head, 24, sum);
  const bool headerHolds = headerShaped && sum[0] == be32(head + 24) && sum[1] == be32(head + 28);
  if (headerHolds && be32(head + 8) != pageSize) {
    ::close(fd);
    scan.fault = "its journal is made for pages of another size";
    return scan;
  }
  // What recovery keeps.
  size_t next = 0;
  if (headerHolds) {
    for (; next < frames && readFrame(next) && frameHolds(bigEndian, head + 16, sum); ++next)
      if (isCommit()) scan.committedBytes = kWalHeaderSize + (next + 1) * frameSize;
  }
  // Past the break: a chain picked up from a frame's stored checksum. Frame 1
  // of a journal always belongs to its newest generation, so its salts stand
  // in for those of a header that does not hold.
  uint8_t salts[8];
  std::memcpy(salts, head + 16, 8);
  if (!headerHolds) {
    if (frames == 0 || !readFrame(0)) {
      ::close(fd);
      return scan;
    }
    std::memcpy(salts, frame.data() + 8, 8);
  }
  const std::string breakAt =
      headerHolds ? "frame " + std::to_string(next + 1) + " of its journal fails its checksum"
                  : std::string(headerShaped ? "the checksum of its journal's header is wrong"
                                             : "its journal does not start as a journal");
  for (size_t from = next; from + 1 < frames && scan.fault.empty();) {
    if (!readFrame(from)) break;
    if (std::memcmp(frame.data() + 8, salts, 8) != 0) {
      ++from;
      continue;
    }
    size_t at = from + 1;
    for (const bool order : {bigEndian, !bigEndian}) {
      // Without a header to say so, the byte order is the one that holds.
      if (!readFrame(from)) break;
      uint32_t chain[2] = {be32(frame.data() + 16), be32(frame.data() + 20)};
      size_t j = from + 1;
      for (; j < frames && readFrame(j) && frameHolds(order, salts, chain); ++j) {
        if (isCommit()) {
          scan.fault = breakAt + ", and committed frames follow";
          break;
        }
      }
      at = std::max(at, j);
      if (!scan.fault.empty() || headerShaped || j > from + 1) break;
    }
    from = at;
  }
  ::close(fd);
  return scan;
}

// The record file of a catalog in the runtime folder; empty without one.
std::string recordPath(const struct stat& st) {
  const std::string runtime = krnRuntimeDir();
  if (runtime.empty()) return {};
  const std::string dir = runtime + "/catalog-checks";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return dir + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

std::string fingerprint(const struct stat& st) {
  return std::to_string(st.st_size) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "\n";
}

// Runs a check pragma; the first row that is not "ok" is the fault.
Status runCheck(SqlConnection& db, const std::string& path, const char* sql, int budgetMs) {
  if (!db.raw()) return fail(Error::InvalidArgument, "\"" + path + "\" is checked by its server, not here");
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
  if (budgetMs > 0) {
    sqlite3_progress_handler(
        db.raw(), 10000,
        [](void* at) { return Clock::now() >= *static_cast<const Clock::time_point*>(at) ? 1 : 0; },
        const_cast<Clock::time_point*>(&deadline));
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db.raw(), sql, -1, &stmt, nullptr);
  std::string fault;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (!text || std::strcmp(text, "ok") != 0) fault = text ? text : "the check found a fault";
    }
  }
  const bool interrupted = (rc & 0xFF) == SQLITE_INTERRUPT;
  if (fault.empty() && rc != SQLITE_ROW && rc != SQLITE_DONE && !interrupted) fault = sqlite3_errmsg(db.raw());
  sqlite3_finalize(stmt);
  if (budgetMs > 0) sqlite3_progress_handler(db.raw(), 0, nullptr, nullptr);
  return fault.empty() ? Status::ok() : catDamaged(path, fault);
}

}  // namespace

Status catDamaged(const std::string& path, const std::string& fault) {
  return fail(Error::Damaged, "the catalog \"" + path + "\" is damaged: " + fault);
}

Status catCheckFileShape(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(Error::FileNotFound, "cannot read the catalog \"" + path + "\": " + std::strerror(errno));
  struct stat st{};
  uint8_t head[kHeaderSize];
  const bool read = fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kHeaderSize) &&
                    readAt(fd, head, kHeaderSize, 0);
  ::close(fd);
  if (!read) return catDamaged(path, "the file ends inside its header");
  const uint32_t raw = (uint32_t{head[kOffPageSize]} << 8) | head[kOffPageSize + 1];
  const size_t pageSize = raw == 1 ? 65536 : raw;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return catDamaged(path, "its header names no page size");
  const auto size = static_cast<size_t>(st.st_size);
  if (size % pageSize != 0)
    return catDamaged(path, "the file ends inside page " + std::to_string(size / pageSize + 1));
  const JournalScan journal = scanJournal(path + "-wal", pageSize);
  if (!journal.fault.empty()) return catDamaged(path, journal.fault);
  // The page count in the header holds when the two counters beside it agree;
  // with a journal to replay, the file may still lack what it will bring.
  const bool replay = journal.committedBytes > 0;
  const uint32_t pages = be32(head + kOffPageCount);
  if (!replay && pages && be32(head + kOffChangeCounter) == be32(head + kOffValidFor) && size / pageSize < pages)
    return catDamaged(path, "the file holds " + std::to_string(size / pageSize) + " of its " + std::to_string(pages) +
                                " pages");
  return Status::ok();
}

uint64_t catJournalCommittedBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint8_t head[kHeaderSize];
  const bool read = readAt(fd, head, kHeaderSize, 0);
  ::close(fd);
  if (!read) return 0;
  const uint32_t raw = (uint32_t{head[kOffPageSize]} << 8) | head[kOffPageSize + 1];
  const size_t pageSize = raw == 1 ? 65536 : raw;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return 0;
  return scanJournal(path + "-wal", pageSize).committedBytes;
}

Status catQuickCheck(SqlConnection& db, const std::string& path, int budgetMs) {
  return runCheck(db, path, "PRAGMA quick_check(1)", budgetMs);
}

Status catIntegrityCheck(SqlConnection& db, const std::string& path) {
  return runCheck(db, path, "PRAGMA integrity_check(1)", 0);
}

bool catKnownSound(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string record = recordPath(st);
  if (record.empty()) return false;
  char text[128] = {};
  const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  return n > 0 && fingerprint(st) == std::string(text, static_cast<size_t>(n));
}

void catNoteSound(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return;
  const std::string record = recordPath(st);
  if (record.empty()) return;
  const std::string temp = record + ".new" + std::to_string(getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const std::string text = fingerprint(st);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || ::rename(temp.c_str(), record.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace qcore
