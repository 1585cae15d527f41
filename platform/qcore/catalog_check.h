#pragma once
// Checks of a catalog file before it is trusted, and the record of the
// catalogs that were found sound and closed by this library, unchanged since.
// A fault is a Damaged status whose message names the file and the first fault.

#include <cstdint>
#include <string>

#include "platform/qcore/sql_connection.h"
#include "platform/qcore/status.h"

namespace qcore {

// How long the check on open may read a very large catalog before it gives
// up and lets it open; the administration command checks it in full.
inline constexpr int kQuickCheckBudgetMs = 2000;

// The file's shape, from its first page, its size and its write-ahead journal
// (the "-wal" file) when there is one: a file cut short or inside a page, a
// journal whose committed part does not hold together (frames past the last
// commit that holds are a stale tail, which SQLite's recovery rightly drops,
// and no damage). Reads only.
Status catCheckFileShape(const std::string& path);

// The bytes of a catalog's journal that SQLite's recovery replays: its header
// and its frames up to the last commit that holds; 0 when it replays nothing.
uint64_t catJournalCommittedBytes(const std::string& path);

// SQLite's quick check (every page and b-tree, without comparing indexes to
// their tables). With `budgetMs` > 0 it stops after that long and passes.
Status catQuickCheck(SqlConnection& db, const std::string& path, int budgetMs);
// SQLite's full integrity check.
Status catIntegrityCheck(SqlConnection& db, const std::string& path);

// The Damaged status of a catalog file, for one fault.
Status catDamaged(const std::string& path, const std::string& fault);

// True when this very file (device, inode, size and change time) is the one
// catNoteSound recorded: nothing has written to it since it was checked and
// closed here. The record lives in the per-user runtime folder, so a new
// session checks every catalog again once.
bool catKnownSound(const std::string& path);
void catNoteSound(const std::string& path);

}  // namespace qcore
