#include "platform/qcore/string_lists.h"

#include "platform/qcore/catalog.h"

namespace qcore {

namespace {
std::string listText(int32_t id) { return "no string list " + std::to_string(id); }
}  // namespace

Status StringLists::create(const std::string& name, int32_t* id) {
  QCORE_TRY(catalog_.checkWritable());
  if (name.empty()) return fail(Error::InvalidArgument, "a string list needs a name");
  int32_t existing = 0;
  if (findByName(name, &existing)) return fail(Error::AlreadyExists, "a string list \"" + name + "\" exists");
  SqlStatement* s = catalog_.db().prepare("INSERT INTO StringLists(name) VALUES(?) RETURNING id");
  if (!s) return catalog_.db().storageError("cannot add a string list");
  SqlQuery q(*s);
  int64_t made = 0;
  QCORE_TRY(q->bind(1, name).runInsert(&made));
  if (id) *id = static_cast<int32_t>(made);
  return Status::ok();
}

Status StringLists::remove(int32_t listId) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare("DELETE FROM StringLists WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot remove a string list");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{listId}).run());
  if (catalog_.db().changes() == 0) return fail(Error::NotFound, listText(listId));
  return Status::ok();
}

bool StringLists::exists(int32_t listId) const {
  std::string n;
  return name(listId, &n).isOk();
}

Status StringLists::findByName(const std::string& name, int32_t* id) const {
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM StringLists WHERE name = ?");
  if (!s) return catalog_.db().storageError("cannot read string lists");
  SqlQuery q(*s);
  if (!q->bind(1, name).step()) return fail(Error::NotFound, "no string list \"" + name + "\"");
  *id = static_cast<int32_t>(q->getInt(0));
  return Status::ok();
}

Status StringLists::name(int32_t listId, std::string* out) const {
  SqlStatement* s = catalog_.db().prepare("SELECT name FROM StringLists WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot read string lists");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{listId}).step()) return fail(Error::NotFound, listText(listId));
  *out = q->getText(0);
  return Status::ok();
}

Status StringLists::addEntry(int32_t listId, const std::string& text, int32_t* entryId) {
  QCORE_TRY(catalog_.checkWritable());
  if (!exists(listId)) return fail(Error::NotFound, listText(listId));
  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  SqlStatement* next = db.prepare("SELECT COALESCE(MAX(entry_id), 0) + 1 FROM StringListEntries WHERE list_id = ?");
  SqlStatement* add = db.prepare("INSERT INTO StringListEntries(list_id, entry_id) VALUES(?, ?)");
  if (!next || !add) return db.storageError("cannot add a list entry");
  int32_t id = 0;
  {
    SqlQuery q(*next);
    if (!q->bind(1, int64_t{listId}).step()) return db.storageError("cannot add a list entry");
    id = static_cast<int32_t>(q->getInt(0));
  }
  {
    SqlQuery q(*add);
    QCORE_TRY(q->bind(1, int64_t{listId}).bind(2, int64_t{id}).run());
  }
  QCORE_TRY(setText(listId, id, 0, text));
  QCORE_TRY(tx.commit());
  if (entryId) *entryId = id;
  return Status::ok();
}

Status StringLists::setText(int32_t listId, int32_t entryId, uint8_t language, const std::string& text) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare(
      "INSERT INTO StringListTexts(list_id, entry_id, language, text) VALUES(?, ?, ?, ?)"
      " ON CONFLICT(list_id, entry_id, language) DO UPDATE SET text = excluded.text");
  if (!s) return catalog_.db().storageError("cannot change a list entry");
  SqlQuery q(*s);
  Status st = q->bind(1, int64_t{listId}).bind(2, int64_t{entryId}).bind(3, int64_t{language}).bind(4, text).run();
  if (!st && catalog_.db().lastErrorCode() == SQLITE_CONSTRAINT_FOREIGNKEY)
    return fail(Error::NotFound, "no entry " + std::to_string(entryId) + " in string list " + std::to_string(listId));
  return st;
}

Status StringLists::removeEntry(int32_t listId, int32_t entryId) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare("DELETE FROM StringListEntries WHERE list_id = ? AND entry_id = ?");
  if (!s) return catalog_.db().storageError("cannot remove a list entry");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{listId}).bind(2, int64_t{entryId}).run());
  if (catalog_.db().changes() == 0)
    return fail(Error::NotFound, "no entry " + std::to_string(entryId) + " in string list " + std::to_string(listId));
  return Status::ok();
}

Status StringLists::text(int32_t listId, int32_t entryId, uint8_t language, std::string* out) const {
  SqlStatement* s = catalog_.db().prepare(
      "SELECT text FROM StringListTexts WHERE list_id = ? AND entry_id = ? AND language IN (?, 0)"
      " ORDER BY language DESC LIMIT 1");
  if (!s) return catalog_.db().storageError("cannot read a list entry");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{listId}).bind(2, int64_t{entryId}).bind(3, int64_t{language}).step())
    return fail(Error::NotFound, "no entry " + std::to_string(entryId) + " in string list " + std::to_string(listId));
  *out = q->getText(0);
  return Status::ok();
}

Status StringLists::entries(int32_t listId, std::vector<StringListEntry>* out) const {
  if (!exists(listId)) return fail(Error::NotFound, listText(listId));
  out->clear();
  SqlStatement* s = catalog_.db().prepare(
      "SELECT e.entry_id, t.language, t.text FROM StringListEntries e LEFT JOIN StringListTexts t"
      " ON t.list_id = e.list_id AND t.entry_id = e.entry_id WHERE e.list_id = ? ORDER BY e.entry_id, t.language");
  if (!s) return catalog_.db().storageError("cannot read a string list");
  SqlQuery q(*s);
  q->bind(1, int64_t{listId});
  while (q->step()) {
    int32_t id = static_cast<int32_t>(q->getInt(0));
    if (out->empty() || out->back().id != id) out->push_back({id, {}});
    if (!q->isNull(1)) out->back().texts[static_cast<uint8_t>(q->getInt(1))] = q->getText(2);
  }
  return q->status();
}

Status StringLists::findEntry(int32_t listId, const std::string& text, int32_t* entryId) const {
  SqlStatement* s = catalog_.db().prepare(
      "SELECT entry_id FROM StringListTexts WHERE list_id = ? AND text = ? ORDER BY language LIMIT 1");
  if (!s) return catalog_.db().storageError("cannot read a string list");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{listId}).bind(2, text).step())
    return fail(Error::NotFound, "no entry \"" + text + "\" in string list " + std::to_string(listId));
  *entryId = static_cast<int32_t>(q->getInt(0));
  return Status::ok();
}

}  // namespace qcore
