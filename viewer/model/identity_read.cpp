// Identities, links and views of old documents. Every field is read only
// when it lies inside its block.
#include <cstdio>
#include <cstring>
#include <string>

#include "viewer/base/codepages.h"
#include "viewer/model/dispose.h"
#include "viewer/model/identity.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

namespace {

uint32_t readU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// n bytes of 8-bit text (code page 1252) as 16-bit text.
std::u16string text8Exact(const uint8_t* bytes, size_t n) {
  if (n == 0) return {};
  std::u16string out(n + 1, u'\0');
  const size_t made = wstrFromBytesCp(reinterpret_cast<const char*>(bytes), out.data(), n, out.size() * 2);
  out.resize(std::min(made / 2, n));
  return out;
}

// An 8-bit text of at most limit bytes from offset, cut at the block's end or
// its first zero, as 16-bit text (code page 1252).
std::u16string text8(const uint8_t* bytes, size_t size, size_t offset, size_t limit) {
  if (offset >= size) return {};
  const size_t room = std::min(limit, size - offset);
  const auto* start = reinterpret_cast<const char*>(bytes + offset);
  return text8Exact(reinterpret_cast<const uint8_t*>(start), strnlen(start, room));
}

Result newStringHandle(const std::u16string& s, Handle* out) {
  return memNewHandleFromPtr(s.c_str(), out, static_cast<uint32_t>((s.size() + 1) * sizeof(char16_t)));
}

Result addDataAttribute(Handle identity, const uint8_t* bytes, size_t n, bool binary) {
  NamedAttribute entry{};
  const std::u16string name = binary ? u"$databin" : u"$datastring";
  name.copy(entry.name, kAttributeNameLength - 1);
  entry.type = binary ? kAttrBinary : kAttrString;
  Result r;
  if (binary) {
    r = memNewHandleFromPtr(bytes, &entry.value.handle, static_cast<uint32_t>(n));
  } else {
    r = newStringHandle(text8Exact(bytes, n), &entry.value.handle);
  }
  if (r != resOk) return r;
  r = objAddNamedAttribute(identity, &entry);
  if (r != resOk) memDisposeHandle(entry.value.handle);
  return r;
}

constexpr size_t kOldViewFixed = 316;
constexpr size_t kOldViewSubEntry = 36;
constexpr size_t kNewViewFixed = 280;
constexpr size_t kNewViewEntry = 132;

}  // namespace

Result objReadIdentityData(Handle block, Handle* identity, uint32_t id) {
  if (!identity) return resBadArgument;
  *identity = nullptr;
  const size_t size = memGetHandleSize(block);
  const auto* bytes = memHandleAs<uint8_t>(block);
  if (!bytes || size < 12) return resBadArgument;
  Handle fresh = nullptr;
  Result r = objAssignAutoId(&fresh, id);
  if (r != resOk) return r;
  const uint32_t number = readU32(bytes);
  if (number != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
    const std::u16string text(digits, digits + std::strlen(digits));
    r = objSetIdString(fresh, text.c_str());
  }
  const std::u16string name = text8(bytes, size, 16, 512);
  if (r == resOk && !name.empty()) r = objSetNameString(fresh, name.c_str());
  if (readU32(bytes + 4) & 1) objIdentityRecord(fresh)->flags |= 1;
  if (r == resOk && size > 48) r = addDataAttribute(fresh, bytes + 48, size - 48, readU32(bytes + 8) != 0);
  if (r != resOk) {
    objFreeIdentity(fresh);
    return r;
  }
  *identity = fresh;
  return resOk;
}

uint32_t objCountSizedRecords(Handle block) {
  const size_t size = memGetHandleSize(block);
  const auto* bytes = memHandleAs<uint8_t>(block);
  uint32_t count = 0;
  for (size_t at = 0; bytes && size - at >= 4 && at < size;) {
    const uint32_t length = readU32(bytes + at);
    if (length < 4 || length > size - at) break;  // a size word that cannot be a record ends the list
    ++count;
    at += length;
  }
  return count;
}

Result objAttachLinkData(Handle h, const uint8_t* record, size_t size) {
  const GraphicObject* o = objRecord(h);
  if (!o || !o->identity || !record) return resBadArgument;
  const std::u16string address = text8(record, size, 8, 512);
  const std::u16string view = text8(record, size, 40, 1024);
  Result r = resOk;
  if (!address.empty() || !view.empty()) {
    Handle link = nullptr;
    if (mdlNeighbours().linkBuildViewTarget(address.c_str(), view.c_str(), &link) == resOk && link) {
      r = objAddLinkUri(objRecord(h)->identity, link);
      if (r != resOk) memDisposeHandle(link);
    }
  }
  if (r != resOk || size < 344) return r;
  const uint32_t n = readU32(record + 340);
  if (n == 0) return resOk;
  if (n > (size - 344) / sizeof(WorldPoint)) return resUnknownTag;  // more points than the record holds
  Handle region = nullptr;
  r = objNewDataRecord(&region, kRegionBezierChain, n, reinterpret_cast<const WorldPoint*>(record + 344));
  if (r != resOk) return r;
  objFreeRegionData(objRecord(h)->identity);
  objIdentityRecord(objRecord(h)->identity)->region = region;
  return resOk;
}

Result objReadOldLinkTable(HWND document, Handle table) {
  const size_t size = memGetHandleSize(table);
  const auto* bytes = memHandleAs<uint8_t>(table);
  const Handle layers = objDocumentLayers(document);
  for (size_t at = 0; bytes && size - at >= 8;) {
    const uint32_t length = readU32(bytes + at);
    if (length < 8 || length > size - at) break;
    if (Handle h = objFindById(layers, readU32(bytes + at + 4)); h && objRecord(h)->identity) {
      const Result r = objAttachLinkData(h, bytes + at, length);
      if (r != resOk) return r;
    }
    at += length;
  }
  return resOk;
}

Result objConvertOldViewTable(Handle oldTable, Handle* newTable) {
  if (!newTable) return resBadArgument;
  *newTable = nullptr;
  const size_t size = memGetHandleSize(oldTable);
  const auto* bytes = memHandleAs<uint8_t>(oldTable);
  std::basic_string<uint8_t> out;
  for (size_t at = 0; bytes && size - at >= 4;) {
    const uint32_t length = readU32(bytes + at);
    if (length < 4 || length > size - at) break;
    const uint8_t* rec = bytes + at;
    at += length;
    if (length < kOldViewFixed) return resUnknownTag;
    const uint32_t n = readU32(rec + 312);
    if (n > (length - kOldViewFixed) / kOldViewSubEntry) return resUnknownTag;
    const size_t newSize = kNewViewFixed + kNewViewEntry * size_t{n};
    std::basic_string<uint8_t> view(newSize, 0);
    const uint32_t size32 = static_cast<uint32_t>(newSize);
    std::memcpy(view.data(), &size32, 4);
    std::u16string name = text8(rec, length, 4, 128);
    name.resize(std::min<size_t>(name.size(), 63));
    std::memcpy(view.data() + 132, name.c_str(), name.size() * sizeof(char16_t));
    float ox, oy, scale;
    int16_t width, height;
    std::memcpy(&ox, rec + 292, 4);
    std::memcpy(&oy, rec + 296, 4);
    std::memcpy(&scale, rec + 300, 4);
    std::memcpy(&width, rec + 304, 2);
    std::memcpy(&height, rec + 306, 2);
    if (!(scale > 0)) scale = 1;  // a view without a scale is taken at 1:1
    const float rect[4] = {oy - height / scale, ox, oy, ox + width / scale};
    std::memcpy(view.data() + 260, rect, sizeof rect);
    std::memcpy(view.data() + 276, &n, 4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* sub = rec + kOldViewFixed + kOldViewSubEntry * i;
      uint8_t* entry = view.data() + kNewViewFixed + kNewViewEntry * i;
      std::u16string subName = text8(sub, kOldViewSubEntry, 0, 32);
      subName.resize(std::min<size_t>(subName.size(), 63));
      std::memcpy(entry, subName.c_str(), subName.size() * sizeof(char16_t));
      std::memcpy(entry + 128, sub + 32, 4);
    }
    out += view;
    if (out.size() > UINT32_MAX) return resOutOfMemory;
  }
  return memNewHandleFromPtr(out.data(), newTable, static_cast<uint32_t>(out.size()));
}
