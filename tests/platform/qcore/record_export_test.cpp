// Record export files: every field type goes out and comes back byte-equal
// into another catalog, with string-list entries by text and categories by
// path; variant 0 leaves pictures and binary data out; files of another
// kind, another version, truncated or with values of the wrong kind or size
// are refused and add nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>

#include <filesystem>
#include <fstream>

#include "platform/com/guid_text.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/standard_fields.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace qcore;

// Gives field number n a UID in which the first group alone varies. Catalogs built by the fixture
// therefore hold the same UIDs at the same positions, which is what an import has to match fields
// by, since numeric ids belong to one catalog.
GUID fieldUid(uint8_t n) { return {0x6B1E3D00u + n, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}}; }

// The position in kValues is the argument of fieldUid, so the order matters: the tests use
// fieldUid(7) for the string list and kValues[0] for the text. A new type belongs at the end. The
// integer is the smallest int32 and the date the largest uint32, and the binary value begins and
// ends with a zero byte so that a lost length shows. The string-list value is only the entry's
// text; the tests replace it with a ListEntry before storing it.
struct Typed {
  FieldType type;
  Value value;
} const kValues[] = {
    {FieldType::Text, std::string("Hafen \xC3\xA4 \"quoted\"\ttab")},
    {FieldType::Boolean, true},
    {FieldType::Integer, int32_t{-2147483647 - 1}},
    {FieldType::Real, 3.25e-7},
    {FieldType::Date, DateValue{4294967295u}},
    {FieldType::Binary, Bytes{0, 1, 2, 255, 0}},
    {FieldType::Pixmap, Bytes{0x89, 'P', 'N', 'G', 0}},
    {FieldType::StringList, std::string("Harbour")},
    {FieldType::Sound, Bytes(4096, 0x7F)},
};

class RecordExport : public ::testing::Test {
 protected:
  void SetUp() override { dir = quorvel::test::freshDir("record_export"); }
  // A catalog with one field of every type (and its string list).
  std::unique_ptr<Catalog> catalog(const std::string& name, std::map<FieldType, int32_t>* ids) {
    // EXPECT is used throughout this helper because ASSERT returns from the function without a
    // value, which does not compile in one that returns a pointer.
    std::unique_ptr<Catalog> c;
    EXPECT_TRUE(Catalog::create((dir / (name + ".ccf")).string(), name, &c).isOk());
    int32_t list = 0;
    EXPECT_TRUE(c->stringLists().create("Places", &list).isOk());
    uint8_t n = 0;
    for (const Typed& t : kValues) {
      NewField f;
      // The UID takes n before the increment and the name takes it after, so the first field has
      // fieldUid(0) and the name "Field 1".
      f.uid = fieldUid(n++);
      f.type = t.type;
      f.name = "Field " + std::to_string(n);
      f.stringList = t.type == FieldType::StringList ? list : 0;
      int32_t id = 0;
      // The id goes into the caller's map by type. Each catalog hands out its own ids, so a value
      // has to be read with the map filled for that catalog.
      EXPECT_TRUE(c->fields().add(TableKind::Records, f, &id).isOk());
      (*ids)[t.type] = id;
    }
    return c;
  }
  fs::path dir;
};

TEST_F(RecordExport, EveryFieldTypeAndTheCategoriesComeBackEqual) {
  // Ids in the source catalog and ids in the target; the comparisons below read b through `to`
  // only.
  std::map<FieldType, int32_t> from, to;
  auto a = catalog("a", &from);
  auto b = catalog("b", &to);
  int32_t record = 0, entry = 0, category = 0;
  ASSERT_TRUE(a->records().create(&record).isOk());
  // Only a gets the entry here. The helper leaves the list in b without entries, so the "Harbour"
  // found there later has to come from the import.
  ASSERT_TRUE(a->stringLists().addEntry(a->fields().byUid(TableKind::Records, fieldUid(7))->stringList, "Harbour",
                                        &entry)
                  .isOk());
  for (const Typed& t : kValues) {
    // A string-list field holds a reference to an entry of this catalog, not text, so the sample
    // text is swapped for the id just received.
    const Value v = t.type == FieldType::StringList ? Value(ListEntry{entry}) : t.value;
    ASSERT_TRUE(a->records().setValue(TableKind::Records, record, from[t.type], v).isOk()) << int(t.type);
  }
  // One call makes all three levels, and the record is assigned to the last one alone. The import
  // has to rebuild the parents from the path.
  ASSERT_TRUE(a->categories().createPath("Ports/North/Quay 1", 0, &category).isOk());
  ASSERT_TRUE(a->categories().assign(record, category).isOk());
  const std::string file = (dir / "out.cre").string();
  ASSERT_TRUE(qcExportRecords(*a, {record}, 1, file).isOk());

  std::vector<int32_t> made;
  ASSERT_TRUE(qcImportRecords(file, *b, &made).isOk());
  // Has to stop the test on failure, since made[0] is read from here on.
  ASSERT_EQ(made.size(), 1u);
  for (const Typed& t : kValues) {
    SCOPED_TRACE(int(t.type));
    Value v;
    ASSERT_TRUE(b->records().getValue(TableKind::Records, made[0], to[t.type], &v).isOk());
    // Entry ids may differ between the catalogs, so the comparison goes through the text in b's
    // own list. The ListEntry check comes before std::get, which would throw on any other type.
    if (t.type == FieldType::StringList) {
      std::string text;
      ASSERT_TRUE(std::holds_alternative<ListEntry>(v));
      ASSERT_TRUE(b->stringLists().text(b->fields().byUid(TableKind::Records, fieldUid(7))->stringList,
                                        std::get<ListEntry>(v).id, 0, &text));
      EXPECT_EQ(text, "Harbour");
    } else {
      EXPECT_EQ(v, t.value);
    }
  }
  const std::vector<int32_t> categories = b->categories().categoriesOf(made[0]);
  ASSERT_EQ(categories.size(), 1u);
  std::string path;
  ASSERT_TRUE(b->categories().path(categories[0], &path).isOk());
  EXPECT_EQ(path, "Ports/North/Quay 1");

  // Variant 0: no pictures, binary data or sounds.
  ASSERT_TRUE(qcExportRecords(*a, {record}, 0, file).isOk());
  // The same file name and the same result vector are used again. made[0] has to be the new record
  // now: if the import appended, it would still be the first one, whose binary value is set, and
  // the loop below would fail.
  ASSERT_TRUE(qcImportRecords(file, *b, &made).isOk());
  for (FieldType gone : {FieldType::Binary, FieldType::Pixmap, FieldType::Sound}) {
    Value v;
    ASSERT_TRUE(b->records().getValue(TableKind::Records, made[0], to[gone], &v).isOk());
    EXPECT_FALSE(hasValue(v)) << int(gone);
  }
  // Shows that variant 0 drops values by type and not the whole record.
  Value text;
  ASSERT_TRUE(b->records().getValue(TableKind::Records, made[0], to[FieldType::Text], &text).isOk());
  EXPECT_EQ(text, kValues[0].value);
}

TEST_F(RecordExport, ForeignTruncatedAndWrongFilesAreRefusedAndAddNothing) {
  std::map<FieldType, int32_t> from, to;
  auto a = catalog("a", &from);
  auto b = catalog("b", &to);
  int32_t record = 0;
  ASSERT_TRUE(a->records().create(&record).isOk());
  // The integer is the one value set here, and the statements below rewrite RecordValues without a
  // WHERE clause.
  ASSERT_TRUE(a->records().setValue(TableKind::Records, record, from[FieldType::Integer], int32_t{7}).isOk());
  const std::string good = (dir / "good.cre").string();
  ASSERT_TRUE(qcExportRecords(*a, {record}, 1, good).isOk());
  // Counted before any import, as the base for the total at the end of the test.
  const long before = b->records().count();

  // Makes a damaged variant: copies the good export under a new name, runs the SQL on the copy and
  // closes it before returning the path, so the import finds the change committed. The good file
  // stays as it was for the next variant.
  auto changed = [&](const std::string& name, const char* sql) {
    const std::string copy = (dir / name).string();
    fs::copy_file(good, copy, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    // An UPDATE that matches no row is also SQLITE_OK. Such a case would show up later, as an
    // import that succeeds where an error is expected.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    return copy;
  };
  // The file members call changed() while the array is initialised, so every variant exists before
  // the first import runs. 2147483648 is one more than an int32 holds, though SQLite stores it
  // without trouble; the import has to check the range itself. Record 99 is not in the file, which
  // has a single record.
  struct Case {
    const char* what;
    std::string file;
    Error expected;
  } cases[] = {
      {"foreign", changed("foreign.cre", "UPDATE ExportInfo SET value = 'Something Else' WHERE key = 'format'"),
       Error::Damaged},
      {"later version", changed("later.cre", "UPDATE ExportInfo SET value = '2' WHERE key = 'version'"),
       Error::NewerSchema},
      {"integer as text", changed("kind.cre", "UPDATE RecordValues SET value = 'seven'"), Error::Damaged},
      {"integer too large", changed("range.cre", "UPDATE RecordValues SET value = 2147483648"), Error::Damaged},
      {"value of no record", changed("orphan.cre", "UPDATE RecordValues SET record = 99"), Error::Damaged},
      {"no tables", changed("empty.cre", "DROP TABLE ExportInfo"), Error::Damaged},
      {"missing", (dir / "none.cre").string(), Error::FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with an element so that the empty check below proves a refused import clears the
    // result, not merely that it left it alone.
    std::vector<int32_t> made{1};
    const Status st = qcImportRecords(c.file, *b, &made);
    EXPECT_EQ(st.code(), c.expected) << st.message();
    EXPECT_TRUE(made.empty());
  }
  // The largest integer still passes.
  std::vector<int32_t> made;
  // The other side of the range case: 2147483647 is accepted where 2147483648 is refused. This is
  // the only import in the test that adds a record.
  EXPECT_TRUE(qcImportRecords(changed("max.cre", "UPDATE RecordValues SET value = 2147483647"), *b, &made).isOk());
  EXPECT_EQ(made.size(), 1u);
  // Truncated: the first half of the file.
  std::ifstream in(good, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string cut = (dir / "cut.cre").string();
  // The stream is a temporary, destroyed at the end of this statement, so the half file is flushed
  // and closed before the import opens it.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
  // Only failure is required, not a certain code, because the error depends on which part of the
  // database the cut removes.
  EXPECT_FALSE(qcImportRecords(cut, *b, &made).isOk());
  // The one extra record is that of max.cre; none of the refused files left anything behind.
  EXPECT_EQ(b->records().count(), before + 1);
}

// Every row of an export file, in order, with the kind of each value.
std::string dumpExport(const std::string& file) {
  // Turns an export into text so that two files can be compared by content. Their bytes may differ
  // even when the rows agree, as the database pages can be laid out differently.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string out;
  // Values are sorted by record and field, so the order in which they were written does not count.
  // Categories go by rowid, so there it does. quote() writes a value as an SQL literal, text in
  // single quotes and NULL as the word NULL, so that column gives text for every kind of value.
  for (const char* sql : {"SELECT uid, name, type FROM Fields ORDER BY id", "SELECT id FROM Records ORDER BY id",
                          "SELECT record, field, typeof(value), quote(value) FROM RecordValues ORDER BY record, field",
                          "SELECT record, path FROM RecordCategories ORDER BY rowid"}) {
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(q) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(q); ++i)
        out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, i))) + "|";
      out += "\n";
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

// What a catalog holds for the records: every value by field UID (list
// entries by their text) and the paths of their categories.
std::string dumpRecords(Catalog& c, const std::vector<int32_t>& records) {
  std::string out;
  for (int32_t r : records) {
    std::vector<std::pair<const FieldDef*, Value>> values;
    EXPECT_TRUE(c.records().values(TableKind::Records, r, &values).isOk());
    // Sorted by UID, so neither the field ids nor the order in which values() returns them affects
    // the result, and dumps of different catalogs can be compared.
    std::map<std::string, std::string> byUid;
    for (const auto& [def, v] : values) {
      std::string text;
      // List entries are resolved to text because their ids belong to the catalog. Binary values
      // appear as their size and types without a branch of their own as their variant index, so
      // for these the dump compares presence and kind, not content.
      if (const auto* e = std::get_if<ListEntry>(&v)) EXPECT_TRUE(c.stringLists().text(def->stringList, e->id, 0, &text));
      else if (const auto* b = std::get_if<Bytes>(&v)) text = std::to_string(b->size()) + " bytes";
      else if (const auto* t = std::get_if<std::string>(&v)) text = *t;
      else if (const auto* i = std::get_if<int32_t>(&v)) text = std::to_string(*i);
      else text = std::to_string(v.index());
      byUid[guidToString(def->uid)] = text;
    }
    for (const auto& [uid, text] : byUid) out += uid + "=" + text + ";";
    for (int32_t category : c.categories().categoriesOf(r)) {
      std::string p;
      EXPECT_TRUE(c.categories().path(category, &p).isOk());
      out += "[" + p + "]";
    }
    out += "\n";
  }
  return out;
}

// A catalog file is copied to and from an export table by table; inside a
// caller's transaction the records go one at a time. Both ways give the same
// file and the same records, and a thumbnail that comes without its
// statistics gets them either way.
TEST_F(RecordExport, TheTableCopyAndTheRecordAtATimeWayAgree) {
  std::map<FieldType, int32_t> from, to;
  auto a = catalog("a", &from);
  const int32_t list = a->fields().byUid(TableKind::Records, fieldUid(7))->stringList;
  int32_t harbour = 0, bay = 0;
  ASSERT_TRUE(a->stringLists().addEntry(list, "Harbour", &harbour).isOk());
  ASSERT_TRUE(a->stringLists().addEntry(list, "Bay", &bay).isOk());
  // A 48 by 36 picture with varied colours. The product is cut to 32 bits and then to the low 24:
  // pixel 0 is 0 and pixel 1 is 0x3779B1.
  std::vector<uint32_t> pixels(48 * 36);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
  IPixmap* pixmap = opmNewPixmap(pixels.data(), 48, 36);
  ASSERT_NE(pixmap, nullptr);
  const Bytes png = opmPixmapToPNG(pixmap);
  // The PNG bytes are a separate buffer, so the pixmap can go once they are made, but not before.
  pixmap->Release();
  // The thumbnail field is not one the fixture adds; it comes with a new catalog and is found by
  // its fixed UID.
  const int32_t thumbnail = a->fields().byUid(TableKind::Records, kFieldThumbnail)->shortId;
  std::vector<int32_t> records(3);
  int32_t quay = 0, south = 0;
  ASSERT_TRUE(a->categories().createPath("Ports/North/Quay 1", 0, &quay).isOk());
  ASSERT_TRUE(a->categories().createPath("Ports/South", 0, &south).isOk());
  for (int32_t& r : records) ASSERT_TRUE(a->records().create(&r).isOk());
  for (const Typed& t : kValues)
    ASSERT_TRUE(a->records()
                    .setValue(TableKind::Records, records[0], from[t.type],
                              t.type == FieldType::StringList ? Value(ListEntry{harbour}) : t.value)
                    .isOk());
  ASSERT_TRUE(a->records().setValue(TableKind::Records, records[1], from[FieldType::StringList], ListEntry{bay}).isOk());
  // A stored false must travel as a value, distinct from a field with no value.
  ASSERT_TRUE(a->records().setValue(TableKind::Records, records[1], from[FieldType::Boolean], false).isOk());
  ASSERT_TRUE(a->records().setValue(TableKind::Records, records[2], thumbnail, png).isOk());
  // Assigned in the reverse of the order in which the categories were created, so that sorting by
  // category id and keeping the order of assignment give different results.
  ASSERT_TRUE(a->categories().assign(records[0], south).isOk());
  ASSERT_TRUE(a->categories().assign(records[0], quay).isOk());
  ASSERT_TRUE(a->categories().assign(records[2], quay).isOk());
  // The second record twice: it goes out twice.
  const std::vector<int32_t> out{records[2], records[0], records[1], records[1]};

  const std::string copied = (dir / "copied.cre").string(), single = (dir / "single.cre").string();
  ASSERT_TRUE(qcExportRecords(*a, out, 1, copied).isOk());
  // batch() supplies the surrounding transaction, which is what selects the record-at-a-time way;
  // otherwise the call is the same as the one above.
  ASSERT_TRUE(a->batch([&] { return qcExportRecords(*a, out, 1, single); }).isOk());
  const std::string file = dumpExport(copied);
  EXPECT_EQ(file, dumpExport(single));
  // The bars and quotes are those of dumpExport. The match shows that the file holds the entry's
  // text and not its id.
  EXPECT_NE(file.find("|'Bay'|"), std::string::npos);
  // A record that is not there fails either way.
  EXPECT_EQ(qcExportRecords(*a, {records[0], 999}, 1, copied).code(), Error::NotFound);
  EXPECT_EQ(a->batch([&] { return qcExportRecords(*a, {records[0], 999}, 1, copied); }).code(), Error::NotFound);
  // Both failed exports were aimed at this file, so it must still hold the first, complete export.
  EXPECT_EQ(dumpExport(copied), file);

  // Without the thumbnail's statistics in the file.
  const std::string bare = (dir / "bare.cre").string();
  fs::copy_file(single, bare);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(bare.c_str(), &db), SQLITE_OK);
  // Values refer to fields by the ids of the file's own Fields table, so the id is looked up there
  // by UID.
  const std::string drop = "DELETE FROM RecordValues WHERE field = (SELECT id FROM Fields WHERE uid = '" +
                           guidToString(kFieldThumbnailMean) + "')";
  ASSERT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // Exactly one row: the thumbnail was set on one record, which goes out once, and storing it had
  // also stored its mean.
  ASSERT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
  // A file with a trigger of its own is read the record-at-a-time way.
  const std::string triggered = (dir / "triggered.cre").string();
  fs::copy_file(single, triggered);
  ASSERT_EQ(sqlite3_open(triggered.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER Noted AFTER INSERT ON Records BEGIN SELECT 1; END", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  int round = 0;
  for (const std::string& import : {single, bare, triggered}) {
    SCOPED_TRACE(import);
    ++round;
    // New catalogs for each round, so that entries and records of an earlier file cannot hide a
    // difference. Both fill the same map, which does no harm because the dumps go by UID.
    auto b = catalog("b" + std::to_string(round), &to);
    auto c = catalog("c" + std::to_string(round), &to);
    std::vector<CatalogChange> changes;
    b->setChangeSink([&](const std::vector<CatalogChange>& done) { changes.insert(changes.end(), done.begin(), done.end()); });
    std::vector<int32_t> copiedIn, oneByOne;
    ASSERT_TRUE(qcImportRecords(import, *b, &copiedIn).isOk());
    ASSERT_TRUE(c->batch([&] { return qcImportRecords(import, *c, &oneByOne); }).isOk());
    // Four records from three, since the repeated one comes in as two separate records.
    ASSERT_EQ(copiedIn.size(), out.size());
    EXPECT_EQ(dumpRecords(*b, copiedIn), dumpRecords(*c, oneByOne));
    // Agreement between b and c alone could mean both lost the same thing. For the bare file,
    // equality with a also shows that the deleted mean was filled in again.
    EXPECT_EQ(dumpRecords(*b, copiedIn), dumpRecords(*a, out));
    std::vector<CatalogChange> added;
    for (int32_t r : copiedIn) added.push_back({ChangeKind::RecordAdded, r});
    std::vector<CatalogChange> recordChanges;
    for (const CatalogChange& ch : changes)
      if (ch.kind == ChangeKind::RecordAdded || ch.kind == ChangeKind::RecordChanged) recordChanges.push_back(ch);
    // Each new record is announced once, as added and in file order. A RecordChanged, for instance
    // from filling in the statistics, would break the equality; other kinds of change are filtered
    // out above.
    EXPECT_EQ(recordChanges, added);
    std::vector<StringListEntry> entries, others;
    ASSERT_TRUE(b->stringLists().entries(b->fields().byUid(TableKind::Records, fieldUid(7))->stringList, &entries).isOk());
    ASSERT_TRUE(c->stringLists().entries(c->fields().byUid(TableKind::Records, fieldUid(7))->stringList, &others).isOk());
    auto texts = [](const std::vector<StringListEntry>& list) {
      std::vector<std::pair<int32_t, std::map<uint8_t, std::string>>> out;
      for (const StringListEntry& e : list) out.emplace_back(e.id, e.texts);
      return out;
    };
    // "Bay" arrives with two records but makes one entry.
    EXPECT_EQ(entries.size(), 2u);
    // Ids are compared along with the texts, so both ways also have to create the entries in the
    // same order.
    EXPECT_EQ(texts(entries), texts(others));
  }
}

TEST_F(RecordExport, CategoriesRoundTripWithTheirFlagsAndASelectionTakesItsSubtrees) {
  std::map<FieldType, int32_t> ids;
  auto a = catalog("a", &ids);
  auto b = catalog("b", &ids);
  int32_t north = 0, south = 0, quay = 0;
  ASSERT_TRUE(a->categories().createPath("Ports/North", 0, &north).isOk());
  ASSERT_TRUE(a->categories().createPath("Ports/North/Quay 1", 0x18, &quay).isOk());
  ASSERT_TRUE(a->categories().createPath("Ports/South", 0, &south).isOk());
  const std::string file = (dir / "cats.cce").string();
  ASSERT_TRUE(qcExportCategories(*a, {north}, file).isOk());
  long count = 0;
  ASSERT_TRUE(qcImportCategories(file, *b, &count).isOk());
  // North and Quay 1. Their parent Ports is needed for the path but is not counted, and South was
  // not selected.
  EXPECT_EQ(count, 2);
  int32_t found = 0;
  EXPECT_TRUE(b->categories().findByPath("Ports/North/Quay 1", &found).isOk());
  Category c;
  ASSERT_TRUE(b->categories().get(found, &c).isOk());
  // Masked so that only the two bits given to createPath are compared.
  EXPECT_EQ(c.flags & 0x18, 0x18u);
  EXPECT_FALSE(b->categories().findByPath("Ports/South", &found).isOk());
  // All of them, read twice: the paths there already are kept.
  ASSERT_TRUE(qcExportCategories(*a, {}, file).isOk());
  ASSERT_TRUE(qcImportCategories(file, *b, &count).isOk());
  ASSERT_TRUE(qcImportCategories(file, *b, &count).isOk());
  // The first reading adds South to what b had and the second adds nothing; a duplicate would
  // raise the count above that of a.
  EXPECT_EQ(b->categories().count(), a->categories().count());
  // A record export is no category export.
  int32_t record = 0;
  ASSERT_TRUE(a->records().create(&record).isOk());
  const std::string records = (dir / "records.cre").string();
  ASSERT_TRUE(qcExportRecords(*a, {record}, 0, records).isOk());
  // Both kinds of file are SQLite databases, so the import has to tell them apart by content. The
  // reverse direction is checked at the end.
  EXPECT_EQ(qcImportCategories(records, *b, &count).code(), Error::Damaged);
  std::vector<int32_t> made;
  EXPECT_EQ(qcImportRecords(file, *b, &made).code(), Error::Damaged);
}

}  // namespace

namespace {

// Runs `step` in a child process whose files may grow to `limit` bytes at
// most (a full disk at that size): its exit code, 0 for a step that claimed
// success, 1 for a failure given to the caller, else how it ended.
int underFileSizeLimit(rlim_t limit, const std::function<bool()>& step) {
  // The limit cannot be raised again without privileges, so it is set in a child and the test
  // process keeps its own.
  const pid_t child = fork();
  if (child == 0) {
    // Must precede the writes: by default the signal ends the process, and the step could not
    // report its failure.
    signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG
    const rlimit l{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(3);
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise run or be written twice. Catalogs owned by the step are already closed, since they
    // are local to it.
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal gives 128 plus its number, for example 139 for signal 11, so a crash
  // cannot pass for the expected 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Asks the sqlite3 command-line tool, which must be installed, so the answer comes from the file
// as another process sees it. Path and SQL stand in single quotes in the shell command and must
// not contain any. Errors are part of the answer, because stderr is joined to stdout.
std::string sqliteAnswer(const fs::path& file, const std::string& sql) {
  const std::string command = "sqlite3 -readonly '" + file.string() + "' '" + sql + "' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// A file that cannot be opened gives an empty string, so a lost export shows as a difference in
// bytes.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A disk that fills during an export or an import: the caller gets the
// failure, an earlier export file keeps its bytes and no part file is left,
// and a catalog that was importing (by the table copy between attached
// files) holds the records, values and categories it held before.
TEST_F(RecordExport, AFullDiskFailsTheExportOrImportAndChangesNothingStored) {
  std::map<FieldType, int32_t> ids, other;
  const fs::path aFile = dir / "a.ccf", bFile = dir / "b.ccf";
  const fs::path earlier = dir / "earlier.cre", big = dir / "big.cre";
  {
    auto a = catalog("a", &ids);
    auto b = catalog("b", &other);
    std::vector<int32_t> records(3);
    for (int32_t& r : records) {
      ASSERT_TRUE(a->records().create(&r).isOk());
      // 256 KiB a record, 768 KiB in all, far beyond the 64 KiB that the limits below leave.
      ASSERT_TRUE(a->records().setValue(TableKind::Records, r, ids[FieldType::Binary], Bytes(256 << 10, 0x5A)).isOk());
    }
    int32_t quay = 0;
    ASSERT_TRUE(a->categories().createPath("Ports/Quay", 0, &quay).isOk());
    ASSERT_TRUE(a->categories().assign(records[0], quay).isOk());
    // Without the binary data this export stays small; its bytes are what the failing export must
    // not touch.
    ASSERT_TRUE(qcExportRecords({{a.get(), records[0]}}, 0, earlier.string()).isOk());  // variant 0: no binary data
    std::vector<ExportedRecord> all;
    for (int32_t r : records) all.push_back({a.get(), r});
    ASSERT_TRUE(qcExportRecords(all, 1, big.string()).isOk());
    // Gives b something of its own, so that the counts compared later are not just those of an
    // empty catalog.
    int32_t kept = 0;
    ASSERT_TRUE(b->records().create(&kept).isOk());
    ASSERT_TRUE(b->records().setValue(TableKind::Records, kept, other[FieldType::Text], std::string("kept")).isOk());
  }
  // Read after the block above has closed both catalogs; the child processes open them again for
  // themselves.
  const std::string earlierBytes = bytesOf(earlier);
  const char* kStored =
      "SELECT (SELECT count(*) FROM AssetRecords), (SELECT count(*) FROM RecordValues),"
      " (SELECT count(*) FROM RecordCategoryRelations), (SELECT count(*) FROM Categories)";
  const std::string bBefore = sqliteAnswer(bFile, kStored);
  // The tool separates columns with a bar. Without this check, an error message that is the same
  // before and after would count as an unchanged catalog.
  ASSERT_NE(bBefore.find('|'), std::string::npos) << bBefore;

  struct Case {
    const char* name;
    rlim_t limit;
    std::function<bool()> step;
  };
  // The limit holds for each file by its total size, so the import case adds its 64 KiB to what
  // the catalog already occupies.
  const rlim_t catalogSize = fs::file_size(bFile);
  const Case cases[] = {
      {"export over an earlier export", 64 << 10,
       [&] {
         std::unique_ptr<Catalog> a;
         if (!Catalog::open(aFile.string(), {}, &a).isOk()) return false;
         std::vector<ExportedRecord> all;
         // The vector of ids ended with the block above, so the ids are written out; this relies
         // on a new catalog numbering its records from 1.
         for (int32_t r = 1; r <= 3; ++r) all.push_back({a.get(), r});
         return qcExportRecords(all, 1, earlier.string()).isOk();
       }},
      {"import into a catalog file", catalogSize + (64 << 10),
       [&] {
         std::unique_ptr<Catalog> b;
         if (!Catalog::open(bFile.string(), {}, &b).isOk()) return false;
         std::vector<int32_t> made;
         return qcImportRecords(big.string(), *b, &made).isOk();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1 alone will do: 0 would be a claimed success, 3 a limit that could not be set, and 128 or
    // more a crash.
    EXPECT_EQ(underFileSizeLimit(c.limit, c.step), 1);
    EXPECT_EQ(bytesOf(earlier), earlierBytes);
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
    EXPECT_EQ(sqliteAnswer(bFile, kStored), bBefore);
  }
  // Without the limit the same import goes through: the limit made the failure.
  std::unique_ptr<Catalog> b;
  ASSERT_TRUE(Catalog::open(bFile.string(), {}, &b).isOk());
  std::vector<int32_t> made;
  ASSERT_TRUE(qcImportRecords(big.string(), *b, &made).isOk());
  EXPECT_EQ(made.size(), 3u);
}
