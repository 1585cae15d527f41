#pragma once
// Allocation, sizes and element arrays of graphic objects, their ids, and the
// model's error hook.

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/model/object.h"

// Sizes. objRecordSize is the size the native file gives a record.
uint32_t objRecordSize(int16_t kind, int32_t n);
void objGetRecordSizes(int16_t kind, uint32_t* header, uint32_t* element, uint32_t* trailer);
// The bytes a record of that kind and count takes in memory; 0 for a kind
// outside 1-15 or a count that does not fit.
uint32_t objNativeSize(int16_t kind, int32_t n);
size_t objNativeHeaderSize(int16_t kind);
size_t objNativeElementSize(int16_t kind);
size_t objNativeTrailerSize(int16_t kind);
// The largest element count any operation accepts.
constexpr int32_t kMaxElementCount = 1 << 24;
// The element count of an object whose record holds all its elements, or -1
// for a null handle, a kind without elements or a count the block cannot hold.
int32_t objCheckedCount(Handle h);

Handle objAllocate(int16_t kind, int32_t n);
bool objIsArcKind(Handle h);
inline bool objIsArcKindCode(int16_t kind) { return kind >= ObjKindEllipse && kind <= ObjKindExternalThread; }
inline bool objIsPointKind(int16_t kind) { return kind >= ObjKindPolyline && kind <= ObjKindPointList; }

// Element access; indices count from 0.
void* objGetElements(Handle h);
void* objGetElement(Handle h, int32_t i);
Result objGetElementCopy(Handle h, int32_t i, void* dst);
bool objCopyElementsOut(Handle h, int32_t first, int32_t n, void* dst);
bool objGetElementEndPoint(Handle h, int32_t i, Point3* point, int32_t* flag);
bool objGetStartPoint(Handle h, Point3* point, int32_t* flag);
bool objSetStartPoint(Handle h, const Point3* point, int32_t flag);
// The fixed trailer behind the elements (kinds 2, 3, 6 and 7), or null.
void* objGetTrailer(Handle h);

// Element editing.
Result objInsertElements(Handle h, int32_t i, int32_t n, const void* src);
Result objDeleteElements(Handle* h, int32_t first, int32_t n);
Result objCutElements(Handle* h, Handle* listHead, int32_t first, int32_t n, Handle* newObject);
Result objSplitAt(Handle* h, Handle* newObject, int32_t i);

// Line-end decorations: opening angle in degrees, length and setback.
void objGetLineEndGeometry(int32_t code, double* angle, double* length, double* setback);

// Ids. A null document is the current document.
constexpr uint32_t kAppFlagSuspendIds = 128;
constexpr uint32_t kNoObjectId = 0xFFFFFFFF;
uint32_t objNextObjectId(HWND document);
void objResetIdCounter();
uint32_t objMaxIdInTree(Handle list, uint32_t start);
Handle objFindById(Handle list, uint32_t id);
Handle objListFindById(Handle list, uint32_t id);
Handle objNextInTree(Handle h);
void objRenumberDuplicateIds(HWND document, Handle h);
void objAssignMissingLayerIds(HWND document);
void objRenumberTree(HWND document, Handle list);
void objAssignMissingIds(HWND document, Handle list);

// Error hook: true when code is 0.
bool objNoteError(Result code, const char* context);
void objNoteNegativeError(Result code, const char* context);
// The last code passed to the hook and how many failures it has seen.
Result objLastNotedError();
uint32_t objNotedErrorCount();
