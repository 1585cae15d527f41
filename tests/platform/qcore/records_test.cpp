// Records, fields of every type and their values, across closing and
// reopening, and across a crash between two changes.

#include <sys/wait.h>
#include <unistd.h>

#include <limits>

#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

using RecordsTest = CatalogTest;

// The field IDs that addField hands out, one for each type, and in listId the string list that
// `list` draws its entries from. The IDs are plain numbers, so they still name the same fields
// after the catalog is closed and opened again.
struct TypedFields {
  int32_t text, boolean, integer, real, date, binary, pixmap, list, sound;
  int32_t listId;
};

// Creates the string list before the fields, since the Colour field needs its ID. The list is
// checked with EXPECT_TRUE because gtest's ASSERT macros return without a value and so do not
// compile in a function that returns one; on a failure listId stays 0 from the value
// initialisation.
TypedFields defineAllTypes(CatalogTest& t, Catalog& c) {
  TypedFields f{};
  EXPECT_TRUE(c.stringLists().create("Colours", &f.listId).isOk());
  f.text = t.addField(FieldType::Text, "Title");
  f.boolean = t.addField(FieldType::Boolean, "Approved");
  f.integer = t.addField(FieldType::Integer, "Pages");
  f.real = t.addField(FieldType::Real, "Weight");
  f.date = t.addField(FieldType::Date, "Shot");
  f.binary = t.addField(FieldType::Binary, "Blob");
  f.pixmap = t.addField(FieldType::Pixmap, "Preview");
  f.list = t.addField(FieldType::StringList, "Colour", f.listId);
  f.sound = t.addField(FieldType::Sound, "Voice");
  return f;
}

// Computes a record's text from its number, so the test can work out the expected value again
// after reopening. Every seventh record gets letters outside ASCII: 14 gives "record 14 été" in
// UTF-8, 15 gives plain "record 15". The escape before the `t` ends by itself, as `t` is no hex
// digit.
Value textOf(int i) { return "record " + std::to_string(i) + (i % 7 == 0 ? " \xC3\xA9t\xC3\xA9" : ""); }

TEST_F(RecordsTest, TenThousandRecordsOfEveryTypeSurviveReopening) {
  TypedFields f = defineAllTypes(*this, *catalog_);
  int32_t red = 0, green = 0;
  ASSERT_OK(catalog_->stringLists().addEntry(f.listId, "red", &red));
  ASSERT_OK(catalog_->stringLists().addEntry(f.listId, "green", &green));
  // Language 2 is given to red alone. Green stays without it, which the last check of this test
  // needs to see the fallback.
  ASSERT_OK(catalog_->stringLists().setText(f.listId, red, 2, "rot"));
  int32_t catA = 0, catB = 0;
  ASSERT_OK(catalog_->categories().createPath("Photos/Summer", 0, &catA));
  ASSERT_OK(catalog_->categories().create(0, "Drawings", 0, &catB));

  constexpr int kRecords = 10000;
  std::vector<int32_t> ids;
  // The records are made in a single batch. Inside it failures travel as a Status to batch() and
  // from there to ASSERT_OK, as the lambda returns a value and cannot hold gtest's ASSERT macros.
  ASSERT_OK(catalog_->batch([&]() -> Status {
    for (int i = 0; i < kRecords; ++i) {
      int32_t id = 0;
      QCORE_TRY(catalog_->records().create(&id));
      ids.push_back(id);
      // Each value follows from i, so the loop after reopening can rebuild it. Record 3 gets
      // false, -4997, 0.75 and red, record 4 gets true, -4996, 1.0 and green. The integers run
      // from -5000 to 4999 and so cross zero, and multiples of 0.25 are exact in a double, which
      // lets the test compare them with ==.
      std::vector<FieldAssignment> values = {
          {f.text, textOf(i)},
          {f.boolean, i % 2 == 0},
          {f.integer, int32_t{i - 5000}},
          {f.real, i * 0.25},
          {f.date, DateValue{1600000000u + static_cast<uint32_t>(i)}},
          {f.list, ListEntry{i % 3 == 0 ? red : green}},
      };
      // One record in ten gets the byte fields; the other nine show how a field without a value
      // reads. The cast keeps the low eight bits of i, so record 260 stores the byte 4.
      if (i % 10 == 0) {
        values.push_back({f.binary, Bytes{0, 1, 2, static_cast<uint8_t>(i)}});
        values.push_back({f.pixmap, Bytes(64, static_cast<uint8_t>(i))});
        // An empty byte string is stored on purpose: the check after reopening tells it apart from
        // a field that was never set.
        values.push_back({f.sound, Bytes{}});
      }
      QCORE_TRY(catalog_->records().setValues(TableKind::Records, id, values));
      QCORE_TRY(catalog_->categories().assign(id, i % 2 ? catA : catB));
    }
    return Status::ok();
  }));

  reopen();
  ASSERT_EQ(catalog_->records().count(), kRecords);
  // all() has to give the IDs in the order they were created, not just the same set.
  EXPECT_EQ(catalog_->records().all(), ids);
  for (int i = 0; i < kRecords; ++i) {
    int32_t id = ids[i];
    Value v;
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.text, &v));
    ASSERT_EQ(v, textOf(i));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.boolean, &v));
    ASSERT_EQ(v, Value(i % 2 == 0));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.integer, &v));
    ASSERT_EQ(v, Value(int32_t{i - 5000}));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.real, &v));
    ASSERT_EQ(v, Value(i * 0.25));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.date, &v));
    ASSERT_EQ(v, Value(DateValue{1600000000u + static_cast<uint32_t>(i)}));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.list, &v));
    ASSERT_EQ(v, Value(ListEntry{i % 3 == 0 ? red : green}));
    ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.binary, &v));
    if (i % 10 == 0) {
      ASSERT_EQ(v, Value(Bytes{0, 1, 2, static_cast<uint8_t>(i)}));
      ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, f.sound, &v));
      ASSERT_EQ(v, Value(Bytes{})) << "an empty binary value is a value, not none";
    } else {
      // v still holds the list entry read just before, so this also shows that getValue empties
      // its output when the field has no value. The call itself succeeds: a field without a value
      // is no error, unlike an unknown record or field.
      ASSERT_FALSE(hasValue(v));
    }
    ASSERT_EQ(catalog_->categories().categoriesOf(id), std::vector<int32_t>{i % 2 ? catA : catB});
  }
  // The odd numbers below 10000 went to catA, which makes 5000. The suffix u keeps the comparison
  // with size() unsigned.
  EXPECT_EQ(catalog_->categories().recordsIn(catA, false).size(), kRecords / 2u);
  std::string text;
  ASSERT_OK(catalog_->stringLists().text(f.listId, red, 2, &text));
  EXPECT_EQ(text, "rot");
  ASSERT_OK(catalog_->stringLists().text(f.listId, green, 2, &text));
  EXPECT_EQ(text, "green") << "a missing language falls back to language 0";
}

// Goes through the ways a value can be refused on a single record: a wrong type, an unknown
// record, an unknown field and a field of another table. Between them a value is set and cleared,
// which leaves the field without a value while the record stays.
TEST_F(RecordsTest, ValuesAreTypeCheckedAndClearable) {
  TypedFields f = defineAllTypes(*this, *catalog_);
  int32_t rec = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  struct Case {
    int32_t field;
    Value wrong;
  };
  // Each value is of a type the field does not hold, including near misses that a lenient store
  // might convert: "1" for a real number, 2.5 for an integer, and a bare integer where the list
  // field wants a ListEntry. Each has to fail with TypeMismatch, so nothing is converted on the
  // way in.
  const Case cases[] = {{f.text, int32_t{3}},   {f.boolean, std::string("yes")}, {f.integer, 2.5},
                        {f.real, std::string("1")}, {f.date, true},              {f.binary, std::string("x")},
                        {f.list, int32_t{1}}};
  for (const Case& c : cases)
    EXPECT_EQ(catalog_->records().setValue(TableKind::Records, rec, c.field, c.wrong).code(), Error::TypeMismatch);

  ASSERT_OK(catalog_->records().setValue(TableKind::Records, rec, f.text, std::string("x")));
  EXPECT_TRUE(catalog_->records().hasValue(TableKind::Records, rec, f.text));
  ASSERT_OK(catalog_->records().clearValue(TableKind::Records, rec, f.text));
  EXPECT_FALSE(catalog_->records().hasValue(TableKind::Records, rec, f.text));

  Value v;
  // This catalog holds one record, so rec + 100 names none. Reading and writing such a record both
  // answer NotFound.
  EXPECT_EQ(catalog_->records().getValue(TableKind::Records, rec + 100, f.text, &v).code(), Error::NotFound);
  EXPECT_EQ(catalog_->records().getValue(TableKind::Records, rec, 9999, &v).code(), Error::NotFound);
  EXPECT_EQ(catalog_->records().setValue(TableKind::Records, rec + 100, f.text, std::string("x")).code(),
            Error::NotFound);
  // A category field is not a record field.
  const FieldDef* period = catalog_->fields().byUid(TableKind::Categories, kFieldAutoSyncPeriod);
  // The ID comes from an existing definition in the Categories table and the value is an integer,
  // so what is refused here is the pairing of that field with the Records table. It counts as not
  // found, not as a wrong type.
  EXPECT_EQ(catalog_->records().setValue(TableKind::Records, rec, period->shortId, int32_t{5}).code(), Error::NotFound);
}

// Removing a record has to take its category assignment along, or the category would go on listing
// a record that is gone. Removing it a second time is an error in this form of remove(); the form
// that takes a list succeeds and reports the missing ones.
TEST_F(RecordsTest, DeletingARecordRemovesItsValuesAndAssignments) {
  int32_t title = addField(FieldType::Text, "Title");
  int32_t rec = 0, cat = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  ASSERT_OK(catalog_->categories().create(0, "C", 0, &cat));
  ASSERT_OK(catalog_->records().setValue(TableKind::Records, rec, title, std::string("t")));
  ASSERT_OK(catalog_->categories().assign(rec, cat));
  ASSERT_OK(catalog_->records().remove(rec));
  EXPECT_FALSE(catalog_->records().exists(rec));
  EXPECT_TRUE(catalog_->categories().recordsIn(cat, true).empty());
  EXPECT_EQ(catalog_->records().remove(rec).code(), Error::NotFound);
}

TEST_F(RecordsTest, RecordsRemovedTogetherTakeTheirValuesAndNameTheMissingOnes) {
  int32_t title = addField(FieldType::Text, "Title");
  int32_t cat = 0;
  ASSERT_OK(catalog_->categories().create(0, "C", 0, &cat));
  std::vector<int32_t> records(4);
  for (int32_t& r : records) {
    ASSERT_OK(catalog_->records().create(&r));
    ASSERT_OK(catalog_->records().setValue(TableKind::Records, r, title, std::string("t")));
    ASSERT_OK(catalog_->categories().assign(r, cat));
  }
  std::vector<CatalogChange> heard;
  // Installed after the four records are set up, so `heard` starts empty and receives what the
  // removals announce. Appending puts the changes into one flat list, however many calls they
  // arrive in.
  catalog_->setChangeSink([&](const std::vector<CatalogChange>& c) { heard.insert(heard.end(), c.begin(), c.end()); });
  // Not there, there, there a second time, there.
  const std::vector<int32_t> ids{records[3] + 100, records[0], records[0], records[2]};
  std::vector<size_t> missing;
  // `missing` gets positions in `ids`, not record IDs. Position 0 names no record, 1 removes
  // records[0], 2 names it again when it is already gone, and 3 removes records[2]; so the result
  // is 0 and 2 while the call itself succeeds.
  ASSERT_OK(catalog_->records().remove(ids, &missing));
  EXPECT_EQ(missing, (std::vector<size_t>{0, 2}));
  // The ID given twice is announced once, and the unknown one not at all.
  EXPECT_EQ(heard, (std::vector<CatalogChange>{{ChangeKind::RecordRemoved, records[0]},
                                               {ChangeKind::RecordRemoved, records[2]}}));
  EXPECT_EQ(catalog_->records().all(), (std::vector<int32_t>{records[1], records[3]}));
  EXPECT_EQ(catalog_->categories().recordsIn(cat, false), (std::vector<int32_t>{records[1], records[3]}));
  Value v;
  EXPECT_EQ(catalog_->records().getValue(TableKind::Records, records[0], title, &v).code(), Error::NotFound);
  // Nothing to remove is no failure.
  ASSERT_OK(catalog_->records().remove(std::vector<int32_t>{}, &missing));
  // `missing` held two positions from the call before, so an empty list here shows that remove()
  // clears its output even with nothing to do.
  EXPECT_TRUE(missing.empty());
  // The sink refers to the local `heard`, so it is taken off before that goes out of scope.
  catalog_->setChangeSink(nullptr);
}

// Makes a record, a value and a field definition in one batch and then fails on the last step. The
// record and the field have to be gone afterwards, and batch() returns the code of the step that
// failed.
TEST_F(RecordsTest, AFailedBatchChangesNothing) {
  int32_t title = addField(FieldType::Text, "Title");
  Status st = catalog_->batch([&]() -> Status {
    int32_t rec = 0;
    QCORE_TRY(catalog_->records().create(&rec));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, rec, title, std::string("kept?")));
    NewField f{guidCreate(), FieldType::Integer, "Added in batch"};
    QCORE_TRY(catalog_->fields().add(TableKind::Records, f, nullptr));
    // Gives the text field an integer. The TypeMismatch this returns from the lambda is what makes
    // the batch fail.
    return catalog_->records().setValue(TableKind::Records, rec, title, int32_t{1});
  });
  EXPECT_EQ(st.code(), Error::TypeMismatch);
  EXPECT_EQ(catalog_->records().count(), 0);
  // A lookup by name must not find the field either, so the list of definitions has to follow the
  // catalog back to where it was before the batch.
  EXPECT_EQ(catalog_->fields().byName(TableKind::Records, "Added in batch"), nullptr);
}

// A record made in a batch is written with plain inserts: a field given a
// second time in the batch, or twice in one call, still ends with the last
// value, and its ID follows the one before.
TEST_F(RecordsTest, ARecordMadeInABatchTakesASecondValueOfAFieldAsTheLast) {
  int32_t title = addField(FieldType::Text, "Title");
  int32_t pages = addField(FieldType::Integer, "Pages");
  int32_t first = 0, second = 0;
  ASSERT_OK(catalog_->batch([&]() -> Status {
    QCORE_TRY(catalog_->records().create(&first));
    QCORE_TRY(catalog_->records().create(&second));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, first, title, std::string("draft")));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, first, title, std::string("final")));
    // The repeated field is not next to its first value: pages, title, pages. A check that
    // compared neighbours would miss it. The record must end with pages 2 and title "one".
    const FieldAssignment twice[] = {{pages, int32_t{1}}, {title, std::string("one")}, {pages, int32_t{2}}};
    return catalog_->records().setValues(TableKind::Records, second, twice);
  }));
  EXPECT_EQ(second, first + 1);
  Value v;
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, first, title, &v));
  EXPECT_EQ(v, Value(std::string("final")));
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, second, pages, &v));
  EXPECT_EQ(v, Value(int32_t{2}));
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, second, title, &v));
  EXPECT_EQ(v, Value(std::string("one")));
}

// Checks that the changes of a batch arrive in one announcement, with repeated writes to a record
// folded together. `old` exists before the batch, so writing to it counts as a change and not as
// part of an addition.
TEST_F(RecordsTest, ABatchAnnouncesEveryChangeOnceInOrder) {
  int32_t title = addField(FieldType::Text, "Title");
  int32_t old = 0, cat = 0;
  ASSERT_OK(catalog_->records().create(&old));
  ASSERT_OK(catalog_->categories().create(0, "Box", 0, &cat));
  // One inner list for each call of the sink, so the test can count the announcements as well as
  // compare their contents.
  std::vector<std::vector<CatalogChange>> heard;
  catalog_->setChangeSink([&](const std::vector<CatalogChange>& c) { heard.push_back(c); });
  int32_t a = 0, b = 0;
  ASSERT_OK(catalog_->batch([&]() -> Status {
    QCORE_TRY(catalog_->records().create(&a));
    QCORE_TRY(catalog_->assetRefs().set(a, assetRefForFile("/tmp/a.txt")));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, a, title, std::string("new")));
    QCORE_TRY(catalog_->categories().assign(a, cat));
    QCORE_TRY(catalog_->records().create(&b));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, old, title, std::string("one")));
    QCORE_TRY(catalog_->records().setValue(TableKind::Records, old, title, std::string("two")));
    QCORE_TRY(catalog_->records().remove(b));
    // A record removed in the batch is not new any more: every write to it is refused.
    EXPECT_EQ(catalog_->records().setValue(TableKind::Records, b, title, std::string("x")).code(), Error::NotFound);
    // These refusals are checked on the spot and not passed on with QCORE_TRY, since a failing
    // status returned from the lambda would fail the whole batch. As the lambda ends with ok, the
    // batch goes through although calls inside it failed.
    EXPECT_EQ(catalog_->assetRefs().set(b, assetRefForFile("/tmp/b.txt")).code(), Error::NotFound);
    EXPECT_EQ(catalog_->categories().assign(b, cat).code(), Error::NotFound);
    return Status::ok();
  }));
  ASSERT_EQ(heard.size(), 1u) << "one announcement for the whole batch";
  // Record a is created, then gets a file, a title and a category, yet appears once, as added.
  // `old` is written twice and appears once, as changed. Record b keeps both its addition and its
  // removal. The order is that of the first event of each kind: a, b, old, then b removed.
  const std::vector<CatalogChange> expected = {{ChangeKind::RecordAdded, a},
                                               {ChangeKind::RecordAdded, b},
                                               {ChangeKind::RecordChanged, old},
                                               {ChangeKind::RecordRemoved, b}};
  EXPECT_EQ(heard[0], expected);
  Value v;
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, a, title, &v));
  EXPECT_EQ(v, Value(std::string("new")));
  AssetRef ref;
  ASSERT_OK(catalog_->assetRefs().get(a, &ref));
  EXPECT_EQ(assetRefFilePath(ref), "/tmp/a.txt");
  EXPECT_EQ(catalog_->categories().categoriesOf(a), std::vector<int32_t>{cat});
  ASSERT_OK(catalog_->assetRefs().set(a, assetRefForFile("/tmp/moved.txt")));
  ASSERT_OK(catalog_->assetRefs().get(a, &ref));
  EXPECT_EQ(assetRefFilePath(ref), "/tmp/moved.txt") << "a later reference replaces the first";
  EXPECT_EQ(catalog_->categories().assign(a + 100, cat).code(), Error::NotFound);
  catalog_->setChangeSink(nullptr);
}

// A child process commits one record, starts a second change and ends in the middle of it; the
// parent then opens the same file and has to find the first record alone.
TEST_F(RecordsTest, CrashBetweenTwoChangesLosesOnlyTheUncommittedOne) {
  QUORVEL_FILE_CATALOGS_ONLY();
  int32_t title = addField(FieldType::Text, "Title");
  // The catalog is closed before the fork, so the child does not inherit an open one and the
  // parent holds nothing of the file while the child writes. `title` is a plain number and stays
  // valid in both processes.
  catalog_.reset();
  pid_t pid = fork();
  if (pid == 0) {
    std::unique_ptr<Catalog> c;
    // Each step has an exit code of its own, because a gtest failure recorded in the child would
    // never reach the parent's results.
    if (!Catalog::open(path_, {}, &c)) _exit(2);
    int32_t first = 0, second = 0;
    if (!c->records().create(&first)) _exit(3);
    if (!c->records().setValue(TableKind::Records, first, title, std::string("committed"))) _exit(4);
    // The record above was written outside a transaction of the caller, so it is committed by now.
    // The two writes below belong to this one, and _exit() runs no destructors, so tx gets no
    // chance to end it in an orderly way.
    SqlTransaction tx(c->db());
    if (!c->records().create(&second)) _exit(5);
    if (!c->records().setValue(TableKind::Records, second, title, std::string("lost"))) _exit(6);
    _exit(0);  // dies inside the second change, without closing anything
  }
  int status = 0;
  // Waits for the child to end, so the catalog is not opened again while the child still has it.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed with " << WEXITSTATUS(status);
  reopen();
  // This has to be an ASSERT: the next line calls front(), which is undefined on an empty list.
  ASSERT_EQ(catalog_->records().count(), 1);
  int32_t id = catalog_->records().all().front();
  Value v;
  ASSERT_OK(catalog_->records().getValue(TableKind::Records, id, title, &v));
  EXPECT_EQ(v, Value(std::string("committed")));
}

TEST_F(RecordsTest, FieldDefinitionsKeepNamesFlagsAndLists) {
  int32_t list = 0;
  ASSERT_OK(catalog_->stringLists().create("Sizes", &list));
  int32_t field = addField(FieldType::StringList, "Size", list);
  // The literal is split before the last letter because `e` is a hex digit and would otherwise be
  // read as part of the escape before it. Together the parts spell "Größe" in UTF-8.
  ASSERT_OK(catalog_->fields().setName(field, 2, "Gr\xC3\xB6\xC3\x9F" "e"));
  ASSERT_OK(catalog_->fields().setFlags(field, kFieldEditable | kFieldIndexLow | kFieldIndexHigh | kFieldIndexFull));
  ASSERT_OK(catalog_->fields().setInitialValue(field, "M", true));
  // A different type and name do not help: a second field with the same uid is refused.
  NewField dup{catalog_->fields().byId(field)->uid, FieldType::Text, "Dup"};
  EXPECT_EQ(catalog_->fields().add(TableKind::Records, dup, nullptr).code(), Error::AlreadyExists);
  // A cast can carry a number that is no supported type, so add() has to check the value itself
  // before storing it.
  NewField badType{guidCreate(), static_cast<FieldType>(9), "Nine"};
  EXPECT_EQ(catalog_->fields().add(TableKind::Records, badType, nullptr).code(), Error::InvalidArgument);
  reopen();
  // The pointer is fetched after reopening, since it refers to a definition held by the catalog
  // that is open now.
  const FieldDef* f = catalog_->fields().byId(field);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name(2), "Gr\xC3\xB6\xC3\x9F" "e");
  // No name was set for language 5, so the name given at creation comes back. The lookup by name
  // below finds the field by its language 2 name and returns the same definition.
  EXPECT_EQ(f->name(5), "Size");
  EXPECT_EQ(catalog_->fields().byName(TableKind::Records, "Gr\xC3\xB6\xC3\x9F" "e"), f);
  EXPECT_EQ(fieldIndexKind(f->flags), 0x403u);
  EXPECT_EQ(f->stringList, list);
  EXPECT_EQ(f->initialValue, "M");
  EXPECT_TRUE(f->useInitialValue);
  ASSERT_OK(catalog_->fields().remove(field));
  reopen();
  EXPECT_EQ(catalog_->fields().byId(field), nullptr);
}

// Many records at once are numbered as one at a time would number them, are
// announced as added, and stop at the last record ID there is.
TEST_F(RecordsTest, ManyRecordsAtOnceFollowTheHighestIdUpToTheLastOne) {
  // The sink is installed before the first record, so changes[0] is that single creation and the
  // loop below starts at 1 for the three made together.
  std::vector<CatalogChange> changes;
  catalog_->setChangeSink([&](const std::vector<CatalogChange>& done) { changes.insert(changes.end(), done.begin(), done.end()); });
  int32_t one = 0;
  ASSERT_OK(catalog_->records().create(&one));
  std::vector<int32_t> ids;
  ASSERT_OK(catalog_->batch([&] { return catalog_->records().createMany(3, &ids); }));
  EXPECT_EQ(ids, (std::vector<int32_t>{one + 1, one + 2, one + 3}));
  EXPECT_EQ(catalog_->records().all(), (std::vector<int32_t>{one, one + 1, one + 2, one + 3}));
  ASSERT_EQ(changes.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(changes[i].kind, ChangeKind::RecordAdded);
    EXPECT_EQ(changes[i].id, one + static_cast<int32_t>(i));
  }
  // `ids` still holds the three IDs from before; asking for none has to empty it and succeed.
  ASSERT_OK(catalog_->records().createMany(0, &ids));
  EXPECT_TRUE(ids.empty());

  // Two IDs left below the top: two records fit, a third does not. (A
  // server numbers its records from a sequence of its own.)
  if (catalog_->db().dialect().postgres()) return;
  const int32_t top = std::numeric_limits<int32_t>::max();
  // Puts a record with a chosen ID in place directly, as the test has no other way to get near the
  // top. With top at 2147483647 the new record is 2147483645, which leaves 2147483646 and
  // 2147483647.
  ASSERT_OK(catalog_->db().exec("INSERT INTO AssetRecords(id, created, modified) VALUES(" + std::to_string(top - 2) +
                                ", 0, 0)"));
  // Three records do not fit into two IDs, and the call fails as a whole: the count stays at 5,
  // the four from before and the inserted one, so no part of the three was made.
  Status full = catalog_->records().createMany(3, &ids);
  EXPECT_EQ(full.code(), Error::Storage);
  EXPECT_NE(full.message().find("run out of record IDs"), std::string::npos) << full.message();
  EXPECT_EQ(catalog_->records().count(), 5);
  ASSERT_OK(catalog_->records().createMany(2, &ids));
  EXPECT_EQ(ids, (std::vector<int32_t>{top - 1, top}));
  // The record with the highest ID now exists, so a single one fails as well and the count stays
  // at 7.
  EXPECT_EQ(catalog_->records().createMany(1, &ids).code(), Error::Storage);
  EXPECT_EQ(catalog_->records().count(), 7);
}

}  // namespace
}  // namespace qcore::test
