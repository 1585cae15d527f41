#pragma once
// Object identities: the strings that name an object to the outside (class,
// id, name, information), its region and hotspot area, a flag word and a list
// of named attributes such as hyperlinks and attached data. An identity is a
// handle whose block holds an ObjectIdentity followed by attributeCount
// NamedAttribute entries; it owns every handle it holds.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32/types.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

struct ObjectIdentity {
  Handle className;    // 16-bit string; null for the default class "grobject"
  Handle idString;     // 16-bit string
  Handle name;         // 16-bit string
  Handle information;  // 16-bit string
  Handle region;       // data-record list
  Handle hotspotArea;  // HotspotArea
  uint32_t flags;
  uint32_t attributeCount;
};

constexpr int kAttributeNameLength = 64;
// Attribute types whose value is a handle owned by the identity.
constexpr uint32_t kAttrString = 3;
constexpr uint32_t kAttrBinary = 4;
constexpr uint32_t kAttrLink = 5;
constexpr uint32_t kAttrHandle = 6;
inline bool objAttrHoldsHandle(uint32_t type) { return type >= kAttrString && type <= kAttrHandle; }

struct NamedAttribute {
  char16_t name[kAttributeNameLength];  // zero-terminated, compared without case
  uint32_t type;
  union {
    Handle handle;  // types 3-6
    uint64_t number;
  } value;
};

constexpr uint32_t kHotspotObjectBounds = 1;
constexpr uint32_t kHotspotRect = 2;
struct HotspotArea {
  uint32_t kind;
  WorldRect rect;
};

inline ObjectIdentity* objIdentityRecord(Handle identity) { return memHandleAs<ObjectIdentity>(identity); }
// The attribute entries, or null when the block does not hold attributeCount of them.
NamedAttribute* objIdentityAttributes(Handle identity);

// Creation and release.
Result objNewIdentityBlock(Handle* identity);
Result objAssignAutoId(Handle* identity, uint32_t id);
Result objSetAutoId(Handle identity, uint32_t id);
Result objRenewAutoId(Handle identity, uint32_t id);
Result objSetClassName(Handle identity, const char16_t* name);
// Translate in place between the internal and the display names; name holds
// capacity units.
void objClassDisplayName(char16_t* name, size_t capacity, bool toDisplay);
void objLinkAttrDisplayName(char16_t* name, size_t capacity, bool toDisplay);
void objFreeIdentity(Handle identity);
Result objDuplicateIdentity(Handle identity, Handle* copy);

// Strings. The getters copy at most capacity - 1 units and terminate.
Result objSetIdString(Handle identity, const char16_t* text);
Result objSetNameString(Handle identity, const char16_t* text);
Result objSetInfoString(Handle identity, const char16_t* text);
bool objGetIdString(Handle identity, char16_t* out, size_t capacity);
bool objGetNameString(Handle identity, char16_t* out, size_t capacity);
bool objGetInfoString(Handle identity, char16_t* out, size_t capacity);
bool objGetClassName(Handle identity, char16_t* out, size_t capacity);
Result objSetHotspotArea(Handle identity, const HotspotArea* record);
bool objGetHotspotArea(Handle identity, HotspotArea* record);

// Named attributes.
Result objAddNamedAttribute(Handle identity, const NamedAttribute* entry);
int32_t objFindNamedAttribute(Handle identity, const char16_t* name);
int32_t objFindNthNamedAttribute(Handle identity, const char16_t* name, int32_t n);
int32_t objFindNthAttributeOfType(Handle identity, uint32_t type, int32_t n);
int32_t objCountNamedAttribute(Handle identity, const char16_t* name);
int32_t objCountAttributesOfType(Handle identity, uint32_t type);
bool objGetNamedAttribute(Handle identity, const char16_t* name, NamedAttribute* entry);
bool objGetNamedAttributeAt(Handle identity, NamedAttribute* entry, int32_t index);
bool objGetNthNamedAttribute(Handle identity, const char16_t* name, int32_t n, NamedAttribute* entry);
bool objGetNthAttributeOfType(Handle identity, uint32_t type, int32_t n, NamedAttribute* entry);
bool objSetNamedAttribute(Handle identity, const char16_t* name, const NamedAttribute* entry);
bool objSetNthAttributeOfType(Handle identity, uint32_t type, int32_t n, const NamedAttribute* entry);
Result objAddLinkUri(Handle identity, Handle link);
int32_t objHasLinkUri(Handle identity);
bool objGetNthLinkUri(Handle identity, int32_t n, NamedAttribute* entry);

// Region record types.
constexpr uint32_t kRegionBox = 1;
constexpr uint32_t kRegionPolygon = 3;
constexpr uint32_t kRegionBezierChain = 4;

// Data-record lists (the region): count (u32), then records of type (u32),
// n (u32) and n points of two f32 (x, y).
Result objNewDataRecordList(Handle* list);
Result objNewDataRecord(Handle* list, uint32_t type, uint32_t n, const WorldPoint* values);
Result objAddDataRecord(Handle* list, uint32_t type, uint32_t n, const WorldPoint* values);
void objFreeRegionData(Handle identity);
// Calls f(type, n, points) for each record that lies wholly inside the list;
// stops at the first one that does not.
template <class F>
void objForEachDataRecord(Handle list, F&& f);

// Geometry of the identity.
void objTransformRegionData(Handle identity, const Matrix3* m);
void objTranslateRegionData(Handle identity, double dx, double dy);
void objTransformHotspotArea(Handle identity, const Matrix3* m);
void objTranslateHotspotArea(Handle identity, double dx, double dy);
void objMapHotspotArea(Handle h, const float newBounds[4]);
void objGetHotspotRect(Handle h, WorldRect* rect, bool projected);

// Finding objects.
Handle objFindByIdString(Handle list, const char16_t* text, Handle startAfter);
Handle objFindByNameString(Handle list, const char16_t* text, Handle startAfter);
Result objParseReference(const char16_t* text, char16_t* idPart, char16_t* namePart, bool* isObjectLink);
Result objResolveReference(Handle list, const char16_t* text, Handle* object);


// Reading old documents. Blocks and tables are in host byte order; every
// count and offset in them is checked against the block before it is used.
Result objReadIdentityData(Handle block, Handle* identity, uint32_t id);
Result objReadOldLinkTable(HWND document, Handle table);
Result objAttachLinkData(Handle h, const uint8_t* record, size_t size);
Result objConvertOldViewTable(Handle oldTable, Handle* newTable);
uint32_t objCountSizedRecords(Handle block);

// ---- template definition ----
template <class F>
void objForEachDataRecord(Handle list, F&& f) {
  const size_t size = memGetHandleSize(list);
  auto* bytes = static_cast<uint8_t*>(memHandleData(list));
  if (!bytes || size < 4) return;
  uint32_t count;
  std::memcpy(&count, bytes, 4);
  size_t at = 4;
  for (uint32_t r = 0; r < count; ++r) {
    if (size - at < 8) return;
    uint32_t type, n;
    std::memcpy(&type, bytes + at, 4);
    std::memcpy(&n, bytes + at + 4, 4);
    if ((size - at - 8) / sizeof(WorldPoint) < n) return;
    f(type, n, reinterpret_cast<WorldPoint*>(bytes + at + 8));
    at += 8 + size_t{n} * sizeof(WorldPoint);
  }
}
