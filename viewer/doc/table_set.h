#pragma once
// Operations on a whole attribute table set: a new document's set from the
// default tables, deep copies, release, pruning to what an object tree uses,
// adoption into another document with renumbering, scaling, and the entry
// counts published while a document is drawn.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/doc/tables.h"

// A new document's set: copies of the default tables (hatches and patterns
// with their tiles), pen 1, line style 1, no dash, reference 1, no fill.
void tblInitTableSet(AttributeTableSet* set);
inline void tblInitDocumentTables(AttributeTableSet* set) { tblInitTableSet(set); }
// Frees the seven tables and clears their handles; null does nothing.
void tblFreeTableSet(AttributeTableSet* set);
// A deep copy into out (out's own tables are freed); false when memory runs out.
bool tblCopyTableSet(const AttributeTableSet* source, AttributeTableSet* out);
// The set reduced to the first entries and the entries the tree uses.
void tblPruneTableSet(Handle tree, const AttributeTableSet* source, AttributeTableSet* result);
inline void tblExtractUsedTables(Handle tree, const AttributeTableSet* source, AttributeTableSet* result) {
  tblPruneTableSet(tree, source, result);
}
// The same pruning, handing out five tables that the caller owns.
void tblPruneTableSetEx(const AttributeTableSet* source, Handle tree, Handle* pens, Handle* lineStyles,
                        Handle* dashes, Handle* colours, Handle* namedEntries);
// Merges the user entries of source into destination, renumbering the tree;
// the source's ids and references are rewritten on the way.
void tblAdoptTableSet(AttributeTableSet* source, AttributeTableSet* destination, Handle tree);
// mask 1 pen widths, 2 line-style lengths, 4 dash widths above 0, 8 the sizes
// of named entries; only entries the tree uses (all when tree is null).
void tblScaleTableSet(AttributeTableSet* set, Handle tree, double factor, uint32_t mask);
void tblPublishTableCounts(HWND document);
void tblResetTableCounts();
