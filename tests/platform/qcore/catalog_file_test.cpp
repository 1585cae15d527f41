// Opening and making catalog files: every kind of unusable file gives its own
// error and is left exactly as it was.

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/qcore/catalog_schema.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void rawExec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

using CatalogFileTest = CatalogTest;

TEST_F(CatalogFileTest, NewCatalogHasItsNameStandardFieldsAndReopens) {
  EXPECT_EQ(catalog_->name(), "Test");
  EXPECT_NE(catalog_->fields().byUid(TableKind::Records, kFieldRecordName), nullptr);
  EXPECT_NE(catalog_->fields().byUid(TableKind::Categories, kFieldAutoSyncPeriod), nullptr);
  reopen();
  EXPECT_EQ(catalog_->name(), "Test");
  const FieldDef* name = catalog_->fields().byUid(TableKind::Records, kFieldRecordName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->type, FieldType::Text);
  EXPECT_EQ(name->name(), "Name");
}

// Memory statistics would take SQLite's process-wide lock on every allocation:
// with the library loaded, an open catalog with records leaves none.
TEST_F(CatalogFileTest, SQLiteKeepsNoMemoryStatisticsWhileCatalogsAreInUse) {
  int32_t id = 0;
  ASSERT_TRUE(catalog_->records().create(&id));
  reopen();
  EXPECT_EQ(sqlite3_memory_used(), 0);
  EXPECT_EQ(sqlite3_memory_highwater(0), 0);
  int current = -1, highest = -1;
  ASSERT_EQ(sqlite3_status(SQLITE_STATUS_MALLOC_COUNT, &current, &highest, 0), SQLITE_OK);
  EXPECT_EQ(highest, 0);
}

TEST_F(CatalogFileTest, CreateNeverOverwritesAFile) {
  std::string other = (dir_ / "notes.txt").string();
  writeFile(other, "keep me");
  std::unique_ptr<Catalog> c;
  Status st = Catalog::create(other, "X", &c);
  EXPECT_EQ(st.code(), Error::FileExists);
  EXPECT_EQ(fileBytes(other), "keep me");
  catalog_.reset();
  EXPECT_EQ(Catalog::create(path_, "X", &c).code(), Error::FileExists);
}

TEST_F(CatalogFileTest, FilesThatAreNotCatalogsAreRefusedUntouched) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"text.ccf", "this is not a catalog at all, just some text"}, {"empty.ccf", ""}};
  for (const Case& c : cases) {
    std::string p = (dir_ / c.name).string();
    writeFile(p, c.bytes);
    std::unique_ptr<Catalog> cat;
    Status st = Catalog::open(p, {}, &cat);
    EXPECT_EQ(st.code(), Error::NotACatalog) << c.name << ": " << st.message();
    EXPECT_NE(st.message().find(p), std::string::npos);
    EXPECT_EQ(fileBytes(p), c.bytes) << c.name;
  }
  // An SQLite database of another program.
  std::string foreign = (dir_ / "foreign.db").string();
  rawExec(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
  std::string before = fileBytes(foreign);
  std::unique_ptr<Catalog> cat;
  EXPECT_EQ(Catalog::open(foreign, {}, &cat).code(), Error::NotACatalog);
  EXPECT_EQ(fileBytes(foreign), before);
  EXPECT_EQ(Catalog::open((dir_ / "missing.ccf").string(), {}, &cat).code(), Error::FileNotFound);
}

TEST_F(CatalogFileTest, NewerSchemaIsRefusedUntouched) {
  catalog_.reset();
  rawExec(path_, ("PRAGMA user_version = " + std::to_string(kCatalogSchemaVersion + 1)).c_str());
  std::string before = fileBytes(path_);
  std::unique_ptr<Catalog> c;
  Status st = Catalog::open(path_, {}, &c);
  EXPECT_EQ(st.code(), Error::NewerSchema) << st.message();
  EXPECT_NE(st.message().find("newer"), std::string::npos);
  EXPECT_EQ(fileBytes(path_), before);
}

TEST_F(CatalogFileTest, OlderSchemaIsUpgradedAndRecorded) {
  int32_t rec = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  catalog_.reset();
  rawExec(path_,
          "DROP INDEX RecordValuesByField; DROP INDEX CategoryValuesByField; DROP INDEX ReferencePartsByData;"
          " DROP TABLE CheckOuts; DROP TABLE RecordHistory;"
          " DROP TABLE FieldLinks; ALTER TABLE FieldDefinitions DROP COLUMN link_all;"
          " DELETE FROM SchemaHistory WHERE version >= 2; PRAGMA user_version = 1;");
  reopen();
  EXPECT_TRUE(catalog_->records().exists(rec));
  SqlStatement* s = catalog_->db().prepare("SELECT MAX(version) FROM SchemaHistory");
  ASSERT_NE(s, nullptr);
  SqlQuery q(*s);
  ASSERT_TRUE(q->step());
  EXPECT_EQ(q->getInt(0), kCatalogSchemaVersion);
  for (const char* index : {"RecordValuesByField", "ReferencePartsByData", "CheckOuts", "HistoryByRecord", "FieldLinks"}) {
    SqlStatement* idx = catalog_->db().prepare("SELECT 1 FROM sqlite_master WHERE name = ?");
    SqlQuery iq(*idx);
    EXPECT_TRUE(iq->bind(1, std::string(index)).step()) << index;
  }
}

TEST_F(CatalogFileTest, CatalogInUseIsLockedForOthers) {
  std::unique_ptr<Catalog> second;
  Status st = Catalog::open(path_, {}, &second);
  EXPECT_EQ(st.code(), Error::Locked) << st.message();
  EXPECT_NE(st.message().find("in use"), std::string::npos);
  // Another process is refused too, and the owner goes on working.
  pid_t pid = fork();
  if (pid == 0) {
    std::unique_ptr<Catalog> c;
    _exit(Catalog::open(path_, {}, &c).code() == Error::Locked ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int32_t rec = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  catalog_.reset();
  ASSERT_OK(Catalog::open(path_, {}, &second));
  EXPECT_TRUE(second->records().exists(rec));
}

TEST_F(CatalogFileTest, OpenedReadOnlyRefusesChangesAndLeavesTheFile) {
  int32_t rec = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  catalog_.reset();
  std::string before = fileBytes(path_);
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(path_, {true, 0}, &c));
  EXPECT_TRUE(c->isReadOnly());
  EXPECT_TRUE(c->records().exists(rec));
  int32_t other = 0;
  EXPECT_EQ(c->records().create(&other).code(), Error::ReadOnly);
  EXPECT_EQ(c->categories().create(0, "x", 0, &other).code(), Error::ReadOnly);
  EXPECT_EQ(c->setSetting(kSettingReadOnly, "0").code(), Error::ReadOnly);
  const int32_t name = c->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  EXPECT_EQ(c->records().setValue(TableKind::Records, rec, name, std::string("changed")).code(), Error::ReadOnly);
  EXPECT_EQ(c->records().clearValue(TableKind::Records, rec, name).code(), Error::ReadOnly);
  EXPECT_EQ(c->records().remove(rec).code(), Error::ReadOnly);
  c.reset();
  EXPECT_EQ(fileBytes(path_), before);
}

TEST_F(CatalogFileTest, ReadOnlyFileIsRefusedForWriting) {
  catalog_.reset();
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  if (access(path_.c_str(), W_OK) == 0) {
    chmod(path_.c_str(), 0644);
    GTEST_SKIP() << "running with rights that ignore file modes";
  }
  std::string before = fileBytes(path_);
  std::unique_ptr<Catalog> c;
  Status st = Catalog::open(path_, {}, &c);
  EXPECT_EQ(st.code(), Error::ReadOnly) << st.message();
  EXPECT_NE(st.message().find("read-only"), std::string::npos);
  ASSERT_OK(Catalog::open(path_, {true, 0}, &c));
  c.reset();
  EXPECT_EQ(fileBytes(path_), before);
  chmod(path_.c_str(), 0644);
}

TEST_F(CatalogFileTest, ReadOnlySettingStopsChangesUntilCleared) {
  int32_t kept = 0;
  ASSERT_OK(catalog_->records().create(&kept));
  const int32_t name = catalog_->fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  ASSERT_OK(catalog_->records().setValue(TableKind::Records, kept, name, std::string("before")));
  int32_t top = 0, child = 0;
  ASSERT_OK(catalog_->categories().create(0, "Top", 0, &top));
  ASSERT_OK(catalog_->categories().create(top, "Child", 0, &child));
  ASSERT_OK(catalog_->setSetting(kSettingReadOnly, "1"));
  int32_t rec = 0;
  EXPECT_EQ(catalog_->records().create(&rec).code(), Error::ReadOnly);
  // The file itself could be written: only the setting stops these.
  EXPECT_EQ(catalog_->records().setValue(TableKind::Records, kept, name, std::string("after")).code(), Error::ReadOnly);
  EXPECT_EQ(catalog_->records().remove(kept).code(), Error::ReadOnly);
  Value v;
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, kept, name, &v));
  EXPECT_EQ(std::get<std::string>(v), "before");
  // The categories stay as they were too.
  EXPECT_EQ(catalog_->categories().rename(top, "renamed").code(), Error::ReadOnly);
  EXPECT_EQ(catalog_->categories().move(child, 0).code(), Error::ReadOnly);
  EXPECT_EQ(catalog_->categories().setFlags(child, 1).code(), Error::ReadOnly);
  EXPECT_EQ(catalog_->categories().remove(top).code(), Error::ReadOnly);
  Category c;
  ASSERT_OK(catalog_->categories().get(child, &c));
  EXPECT_EQ(c.parent, top);
  EXPECT_EQ(c.flags, 0u);
  ASSERT_OK(catalog_->categories().get(top, &c));
  EXPECT_EQ(c.name, "Top");
  EXPECT_FALSE(catalog_->users().hasPermission(catalog_->users().ownerContext(), "$ModifyRecords"));
  reopen();
  EXPECT_TRUE(catalog_->isReadOnly());
  ASSERT_OK(catalog_->setSetting(kSettingReadOnly, "0"));
  ASSERT_OK(catalog_->records().create(&rec));
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {

// A catalog reached through a symbolic link opens by its real path; a link
// in a folder others may write to is refused, naming the link and its target,
// as anyone there could point it at another user's catalog.
TEST_F(CatalogFileTest, SymbolicLinksInFoldersOthersCanWriteToAreRefused) {
  catalog_.reset();
  const std::string real = std::filesystem::canonical(path_).string();
  const struct {
    mode_t folder;
    bool opens;
  } cases[] = {{0755, true}, {0700, true}, {0775, false}, {0757, false}, {0777, false}, {01777, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.folder);
    const std::filesystem::path folder = dir_ / ("links-" + std::to_string(k.folder));
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), k.folder), 0);
    const std::string link = (folder / "catalog.ccf").string();
    std::filesystem::create_symlink(path_, link);
    std::unique_ptr<Catalog> c;
    const Status st = Catalog::open(link, {}, &c);
    if (k.opens) {
      ASSERT_TRUE(st.isOk()) << st.message();
      EXPECT_EQ(c->path(), real);
      EXPECT_EQ(c->name(), "Test");
    } else {
      EXPECT_EQ(st.code(), Error::AccessDenied);
      EXPECT_NE(st.message().find("\"" + link + "\""), std::string::npos) << st.message();
      EXPECT_NE(st.message().find("\"" + real + "\""), std::string::npos) << st.message();
      // The same file opened by its own name is fine.
      ASSERT_OK(Catalog::open(real, {}, &c));
    }
  }
}

}  // namespace
}  // namespace qcore::test
