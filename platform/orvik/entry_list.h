#pragma once
// Lists of the framework (upl): growable lists of fixed-size entries, handed
// between libraries as opaque handles; the caller creates and disposes them.
// Indexes count from 0; a list grows in steps of 128 entries.

#include <cstddef>

#include "platform/win32/types.h"

struct uplListRec;
using uplList = uplListRec*;

// A new list of entries of `entrySize` bytes (0 is refused); null when out of memory.
uplList uplNewList(size_t entrySize);
void uplDisposeList(uplList list);
long uplListSize(uplList list);
size_t uplEntrySize(uplList list);
// Appends a copy of `entrySize` bytes; 0 when out of memory.
BYTE uplAppendToList(uplList list, const void* entry);
// Copies the entry at index into `entry`; 0 for an index outside the list.
BYTE uplGetFromList(uplList list, long index, void* entry);
BYTE uplSetInList(uplList list, long index, const void* entry);
BYTE uplRemoveFromList(uplList list, long index);
void uplClearList(uplList list);
