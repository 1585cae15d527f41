#pragma once
// The named-entry table: the text-box formats of a document. Entry 1,
// "Normal", is built in; user entries start at id 2. The table owns the fill
// block of each entry: appends copy it, and the table frees it.

#include <cstdint>

#include "viewer/doc/id_map.h"
#include "viewer/doc/tables.h"

bool tblAppendNamedEntry(AttributeTableSet* set, const NamedEntry* entry);
int32_t tblCountNamedEntries(Handle table);
int32_t tblFindNamedEntry(const AttributeTableSet* set, const char16_t* name);
int32_t tblFindNamedEntryById(const AttributeTableSet* set, int32_t id);
// A copy that shares the table's fill block (the caller must not free it).
void tblCopyNamedEntry(const AttributeTableSet* set, NamedEntry* out, int32_t id);
int32_t tblNextNamedEntryId(const AttributeTableSet* set);
int32_t tblFreeNamedEntryId(const AttributeTableSet* set);
int32_t tblNextUsedNamedEntryId(const AttributeTableSet* set, int32_t after);
int tblCompareNamedEntries(const NamedEntry* a, const NamedEntry* b);
int32_t tblMergeNamedEntryInto(AttributeTableSet* target, const NamedEntry* entry);
void tblRenumberNamedEntries(AttributeTableSet* source, AttributeTableSet* target, Handle objects);
Handle tblCollectUsedNamedEntries(Handle table, Handle objects);
Handle tblSubsetNamedEntries(Handle table, Handle indices);
// The named-entry steps of pruning and adopting a whole table set.
inline Handle tblListUsedNamedEntries(Handle table, Handle objects) { return tblCollectUsedNamedEntries(table, objects); }
inline Handle tblCompactNamedEntries(Handle table, Handle indices) { return tblSubsetNamedEntries(table, indices); }
inline void tblAdoptNamedEntries(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  tblRenumberNamedEntries(source, target, objects);
}
void tblSyncFirstNamedEntryName(const AttributeTableSet* set, Handle other);

// Whole tables (deep: the fill blocks are copied and freed with them).
Result tblDuplicateNamedEntryTable(Handle table, Handle* out);
void tblFreeNamedEntryTable(Handle table);

// Rewrites the references of the entries to pens, line styles, dashes and
// the colour of a solid frame fill.
void tblReplacePenInNamedEntries(Handle table, int32_t oldId, int32_t newId);
void tblReplaceLineStyleInNamedEntries(Handle table, int32_t oldId, int32_t newId);
void tblReplaceDashInNamedEntries(Handle table, int32_t oldId, int32_t newId);
void tblReplaceColourInNamedEntries(Handle table, int32_t oldId, int32_t newId);
// The same for every id of a renumbering at once.
void tblRenumberPensInNamedEntries(Handle table, const TableIdMap& ids);
void tblRenumberLineStylesInNamedEntries(Handle table, const TableIdMap& ids);
void tblRenumberDashesInNamedEntries(Handle table, const TableIdMap& ids);

// The built-in entry "Normal" (name given).
void tblInitNamedEntry(NamedEntry* entry, const char16_t* name);
