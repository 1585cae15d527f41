// The layer markup around each printed layer, raster objects as raster
// blocks, and the hatch patterns that fills refer to.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/export/eps_internal.h"
#include "viewer/model/fill.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/pixmap.h"

namespace {

// Writes the layer markup, the raster blocks and the pattern definitions.
// epsWritePatternDefinitions finds each distinct hatch fill in the document, records its name and
// has its tile drawn through the ordinary object writer. While a tile is drawn, patternMode,
// stateDirty and the cached colours in the writer decide when epsFlushPatternState closes one
// pattern layer and opens the next. The definitions must be written before anything asks
// epsPatternName for a name, since it searches the list they fill.
constexpr int32_t kHexBytesPerLine = 32;

}  // namespace

// ---- layers ----

Result epsBeginLayer(EpsWriter* w) {
  const auto* layer = objAs<LayerObject>(w->currentLayer);
  // The caches are set to unknown first, so that the first object of the layer writes its state in
  // full.
  epsResetStateCaches(w, 0.0f, -1.0f);
  if (!layer) return resBadArgument;
  Result r = epsWriteLine(w, "%AI5_BeginLayer", nullptr);
  // The layer's colour is held in its fill colour's first three components.
  const auto& c = layer->base.fill.colour.components;
  // Clamps to 0..1 and spreads over 16 bits: 0.5 gives 32768, and anything above 1 gives 65535.
  auto word = [](float v) { return static_cast<unsigned>(v < 0 ? 0 : v > 1 ? 65535 : std::lround(v * 65535.0)); };
  char text[200];
  // The third number is the lock turned round, 1 for a layer that can be edited. A visible,
  // unlocked, printable red layer gives "1 1 1 1 0 0 0 65535 0 0 Lb".
  std::snprintf(text, sizeof text, "%u 1 %u %u 0 0 0 %u %u %u Lb", layer->visible ? 1u : 0u,
                layer->locked ? 0u : 1u, layer->printable ? 1u : 0u, word(c[0]), word(c[1]), word(c[2]));
  if (r == resOk) r = epsWriteLine(w, text, nullptr);
  if (r == resOk) {
    // Room for 256 name bytes even if each becomes a four-character octal escape, 1024 in all,
    // with the parentheses and the closing zero.
    char literal[1100];
    epsFormatString(epsToAnsi(layer->name, 256).c_str(), literal);
    r = epsWriteLine(w, literal, " Ln");
  }
  return r;
}

Result epsEndLayer(EpsWriter* w) {
  const Result r = epsWriteLine(w, "LB", nullptr);
  return r == resOk ? epsWriteLine(w, "%AI5_EndLayer", nullptr) : r;
}

// ---- rasters ----

Result epsWriteHexRow(EpsWriter* w, const uint8_t* row, char* buffer, int32_t byteCount, bool invert, bool asComment) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int32_t at = 0; at < byteCount; at += kHexBytesPerLine) {
    const int32_t n = std::min(kHexBytesPerLine, byteCount - at);
    char* p = buffer;
    if (asComment) *p++ = '%';
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t v = invert ? static_cast<uint8_t>(255 - row[at + i]) : row[at + i];
      *p++ = kHex[v >> 4];
      *p++ = kHex[v & 15];
    }
    *p = 0;
    const Result r = epsWriteLine(w, buffer, nullptr);
    if (r != resOk) return r;
  }
  return resOk;
}

namespace {

Result writeRows(EpsWriter* w, PixMap pm, int32_t width, int32_t height) {
  const PixMapRecord* rec = imgRecord(pm);
  const uint8_t* pixels = imgLockPixMap(pm);
  if (!rec || !pixels) return resBadArgument;
  // Rows are counted in whole bytes: 10 pixels of 1 bit take 2 bytes, 10 pixels of 24 bits take
  // 30. The 64-bit product keeps a wide map from overflowing.
  const int64_t bytes = (static_cast<int64_t>(width) * rec->depth + 7) / 8;
  // A row that claims more bytes than the map stores would be read past its end.
  if (bytes > rec->rowBytes) return resBadArgument;
  // One-bit and grey maps go out with their values turned round, 0 as FF; colour maps go out
  // unchanged.
  const bool invert = rec->pixelType == PixMono1 || rec->pixelType == PixGray8;
  char buffer[2 * kHexBytesPerLine + 4];
  for (int32_t y = 0; y < height; ++y) {
    const Result r = epsWriteHexRow(w, pixels + static_cast<int64_t>(y) * rec->rowBytes, buffer,
                                    static_cast<int32_t>(bytes), invert, true);
    if (r != resOk) return r;
  }
  return resOk;
}

}  // namespace

// Writes a raster object as a matrix line followed by its pixels as hex comments. An object
// without a map, or with an empty one, writes nothing and is no error.
Result epsWriteRaster(EpsWriter* w, Handle object) {
  const auto* raster = objAs<RasterObject>(object);
  if (!raster || !raster->pixMap) return resOk;
  PixMap source = raster->pixMap;
  DeviceRect bounds{};
  if (imgGetPixMapBounds(source, &bounds) != resOk) return resBadArgument;
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return resOk;
  // The frame gives the size; the position is its lower-left corner (as the
  // renderer and the bounds place it): the picture's top left.
  WorldPoint corner{raster->position.x, raster->position.y + (raster->frame.yMax - raster->frame.yMin)};
  epsMapPoint(w, &corner);
  // A missing resolution counts as 72, which also avoids a division by zero.
  const double resolution = raster->xResolution > 0 ? raster->xResolution : 72.0;
  // The size of one pixel in the output. 72 times the last factor is 25.4, so this is 25.4 /
  // resolution * scale: 300 pixels per inch at a scale of 2.8346 give 0.24.
  const double a = 72.0 / resolution * w->scale * 0.3527777679650875;
  const PixMapRecord* rec = imgRecord(source);
  const bool mask = rec->depth == 1 && rec->flags != 0;
  Result r = resOk;
  // A mask has no colours of its own, so black is set as the fill colour before the block begins.
  if (mask) {
    ColourDescriptor black{};
    tblSetColourDescriptor(&black, 2, 0, 0, 0, 1, 1.0);
    r = epsSetColour(w, &black, false);
  }
  PixMap converted = nullptr;
  PixMap pm = source;
  // These formats are brought to 24 bits so that each pixel has three 8-bit components, as the
  // matrix line announces. The other formats are written from the source itself.
  if (r == resOk && (rec->pixelType == PixDirect16 || rec->pixelType == PixIndexed8 || rec->pixelType == PixDirect32)) {
    r = imgConvertPixMap(source, &converted, PixDirect24);
    pm = converted;
  }
  if (r == resOk) r = epsWriteLine(w, "%AI5_File:", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%AI5_BeginRaster", nullptr);
  if (r == resOk) r = epsWriteLine(w, "() 1 XG", nullptr);
  if (r == resOk) {
    const PixMapRecord* p = imgRecord(pm);
    // Bits per component, not per pixel: a 24-bit map gives 8 with 3 components, a one-bit map
    // gives 1 with 1.
    const int bits = p->depth > 23 ? 8 : p->depth;
    const bool grey = p->depth == 1 || p->pixelType == PixGray8;
    char text[256] = "[";
    epsAppendReal(a, text, false);
    std::strcat(text, " 0 0");
    epsAppendReal(a, text, true);
    epsAppendReal(corner.x, text, true);
    epsAppendReal(corner.y, text, true);
    char tail[160];
    // A 640 by 480 colour map ends the line with "640 480 640 480 8 3 0 0 0 0"; the last number is
    // 1 for a mask.
    std::snprintf(tail, sizeof tail, " ] 0 0 %d %d %d %d %d%s %d", width, height, width, height, bits,
                  grey ? " 1 0 0 0" : " 3 0 0 0", mask ? 1 : 0);
    std::strcat(text, tail);
    r = epsWriteLine(w, text, nullptr);
  }
  if (r == resOk) r = epsWriteLine(w, "XI", nullptr);
  // The rows must follow "XI" directly. Each starts with "%", so a reader that does not take them
  // as data passes over them as comments.
  if (r == resOk) r = writeRows(w, pm, width, height);
  if (r == resOk) r = epsWriteLine(w, "%AI5_EndRaster", nullptr);
  if (r == resOk) r = epsWriteLine(w, "N", nullptr);
  // Reached after a failure too, as nothing returns between the conversion and here. Only the
  // converted copy is disposed of; the source belongs to the object.
  if (converted) imgDisposePixMap(&converted);
  return r;
}

// ---- patterns ----

int32_t epsFindPatternName(const std::vector<EpsPatternName>& names, const char* key) {
  // The position found is part of the pattern's name, so entries must not be reordered or removed
  // once names have been written.
  for (size_t i = 0; i < names.size(); ++i)
    if (std::strncmp(names[i].key, key, sizeof names[i].key) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Replaces the key in the caller's buffer by the name, so the buffer must have room for 40 bytes
// whatever the key's length. Short name "Brick" at index 2 gives "Brick2"; the number tells apart
// two colourings of one hatch.
void epsPatternName(const EpsWriter* w, char* key) {
  const int32_t i = epsFindPatternName(w->patternNames, key);
  if (i < 0) {
    std::strcpy(key, "Unknown Pattern");
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "%.29s%d", w->patternNames[i].shortName, i);
  std::strcpy(key, name);
}

// The drawing between the two calls lies inside a PostScript string, so each begin needs its end
// or the parentheses do not balance.
Result epsPatternLayer(EpsWriter* w, bool begin) {
  if (begin) {
    Result r = epsWriteLine(w, "(", nullptr);
    return r == resOk ? epsWriteLine(w, "%AI6_BeginPatternLayer", nullptr) : r;
  }
  const Result r = epsWriteLine(w, "%AI6_EndPatternLayer", nullptr);
  return r == resOk ? epsWriteLine(w, ") &", nullptr) : r;
}

Result epsWritePatternStyle(EpsWriter* w) {
  // A negative first component marks a colour as unknown, and black is written for it. In the same
  // way an overprint of 255 is unknown and written as 0.
  char fill[400] = "0 g", stroke[400] = "0 G";
  if (w->fillColour.cmyk[0] >= 0) epsFormatColour(&w->fillColour, fill, false);
  if (w->strokeColour.cmyk[0] >= 0) epsFormatColour(&w->strokeColour, stroke, true);
  char text[1000];
  std::snprintf(text, sizeof text, "(%u O %u R %s", w->fillOverprint == 255 ? 0u : w->fillOverprint,
                w->strokeOverprint == 255 ? 0u : w->strokeOverprint, fill);
  Result r = epsWriteLine(w, text, nullptr);
  if (r == resOk) r = epsWriteLine(w, stroke, nullptr);
  return r == resOk ? epsWriteLine(w, ") @", nullptr) : r;
}

// Starts a new pattern layer when the state has changed. patternMode is 0 outside a tile, 1 in a
// tile with no layer open yet, and 2 with a layer open, so only mode 2 has one to close.
Result epsFlushPatternState(EpsWriter* w) {
  if (!w->patternMode || !w->stateDirty) return resOk;
  w->stateDirty = 0;
  Result r = resOk;
  if (w->patternMode == 2) r = epsPatternLayer(w, false);
  if (r == resOk) r = epsWritePatternStyle(w);
  if (r == resOk) r = epsPatternLayer(w, true);
  w->patternMode = 2;
  // A new layer inherits nothing from the one before, so cap, join, miter limit and width go back
  // to unknown and are written again.
  w->lineCap = w->lineJoin = w->miterLimit = 65535;
  w->lineWidth = -1.0f;
  return r;
}

namespace {

Result writeTile(EpsWriter* w, const HatchEntry& hatch) {
  // The ids inside a tile refer to the hatch's own tables, so these stand in for the document's
  // while the tile is drawn. Hatches and patterns are null, so a tile finds no further hatch in
  // them.
  const AttributeTableSet saved = w->tables;
  w->tables.pens = hatch.pens;
  w->tables.lineStyles = hatch.lineStyles;
  w->tables.dashes = hatch.dashes;
  w->tables.colours = hatch.colours;
  w->tables.hatches = nullptr;
  w->tables.patterns = nullptr;
  Result r = epsWriteObjectList(w, hatch.tileObjects);
  // Restored before the result is looked at, so that a failed tile does not leave the writer with
  // the hatch's tables.
  w->tables = saved;
  if (r == resOk && w->patternMode == 2) r = epsPatternLayer(w, false);
  return r;
}

Result writeDefinition(EpsWriter* w, const HatchEntry& hatch, const char* key, const FillDescriptor& fill) {
  char name[300];
  std::strcpy(name, key);
  // Works on a copy, and finds a name only because the caller has already put the entry into the
  // list.
  epsPatternName(w, name);
  char literal[1100];
  epsFormatString(name, literal);
  std::string line = std::string("%%AI3_BeginPattern: ") + literal;
  Result r = epsWriteLine(w, line.c_str(), nullptr);
  // The tile rectangle: the cached bounds of the tile's first object.
  WorldRect tile = hatch.tile;
  if (hatch.tileObjects) {
    const Box3& b = objRecord(hatch.tileObjects)->bounds;
    tile = WorldRect{b.yMin, b.xMin, b.yMax, b.xMax};
  }
  char numbers[200] = {};
  epsAppendReal(tile.xMin * w->scale, numbers, true);
  epsAppendReal(tile.yMin * w->scale, numbers, true);
  epsAppendReal(tile.xMax * w->scale, numbers, true);
  epsAppendReal(tile.yMax * w->scale, numbers, true);
  line = std::string(literal) + numbers + " [";
  if (r == resOk) r = epsWriteLine(w, line.c_str(), nullptr);
  if (r == resOk) r = epsWriteLine(w, "%AI3_Tile", nullptr);
  // Mode 1 with a dirty state makes the first flush open a layer without closing one.
  w->patternMode = 1;
  w->stateDirty = 1;
  w->colourLock = 0;
  ColourDescriptor fore{}, back{};
  objFillGetColourA(&fill, &fore);
  objFillGetColourB(&fill, &back);
  if (r == resOk && back.model != kColourModelFillColour) {
    epsColourStateOf(w, &back, &w->patternColour);
    w->colourLock |= 2;
    // The ground colour takes the fill's place just long enough for the flush to write it into the
    // style, and the saved fill returns after the rectangle.
    const EpsColourState savedFill = w->fillColour;
    w->fillColour = w->patternColour;
    r = epsFlushPatternState(w);
    char text[160];
    const double x1 = tile.xMin * w->scale, y1 = tile.yMin * w->scale, x2 = tile.xMax * w->scale,
                 y2 = tile.yMax * w->scale;
    // The first corner is repeated to close the outline: one "m" and four "L".
    const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 5 && r == resOk; ++i) {
      std::snprintf(text, sizeof text, i == 0 ? "%f %f m" : "%f %f L", corners[i][0], corners[i][1]);
      r = epsWriteLine(w, text, nullptr);
    }
    if (r == resOk) r = epsWriteLine(w, "f", nullptr);
    w->fillColour = savedFill;
  }
  if (r == resOk && fore.model != kColourModelFillColour) {
    ColourDescriptor c = fore;
    float cmyk[4];
    // The colour is resolved to CMYK while the document's tables are still in place; writeTile
    // swaps them.
    tblColourToCmyk(&w->tables, &fore, cmyk);
    tblSetColourDescriptor(&c, -1, cmyk[0], cmyk[1], cmyk[2], cmyk[3], 1.0);
    r = epsSetColour(w, &c, true);
    if (r == resOk) r = epsSetColour(w, &c, false);
    w->colourLock |= 1;
  }
  if (r == resOk) r = writeTile(w, hatch);
  // The tile has changed the output's colours and overprint, so the caches are set to unknown and
  // the pattern mode is left, after a failure as well.
  w->stateDirty = 0;
  w->strokeOverprint = w->fillOverprint = 255;
  w->fillColour.cmyk[0] = w->strokeColour.cmyk[0] = -1.0f;
  w->patternMode = 0;
  w->colourLock = 0;
  if (r == resOk) r = epsWriteLine(w, "] E", nullptr);
  return r == resOk ? epsWriteLine(w, "%AI3_EndPattern", nullptr) : r;
}

}  // namespace

Result epsWritePatternDefinitions(EpsWriter* w) {
  w->patternNames.clear();
  w->patternCount = 0;
  const auto* header = w->tables.hatches ? memHandleAs<TableHeader>(w->tables.hatches) : nullptr;
  if (!header) return resOk;
  Handle layers = nullptr;
  docGetLayerList(w->document, &layers);
  // A copy of the entries: writing a tile swaps the writer's tables.
  std::vector<HatchEntry> hatches(reinterpret_cast<const HatchEntry*>(header + 1),
                                  reinterpret_cast<const HatchEntry*>(header + 1) + header->count);
  Result r = resOk;
  for (const HatchEntry& hatch : hatches) {
    // Only hatches that a fill refers to are defined, once for each distinct key. The walk cannot
    // be stopped, so after an error the remaining objects are passed over by the test of r.
    epsForEachObject(layers, [&](Handle h) {
      FillDescriptor fill;
      int32_t id = 0;
      if (r != resOk || !objGetFill(h, &fill) || fill.kind != kFillHatch || !objFillGetPatternId(&fill, &id) ||
          id != hatch.id)
        return;
      char key[300];
      epsHatchKey(w, &fill, key);
      if (epsFindPatternName(w->patternNames, key) >= 0) return;
      EpsPatternName entry{};
      // The entry starts out as zeros and at most 255 bytes are copied, so the key stays
      // terminated.
      std::memcpy(entry.key, key, std::min(std::strlen(key), sizeof entry.key - 1));
      const std::string shortName = epsToAnsi(hatch.name, sizeof entry.shortName - 1);
      std::memcpy(entry.shortName, shortName.c_str(), shortName.size());
      // The entry must be in the list before its definition is written, because writeDefinition
      // looks up the name there.
      w->patternNames.push_back(entry);
      ++w->patternCount;
      r = writeDefinition(w, hatch, key, fill);
    });
    if (r != resOk) return r;
  }
  return r;
}
