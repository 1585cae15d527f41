#pragma once
// The line-style and dash tables of an attribute table set. Both follow the
// pen table operation for operation; copies search every id (no direct index
// for built-in ids), and renumbering an entry also rewrites the pens.

#include <cstdint>

#include "viewer/doc/tables.h"

// Line styles: sixteen built-in entries, user ids from 17.
bool tblAppendLineStyle(AttributeTableSet* set, const LineStyleEntry* entry);
int32_t tblCountLineStyles(Handle lineStyles);
void tblCopyLineStyle(const AttributeTableSet* set, LineStyleEntry* out, int32_t id);  // -1: the first
int32_t tblFindLineStyleById(const AttributeTableSet* set, int32_t id);
int32_t tblFindLineStyleByName(const AttributeTableSet* set, const char16_t* name);
int32_t tblNextLineStyleId(const AttributeTableSet* set);
int32_t tblFreeLineStyleId(const AttributeTableSet* set);
int32_t tblNextExistingLineStyleId(const AttributeTableSet* set, int32_t id);
void tblTakeBuiltinLineStyleNames(const AttributeTableSet* set, Handle other);
int tblCompareLineStyles(const LineStyleEntry* a, const LineStyleEntry* b);
int32_t tblFindOrAddLineStyle(AttributeTableSet* target, const LineStyleEntry* entry);
Handle tblListUsedLineStyles(Handle lineStyles, Handle tree, const AttributeTableSet* result);
Handle tblCompactLineStyles(Handle lineStyles, Handle indices);
void tblAdoptLineStyles(AttributeTableSet* source, AttributeTableSet* destination, Handle tree);
bool tblPenUsesLineStyle(Handle pens, int32_t id);
bool tblNamedEntryUsesLineStyle(Handle namedEntries, int32_t id);
void tblReplaceLineStyleInPens(Handle pens, int32_t oldId, int32_t newId);

// Dashes: four built-in entries, user ids from 5.
bool tblAppendDash(AttributeTableSet* set, const DashEntry* entry);
int32_t tblCountDashes(Handle dashes);
void tblCopyDash(const AttributeTableSet* set, DashEntry* out, int32_t id);
int32_t tblFindDashById(const AttributeTableSet* set, int32_t id);
int32_t tblFindDashByName(const AttributeTableSet* set, const char16_t* name);
int32_t tblNextDashId(const AttributeTableSet* set);
int32_t tblFreeDashId(const AttributeTableSet* set);
int32_t tblNextExistingDashId(const AttributeTableSet* set, int32_t id);
void tblTakeBuiltinDashNames(const AttributeTableSet* set, Handle other);
int tblCompareDashes(const DashEntry* a, const DashEntry* b);
int32_t tblFindOrAddDash(AttributeTableSet* target, const DashEntry* entry);
Handle tblListUsedDashes(Handle dashes, Handle tree, const AttributeTableSet* result);
Handle tblCompactDashes(Handle dashes, Handle indices);
void tblAdoptDashes(AttributeTableSet* source, AttributeTableSet* destination, Handle tree);
bool tblPenUsesDash(Handle pens, int32_t id);
bool tblNamedEntryUsesDash(Handle namedEntries, int32_t id);
void tblReplaceDashInPens(Handle pens, int32_t oldId, int32_t newId);

// The end length L of a dash on a pen of the given width, with the
// document's minimum and factor (0 without a document), and the two amounts
// by which the stroke is shortened at the start and at the end.
double tblDashEndLength(const DashEntry* dash, double penWidth, double minLength, double factor, bool haveDocument);
double tblDashShortening(uint32_t mode, double endLength, double penWidth);

// Line styles of older documents and of CGM names.
int32_t tblMapOldLineStyle(int32_t number, const char16_t* name);
int32_t tblLineStyleIdFromCgmName(const char16_t* name);
// True for kinds 1, 2, 3, 5 and 8 with an element whose dash is not -256.
bool objHasDashableElements(Handle object);
