// Damaged catalog files: each kind of damage is found when the catalog opens,
// reported with the file's name and its first fault, and the file is left
// exactly as it was. The full check of the administration command finds what
// the quick one leaves.

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>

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

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes [offset, offset + n) of the file replaced by `fill`, or by a pattern
// when fill is 0xFF.
void overwrite(const std::string& path, size_t offset, size_t n, int fill) {
  std::string bytes = fileBytes(path);
  ASSERT_LE(offset + n, bytes.size()) << path;
  for (size_t i = 0; i < n; ++i)
    bytes[offset + i] = static_cast<char>(fill == 0xFF ? (i * 131 + 7) & 0xFF : fill);
  writeFile(path, bytes);
}

class CatalogDamageTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    const int32_t text = addField(FieldType::Text, "Notes");
    ASSERT_OK(catalog_->batch([&]() -> Status {
      for (int i = 0; i < 3000; ++i) {
        int32_t id = 0;
        QCORE_TRY(catalog_->records().create(&id));
        QCORE_TRY(catalog_->records().setValue(TableKind::Records, id, text,
                                               std::string("note number ") + std::to_string(i) + std::string(40, 'x')));
      }
      return Status::ok();
    }));
    catalog_.reset();
    pages_ = fs::file_size(path_) / kPage;
    ASSERT_GT(pages_, 40u);
  }

  // A copy of the sound catalog to damage.
  std::string copy(const std::string& name) {
    const std::string p = (dir_ / name).string();
    fs::copy_file(path_, p, fs::copy_options::overwrite_existing);
    return p;
  }

  size_t pages_ = 0;
};

struct Damage {
  const char* what;
  std::function<void(const std::string& path, size_t pages)> apply;
};

TEST_F(CatalogDamageTest, DamagedFilesAreReportedWithTheirNameAndLeftAlone) {
  const Damage cases[] = {
      {"cut to half its pages", [](const std::string& p, size_t pages) { fs::resize_file(p, pages / 2 * kPage); }},
      {"cut by its last page", [](const std::string& p, size_t pages) { fs::resize_file(p, (pages - 1) * kPage); }},
      {"cut in the middle of a page", [](const std::string& p, size_t pages) { fs::resize_file(p, pages / 2 * kPage + 1000); }},
      {"cut inside its header page", [](const std::string& p, size_t) { fs::resize_file(p, 2000); }},
      {"page 2 zeroed", [](const std::string& p, size_t) { overwrite(p, kPage, kPage, 0); }},
      {"page 3 zeroed", [](const std::string& p, size_t) { overwrite(p, 2 * kPage, kPage, 0); }},
      {"a middle page zeroed", [](const std::string& p, size_t pages) { overwrite(p, pages / 2 * kPage, kPage, 0); }},
      {"the last page zeroed", [](const std::string& p, size_t pages) { overwrite(p, (pages - 1) * kPage, kPage, 0); }},
      {"a middle page overwritten", [](const std::string& p, size_t pages) { overwrite(p, pages / 3 * kPage, kPage, 0xFF); }},
      {"the schema overwritten", [](const std::string& p, size_t) { overwrite(p, 100, kPage - 100, 0xFF); }},
      {"part of a page overwritten", [](const std::string& p, size_t pages) { overwrite(p, pages / 2 * kPage + 8, 64, 0xFF); }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    const std::string p = copy("damaged.ccf");
    d.apply(p, pages_);
    const std::string before = fileBytes(p);
    std::unique_ptr<Catalog> c;
    const Status st = Catalog::open(p, {}, &c);
    EXPECT_FALSE(st.isOk());
    EXPECT_EQ(st.code(), Error::Damaged) << st.message();
    EXPECT_NE(st.message().find("\"" + p + "\""), std::string::npos) << st.message();
    c.reset();
    EXPECT_TRUE(fileBytes(p) == before) << "the damaged file was written to";
    EXPECT_FALSE(fs::exists(p + "-wal"));
    EXPECT_FALSE(fs::exists(p + "-journal"));
  }
}

// A catalog this library closed sound and that was then damaged where it lies
// is checked again, not taken for the file it recorded.
TEST_F(CatalogDamageTest, ACatalogDamagedAfterItsLastCloseIsCheckedAgain) {
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(path_, {}, &c));
  c.reset();
  overwrite(path_, 2 * kPage, kPage, 0);
  const std::string before = fileBytes(path_);
  const Status st = Catalog::open(path_, {}, &c);
  EXPECT_EQ(st.code(), Error::Damaged) << st.message();
  EXPECT_NE(st.message().find("read-only"), std::string::npos) << st.message();
  EXPECT_TRUE(fileBytes(path_) == before);
}

// Read-only, a damaged catalog opens to rescue what it holds; it says what is
// wrong and still nothing is written.
TEST_F(CatalogDamageTest, ADamagedCatalogOpensReadOnlyAndSaysWhy) {
  const std::string p = copy("rescue.ccf");
  overwrite(p, pages_ / 2 * kPage, kPage, 0);
  const std::string before = fileBytes(p);
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(p, {true, 0}, &c));
  EXPECT_NE(c->damage().find("\"" + p + "\""), std::string::npos) << c->damage();
  EXPECT_EQ(c->name(), "Test");
  c.reset();
  EXPECT_TRUE(fileBytes(p) == before);
}

// The upgrade of an older catalog checks it first: a damaged one is refused
// with its name, not with an engine message half-way through the change.
TEST_F(CatalogDamageTest, AnOlderDamagedCatalogIsRefusedBeforeItsUpgrade) {
  const std::string p = copy("old.ccf");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  overwrite(p, pages_ / 2 * kPage, kPage, 0);
  const std::string before = fileBytes(p);
  std::unique_ptr<Catalog> c;
  const Status st = Catalog::open(p, {}, &c);
  EXPECT_EQ(st.code(), Error::Damaged) << st.message();
  EXPECT_NE(st.message().find("\"" + p + "\" is damaged"), std::string::npos) << st.message();
  EXPECT_TRUE(fileBytes(p) == before);
}

// An index that disagrees with its table passes the quick check on opening;
// the administration command's full check finds it.
TEST_F(CatalogDamageTest, TheFullCheckFindsWhatTheQuickOneLeaves) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA writable_schema = ON;"
                         " UPDATE sqlite_master SET sql = 'CREATE INDEX RecordValuesByField ON RecordValues(record_id,"
                         " field_id, value)' WHERE name = 'RecordValuesByField';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(path_, {}, &c));
  const Status st = c->checkIntegrity();
  EXPECT_EQ(st.code(), Error::Damaged) << st.message();
  EXPECT_NE(st.message().find("\"" + path_ + "\""), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("RecordValuesByField"), std::string::npos) << st.message();
}

// The write-ahead journal of a catalog that was not closed: damage in it is
// reported before anything is replayed or written; a last frame that a crash
// cut short is no damage.
class CatalogJournalTest : public CatalogDamageTest {
 protected:
  // A copy of the catalog with committed changes still in its journal.
  std::string copyWithJournal(const std::string& name) {
    std::unique_ptr<Catalog> c;
    EXPECT_OK(Catalog::open(path_, {}, &c));
    for (int i = 0; i < 3; ++i) {
      int32_t id = 0;
      EXPECT_OK(c->records().create(&id));
      EXPECT_OK(c->setSetting("journal-test", std::to_string(i)));
    }
    const std::string p = (dir_ / name).string();
    fs::copy_file(path_, p, fs::copy_options::overwrite_existing);
    fs::copy_file(path_ + "-wal", p + "-wal", fs::copy_options::overwrite_existing);
    return p;
  }
};

// Damage inside the committed part: the chain of checksums breaks and picks
// up again with committed frames after the break. Refused for writing,
// opened read-only with what comes before the damage.
TEST_F(CatalogJournalTest, DamagedJournalsAreReportedAndLeftAlone) {
  const Damage cases[] = {
      {"a journal that is no journal", [](const std::string& wal, size_t) { overwrite(wal, 0, 32, 0xFF); }},
      {"the first frame changed", [](const std::string& wal, size_t) { overwrite(wal, 32 + 24 + 100, 16, 0xFF); }},
      {"one byte of the second frame flipped",
       [](const std::string& wal, size_t) {
         std::string b = fileBytes(wal);
         b[32 + (24 + kPage) + 24 + 2000] ^= 0x10;
         writeFile(wal, b);
       }},
      {"a journal header with the wrong checksum", [](const std::string& wal, size_t) { overwrite(wal, 24, 4, 0); }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    const std::string p = copyWithJournal("journal.ccf");
    ASSERT_GT(fs::file_size(p + "-wal"), 3 * (kPage + 24));
    d.apply(p + "-wal", 0);
    const std::string before = fileBytes(p), journal = fileBytes(p + "-wal");
    std::unique_ptr<Catalog> c;
    const Status st = Catalog::open(p, {}, &c);
    EXPECT_EQ(st.code(), Error::Damaged) << st.message();
    EXPECT_NE(st.message().find("\"" + p + "\""), std::string::npos) << st.message();
    EXPECT_NE(st.message().find("journal"), std::string::npos) << st.message();
    EXPECT_NE(st.message().find("opened read-only"), std::string::npos) << st.message();
    EXPECT_TRUE(fileBytes(p) == before);
    EXPECT_TRUE(fileBytes(p + "-wal") == journal);
    // Read-only it opens, says why, and still nothing is written.
    ASSERT_OK(Catalog::open(p, {true, 0}, &c));
    EXPECT_NE(c->damage().find("journal"), std::string::npos) << c->damage();
    EXPECT_EQ(c->name(), "Test");
    EXPECT_GE(c->records().count(), 3000);
    c.reset();
    EXPECT_TRUE(fileBytes(p) == before);
    EXPECT_TRUE(fileBytes(p + "-wal") == journal);
  }
}

// What SQLite's recovery drops by design is no damage: frames past the last
// commit (a transaction a crash or a full disk cut short), a journal too
// short to hold a frame, a journal of garbage beside a sound file.
TEST_F(CatalogJournalTest, AStaleTailOpensWithEveryCommittedChange) {
  struct Tail {
    const char* what;
    std::function<void(const std::string& wal)> apply;
    const char* setting;  // the last committed value that must be there
  };
  const auto appendFrames = [](const std::string& wal, int fill, size_t frames) {
    std::string b = fileBytes(wal);
    const std::string salts = b.substr(16, 8);
    for (size_t f = 0; f < frames; ++f) {
      std::string frame(24 + kPage, static_cast<char>(fill));
      frame.replace(0, 4, std::string("\0\0\0\x05", 4));  // page 5
      frame.replace(8, 8, salts);                           // this generation
      b += frame;
    }
    writeFile(wal, b);
  };
  const Tail cases[] = {
      {"the last frame cut short", [](const std::string& wal) { fs::resize_file(wal, fs::file_size(wal) - 100); }, "1"},
      {"frames of zeros after the last commit", [&](const std::string& wal) { appendFrames(wal, 0, 3); }, "2"},
      {"frames of garbage after the last commit", [&](const std::string& wal) { appendFrames(wal, 0x5A, 5); }, "2"},
      {"a byte flipped in the last frame",
       [](const std::string& wal) {
         std::string b = fileBytes(wal);
         b[b.size() - 10] ^= 1;
         writeFile(wal, b);
       },
       "1"},
  };
  for (const Tail& t : cases) {
    SCOPED_TRACE(t.what);
    const std::string p = copyWithJournal("tail.ccf");
    // Every record of the journal's three transactions is committed before
    // the last setting is; the sound journal tells how many there are.
    const std::string ref = (dir_ / "reference.ccf").string();
    fs::copy_file(p, ref, fs::copy_options::overwrite_existing);
    fs::copy_file(p + "-wal", ref + "-wal", fs::copy_options::overwrite_existing);
    std::unique_ptr<Catalog> c;
    ASSERT_OK(Catalog::open(ref, {}, &c));
    const int64_t records = c->records().count();
    t.apply(p + "-wal");
    ASSERT_OK(Catalog::open(p, {true, 0}, &c));
    EXPECT_EQ(c->setting("journal-test").value_or(""), t.setting);
    EXPECT_EQ(c->damage(), "");
    c.reset();
    ASSERT_OK(Catalog::open(p, {}, &c));
    EXPECT_EQ(c->setting("journal-test").value_or(""), t.setting);
    EXPECT_EQ(c->records().count(), records);
  }
  // Beside a sound file closed properly: a journal cut inside its header, and
  // one of garbage, hold nothing committed.
  std::unique_ptr<Catalog> sound;
  ASSERT_OK(Catalog::open(path_, {true, 0}, &sound));
  const int64_t records = sound->records().count();
  sound.reset();
  for (const std::string& garbage : {std::string(20, 'x'), std::string(3 * (24 + kPage) + 32, '\x5A')}) {
    const std::string p = copy("garbage.ccf");
    writeFile(p + "-wal", garbage);
    std::unique_ptr<Catalog> c;
    ASSERT_OK(Catalog::open(p, {}, &c));
    EXPECT_EQ(c->records().count(), records);
  }
}
// With no room for the private copy (here: no temporary folder to make it
// in), a catalog that was not closed properly still opens read-only: the
// file alone, without its journal, and it says so and what to do.
TEST_F(CatalogJournalTest, WithoutRoomForACopyTheFileOpensWithoutItsJournal) {
  const std::string p = copyWithJournal("no-room.ccf");
  const std::string before = fileBytes(p), journal = fileBytes(p + "-wal");
  const char* tmp = std::getenv("TMPDIR");
  const std::string saved = tmp ? tmp : "";
  setenv("TMPDIR", (dir_ / "no-such-folder").c_str(), 1);
  std::unique_ptr<Catalog> c;
  const Status st = Catalog::open(p, {true, 0}, &c);
  if (tmp) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_TRUE(st.isOk()) << st.message();
  EXPECT_NE(c->damage().find("not closed properly"), std::string::npos) << c->damage();
  EXPECT_NE(c->damage().find("free some space"), std::string::npos) << c->damage();
  EXPECT_FALSE(c->setting("journal-test").has_value());  // in the journal, not in the file
  EXPECT_EQ(c->name(), "Test");
  c.reset();
  EXPECT_TRUE(fileBytes(p) == before);
  EXPECT_TRUE(fileBytes(p + "-wal") == journal);
}

// A writer whose disk fills up (a file size limit stands in for the full
// disk): large transactions fail part-way and leave their frames in the
// journal, small ones still fit in the frames they left, then the writer is
// killed. With space again, the catalog opens for writing with every record
// whose transaction committed.
TEST_F(CatalogJournalTest, ACatalogWhoseDiskFilledUnderAWriterOpensWithEveryCommittedRecord) {
  const int32_t notes = [&] {
    std::unique_ptr<Catalog> c;
    EXPECT_OK(Catalog::open(path_, {}, &c));
    const FieldDef* def = c->fields().byName(TableKind::Records, "Notes");
    return def ? def->shortId : 0;
  }();
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const uint64_t limit = fs::file_size(path_) + 60 * (kPage + 24);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeFds[0]);
    std::unique_ptr<Catalog> c;
    if (!Catalog::open(path_, {}, &c).isOk()) _exit(2);
    signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG, as on a full disk
    const rlimit lim{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    int failedSmall = 0;
    for (int round = 0; failedSmall < 3; ++round) {
      (void)c->batch([&]() -> Status {  // large: fails once the limit is near
        for (int i = 0; i < 40; ++i) {
          int32_t id = 0;
          QCORE_TRY(c->records().create(&id));
          QCORE_TRY(c->records().setValue(TableKind::Records, id, notes, std::string(3000, 'a' + round % 26)));
        }
        return Status::ok();
      });
      int32_t id = 0;
      const Status small = c->batch([&]() -> Status {
        QCORE_TRY(c->records().create(&id));
        return c->records().setValue(TableKind::Records, id, notes, "small " + std::to_string(id));
      });
      if (!small) {
        ++failedSmall;
        continue;
      }
      failedSmall = 0;
      if (write(pipeFds[1], &id, sizeof id) != sizeof id) _exit(4);
    }
    const int32_t done = 0;
    if (write(pipeFds[1], &done, sizeof done) != sizeof done) _exit(4);
    pause();  // killed here, with the journal as the full disk left it
    _exit(0);
  }
  close(pipeFds[1]);
  std::set<int32_t> committed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool full = false;
  while (!full && std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    int32_t id = 0;
    if (read(pipeFds[0], &id, sizeof id) != sizeof id) break;
    if (id == 0) full = true;
    else committed.insert(id);
  }
  close(pipeFds[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(full) << "the writer did not reach the full disk";
  ASSERT_FALSE(committed.empty());
  // The journal holds frames past its last commit: the stale tail.
  ASSERT_TRUE(fs::exists(path_ + "-wal"));
  EXPECT_LT(catJournalCommittedBytes(path_), fs::file_size(path_ + "-wal"));
  // Read-only first (from a copy, nothing written), then for writing.
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "for writing");
    const std::string journal = fileBytes(path_ + "-wal");
    std::unique_ptr<Catalog> c;
    ASSERT_OK(Catalog::open(path_, {readOnly, 0}, &c));
    EXPECT_EQ(c->damage(), "");
    for (const int32_t id : committed) {
      Value v;
      ASSERT_OK(c->records().getValue(TableKind::Records, id, notes, &v));
      EXPECT_EQ(std::get<std::string>(v), "small " + std::to_string(id));
    }
    if (readOnly) {
      EXPECT_TRUE(fileBytes(path_ + "-wal") == journal);
    }
    if (!readOnly) EXPECT_OK(c->checkIntegrity());
  }
}

// Errors of the engine name the catalog's file.
TEST_F(CatalogDamageTest, StorageErrorsNameTheirFile) {
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(path_, {}, &c));
  const Status st = c->db().exec("INSERT INTO NoSuchTable VALUES(1)");
  EXPECT_EQ(st.code(), Error::Storage);
  EXPECT_NE(st.message().find("\"" + fs::canonical(path_).string() + "\""), std::string::npos) << st.message();
  EXPECT_EQ(c->db().prepareOnce("SELECT nothing FROM nowhere", nullptr).get(), nullptr);
  EXPECT_NE(c->db().storageError("cannot read").message().find(fs::canonical(path_).string()), std::string::npos);
}

}  // namespace
}  // namespace qcore::test
