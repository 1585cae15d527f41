// Rebuild, check and repair, clean-up and online backup of a catalog file.

#include "platform/qcore/catalog_maintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/qcore/catalog.h"

namespace qcore {

namespace {

// Rows whose owner is gone: the table, what the row belongs to (for the
// report) and the condition that finds them. The texts are ours, never input.
struct OrphanRule {
  const char* table;
  const char* what;
  // Placed directly behind WHERE in a DELETE, so a condition that is too wide destroys good rows.
  // Each one must match only rows without an owner.
  const char* where;
};

// The order matters for string lists: removing entries whose list is gone can leave texts without
// an entry, and the texts rule, coming later, catches those in the same run. The progress totals
// take their size from this table, so a new rule needs no change there.
constexpr OrphanRule kOrphanRules[] = {
    {"RecordValues", "record values",
     "record_id NOT IN (SELECT id FROM AssetRecords) OR field_id NOT IN (SELECT short_id FROM FieldDefinitions)"},
    {"CategoryValues", "category values",
     "category_id NOT IN (SELECT id FROM Categories) OR field_id NOT IN (SELECT short_id FROM FieldDefinitions)"},
    {"RecordCategoryRelations", "category assignments",
     "record_id NOT IN (SELECT id FROM AssetRecords) OR category_id NOT IN (SELECT id FROM Categories)"},
    {"AssetReferenceParts", "asset references", "record_id NOT IN (SELECT id FROM AssetRecords)"},
    {"FieldNames", "field names", "short_id NOT IN (SELECT short_id FROM FieldDefinitions)"},
    {"StringListEntries", "string-list entries", "list_id NOT IN (SELECT id FROM StringLists)"},
    {"StringListTexts", "string-list texts",
     "NOT EXISTS (SELECT 1 FROM StringListEntries e WHERE e.list_id = StringListTexts.list_id AND "
     "e.entry_id = StringListTexts.entry_id)"},
    {"RoleRights", "role rights", "role_id NOT IN (SELECT id FROM Roles)"},
    {"UserFieldValues", "user values", "user_id NOT IN (SELECT id FROM Users)"},
    {"CheckOuts", "check-outs", "record_id NOT IN (SELECT id FROM AssetRecords)"},
    {"RecordHistory", "history events", "record_id NOT IN (SELECT id FROM AssetRecords)"},
};

// Shares its error code with other bad arguments, such as an empty backup path; only the text
// tells a cancelled run apart.
Status cancelled() { return fail(Error::InvalidArgument, "the operation was cancelled"); }

// An absent step counts as consent and is not called. A step that returns false asks for the work
// to stop.
bool tell(const MaintenanceStep& step, long done, long total) { return !step || step(done, total); }

// `first` is the number of steps the caller has already reported, so that progress runs on instead
// of starting again. With first 2 and the 11 rules, the reports go from 3 to 13.
Status removeOrphans(Catalog& c, MaintenanceReport* report, const MaintenanceStep& step, long first, long total) {
  long done = first;
  for (const OrphanRule& rule : kOrphanRules) {
    const std::string sql = std::string("DELETE FROM ") + rule.table + " WHERE " + rule.where;
    QCORE_TRY(c.db().exec(sql.c_str()));
    // Read before any other statement runs, since the count covers only the latest one.
    const int n = c.db().changes();
    if (n > 0 && report) {
      report->removed += n;
      report->repairs.push_back("Removed " + std::to_string(n) + " " + rule.what + " whose owner is gone.");
    }
    if (!tell(step, ++done, total)) return cancelled();
  }
  return Status::ok();
}

struct CategoryRow {
  int32_t parent = 0;  // 0 = top level
  std::string name;
};

// NULL parents are read as 0, so the rest of the code has a single sign for the top level.
Status loadCategories(Catalog& c, std::map<int32_t, CategoryRow>* out) {
  Status st;
  auto q = c.db().prepareOnce("SELECT id, ifnull(parent_id, 0), name FROM Categories", &st);
  if (!q) return st;
  while (q->step()) (*out)[static_cast<int32_t>(q->getInt(0))] = {static_cast<int32_t>(q->getInt(1)), q->getText(2)};
  // step() returns false at the end of the rows and on an error alike; only the status tells a
  // complete map from one cut short.
  return q->status();
}

// Writes NULL and not 0, because 0 means top level only in memory and would be a reference to a
// missing row in the table. The position stays as it was and may now equal that of another
// top-level category; catRebuildDerived settles such ties by ID.
Status moveToTop(Catalog& c, int32_t id) {
  SqlStatement* s = c.db().prepare("UPDATE Categories SET parent_id = NULL WHERE id = ?");
  if (!s) return c.db().storageError("cannot move a category to the top level");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{id}).run());
  c.noteChange(ChangeKind::CategoryMoved, id);
  return Status::ok();
}

// Categories whose parent is missing, then those whose parents lead back to
// themselves, go to the top level (each loop is broken at its smallest ID).
Status repairCategoryLevels(Catalog& c, MaintenanceReport* report) {
  std::map<int32_t, CategoryRow> rows;
  QCORE_TRY(loadCategories(c, &rows));
  for (auto& [id, row] : rows) {
    if (row.parent == 0 || rows.count(row.parent)) continue;
    QCORE_TRY(moveToTop(c, id));
    if (report)
      report->repairs.push_back("Category \"" + row.name + "\" lost its parent category; it is now at the top level.");
    // Keeps the map in step with the table. After this pass each parent in the map is 0 or a key
    // of the map, which the walk below relies on.
    row.parent = 0;
  }
  std::set<int32_t> sound;  // their chain reaches the top level
  for (auto& [start, unused] : rows) {
    std::vector<int32_t> chain;
    std::set<int32_t> onChain;
    int32_t at = start;
    // The climb ends in one of three ways: at the top level, at a category already known to reach
    // it, or at one met before in this same climb, which means a loop.
    while (at != 0 && !sound.count(at) && !onChain.count(at)) {
      chain.push_back(at);
      onChain.insert(at);
      // Cannot add an entry to the map, since the first pass has cleared every parent that is not
      // a key.
      at = rows[at].parent;
    }
    if (at != 0 && onChain.count(at)) {
      // `at` is on a loop: its members are from `at` on in the chain.
      int32_t smallest = at;
      // Members before `at` only lead into the loop and must keep their parents. Example: 2 is
      // under 7, 7 under 4 and 4 under 7. Starting at 2, the chain is 2, 7, 4 and `at` is 7, so
      // the loop is 7 and 4. Category 4 goes to the top, with 7 still under it and 2 under 7.
      for (auto it = std::find(chain.begin(), chain.end(), at); it != chain.end(); ++it) smallest = std::min(smallest, *it);
      QCORE_TRY(moveToTop(c, smallest));
      rows[smallest].parent = 0;
      if (report)
        report->repairs.push_back("Category \"" + rows[smallest].name +
                                  "\" was its own ancestor; it is now at the top level.");
    }
    // Every category of the chain now reaches the top: after a repair the
    // loop is open at its smallest member, and the chain ends there or above.
    sound.insert(chain.begin(), chain.end());
  }
  return Status::ok();
}

// Related categories whose target is gone (the link would point nowhere).
Status removeDanglingRelated(Catalog& c, MaintenanceReport* report) {
  Status st;
  auto q = c.db().prepareOnce(
      "SELECT id, name FROM Categories WHERE origin_id IS NOT NULL AND origin_id NOT IN (SELECT id FROM Categories)",
      &st);
  if (!q) return st;
  // Collected first and deleted afterwards, because changing a table while a query is still
  // reading it can make rows be skipped or seen again.
  std::vector<std::pair<int32_t, std::string>> dangling;
  while (q->step()) dangling.emplace_back(static_cast<int32_t>(q->getInt(0)), q->getText(1));
  QCORE_TRY(q->status());
  for (const auto& [id, name] : dangling) {
    SqlStatement* del = c.db().prepare("DELETE FROM Categories WHERE id = ?");
    if (!del) return c.db().storageError("cannot remove a related category");
    SqlQuery d(*del);
    QCORE_TRY(d->bind(1, int64_t{id}).run());
    c.noteChange(ChangeKind::CategoryRemoved, id);
    if (report) report->repairs.push_back("Related category \"" + name + "\" pointed to a category that is gone; it was removed.");
  }
  return Status::ok();
}

// Returns ok for a sound file. The argument 1 stops SQLite at the first problem, which is enough
// to refuse the file.
Status integrityFault(Catalog& c) {
  Status st;
  auto q = c.db().prepareOnce("PRAGMA integrity_check(1)", &st);
  if (!q) return st;
  std::string first = q->step() ? q->getText(0) : "no answer";
  // Comes before the text is judged, so that a failed query is reported as itself and not as a
  // damaged file with "no answer".
  QCORE_TRY(q->status());
  if (first == "ok") return Status::ok();
  return fail(Error::Damaged, "the catalog file \"" + c.path() + "\" is damaged: " + first);
}

// SQLite gives one row for each broken reference, also when enforcement is off. A result of 0 can
// also mean that the query failed, so callers look at the status before the number.
long long foreignKeyFaults(Catalog& c, Status* st) {
  auto q = c.db().prepareOnce("PRAGMA foreign_key_check", st);
  if (!q) return 0;
  long long n = 0;
  while (q->step()) ++n;
  *st = q->status();
  return n;
}

}  // namespace

Status catRebuildDerived(Catalog& c, MaintenanceReport* report, const MaintenanceStep& step) {
  QCORE_TRY(c.checkWritable());
  constexpr long kSteps = 3;
  Status st = c.batch([&]() -> Status {
    QCORE_TRY(c.db().exec("REINDEX"));
    if (!tell(step, 1, kSteps)) return cancelled();
    // Positions under each parent become 0, 1, 2 ... in their present order.
    QCORE_TRY(c.db().exec(
        "WITH ordered AS (SELECT id, row_number() OVER (PARTITION BY ifnull(parent_id, 0) ORDER BY position, id) - 1 "
        "AS pos FROM Categories) "
        "UPDATE Categories SET position = (SELECT pos FROM ordered WHERE ordered.id = Categories.id) "
        "WHERE position <> (SELECT pos FROM ordered WHERE ordered.id = Categories.id)"));
    // Counts only rows whose place really changed. Siblings 9, 3 and 7 at positions 0, 4 and 4
    // become 0, 1 and 2; 9 was right already, so this is 2.
    const int renumbered = c.db().changes();
    if (renumbered > 0 && report)
      report->repairs.push_back("Renumbered the places of " + std::to_string(renumbered) + " categories.");
    if (!tell(step, 2, kSteps)) return cancelled();
    // Runs last so that the planner's statistics describe the renumbered rows.
    QCORE_TRY(c.db().exec("ANALYZE"));
    if (!tell(step, 3, kSteps)) return cancelled();
    return Status::ok();
  });
  return st;
}

Status catCheckAndRepair(Catalog& c, MaintenanceReport* report, const MaintenanceStep& step) {
  // Comes before the check for writing, so a catalog that cannot be written still gets its damage
  // reported. Damage at this level ends the run: the repairs below mend rows, not the file's
  // structure.
  QCORE_TRY(integrityFault(c));
  // With 11 rules this is 14: step 1 is the integrity check, 2 the category repairs, 3 to 13 the
  // rules, and 14 the final count of references.
  const long total = 3 + static_cast<long>(std::size(kOrphanRules));
  if (!tell(step, 1, total)) return cancelled();
  QCORE_TRY(c.checkWritable());
  Status st;
  const long long before = foreignKeyFaults(c, &st);
  QCORE_TRY(st);
  // Serves the report only. The repairs run even when the count is 0, because a loop of categories
  // breaks no foreign key: each parent in it exists.
  if (before > 0 && report)
    report->repairs.push_back("Found " + std::to_string(before) + " references to rows that are gone.");
  return c.batch([&]() -> Status {
    QCORE_TRY(repairCategoryLevels(c, report));
    QCORE_TRY(removeDanglingRelated(c, report));
    if (!tell(step, 2, total)) return cancelled();
    // Has to follow the category repairs: removing a related category can orphan its values and
    // assignments, which the rules then clear.
    QCORE_TRY(removeOrphans(c, report, step, 2, total));
    Status left;
    const long long after = foreignKeyFaults(c, &left);
    QCORE_TRY(left);
    if (after > 0)
      return fail(Error::Damaged, "the catalog file \"" + c.path() + "\" keeps " + std::to_string(after) +
                                      " references that cannot be repaired");
    if (!tell(step, total, total)) return cancelled();
    return Status::ok();
  });
}

Status catRemoveUnused(Catalog& c, MaintenanceReport* report, const MaintenanceStep& step) {
  QCORE_TRY(c.checkWritable());
  const long total = 1 + static_cast<long>(std::size(kOrphanRules));
  return c.batch([&]() -> Status {
    // A list no field uses can never show; a list a field uses keeps every
    // entry, used or not: they are the choices the field offers.
    QCORE_TRY(c.db().exec(
        "DELETE FROM StringLists WHERE id NOT IN (SELECT string_list FROM FieldDefinitions WHERE string_list IS NOT NULL)"));
    // The IS NOT NULL in the statement above is essential. One NULL among the used lists would
    // make NOT IN yield NULL for every unused list, and nothing would be deleted.
    const int lists = c.db().changes();
    if (lists > 0 && report) {
      report->removed += lists;
      report->repairs.push_back("Removed " + std::to_string(lists) + " string lists that no field uses.");
    }
    if (!tell(step, 1, total)) return cancelled();
    // Runs after the lists are gone, so that their entries, and then the texts of those entries,
    // go in the same batch.
    return removeOrphans(c, report, step, 1, total);
  });
}

Status catBackup(Catalog& c, const std::string& path, const MaintenanceStep& step, int pagesPerStep) {
  if (path.empty()) return fail(Error::InvalidArgument, "no file was named for the backup");
  std::error_code ec;
  // Looks at the link itself and not at its target, so a symbolic link that points nowhere also
  // counts as existing. Later failures remove the file at this path, so it must not be one that
  // was there before.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return fail(Error::FileExists, "the backup would overwrite \"" + path + "\"");
  sqlite3* target = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                           nullptr);
  // The status passed in is built before the body runs, so sqlFailure can still use the connection
  // that is closed here. SQLite may hand out a connection even when opening fails, hence the test
  // on target instead of on the result.
  auto discard = [&](Status why) {
    if (target) sqlite3_close(target);
    std::filesystem::remove(path, ec);
    return why;
  };
  if (rc != SQLITE_OK) return discard(sqlFailure(target, rc, "cannot make the backup file \"" + path + "\""));
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", c.db().raw(), "main");
  // SQLite records a failed start on the target connection, so the error is read from there and
  // not from the catalog.
  if (!backup) return discard(sqlFailure(target, sqlite3_errcode(target), "cannot start the backup to \"" + path + "\""));
  // A step of 0 pages would copy nothing and never finish, and a negative one would copy
  // everything at once, without progress or a chance to cancel.
  if (pagesPerStep < 1) pagesPerStep = 1;
  // Another connection writing the catalog makes a step busy; it is tried
  // again a bounded number of times.
  constexpr int kBusyRetries = 500;
  int busy = 0;
  do {
    rc = sqlite3_backup_step(backup, pagesPerStep);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      // The count is for the whole backup and is not reset by a step that succeeds. 500 waits of
      // 10 ms make about 5 seconds of sleep in all; the next busy answer leaves the loop with rc
      // still busy, which fails below.
      if (++busy > kBusyRetries) break;
      sqlite3_sleep(10);
      continue;
    }
    // Asked again after each step, since the numbers are refreshed only by a step and the catalog
    // may have grown meanwhile.
    const long total = sqlite3_backup_pagecount(backup);
    if ((rc == SQLITE_OK || rc == SQLITE_DONE) && !tell(step, total - sqlite3_backup_remaining(backup), total)) {
      // The backup must be finished before discard closes the target, because SQLite refuses to
      // close a connection with a backup still open on it.
      sqlite3_backup_finish(backup);
      return discard(cancelled());
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  // Needed on every way out of the loop to release the backup. Its result does not report a busy
  // step, so rc is tested as well and takes precedence in the message.
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    const int why = rc != SQLITE_DONE ? rc : finished;
    return discard(sqlFailure(target, why, "the backup to \"" + path + "\" failed: " + sqlite3_errstr(why)));
  }
  // The copy is a catalog file of its own: a rollback journal, not WAL, so
  // that it is one self-contained file.
  rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return discard(sqlFailure(target, rc, "cannot close the backup \"" + path + "\""));
  // Reached only by a complete copy; every failure after the target was opened goes through
  // discard and leaves no file behind.
  sqlite3_close(target);
  return Status::ok();
}

}  // namespace qcore
