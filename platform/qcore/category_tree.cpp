/*
 * Keeps a catalog's categories as table rows that point to their parents, and the assignments of
 * records in a second table. A parent of 0 in memory is a null parent_id in the table and means
 * the top level, so queries on it bind null and compare with IS. Writing methods check that the
 * catalog is writable, then the place and name, run their statement and note the change. A related
 * category stands for its origin: assignments are resolved to the origin before they are stored or
 * removed. Methods that return a list answer an empty one when the read cannot be prepared.
 */
#include "platform/qcore/category_tree.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/qcore/catalog.h"

namespace qcore {

namespace {

// What a walk up the parents answers when a damaged catalog's parents lead
// back to where it started.
constexpr char kParentLoop[] = "the category's parents form a loop";

// readCategory takes these columns by number, so a change of order here must be made there too.
// COALESCE turns nulls into 0 or empty text, the values Category uses for "none".
constexpr char kSelect[] =
    "SELECT id, COALESCE(parent_id, 0), name, flags, kind, COALESCE(origin_id, 0), COALESCE(volume, ''),"
    " COALESCE(directory, ''), position FROM Categories";

Category readCategory(const SqlStatement& s) {
  Category c;
  c.id = static_cast<int32_t>(s.getInt(0));
  c.parent = static_cast<int32_t>(s.getInt(1));
  c.name = s.getText(2);
  c.flags = static_cast<uint32_t>(s.getInt(3));
  c.kind = static_cast<CategoryKind>(s.getInt(4));
  c.origin = static_cast<int32_t>(s.getInt(5));
  c.volume = s.getText(6);
  c.directory = s.getText(7);
  c.position = static_cast<int32_t>(s.getInt(8));
  return c;
}

std::string noCategory(int32_t id) { return "no category " + std::to_string(id); }

// Names compare without regard to ASCII case, as the catalog's text does.
bool sameName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal with three iterators reads as many characters
  // from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

// Puts a backslash before each slash or backslash inside a name, so that a bare slash only ever
// separates names: the names "a/b" and "c" become "a\/b/c". catSplitPath undoes this.
std::string catJoinPath(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += '/';
    for (char c : names[i]) {
      if (c == '/' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

// Starts with one empty name that characters are added to, so an empty path gives one empty name
// rather than none, and "a/" gives "a" and an empty name. Callers have to expect empty names.
std::vector<std::string> catSplitPath(const std::string& path) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < path.size(); ++i) {
    // Takes the character after the backslash as it is, even a slash. A backslash at the very end
    // has nothing to protect and stays part of the name.
    if (path[i] == '\\' && i + 1 < path.size()) names.back() += path[++i];
    else if (path[i] == '/') names.emplace_back();
    else names.back() += path[i];
  }
  return names;
}

// Writes *out only when the row was found.
Status CategoryTree::get(int32_t id, Category* out) const {
  static const std::string kById = std::string(kSelect) + " WHERE id = ?";
  SqlStatement* s = catalog_.db().prepare(kById);
  if (!s) return catalog_.db().storageError("cannot read categories");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{id}).step()) return fail(Error::NotFound, noCategory(id));
  *out = readCategory(*q);
  return Status::ok();
}

bool CategoryTree::exists(int32_t id) const {
  Category c;
  return get(id, &c).isOk();
}

std::vector<Category> CategoryTree::children(int32_t parent) const {
  std::vector<Category> out;
  // IS matches null with null, which "=" never does; without it the top-level categories would not
  // be found. The ID settles the order of siblings with equal positions.
  static const std::string kChildren = std::string(kSelect) + " WHERE parent_id IS ? ORDER BY position, id";
  SqlStatement* s = catalog_.db().prepare(kChildren);
  if (!s) return out;
  SqlQuery q(*s);
  if (parent) q->bind(1, int64_t{parent}); else q->bindNull(1);
  while (q->step()) out.push_back(readCategory(*q));
  return out;
}

std::vector<Category> CategoryTree::all() const {
  // One read of the table, put in depth-first sibling order in memory
  // (siblings by position, then ID: sorted here rather than by SQLite's
  // sorter, which costs more than the read).
  std::vector<Category> out;
  static const std::string kAll = kSelect;
  SqlStatement* s = catalog_.db().prepare(kAll);
  if (!s) return out;
  std::vector<Category> rows;
  {
    SqlQuery q(*s);
    while (q->step()) rows.push_back(readCategory(*q));
  }
  // Groups the rows by parent, as indexes into rows, so that sorting moves numbers and not whole
  // categories.
  std::unordered_map<int32_t, std::vector<size_t>> kids;
  for (size_t i = 0; i < rows.size(); ++i) kids[rows[i].parent].push_back(i);
  for (auto& [parent, list] : kids)
    std::sort(list.begin(), list.end(), [&](size_t a, size_t b) {
      return std::pair(rows[a].position, rows[a].id) < std::pair(rows[b].position, rows[b].id);
    });
  out.reserve(rows.size());
  // Each entry is a list of siblings and the index of the next one to visit. The lists are pointed
  // to, which holds because kids is not changed during the walk. With A and B at the top and C
  // below A, the order is A, C, B.
  std::vector<std::pair<const std::vector<size_t>*, size_t>> stack;
  // The walk starts at the rows without a parent and goes down only from there, so rows whose
  // parents form a loop are never reached and cannot keep it running.
  if (auto top = kids.find(0); top != kids.end()) stack.push_back({&top->second, 0});
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before a sublist is pushed, since push_back may move the stack's entries
    // and leave the references list and next dangling.
    const size_t i = (*list)[next++];
    out.push_back(std::move(rows[i]));
    // The ID is read from out because the row has just been moved there.
    if (auto sub = kids.find(out.back().id); sub != kids.end()) stack.push_back({&sub->second, 0});
  }
  return out;
}

int64_t CategoryTree::count() const {
  SqlStatement* s = catalog_.db().prepare("SELECT COUNT(*) FROM Categories");
  if (!s) return 0;
  SqlQuery q(*s);
  return q->step() ? q->getInt(0) : 0;
}

// Refuses an empty name in every catalog, but a name already taken among the siblings only where
// the catalog wants unique names. except is the category being renamed or moved, so "Box" can
// become "box" without clashing with itself; a new category passes 0.
Status CategoryTree::checkName(int32_t parent, const std::string& name, int32_t except) const {
  if (name.empty()) return fail(Error::InvalidArgument, "a category needs a name");
  if (!catalog_.uniqueCategoryNames()) return Status::ok();
  for (const Category& c : children(parent))
    if (c.id != except && sameName(c.name, name))
      return fail(Error::AlreadyExists, "a category \"" + name + "\" exists at that place");
  return Status::ok();
}

// Adds one row as the last of its siblings; the position in c is not used. The parent and the name
// are checked first, so a failure there leaves the table as it was.
Status CategoryTree::insert(const Category& c, int32_t* id) {
  QCORE_TRY(catalog_.checkWritable());
  if (c.parent && !exists(c.parent)) return fail(Error::NotFound, noCategory(c.parent));
  QCORE_TRY(checkName(c.parent, c.name, 0));
  // SQLite's RETURNING keeps the returned rows in a table of their own: a
  // catalog file reads the new row's ID instead.
  SqlConnection& db = catalog_.db();
  const bool server = db.dialect().postgres();
  // Parameter ?1 serves twice, as the new row's parent and to find the highest position there.
  // Beside positions 1 and 4 the new row gets 5; in an empty place COALESCE makes it 1.
  static const std::string kInsert =
      "INSERT INTO Categories(parent_id, name, flags, kind, origin_id, volume, directory, position)"
      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7,"
      " (SELECT COALESCE(MAX(position), 0) + 1 FROM Categories WHERE parent_id IS ?1))";
  static const std::string kReturning = kInsert + " RETURNING id";
  SqlStatement* s = db.prepare(server ? kReturning : kInsert);
  if (!s) return db.storageError("cannot add a category");
  SqlQuery q(*s);
  if (c.parent) q->bind(1, int64_t{c.parent}); else q->bindNull(1);
  q->bind(2, c.name).bind(3, int64_t{c.flags}).bind(4, int64_t{static_cast<int>(c.kind)});
  if (c.origin) q->bind(5, int64_t{c.origin}); else q->bindNull(5);
  // Only folders bind these two. An unbound parameter is null in SQLite, and kSelect reads it back
  // as empty text.
  if (c.kind == CategoryKind::Folder) q->bind(6, c.volume).bind(7, c.directory);
  int64_t made64 = 0;
  if (server) {
    QCORE_TRY(q->runInsert(&made64));
  } else {
    QCORE_TRY(q->run());
    // SQLite keeps the last row ID per connection, so it must be read before anything else inserts
    // through this one.
    made64 = sqlite3_last_insert_rowid(db.raw());
  }
  const auto made = static_cast<int32_t>(made64);
  if (id) *id = made;
  catalog_.noteChange(ChangeKind::CategoryAdded, made);
  return Status::ok();
}

// Adds many categories in one transaction. Each row names its parent by its index in rows, or -1
// for the given parent, and must come after that parent. Names and positions are tracked in
// memory, which saves reading the siblings again for each row. ids[i] belongs to rows[i]; use it
// only after an ok status, as a failure can leave it partly filled.
Status CategoryTree::insertTree(int32_t parent, const std::vector<NewCategory>& rows, std::vector<int32_t>* ids) {
  ids->clear();
  QCORE_TRY(catalog_.checkWritable());
  if (parent && !exists(parent)) return fail(Error::NotFound, noCategory(parent));
  SqlConnection& db = catalog_.db();
  const bool unique = catalog_.uniqueCategoryNames();
  // The names taken at each place (ASCII case aside, as sameName compares),
  // and the next position there: the tree's place holds categories already,
  // a new category none.
  auto key = [](const std::string& name) {
    std::string k = name;
    for (char& c : k)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return k;
  };
  // Index 0 is the given parent and index i + 1 is rows[i], one place for every possible parent.
  // The same numbering holds for next.
  std::vector<std::unordered_set<std::string>> taken(rows.size() + 1);
  std::vector<int64_t> next(rows.size() + 1, 1);
  {
    SqlStatement* s = db.prepare("SELECT name, position FROM Categories WHERE parent_id IS ?");
    if (!s) return db.storageError("cannot read categories");
    SqlQuery q(*s);
    if (parent) q->bind(1, int64_t{parent}); else q->bindNull(1);
    bool first = true;
    while (q->step()) {
      if (unique) taken[0].insert(key(q->getText(0)));
      // The first row replaces the starting 1 instead of being compared with it, so the result is
      // the highest position plus one even when all are negative: a lone -4 gives -3, the same as
      // the subquery in insert.
      next[0] = first ? q->getInt(1) + 1 : std::max(next[0], q->getInt(1) + 1);
      first = false;
    }
    QCORE_TRY(q->status());
  }
  const bool server = db.dialect().postgres();
  static const std::string kInsert =
      "INSERT INTO Categories(parent_id, name, flags, kind, origin_id, volume, directory, position)"
      " VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
  static const std::string kReturning = kInsert + " RETURNING id";
  SqlTransaction tx(db);
  // A return from the loop below skips the commit, which is reached only when every row has been
  // added.
  QCORE_TRY(tx.begun());
  SqlStatement* s = db.prepare(server ? kReturning : kInsert);
  if (!s) return db.storageError("cannot add a category");
  ids->reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Category& c = rows[i].row;
    const int under = rows[i].under;
    // A parent index must be below i, because the parent's new ID is read from ids and is there
    // only once that row has been added. The check also keeps place within taken and next.
    if (under < -1 || under >= static_cast<int>(i)) return fail(Error::InvalidArgument, "a category comes before its parent");
    if (c.name.empty()) return fail(Error::InvalidArgument, "a category needs a name");
    const size_t place = static_cast<size_t>(under + 1);
    // insert answers false in second when the name is already in the set. This catches a clash
    // with stored siblings at place 0 and one between two new rows alike.
    if (unique && !taken[place].insert(key(c.name)).second)
      return fail(Error::AlreadyExists, "a category \"" + c.name + "\" exists at that place");
    const int32_t up = under < 0 ? parent : (*ids)[static_cast<size_t>(under)];
    SqlQuery q(*s);
    if (up) q->bind(1, int64_t{up}); else q->bindNull(1);
    q->bind(2, c.name).bind(3, int64_t{c.flags}).bind(4, int64_t{static_cast<int>(c.kind)});
    if (c.origin) q->bind(5, int64_t{c.origin}); else q->bindNull(5);
    if (c.kind == CategoryKind::Folder) q->bind(6, c.volume).bind(7, c.directory);
    // Takes the place's next position and moves it on, so siblings keep the order they have in
    // rows.
    q->bind(8, next[place]++);
    int64_t made = 0;
    if (server) {
      QCORE_TRY(q->runInsert(&made));
    } else {
      QCORE_TRY(q->run());
      made = sqlite3_last_insert_rowid(db.raw());
    }
    ids->push_back(static_cast<int32_t>(made));
    catalog_.noteChange(ChangeKind::CategoryAdded, static_cast<int32_t>(made));
  }
  return tx.commit();
}

Status CategoryTree::create(int32_t parent, const std::string& name, uint32_t flags, int32_t* id) {
  Category c;
  c.parent = parent;
  c.name = name;
  c.flags = flags;
  return insert(c, id);
}

// Gives the category that assignments really belong to: the origin of a related category,
// otherwise the category itself, also for a related one without an origin. It follows one step
// only, which is enough because createRelated stores an origin that is already resolved.
Status CategoryTree::resolve(int32_t id, int32_t* target) const {
  SqlStatement* s = catalog_.db().prepare("SELECT kind, origin_id FROM Categories WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot read categories");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{id}).step()) {
    // A failed read also ends step() without a row; its own error is passed on before the row is
    // called missing.
    QCORE_TRY(q->status());
    return fail(Error::NotFound, noCategory(id));
  }
  const bool related = q->getInt(0) == static_cast<int64_t>(CategoryKind::Related);
  const int32_t origin = q->isNull(1) ? 0 : static_cast<int32_t>(q->getInt(1));
  *target = related && origin ? origin : id;
  return Status::ok();
}

Status CategoryTree::createRelated(int32_t parent, int32_t origin, const std::string& name, int32_t* id) {
  Category c;
  c.parent = parent;
  c.name = name;
  c.kind = CategoryKind::Related;
  // If 7 is related to 4, a new category made from 7 gets origin 4, so chains of related
  // categories do not arise. An origin that does not exist is refused here.
  QCORE_TRY(resolve(origin, &c.origin));
  return insert(c, id);
}

Status CategoryTree::createFolder(int32_t parent, const std::string& volume, const std::string& directory,
                                  const std::string& name, int32_t* id) {
  if (volume.empty()) return fail(Error::InvalidArgument, "a folder category needs a volume");
  Category c;
  c.parent = parent;
  c.name = name;
  c.kind = CategoryKind::Folder;
  // A folder without a directory stands for the volume as a whole and is flagged so.
  c.flags = directory.empty() ? kCategoryVolume : kCategoryDirectory;
  c.volume = volume;
  c.directory = directory;
  return insert(c, id);
}

// Walks the path from the top, goes into the categories that are there and creates the others. The
// flags go only to those it creates; existing ones keep theirs. *id is set after the commit, so it
// never names a category of an attempt that failed.
Status CategoryTree::createPath(const std::string& path, uint32_t flags, int32_t* id) {
  std::vector<std::string> names = catSplitPath(path);
  // All names are checked before the transaction begins, so a path such as "a//b" creates nothing,
  // not even "a".
  for (const std::string& n : names)
    if (n.empty()) return fail(Error::InvalidArgument, "the category path \"" + path + "\" has an empty name");
  SqlTransaction tx(catalog_.db());
  QCORE_TRY(tx.begun());
  int32_t parent = 0;
  for (const std::string& n : names) {
    int32_t found = 0;
    if (findChild(parent, n, &found)) {
      parent = found;
      continue;
    }
    // parent goes in by value and comes back as the new ID, which makes the new category the
    // parent of the next name.
    QCORE_TRY(create(parent, n, flags, &parent));
  }
  QCORE_TRY(tx.commit());
  *id = parent;
  return Status::ok();
}

Status CategoryTree::rename(int32_t id, const std::string& name) {
  QCORE_TRY(catalog_.checkWritable());
  Category c;
  QCORE_TRY(get(id, &c));
  // The row was read for its parent: the name has to be free among the siblings there, the
  // category itself aside.
  QCORE_TRY(checkName(c.parent, name, id));
  SqlStatement* s = catalog_.db().prepare("UPDATE Categories SET name = ? WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot rename a category");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, name).bind(2, int64_t{id}).run());
  catalog_.noteChange(ChangeKind::CategoryRenamed, id);
  return Status::ok();
}

Status CategoryTree::move(int32_t id, int32_t newParent) {
  QCORE_TRY(catalog_.checkWritable());
  Category c;
  QCORE_TRY(get(id, &c));
  std::unordered_set<int32_t> seen;
  // Goes from the new parent up to the top. Meeting id on the way means the new parent lies in the
  // category's own subtree, or is the category, and the move would cut that subtree off from the
  // top. A move to the top (0) skips the loop.
  for (int32_t p = newParent; p; ) {
    if (p == id) return fail(Error::Cycle, "a category cannot move below itself");
    // Catches a loop that does not contain id, which the check above would never meet; the walk
    // would go round without end.
    if (!seen.insert(p).second) return fail(Error::Cycle, kParentLoop);
    Category up;
    QCORE_TRY(get(p, &up));
    p = up.parent;
  }
  QCORE_TRY(checkName(newParent, c.name, id));
  // A moved category becomes the last at its new place. This holds within the same parent too: the
  // first of positions 1, 2 and 3 gets 4.
  SqlStatement* s = catalog_.db().prepare(
      "UPDATE Categories SET parent_id = ?1,"
      " position = (SELECT COALESCE(MAX(position), 0) + 1 FROM Categories WHERE parent_id IS ?1) WHERE id = ?2");
  if (!s) return catalog_.db().storageError("cannot move a category");
  SqlQuery q(*s);
  if (newParent) q->bind(1, int64_t{newParent}); else q->bindNull(1);
  QCORE_TRY(q->bind(2, int64_t{id}).run());
  catalog_.noteChange(ChangeKind::CategoryMoved, id);
  return Status::ok();
}

Status CategoryTree::setFlags(int32_t id, uint32_t flags) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare("UPDATE Categories SET flags = ? WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot change a category");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{flags}).bind(2, int64_t{id}).run());
  // An update of a missing ID succeeds without touching a row. SQLite counts matched rows, so
  // setting the flags a category already has still counts as one.
  if (catalog_.db().changes() == 0) return fail(Error::NotFound, noCategory(id));
  catalog_.noteChange(ChangeKind::CategoryChanged, id);
  return Status::ok();
}

Status CategoryTree::remove(int32_t id) {
  QCORE_TRY(catalog_.checkWritable());
  // A delete that matches no row succeeds, so a missing category has to be noticed beforehand.
  if (!exists(id)) return fail(Error::NotFound, noCategory(id));
  // The subtree, the related categories that stand for it and the assignments
  // go by the foreign keys' cascades; records are never touched.
  SqlStatement* s = catalog_.db().prepare("DELETE FROM Categories WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot remove a category");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{id}).run());
  // One change is noted, for the category named; those removed along with it get none of their own
  // here.
  catalog_.noteChange(ChangeKind::CategoryRemoved, id);
  return Status::ok();
}

// Counts the steps to the top: a top-level category has level 1, one below it 2, and ID 0 itself
// 0. A parent seen twice ends the walk with an error, and *out stays as it was.
Status CategoryTree::level(int32_t id, int32_t* out) const {
  int32_t n = 0;
  std::unordered_set<int32_t> seen;
  for (int32_t p = id; p; ++n) {
    if (!seen.insert(p).second) return fail(Error::Cycle, kParentLoop);
    Category c;
    QCORE_TRY(get(p, &c));
    p = c.parent;
  }
  *out = n;
  return Status::ok();
}

Status CategoryTree::path(int32_t id, std::string* out) const {
  std::vector<std::string> names;
  std::unordered_set<int32_t> seen;
  for (int32_t p = id; p;) {
    if (!seen.insert(p).second) return fail(Error::Cycle, kParentLoop);
    Category c;
    QCORE_TRY(get(p, &c));
    names.push_back(c.name);
    p = c.parent;
  }
  // The names were gathered from the category upwards, while a path starts at the top.
  std::reverse(names.begin(), names.end());
  *out = catJoinPath(names);
  return Status::ok();
}

// An exact match among all siblings wins over one that differs in case, hence two passes: asked
// for "box" beside "Box" and "box", it gives the second even if "Box" comes first. Within a pass
// the first by position is taken.
Status CategoryTree::findChild(int32_t parent, const std::string& name, int32_t* id) const {
  for (const Category& c : children(parent))
    if (c.name == name) {
      *id = c.id;
      return Status::ok();
    }
  for (const Category& c : children(parent))
    if (sameName(c.name, name)) {
      *id = c.id;
      return Status::ok();
    }
  return fail(Error::NotFound, "no category \"" + name + "\"");
}

// Goes down one name at a time, each found below the category before it. The error names the whole
// path, not the part that was missing, and *id is written only on success.
Status CategoryTree::findByPath(const std::string& path, int32_t* id) const {
  int32_t parent = 0;
  for (const std::string& n : catSplitPath(path))
    if (!findChild(parent, n, &parent)) return fail(Error::NotFound, "no category \"" + path + "\"");
  *id = parent;
  return Status::ok();
}

Status CategoryTree::findFolder(const std::string& volume, const std::string& directory, int32_t* id) const {
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM Categories WHERE kind = 2 AND volume = ? AND directory = ?");
  if (!s) return catalog_.db().storageError("cannot read categories");
  SqlQuery q(*s);
  if (!q->bind(1, volume).bind(2, directory).step())
    return fail(Error::NotFound, "no folder category for \"" + volume + directory + "\"");
  *id = static_cast<int32_t>(q->getInt(0));
  return Status::ok();
}

// Finds the related categories by their stored origin, so origin must be the category itself and
// not another related one.
std::vector<int32_t> CategoryTree::relatedTo(int32_t origin) const {
  std::vector<int32_t> out;
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM Categories WHERE origin_id = ? ORDER BY id");
  if (!s) return out;
  SqlQuery q(*s);
  q->bind(1, int64_t{origin});
  while (q->step()) out.push_back(static_cast<int32_t>(q->getInt(0)));
  return out;
}

// Picks the related ones out of ids with one read of the span from the lowest to the highest,
// dropping IDs that were not asked for. The result does not follow the order of ids, and an ID
// given twice comes back once.
std::vector<int32_t> CategoryTree::relatedAmong(const std::vector<int32_t>& ids) const {
  std::vector<int32_t> out;
  if (ids.empty()) return out;
  const std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
  // The early return above guarantees an element for both iterators to point to.
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM Categories WHERE id BETWEEN ? AND ? AND kind = ?");
  if (!s) return out;
  SqlQuery q(*s);
  q->bind(1, int64_t{*low}).bind(2, int64_t{*high}).bind(3, int64_t{static_cast<int>(CategoryKind::Related)});
  while (q->step())
    if (const auto id = static_cast<int32_t>(q->getInt(0)); wanted.count(id)) out.push_back(id);
  return out;
}

std::vector<int32_t> CategoryTree::subtree(int32_t id) const {
  std::vector<int32_t> out;
  SqlStatement* s = catalog_.db().prepare(
      "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT c.id FROM Categories c JOIN t ON c.parent_id = t.id)"
      " SELECT id FROM t");
  // The query starts from the ID it is given and would return it even without such a row, so
  // existence is checked first. For a category that exists the result includes the category
  // itself.
  if (!s || !exists(id)) return out;
  SqlQuery q(*s);
  q->bind(1, int64_t{id});
  while (q->step()) out.push_back(static_cast<int32_t>(q->getInt(0)));
  return out;
}

// Assigning a related category assigns its origin, so the record appears under both without a
// second relation.
Status CategoryTree::assign(int32_t record, int32_t category) {
  QCORE_TRY(catalog_.checkWritable());
  int32_t target = 0;
  QCORE_TRY(resolve(category, &target));
  return assignResolved(record, target);
}

// Expects a target that resolve has already been applied to; it is stored as given. An assignment
// that is already there is left alone and counts as success.
Status CategoryTree::assignResolved(int32_t record, int32_t target) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s =
      catalog_.db().prepare(
          "INSERT INTO RecordCategoryRelations(record_id, category_id) VALUES(?, ?) ON CONFLICT DO NOTHING");
  if (!s) return catalog_.db().storageError("cannot assign a category");
  SqlQuery q(*s);
  // The relation's foreign key refuses a record that does not exist.
  if (Status st = q->bind(1, int64_t{record}).bind(2, int64_t{target}).run(); !st) {
    if (catalog_.db().lastErrorCode() == SQLITE_CONSTRAINT_FOREIGNKEY)
      return fail(Error::NotFound, "no record " + std::to_string(record));
    return st;
  }
  // ON CONFLICT DO NOTHING changes no row for an existing assignment, and then no change is noted
  // for the record.
  if (catalog_.db().changes() > 0) catalog_.noteChange(ChangeKind::RecordChanged, record);
  return Status::ok();
}

Status CategoryTree::unassign(int32_t record, int32_t category) {
  QCORE_TRY(catalog_.checkWritable());
  int32_t target = 0;
  // Resolved as in assign, so removing a related category finds the relation stored under its
  // origin.
  QCORE_TRY(resolve(category, &target));
  SqlStatement* s =
      catalog_.db().prepare("DELETE FROM RecordCategoryRelations WHERE record_id = ? AND category_id = ?");
  if (!s) return catalog_.db().storageError("cannot remove a category");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{record}).bind(2, int64_t{target}).run());
  // Removing an assignment that is not there also succeeds, without noting a change.
  if (catalog_.db().changes() > 0) catalog_.noteChange(ChangeKind::RecordChanged, record);
  return Status::ok();
}

std::vector<int32_t> CategoryTree::categoriesOf(int32_t record) const {
  std::vector<int32_t> out;
  SqlStatement* s =
      catalog_.db().prepare("SELECT category_id FROM RecordCategoryRelations WHERE record_id = ? ORDER BY category_id");
  if (!s) return out;
  SqlQuery q(*s);
  q->bind(1, int64_t{record});
  while (q->step()) out.push_back(static_cast<int32_t>(q->getInt(0)));
  return out;
}

// The given category is resolved first, so a related one lists the records of its origin. With
// subcategories the walk goes down from that origin. An unknown category gives an empty list.
std::vector<int32_t> CategoryTree::recordsIn(int32_t category, bool withSubcategories) const {
  std::vector<int32_t> out;
  int32_t target = category;
  if (!resolve(category, &target)) return out;
  // UNION drops IDs already found, which ends the recursion even if parents form a loop. DISTINCT
  // is needed because a record can be assigned to several categories of the subtree; in a single
  // category it appears once.
  const char* sql = withSubcategories
      ? "WITH RECURSIVE t(id) AS (SELECT ?1 UNION SELECT c.id FROM Categories c JOIN t ON c.parent_id = t.id)"
        " SELECT DISTINCT record_id FROM RecordCategoryRelations WHERE category_id IN (SELECT id FROM t)"
        " ORDER BY record_id"
      : "SELECT record_id FROM RecordCategoryRelations WHERE category_id = ?1 ORDER BY record_id";
  SqlStatement* s = catalog_.db().prepare(sql);
  if (!s) return out;
  SqlQuery q(*s);
  q->bind(1, int64_t{target});
  while (q->step()) out.push_back(static_cast<int32_t>(q->getInt(0)));
  return out;
}

}  // namespace qcore
