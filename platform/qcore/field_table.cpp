/*
 * Keeps a catalog's field definitions in memory and in its database tables together. load() reads
 * definitions, names and links into byId_, which owns the FieldDef objects; byUid_ holds plain
 * pointers into it, so the two maps must change together. Changes are written to the database
 * first, and memory follows only when that succeeded, so a failed write leaves the kept definition
 * as it was. Adding, removing and loading raise generation_, while the setters edit a FieldDef in
 * place and leave pointers to it valid.
 */
#include "platform/qcore/field_table.h"

#include <algorithm>
#include <cstring>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"

namespace qcore {

// Translates single flag bits into the index kind; bits other than the three tested don't count.
// For example, flags 0x0106 give 1 | 2 | 0x400 = 0x403, and flags 0x0001 give 0.
uint32_t fieldIndexKind(uint32_t flags) {
  uint32_t kind = 0;
  if (flags & kFieldIndexLow) kind |= 1;
  if (flags & kFieldIndexHigh) kind |= 2;
  if (flags & kFieldIndexFull) kind |= 0x400;
  return kind;
}

// Falls back from the asked language to language 0, then to the lowest language number present. A
// field with only the name {7: "Titel"} therefore answers "Titel" for any language. The result is
// a reference, so the empty string is static to outlive the call; the other references last only
// as long as the name stays in the map.
const std::string& FieldDef::name(uint8_t language) const {
  static const std::string empty;
  auto it = names.find(language);
  if (it == names.end()) it = names.find(0);
  if (it == names.end()) return names.empty() ? empty : names.begin()->second;
  return it->second;
}

// The table is part of the key because records and categories may each have a field of the same
// UID. The two halves are raw memory, good for equality and a consistent map order, but their
// order is not that of the UID's text form.
FieldTable::UidKey FieldTable::uidKey(TableKind table, const GUID& uid) {
  static_assert(sizeof(GUID) == 16);
  uint64_t half[2];
  std::memcpy(half, &uid, sizeof half);
  return {static_cast<int>(table), half[0], half[1]};
}

// The result doesn't depend on the order of calls: with short IDs 5 and 9 sharing a UID, 5 is kept
// whether it comes first or replaces 9. The pointer must belong to an object that byId_ owns or is
// about to own.
void FieldTable::indexUid(const FieldDef* f) {
  auto [it, fresh] = byUid_.try_emplace(uidKey(f->table, f->uid), f);
  if (!fresh && f->shortId < it->second->shortId) it->second = f;
}

// Rereads everything, in an order that matters: definitions first, since names and links are
// attached to the FieldDef found by short ID. The generation rises before the maps are cleared, so
// pointers found earlier count as stale even when the load then fails.
Status FieldTable::load() {
  ++generation_;
  byId_.clear();
  byUid_.clear();
  SqlConnection& db = catalog_.db();
  Status st;
  auto defs = db.prepareOnce(
      "SELECT short_id, table_kind, uid, type, interpretation, flags, COALESCE(string_list, 0),"
      " COALESCE(initial_value, ''), use_initial_value, link_all FROM FieldDefinitions",
      &st);
  if (!defs) return st;
  while (defs->step()) {
    auto f = std::make_unique<FieldDef>();
    f->shortId = static_cast<int32_t>(defs->getInt(0));
    f->table = static_cast<TableKind>(defs->getInt(1));
    Bytes uid = defs->getBlob(2);
    // Both checks must precede the conversions below: guidFromBytes gets exactly 16 bytes, and
    // only a known type number becomes a FieldType. One bad row ends the whole load.
    if (uid.size() != 16 || !isFieldType(static_cast<uint32_t>(defs->getInt(3))))
      return fail(Error::NotACatalog, "the catalog holds a damaged field definition");
    f->uid = guidFromBytes(uid.data());
    f->type = static_cast<FieldType>(defs->getInt(3));
    f->interpretation = static_cast<uint32_t>(defs->getInt(4));
    f->flags = static_cast<uint32_t>(defs->getInt(5));
    f->stringList = static_cast<int32_t>(defs->getInt(6));
    f->initialValue = defs->getText(7);
    f->useInitialValue = defs->getInt(8) != 0;
    f->linkToAllMatching = defs->getInt(9) != 0;
    byId_[f->shortId] = std::move(f);
  }
  // The loop also ends when a step fails, so the status tells a complete read from a broken one.
  QCORE_TRY(defs->status());
  for (const auto& [id, f] : byId_) indexUid(f.get());
  auto names = db.prepareOnce("SELECT short_id, language, name FROM FieldNames", &st);
  if (!names) return st;
  while (names->step()) {
    // A name whose short ID has no definition is passed over.
    if (FieldDef* f = mutableById(static_cast<int32_t>(names->getInt(0))))
      f->names[static_cast<uint8_t>(names->getInt(1))] = names->getText(2);
  }
  QCORE_TRY(names->status());
  auto links = db.prepareOnce("SELECT short_id, module_uid, field_uid, flags FROM FieldLinks ORDER BY short_id, position", &st);
  if (!links) return st;
  while (links->step()) {
    FieldDef* f = mutableById(static_cast<int32_t>(links->getInt(0)));
    const Bytes module = links->getBlob(1), field = links->getBlob(2);
    // The sizes are checked before the field is looked up by f, so a malformed link fails the load
    // even if its definition is absent. Rows come ordered by position, so push_back restores the
    // order setLinks wrote.
    if (module.size() != 16 || field.size() != 16) return fail(Error::NotACatalog, "the catalog holds a damaged field link");
    if (f) f->links.push_back({guidFromBytes(module.data()), guidFromBytes(field.data()), static_cast<uint32_t>(links->getInt(3))});
  }
  return links->status();
}

// Each field goes through add(), with its own transaction and the default interpretation and no
// string list. The first failure stops the loop and the fields added before it stay, so calling
// this on a table that already has one of these UIDs fails with AlreadyExists.
Status FieldTable::addStandardFields() {
  for (TableKind table : {TableKind::Records, TableKind::Categories}) {
    size_t n = 0;
    const StandardField* fields = standardFields(table, &n);
    for (size_t i = 0; i < n; ++i) {
      NewField f{fields[i].uid, fields[i].type, fields[i].name, fields[i].flags};
      int32_t id = 0;
      QCORE_TRY(add(table, f, &id));
    }
  }
  return Status::ok();
}

// Validates first, then writes the row and its language 0 name in one transaction, and only after
// the commit builds the FieldDef in memory. A UID may occur once per table; shortId may be null
// when the caller doesn't need the new ID.
Status FieldTable::add(TableKind table, const NewField& field, int32_t* shortId) {
  QCORE_TRY(catalog_.checkWritable());
  if (!isFieldType(static_cast<uint32_t>(field.type)))
    return fail(Error::InvalidArgument, "unknown field type " + std::to_string(static_cast<uint32_t>(field.type)));
  if (field.name.empty()) return fail(Error::InvalidArgument, "a field needs a name");
  if (byUid(table, field.uid))
    return fail(Error::AlreadyExists, "the catalog already has the field " + ::guidToString(field.uid));
  if (field.stringList && !catalog_.stringLists().exists(field.stringList))
    return fail(Error::NotFound, "no string list " + std::to_string(field.stringList));

  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  QCORE_TRY(catalog_.lockDefinitions());
  // The new position is one past the highest of both tables together, or 1 in an empty one.
  // RETURNING hands back the short ID the database chose.
  SqlStatement* s = db.prepare(
      "INSERT INTO FieldDefinitions(table_kind, uid, type, interpretation, flags, string_list, position)"
      " VALUES(?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM FieldDefinitions)) RETURNING short_id");
  if (!s) return db.storageError("cannot add a field");
  int64_t made = 0;
  {
    SqlQuery q(*s);
    auto uid = guidToBytes(field.uid);
    q->bind(1, int64_t{static_cast<int>(table)}).bindBlob(2, uid).bind(3, int64_t{static_cast<uint32_t>(field.type)});
    q->bind(4, int64_t{field.interpretation}).bind(5, int64_t{field.flags});
    // No list is stored as NULL, which load() reads back as 0 through COALESCE.
    if (field.stringList) q->bind(6, int64_t{field.stringList}); else q->bindNull(6);
    QCORE_TRY(q->runInsert(&made));
  }
  const auto id = static_cast<int32_t>(made);
  // Written before the commit, so that a definition is not committed without its name.
  QCORE_TRY(writeName(id, 0, field.name));
  QCORE_TRY(tx.commit());

  auto f = std::make_unique<FieldDef>();
  f->shortId = id;
  f->table = table;
  f->uid = field.uid;
  f->type = field.type;
  f->interpretation = field.interpretation;
  f->flags = field.flags;
  f->stringList = field.stringList;
  f->names[0] = field.name;
  // The raw pointer stays good after the move below, which hands over ownership without moving the
  // FieldDef itself.
  indexUid(f.get());
  byId_[id] = std::move(f);
  ++generation_;
  if (shortId) *shortId = id;
  // Announced last, when both maps and the generation already show the new field.
  catalog_.noteChange(ChangeKind::FieldsChanged, id);
  return Status::ok();
}

// Deletes the row first and touches the maps only after the commit. Pointers to the removed
// FieldDef are dead afterwards, which the raised generation tells their holders.
Status FieldTable::remove(int32_t shortId) {
  QCORE_TRY(catalog_.checkWritable());
  if (!byId(shortId)) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  QCORE_TRY(catalog_.lockDefinitions());
  SqlStatement* s = db.prepare("DELETE FROM FieldDefinitions WHERE short_id = ?");
  if (!s) return db.storageError("cannot remove a field");
  {
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, int64_t{shortId}).run());
  }
  QCORE_TRY(tx.commit());
  const FieldDef* gone = byId(shortId);
  // The key is copied out now because erasing from byId_ destroys the object behind gone. The
  // index entry is dropped only if it points to this very field, since another field of the same
  // UID may hold it.
  const UidKey key = uidKey(gone->table, gone->uid);
  if (auto it = byUid_.find(key); it != byUid_.end() && it->second == gone) byUid_.erase(it);
  byId_.erase(shortId);
  ++generation_;
  // Another field of the same UID (a damaged catalog's) is found in its place.
  for (const auto& [id, f] : byId_)
    if (uidKey(f->table, f->uid) == key) indexUid(f.get());
  catalog_.noteChange(ChangeKind::FieldsChanged, shortId);
  return Status::ok();
}

// Inserts or replaces the name for one language in the database only; add() and setName() update
// the kept names themselves. It opens no transaction, so add() can call it inside its own.
Status FieldTable::writeName(int32_t shortId, uint8_t language, const std::string& name) {
  SqlConnection& db = catalog_.db();
  SqlStatement* s = db.prepare(
      "INSERT INTO FieldNames(short_id, language, name) VALUES(?, ?, ?)"
      " ON CONFLICT(short_id, language) DO UPDATE SET name = excluded.name");
  if (!s) return db.storageError("cannot name a field");
  SqlQuery q(*s);
  return q->bind(1, int64_t{shortId}).bind(2, int64_t{language}).bind(3, name).run();
}

// An empty name is refused for every language, so a translation can be replaced here but not taken
// away.
Status FieldTable::setName(int32_t shortId, uint8_t language, const std::string& name) {
  QCORE_TRY(catalog_.checkWritable());
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  if (name.empty()) return fail(Error::InvalidArgument, "a field needs a name");
  QCORE_TRY(writeName(shortId, language, name));
  f->names[language] = name;
  return Status::ok();
}

namespace {
// Runs an UPDATE whose first parameter must be the new value and whose second must be the short
// ID. With null set, value is ignored and NULL is bound. The callers change their FieldDef only
// after this succeeds.
Status updateColumn(Catalog& catalog, const char* sql, int64_t value, int32_t shortId, bool null = false) {
  QCORE_TRY(catalog.checkWritable());
  SqlStatement* s = catalog.db().prepare(sql);
  if (!s) return catalog.db().storageError("cannot change a field");
  SqlQuery q(*s);
  if (null) q->bindNull(1); else q->bind(1, value);
  return q->bind(2, int64_t{shortId}).run();
}
}  // namespace

Status FieldTable::setFlags(int32_t shortId, uint32_t flags) {
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  QCORE_TRY(updateColumn(catalog_, "UPDATE FieldDefinitions SET flags = ? WHERE short_id = ?", flags, shortId));
  f->flags = flags;
  return Status::ok();
}

Status FieldTable::setInterpretation(int32_t shortId, uint32_t interpretation) {
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  QCORE_TRY(updateColumn(catalog_, "UPDATE FieldDefinitions SET interpretation = ? WHERE short_id = ?",
                         interpretation, shortId));
  f->interpretation = interpretation;
  return Status::ok();
}

// Only the switch changes; the explicit links in f->links are kept either way.
Status FieldTable::setLinkToAllMatching(int32_t shortId, bool on) {
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  QCORE_TRY(updateColumn(catalog_, "UPDATE FieldDefinitions SET link_all = ? WHERE short_id = ?", on ? 1 : 0, shortId));
  f->linkToAllMatching = on;
  return Status::ok();
}

// Deletes the old rows and inserts the new ones in one transaction, so the database doesn't end up
// with half a list. An empty vector removes all links. Modules, fields and repeated links are not
// checked here.
Status FieldTable::setLinks(int32_t shortId, const std::vector<FieldLink>& links) {
  QCORE_TRY(catalog_.checkWritable());
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  SqlStatement* s = db.prepare("DELETE FROM FieldLinks WHERE short_id = ?");
  if (!s) return db.storageError("cannot change the links of a field");
  {
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, int64_t{shortId}).run());
  }
  for (size_t i = 0; i < links.size(); ++i) {
    s = db.prepare("INSERT INTO FieldLinks(short_id, position, module_uid, field_uid, flags) VALUES(?, ?, ?, ?, ?)");
    if (!s) return db.storageError("cannot link a field");
    SqlQuery q(*s);
    const auto module = guidToBytes(links[i].module), field = guidToBytes(links[i].field);
    // The vector index becomes the position, so three links are stored as 0, 1 and 2, and load()
    // sorts by it.
    q->bind(1, int64_t{shortId}).bind(2, static_cast<int64_t>(i)).bindBlob(3, module).bindBlob(4, field);
    QCORE_TRY(q->bind(5, int64_t{links[i].flags}).run());
  }
  QCORE_TRY(tx.commit());
  f->links = links;
  return Status::ok();
}

// A nonzero list must exist already; 0 takes the list away and is stored as NULL.
Status FieldTable::setStringList(int32_t shortId, int32_t listId) {
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  if (listId && !catalog_.stringLists().exists(listId))
    return fail(Error::NotFound, "no string list " + std::to_string(listId));
  QCORE_TRY(updateColumn(catalog_, "UPDATE FieldDefinitions SET string_list = ? WHERE short_id = ?", listId,
                         shortId, listId == 0));
  f->stringList = listId;
  return Status::ok();
}

// Text and switch go into one UPDATE, so they change together. The text is kept even when use is
// false.
Status FieldTable::setInitialValue(int32_t shortId, const std::string& text, bool use) {
  QCORE_TRY(catalog_.checkWritable());
  FieldDef* f = mutableById(shortId);
  if (!f) return fail(Error::NotFound, "no field " + std::to_string(shortId));
  SqlStatement* s =
      catalog_.db().prepare("UPDATE FieldDefinitions SET initial_value = ?, use_initial_value = ? WHERE short_id = ?");
  if (!s) return catalog_.db().storageError("cannot change a field");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, text).bind(2, int64_t{use ? 1 : 0}).bind(3, int64_t{shortId}).run());
  f->initialValue = text;
  f->useInitialValue = use;
  return Status::ok();
}

const FieldDef* FieldTable::byId(int32_t shortId) const {
  auto it = byId_.find(shortId);
  return it == byId_.end() ? nullptr : it->second.get();
}

FieldDef* FieldTable::mutableById(int32_t shortId) {
  auto it = byId_.find(shortId);
  return it == byId_.end() ? nullptr : it->second.get();
}

// Null when the table has no such UID. The pointer holds until that field is removed or load()
// runs again.
const FieldDef* FieldTable::byUid(TableKind table, const GUID& uid) const {
  auto it = byUid_.find(uidKey(table, uid));
  return it == byUid_.end() ? nullptr : it->second;
}

// Two passes, so that a match in the asked language beats a match elsewhere, whatever the short
// IDs. With names {0: "Title", 7: "Titel"}, asking for "Titel" in language 0 fails the first pass
// and succeeds in the second. Among equal matches the lowest short ID wins, as byId_ is sorted by
// it.
const FieldDef* FieldTable::byName(TableKind table, const std::string& name, uint8_t language) const {
  for (const auto& [id, f] : byId_)
    if (f->table == table && f->name(language) == name) return f.get();
  for (const auto& [id, f] : byId_)
    if (f->table == table)
      for (const auto& [lang, n] : f->names)
        if (n == name) return f.get();
  return nullptr;
}

// The result is in ascending short ID order, not in that of the position column.
std::vector<const FieldDef*> FieldTable::list(TableKind table) const {
  std::vector<const FieldDef*> out;
  for (const auto& [id, f] : byId_)
    if (f->table == table) out.push_back(f.get());
  return out;
}

}  // namespace qcore
