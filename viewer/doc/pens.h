#pragma once
// The pen table of an attribute table set: four built-in pens at fixed
// positions, user pens from id 5.

#include <cstdint>

#include "viewer/doc/tables.h"

bool tblAppendPen(AttributeTableSet* set, const PenEntry* entry);
// The published pen count while one is published, else the entries; 0 for null.
int32_t tblCountPens(Handle pens);
// Ids 1-4 take the entry at that position; others are searched, entry 0 when
// missing; nothing is copied for a missing table.
void tblCopyPen(const AttributeTableSet* set, PenEntry* out, int32_t id);
int32_t tblFindPenById(const AttributeTableSet* set, int32_t id);
int32_t tblFindPenByName(const AttributeTableSet* set, const char16_t* name);
int32_t tblNextPenId(const AttributeTableSet* set);
int32_t tblFreePenId(const AttributeTableSet* set);
int32_t tblNextExistingPenId(const AttributeTableSet* set, int32_t id);
void tblRemovePen(AttributeTableSet* set, int32_t id);
// True when another pen names id as its replacement pen.
bool tblPenIdInUse(Handle pens, int32_t id);
int32_t tblGetReplacementPen(const AttributeTableSet* set, int32_t id);
// True when a named entry names the pen in one of its two frames.
bool tblNamedEntryInUse(Handle namedEntries, int32_t penId);
void tblTakeBuiltinPenNames(const AttributeTableSet* set, Handle other);
int tblComparePens(const PenEntry* a, const PenEntry* b);
int32_t tblFindOrAddPen(AttributeTableSet* target, const PenEntry* pen);
Handle tblListUsedPens(Handle pens, Handle tree, const AttributeTableSet* result);
Handle tblCompactPens(Handle pens, Handle indices);
void tblAdoptPens(AttributeTableSet* source, AttributeTableSet* destination, Handle tree);
// The width of a pen in millimetres; 0 for pen -256 or no table.
double tblPenWidth(const AttributeTableSet* set, int32_t penId);
