// The tail of a catalog's write-ahead journal as a crash leaves it, in every
// shape: a partial frame, whole frames of this generation with and without a
// commit, and frames of an older generation (an older salt) that still chain.
// Only a commit of this generation adds to what is replayed; nothing else is
// damage. And a read-only open of such a catalog, which reads a private copy
// of the file and its journal, leaves no copy behind once the catalog closes,
// also when the copy could not be made whole.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_check.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

namespace fs = std::filesystem;
constexpr size_t kPage = 4096;
constexpr size_t kFrame = 24 + kPage;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t{static_cast<uint8_t>(b[at])} << 24) | (uint32_t{static_cast<uint8_t>(b[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(b[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(b[at + 3])};
}

void putBe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The journal's running checksum over `n` bytes (a multiple of 8), in the
// byte order its magic names, as the journal's format defines it.
void checksum(bool bigEndian, const std::string& b, size_t at, size_t n, uint32_t s[2]) {
  for (size_t i = 0; i < n; i += 8) {
    uint32_t x0 = be32(b, at + i), x1 = be32(b, at + i + 4);
    if (!bigEndian) {
      x0 = __builtin_bswap32(x0);
      x1 = __builtin_bswap32(x1);
    }
    s[0] += x0 + s[1];
    s[1] += x1 + s[0];
  }
}

// A journal being extended the way SQLite writes one: each frame's checksum
// runs on from the one before it.
struct Journal {
  std::string bytes;
  bool bigEndian = false;
  uint32_t sum[2] = {0, 0};  // the last frame's checksum

  explicit Journal(std::string b) : bytes(std::move(b)) {
    bigEndian = be32(bytes, 0) & 1;
    const size_t frames = (bytes.size() - 32) / kFrame;
    const size_t last = 32 + (frames - 1) * kFrame;
    sum[0] = be32(bytes, last + 16);
    sum[1] = be32(bytes, last + 20);
  }
  // The same journal with each page image passed through `patch` (page
  // number, image), its checksums made again.
  Journal rewritten(const std::function<void(uint32_t, std::string&)>& patch) const {
    Journal j(*this);
    j.bytes = bytes.substr(0, 32);
    j.sum[0] = be32(bytes, 24);
    j.sum[1] = be32(bytes, 28);
    for (size_t at = 32; at + kFrame <= bytes.size(); at += kFrame) {
      std::string image = bytes.substr(at + 24, kPage);
      patch(be32(bytes, at), image);
      j.append(be32(bytes, at), be32(bytes, at + 4), bytes.substr(at + 8, 8), image);
    }
    return j;
  }
  std::string salts() const { return bytes.substr(16, 8); }
  // The page image of the journal's last frame, the newest of its page: a
  // replay of it again changes nothing a reader sees.
  size_t lastFrame() const { return 32 + ((bytes.size() - 32) / kFrame - 1) * kFrame; }
  std::string lastPage() const { return bytes.substr(lastFrame() + 24, kPage); }
  uint32_t lastPageNumber() const { return be32(bytes, lastFrame()); }
  uint32_t lastDatabaseSize() const {
    for (size_t at = 32 + ((bytes.size() - 32) / kFrame - 1) * kFrame;; at -= kFrame)
      if (be32(bytes, at + 4) != 0) return be32(bytes, at + 4);
  }
  // One frame that checks against the chain; `commit` is the database size in
  // pages that a commit frame carries, 0 for a frame inside a transaction.
  void append(uint32_t page, uint32_t commit, const std::string& saltBytes, const std::string& image) {
    std::string f(kFrame, '\0');
    putBe32(f, 0, page);
    putBe32(f, 4, commit);
    f.replace(8, 8, saltBytes);
    f.replace(24, kPage, image);
    checksum(bigEndian, f, 0, 8, sum);
    checksum(bigEndian, f, 24, kPage, sum);
    putBe32(f, 16, sum[0]);
    putBe32(f, 20, sum[1]);
    bytes += f;
  }
};

class JournalTailTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    QUORVEL_FILE_CATALOGS_ONLY();
    // Changes committed into the journal of a catalog closed properly once;
    // the file is copied while it is open, as a crash would leave it.
    catalog_.reset();
    ASSERT_OK(Catalog::open(path_, {}, &catalog_));
    for (int i = 0; i < 3; ++i) {
      int32_t id = 0;
      ASSERT_OK(catalog_->records().create(&id));
      ASSERT_OK(catalog_->setSetting("tail-test", std::to_string(i)));
    }
    file_ = fileBytes(path_);
    journal_ = fileBytes(path_ + "-wal");
    ASSERT_GE(journal_.size(), 32 + 3 * kFrame);
    ASSERT_EQ((journal_.size() - 32) % kFrame, 0u);
    records_ = catalog_->records().count();
  }

  // A fresh copy of the crashed catalog whose journal is `wal`.
  std::string crashed(const std::string& name, const std::string& wal) {
    const std::string p = (dir_ / name).string();
    writeFile(p, file_);
    writeFile(p + "-wal", wal);
    return p;
  }

  std::string file_, journal_;
  int64_t records_ = 0;
};

TEST_F(JournalTailTest, OnlyACommitOfThisGenerationAddsToWhatIsReplayed) {
  const Journal sound(journal_);
  const uint64_t committed = journal_.size();
  // An older generation: salt-1 one lower, salt-2 another, as the journal
  // looked before its last restart; its frames chain among themselves.
  std::string older = sound.salts();
  putBe32(older, 0, be32(older, 0) - 1);
  putBe32(older, 4, be32(older, 4) ^ 0x5A5A5A5A);
  const uint32_t page = sound.lastPageNumber(), size = sound.lastDatabaseSize();
  const std::string newest = sound.lastPage();
  struct Tail {
    const char* what;
    std::function<void(Journal&)> apply;
    uint64_t replayed;  // the committed bytes the check must find
  };
  const Tail cases[] = {
      {"a partial frame", [&](Journal& j) { j.bytes += std::string(kFrame - 1, '\x11'); }, committed},
      {"a frame header and no page", [&](Journal& j) { j.bytes += j.bytes.substr(32, 24); }, committed},
      {"whole frames without a commit",
       [&](Journal& j) {
         j.append(page, 0, j.salts(), newest);
         j.append(page, 0, j.salts(), newest);
       },
       committed},
      {"whole frames ending in a commit",
       [&](Journal& j) {
         j.append(page, 0, j.salts(), newest);
         j.append(page, size, j.salts(), newest);
       },
       committed + 2 * kFrame},
      {"a commit, then frames without one",
       [&](Journal& j) {
         j.append(page, size, j.salts(), newest);
         j.append(page, 0, j.salts(), newest);
       },
       committed + kFrame},
      {"frames of an older salt ending in a commit",
       [&](Journal& j) {
         j.append(page, 0, older, newest);
         j.append(page, size, older, newest);
       },
       committed},
      {"a commit whose checksum fails",
       [&](Journal& j) {
         j.append(page, size, j.salts(), newest);
         j.bytes[j.bytes.size() - 5] ^= 1;
       },
       committed},
  };
  for (const Tail& t : cases) {
    SCOPED_TRACE(t.what);
    Journal j(journal_);
    t.apply(j);
    const std::string p = crashed("tail.ccf", j.bytes);
    EXPECT_EQ(catJournalCommittedBytes(p), t.replayed);
    EXPECT_OK(catCheckFileShape(p));
    // Read-only: every committed change, no damage, nothing written.
    std::unique_ptr<Catalog> c;
    ASSERT_OK(Catalog::open(p, {true, 0}, &c));
    EXPECT_EQ(c->damage(), "");
    EXPECT_EQ(c->setting("tail-test").value_or(""), "2");
    EXPECT_EQ(c->records().count(), records_);
    c.reset();
    EXPECT_TRUE(fileBytes(p) == file_);
    EXPECT_TRUE(fileBytes(p + "-wal") == j.bytes);
    // For writing: the same, and the file checks in full.
    ASSERT_OK(Catalog::open(p, {}, &c));
    EXPECT_EQ(c->setting("tail-test").value_or(""), "2");
    EXPECT_EQ(c->records().count(), records_);
    EXPECT_OK(c->checkIntegrity());
  }
}

// The private copies of read-only opens live in folders named so under the
// temporary folder.
std::vector<std::string> copiesIn(const fs::path& tmp) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tmp, ec))
    if (e.path().filename().string().rfind("quorvel-rescue-", 0) == 0) found.push_back(e.path().string());
  return found;
}

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const fs::path& dir) {
    const char* tmp = std::getenv("TMPDIR");
    had_ = tmp != nullptr;
    if (had_) saved_ = tmp;
    fs::create_directories(dir);
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (had_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string saved_;
};

TEST_F(JournalTailTest, AReadOnlyOpenLeavesNoPrivateCopyOnceClosed) {
  const fs::path tmp = dir_ / "tmp";
  TemporaryFolder folder(tmp);
  const std::string p = crashed("unclean.ccf", journal_);
  {
    // While it is open the copy is there; closing removes it.
    std::unique_ptr<Catalog> c;
    ASSERT_OK(Catalog::open(p, {true, 0}, &c));
    EXPECT_EQ(c->setting("tail-test").value_or(""), "2");
    EXPECT_EQ(copiesIn(tmp).size(), 1u);
    c.reset();
    EXPECT_EQ(copiesIn(tmp), std::vector<std::string>{});
  }
  {
    // Two read-only opens of the same file: each its own copy, each gone.
    std::unique_ptr<Catalog> a, b;
    ASSERT_OK(Catalog::open(p, {true, 0}, &a));
    ASSERT_OK(Catalog::open(p, {true, 0}, &b));
    EXPECT_EQ(copiesIn(tmp).size(), 2u);
    a.reset();
    EXPECT_EQ(copiesIn(tmp).size(), 1u);
    b.reset();
    EXPECT_EQ(copiesIn(tmp), std::vector<std::string>{});
  }
  {
    // An open that fails once the copy is made (the file is not a catalog of
    // this system) leaves none either.
    const std::string other = (dir_ / "other.ccf").string();
    {
      // The application id of another program, in the file and in the
      // journal's images of the first page.
      std::string bytes = file_;
      putBe32(bytes, 68, 0x01020304);
      writeFile(other, bytes);
      const Journal j = Journal(journal_).rewritten([](uint32_t page, std::string& image) {
        if (page == 1) putBe32(image, 68, 0x01020304);
      });
      writeFile(other + "-wal", j.bytes);
    }
    std::unique_ptr<Catalog> c;
    const Status st = Catalog::open(other, {true, 0}, &c);
    EXPECT_EQ(st.code(), Error::NotACatalog) << st.message();
    EXPECT_EQ(copiesIn(tmp), std::vector<std::string>{});
  }
  // A copy cut short by a full disk (a file size limit stands in for it): the
  // catalog still opens read-only, from the file alone, and the part-made copy
  // is gone once it closes. In a child, which the limit must not outlive.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{file_.size() / 2, file_.size() / 2};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
    std::unique_ptr<Catalog> c;
    if (const Status st = Catalog::open(p, {true, 0}, &c); !st) {
      std::fprintf(stderr, "%s\n", st.message().c_str());
      _exit(11);
    }
    if (c->damage().find("not closed properly") == std::string::npos) _exit(12);
    if (c->setting("tail-test").has_value()) _exit(13);  // in the journal, not in the file
    c.reset();
    _exit(copiesIn(tmp).empty() ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: no open, 12: no note, 13: journal read, 14: copy left";
  EXPECT_EQ(copiesIn(tmp), std::vector<std::string>{});
  EXPECT_TRUE(fileBytes(p) == file_);
  EXPECT_TRUE(fileBytes(p + "-wal") == journal_);
}

}  // namespace
}  // namespace qcore::test
