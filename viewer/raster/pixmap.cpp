/*
 * Creates, describes and frees the records behind pixel maps. Both creation functions run through
 * newPixMap, which allocates or empties the record, sizes the rows, allocates the pixels and then
 * attaches the caller's colour table or a default one. Sizes are worked out in 64 bits and tested
 * against the picture budget before the pixels are allocated. From then on the record owns pixels
 * and table, and the accessors return a fixed failure value when imgRecord gives no record.
 */
#include "viewer/raster/pixmap.h"

#include "platform/win32/picture_budget.h"
#include "viewer/raster/transfer.h"

uint64_t imgRasterByteLimit() { return pictureBudget(); }

bool imgRasterSizeOk(int64_t rowBytes, int64_t rows) {
  // The sign test has to come before the casts: a rowBytes of -4 would otherwise become a huge
  // unsigned size.
  if (rowBytes <= 0 || rows <= 0) return false;
  return pictureFitsBudget(static_cast<uint64_t>(rowBytes), static_cast<uint64_t>(rows), 1);
}

// Rounds the bits up to whole 32-bit words and gives bytes. A 24-bit row of 5 pixels has 120 bits:
// 151 >> 3 is 18, and clearing the two low bits leaves 16, enough for its 15 bytes.
int64_t imgRowBytesFor(int64_t depth, int64_t width) { return ((depth * width + 31) >> 3) & ~int64_t{3}; }

uint16_t imgDepthOfType(PixelType type) {
  switch (type) {
    case PixMono1: return 1;
    case PixGray8: return 8;
    case PixIndexed8: return 8;
    case PixDirect16: return 16;
    case PixDirect24: return 24;
    case PixDirect32: return 32;
    default: return 0;
  }
}

namespace {

// Frees the record alone. newPixMap calls it while the record holds neither pixels nor table, so
// nothing else is lost with it.
void fail(PixMap* pm) {
  if (!*pm) return;
  memDisposeHandle(*pm);
  *pm = nullptr;
}

Result newPixMap(PixMap* pm, PixelType type, const DeviceRect* bounds, ColorTable table, bool filled) {
  if (!pm || !bounds) return resRefused;
  if (!*pm) {
    const Result r = memNewHandleClear(pm, sizeof(PixMapRecord));
    if (r != resOk) return r;
  } else {
    PixMapRecord* old = imgRecord(*pm);
    // A caller may pass in the table this map already has. It is then detached but not freed,
    // because the new record takes it over below.
    if (old->colorTable != table) imgDisposeColorTable(&old->colorTable);
    old->colorTable = nullptr;
    memDisposeHandle(old->pixels);
    old->pixels = nullptr;
  }
  const int64_t width = int64_t{bounds->right} - bounds->left, height = int64_t{bounds->bottom} - bounds->top;
  const uint16_t depth = imgDepthOfType(type);
  if (depth == 0) {
    fail(pm);
    return resUnsupportedPixelType;
  }
  const int64_t rowBytes = width > 0 ? imgRowBytesFor(depth, width) : 0;
  if (width <= 0 || height <= 0 || !imgRasterSizeOk(rowBytes, height)) {
    fail(pm);
    return resBadArgument;
  }
  Handle pixels = nullptr;
  const uint32_t bytes = static_cast<uint32_t>(rowBytes * height);
  // Rows with padding at their end are cleared all the same: nobody writes it.
  const bool padded = rowBytes * 8 != depth * width;
  // A one-bit row 10 pixels wide takes 4 bytes, so 22 of its 32 bits are padding and the buffer is
  // cleared. A 32-bit row has no padding and may stay uncleared.
  const Result r = filled || padded ? memNewHandleClear(&pixels, bytes) : memNewHandle(&pixels, bytes);
  if (r != resOk || !pixels) {
    fail(pm);
    return r != resOk ? r : resOutOfMemory;
  }
  PixMapRecord& p = *imgRecord(*pm);
  p = PixMapRecord{pixels, static_cast<int32_t>(rowBytes), depth, type, 32, 0, *bounds, table};
  // With a given table the pixels stay cleared, which for the 8-bit types means index 0
  // throughout.
  if (table) return resOk;
  const DeviceRect whole{0, 0, static_cast<int32_t>(height), static_cast<int32_t>(width)};
  auto* base = static_cast<uint8_t*>(pixels->data);
  if (depth < 9) {
    if (type == PixIndexed8) {
      const Result t = imgNewSystemPalette(&p.colorTable, kEntryBgrx, kStandardPalette);
      if (t != resOk) return t;
      // The index of white depends on the palette, so it is searched for. The grey ramp has white
      // at index 0, where cleared pixels already point.
      const uint16_t white = imgFindNearestColor(p.colorTable, ColorQuad{255, 255, 255, 0});
      imgFillRect(base, &whole, p.rowBytes, 8, white);
      return resOk;
    }
    return imgNewGrayRamp(&p.colorTable, kEntryBgrx, type == PixMono1 ? 2 : 256, 0);
  }
  if (!filled) return resOk;
  // 16-bit pixels are big-endian 1-5-5-5 values: white is 7F FF.
  imgFillRect(base, &whole, p.rowBytes, static_cast<int16_t>(depth), depth == 16 ? 0xFF7Fu : 0xFFFFFF00u);
  return resOk;
}

}  // namespace

Result imgNewPixMap(PixMap* pm, PixelType type, const DeviceRect* bounds, ColorTable table) {
  return newPixMap(pm, type, bounds, table, true);
}

Result imgNewPixMapForRows(PixMap* pm, PixelType type, const DeviceRect* bounds) {
  if (type == PixIndexed8) return imgNewPixMap(pm, type, bounds, nullptr);
  return newPixMap(pm, type, bounds, nullptr, false);
}

uint8_t* imgGetPixMapBuffer(PixMap pm) {
  const PixMapRecord* p = imgRecord(pm);
  return p ? memHandleAs<uint8_t>(p->pixels) : nullptr;
}
// Locking yields the plain buffer pointer and unlocking does nothing, so the pointer goes stale
// once the map is remade or disposed.
uint8_t* imgLockPixMap(PixMap pm) { return imgGetPixMapBuffer(pm); }
void imgUnlockPixMap(PixMap) {}

void imgDisposePixMap(PixMap* pm) {
  if (!pm || !*pm) return;
  PixMapRecord* p = imgRecord(*pm);
  if (p) {
    imgDisposeColorTable(&p->colorTable);
    memDisposeHandle(p->pixels);
  }
  memDisposeHandle(*pm);
  *pm = nullptr;
}

uint16_t imgSetPixMapFlags(PixMap pm, uint16_t flags) {
  PixMapRecord* p = imgRecord(pm);
  if (!p) return 0;
  const uint16_t old = p->flags;
  p->flags = flags;
  return old;
}
uint16_t imgGetPixMapFlags(PixMap pm) { return imgRecord(pm) ? imgRecord(pm)->flags : 0; }

Result imgSetPixMapColorTable(PixMap pm, ColorTable table) {
  PixMapRecord* p = imgRecord(pm);
  if (!p) return resRefused;
  // The map takes ownership of the new table. Setting the table it already has must not free it,
  // or the record would keep a dead handle.
  if (p->colorTable != table) imgDisposeColorTable(&p->colorTable);
  p->colorTable = table;
  return resOk;
}
ColorTable imgGetPixMapColorTable(PixMap pm) { return imgRecord(pm) ? imgRecord(pm)->colorTable : nullptr; }
int32_t imgGetPixMapRowBytes(PixMap pm) { return imgRecord(pm) ? imgRecord(pm)->rowBytes : -1; }
uint16_t imgGetPixMapDepth(PixMap pm) { return imgRecord(pm) ? imgRecord(pm)->depth : 0xFFFF; }
uint16_t imgGetPixMapType(PixMap pm) { return imgRecord(pm) ? imgRecord(pm)->pixelType : 0xFFFF; }
Result imgGetPixMapBounds(PixMap pm, DeviceRect* out) {
  if (!imgRecord(pm) || !out) return resRefused;
  *out = imgRecord(pm)->bounds;
  return resOk;
}

void imgInvertMonoPixMap(PixMap pm) {
  // A null map stops here too, since its type reads as 0xFFFF.
  if (imgGetPixMapType(pm) != PixMono1 || imgGetPixMapDepth(pm) != 1) return;
  DeviceRect bounds{};
  if (imgGetPixMapBounds(pm, &bounds) != resOk || bounds.bottom <= bounds.top) return;
  const int32_t rowBytes = imgGetPixMapRowBytes(pm);
  uint8_t* p = imgLockPixMap(pm);
  if (p && rowBytes > 0) {
    const size_t n = static_cast<size_t>(rowBytes) * static_cast<size_t>(bounds.bottom - bounds.top);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  }
  imgUnlockPixMap(pm);
}
