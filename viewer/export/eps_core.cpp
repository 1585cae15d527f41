// The writer record, the walk over layers, groups and objects, the output
// channel and the number and string formats of the PostScript output.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "viewer/base/codepages.h"
#include "viewer/base/globals.h"
#include "viewer/base/lineends.h"
#include "viewer/base/numtext.h"
#include "viewer/base/scripts.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/document.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/doc/table_set.h"
#include "viewer/export/eps_internal.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"
#include "viewer/port/printer.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr double kOutputScale = 2.8346457;  // points per millimetre
constexpr int64_t kStreamBuffer = 409600;
constexpr size_t kLineBuffer = 256;
constexpr uint32_t kAppFlagPrinting = 0x100;

EpsExportSettings gSettings{};

bool isSpecial(const GraphicObject* o) { return o->lockFlags == 1; }

Result noOp(EpsWriter*, Handle) { return resOk; }

Result beginGroup(EpsWriter* w) { return w->patternMode ? resOk : epsWriteLine(w, "u", nullptr); }
Result endGroup(EpsWriter* w) { return w->patternMode ? resOk : epsWriteLine(w, "U", nullptr); }

// The per-kind slot of an object.
EpsObjectOp kindSlot(const EpsOperations& ops, int16_t kind) {
  switch (kind) {
    case ObjKindPolyline: return ops.polyline;
    case ObjKindRectangle: return ops.rectangle;
    case ObjKindPolygon: return ops.roundedRectangle;
    case ObjKindEllipse: return ops.ellipse;
    case ObjKindBezierPath: return ops.bezierPath;
    case ObjKindMesh: return ops.mesh;
    case ObjKindText: return ops.text;
    case ObjKindRaster: return ops.raster;
    default: return nullptr;
  }
}

EpsObjectOp dashedSlot(const EpsOperations& ops, int16_t kind) {
  switch (kind) {
    case ObjKindPolyline: return ops.dashedPolyline;
    case ObjKindRectangle: return ops.dashedRectangle;
    case ObjKindPolygon: return ops.dashedRoundedRectangle;
    case ObjKindEllipse: return ops.dashedEllipse;
    case ObjKindBezierPath: return ops.dashedBezierPath;
    default: return nullptr;
  }
}

// Whether an element of the object carries a dash entry.
bool hasDashableElements(Handle object) {
  const int32_t n = objCheckedCount(object);
  const int16_t kind = objKindOf(object);
  if (n <= 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    const void* e = objGetElement(object, i);
    const StrokeAttributes* s = nullptr;
    if (objIsPointKind(kind)) s = &static_cast<const PointElement*>(e)->stroke;
    else if (objIsArcKindCode(kind)) s = &static_cast<const ArcElement*>(e)->stroke;
    else if (kind == ObjKindBezierPath) s = &static_cast<const PathSegment*>(e)->stroke;
    if (s && s->dashId != kNoDash && s->penId != kNotStroked) return true;
  }
  return false;
}

}  // namespace

EpsExportSettings* epsGetExportSettings() { return &gSettings; }

std::string epsToAnsi(const char16_t* text, size_t maxBytes) {
  std::string out;
  if (!text) return out;
  // The converter counts its room in units of the 16-bit text: room for all
  // of it, then the cut.
  const size_t n = std::char_traits<char16_t>::length(text);
  std::vector<char> buffer(2 * n + 4, 0);
  wstrToAnsi(text, buffer.data(), buffer.size());
  out.assign(buffer.data());
  if (out.size() > maxBytes) out.resize(maxBytes);
  return out;
}

void epsAppendReal(double value, char* buffer, bool blank) { strAppendReal(value, buffer, blank, 3); }

void epsResetStateCaches(EpsWriter* w, float lineWidth, float firstDash) {
  w->fillColour.cmyk[0] = -1.0f;
  w->strokeColour.cmyk[0] = -1.0f;
  w->lineCap = w->lineJoin = w->miterLimit = 65535;
  w->strokeOverprint = w->fillOverprint = 255;
  w->lineWidth = lineWidth;
  w->dash[0] = firstDash;
}

// ---- the writer record ----

Result epsNewWriter(EpsWriter** out, double scale, uint16_t formatCode, HWND document) {
  if (!out) return resBadArgument;
  *out = nullptr;
  if (formatCode != kEpsFormatCode) return resBadArgument;
  auto* w = new (std::nothrow) EpsWriter{};
  if (!w) return resOutOfMemory;
  w->document = document;
  w->scale = scale;
  AttributeTableSet source{};
  docGetTables(document, &source);
  if (!tblCopyTableSet(&source, &w->tables)) {
    delete w;
    return resOutOfMemory;
  }
  const Result r = epsInitWriter(w);
  if (r != resOk) {
    epsDisposeWriter(w, formatCode);
    return r;
  }
  *out = w;
  return resOk;
}

Result epsInitWriter(EpsWriter* w) {
  if (!w) return resBadArgument;
  Handle record = nullptr;
  docGetPrinterRecord(w->document, &record);
  // A document without a page set-up is given the default printer's.
  if (!record) {
    if (const Result r = docSetUpPrinter(w->document); r != resOk) return r;
    docGetPrinterRecord(w->document, &record);
  }
  PageInfo info{};
  const Result page = prnGetPageInfo(record, &info);
  if (page != resOk) return page;
  w->settings = gSettings;
  w->settings.formatGeneration = 0;
  w->scale = kOutputScale;
  w->decimalPoint = '.';
  w->formatCode = kEpsFormatCode;
  w->passCount = 1;
  w->useWriterFillPreamble = 1;
  w->ai5Layers = 1;
  epsResetStateCaches(w, -1.0f, -512.0f);
  w->offsetX = w->settings.pageOffsetX;
  w->offsetY = w->settings.pageOffsetY;
  EpsOperations& o = w->ops;
  o = EpsOperations{};
  o.header = epsWriteHeader;
  o.trailer = epsWriteTrailer;
  o.beginGroup = beginGroup;
  o.endGroup = endGroup;
  o.beginLayer = epsBeginLayer;
  o.endLayer = epsEndLayer;
  o.objectState = epsWriteObjectState;
  o.fillPreamble = epsWriteFillPreamble;
  o.polylineOutline = epsPathPolyline;
  o.ellipseOutline = epsPathEllipse;
  o.bezierOutline = epsPathBezier;
  o.polyline = epsWritePolyline;
  o.rectangle = epsWriteRectangleAsGroup;
  o.roundedRectangle = epsWriteRectangleAsGroup;
  o.ellipse = epsWriteEllipse;
  o.bezierPath = epsWriteBezierPath;
  o.text = epsWriteTextObject;
  o.textLines = epsWriteTextLines;
  o.frameRectangle = epsPathRectangle;
  o.frameOval = epsPathOval;
  o.raster = epsWriteRaster;
  o.dashedPolyline = epsWriteDashedPolyline;
  o.dashedRectangle = epsWriteDashedRectangleAsGroup;
  o.dashedRoundedRectangle = epsWriteDashedRectangleAsGroup;
  o.dashedEllipse = epsWriteDashedEllipse;
  o.dashedBezierPath = epsWriteDashedBezierPath;
  o.arcPiece = epsWriteArcPieces;
  o.lineSegment = epsWriteLineSegment;
  o.curveSegment = epsWriteCurveSegment;
  o.arrowTriangle = epsFillTriangle;
  o.dot = epsFillDot;
  (void)noOp;
  return resOk;
}

void epsDisposeWriter(EpsWriter* w, uint16_t) {
  if (!w) return;
  tblFreeTableSet(&w->tables);
  delete w;
}

// ---- the walk ----

Result epsWriteLayers(EpsWriter* w) {
  Handle layers = nullptr;
  docGetLayerList(w->document, &layers);
  for (uint16_t pass = 1; pass <= w->passCount; ++pass) {
    w->currentPass = pass;
    if (w->ops.beforePass) {
      const Result r = w->ops.beforePass(w);
      if (r != resOk) return r;
    }
    int guard = 0;
    for (Handle h = objListLast(layers); h && guard < (1 << 20); h = objRecord(h)->previous, ++guard) {
      const auto* layer = objAs<LayerObject>(h);
      if (objKindOf(h) != ObjKindLayer || isSpecial(&layer->base)) continue;
      bool listed = false;
      for (const auto& name : w->layerNames)
        if (wstrCompareN(name.c_str(), layer->name, kLayerNameLength) == 0) listed = true;
      if (!listed) continue;
      w->currentLayer = h;
      EpsDocOp begin = w->ai5Layers == 1 ? w->ops.beginLayer : w->ops.beginGroup;
      EpsDocOp end = w->ai5Layers == 1 ? w->ops.endLayer : w->ops.endGroup;
      Result r = begin ? begin(w) : resOk;
      if (r == resOk) r = epsWriteObjectList(w, layer->base.firstChild);
      if (r == resOk && end) r = end(w);
      if (r != resOk) return r;
    }
  }
  return resOk;
}

Result epsWriteObjectList(EpsWriter* w, Handle listHead) {
  if (!listHead) return resOk;
  int guard = 0;
  for (Handle h = objListLast(listHead); h && guard < (1 << 26); h = objRecord(h)->previous, ++guard) {
    const GraphicObject* o = objRecord(h);
    if (!isSpecial(o)) {
      w->afterObjectEnabled = 1;
      Result r = resOk;
      if (w->ops.beforeObject) r = w->ops.beforeObject(w, h);
      if (r == resOk && w->ops.objectCheck) r = w->ops.objectCheck(w, h);
      if (r == resOk && o->kind == ObjKindGroup) {
        w->currentObject = h;
        if (w->ops.beginGroup) r = w->ops.beginGroup(w);
        if (r == resOk) r = epsWriteObjectList(w, o->firstChild);
        w->currentObject = h;
        if (r == resOk && w->ops.endGroup) r = w->ops.endGroup(w);
      } else if (r == resOk) {
        r = epsWriteObject(w, h);
      }
      if (r == resOk && w->ops.objectDone) r = w->ops.objectDone(w, h);
      if (r == resOk && w->afterObjectEnabled && w->ops.afterObject) r = w->ops.afterObject(w, h);
      if (r != resOk) return r;
    }
    if (h == listHead) break;
  }
  return resOk;
}

Result epsWriteDashedElements(EpsWriter* w, Handle object) {
  if (!hasDashableElements(object)) return resOk;
  EpsObjectOp op = dashedSlot(w->ops, objKindOf(object));
  if (!op) return resOk;
  w->inDashedStroke = 1;
  const Result r = op(w, object);
  w->inDashedStroke = 0;
  return r;
}

Result epsWriteObject(EpsWriter* w, Handle object) {
  const GraphicObject* o = objRecord(object);
  if (!o || isSpecial(o)) return resOk;
  w->currentObject = object;
  Result r = w->ops.objectState ? w->ops.objectState(w, object) : resOk;
  if (r == resOk) r = epsWriteDashedElements(w, object);
  bool draw = true;
  if (r == resOk && (o->attachments != 0 || objGetFillKind(object) != kFillNone) && w->ops.fillPreamble)
    r = w->ops.fillPreamble(w, object, &draw);
  if (r != resOk || !draw) return r;
  w->currentObject = object;
  switch (o->kind) {
    case ObjKindInternalThread:
    case ObjKindExternalThread:
      return epsWriteArcObject(w, object);
    case ObjKindTextBox:
      if (w->ops.textBox) return w->ops.textBox(w, object);
      return epsWriteObjectList(w, o->firstChild);
    default: {
      EpsObjectOp op = kindSlot(w->ops, o->kind);
      return op ? op(w, object) : resOk;
    }
  }
}

// ---- output ----

Result epsWriteRaw(EpsWriter* w, const char* bytes, int32_t length) {
  if (!bytes) return resBadArgument;
  if (length < 0) length = static_cast<int32_t>(std::strlen(bytes));
  if (length == 0) return resOk;
  if (appGetFlags() & kAppFlagPrinting) {
    Handle record = nullptr;
    docGetPrinterRecord(w->document, &record);
    return prnPassThrough(record, bytes, length);
  }
  if (!w->stream) return resBadArgument;
  return fsWrite(w->stream, bytes, length);
}

Result epsWriteLine(EpsWriter* w, const char* text, const char* suffix) {
  char line[kLineBuffer + 8];
  const size_t t = text ? std::strlen(text) : 0, s = suffix ? std::strlen(suffix) : 0;
  const char* end = strGetLineEnd();
  const size_t e = end ? std::strlen(end) : 0;
  if (t + s + e > kLineBuffer) {
    // A longer line goes out in its parts rather than being cut.
    Result r = text ? epsWriteRaw(w, text, static_cast<int32_t>(t)) : resOk;
    if (r == resOk && suffix) r = epsWriteRaw(w, suffix, static_cast<int32_t>(s));
    if (r == resOk && end) r = epsWriteRaw(w, end, static_cast<int32_t>(e));
    return r;
  }
  line[0] = 0;
  if (text) std::memcpy(line, text, t + 1);
  if (suffix) std::memcpy(line + t, suffix, s + 1);
  strAppendLineEnd(line);
  return epsWriteRaw(w, line, -1);
}

Result epsWriteOperator(EpsWriter* w, const char* op, const char* operands, bool join) {
  if (!join || !operands) return epsWriteLine(w, op, nullptr);
  std::string line(operands);
  line += op;
  return epsWriteLine(w, line.c_str(), nullptr);
}

// ---- numbers ----

void epsMapPoint(const EpsWriter* w, WorldPoint* point) {
  point->x = static_cast<float>(point->x * w->scale + w->offsetX);
  point->y = static_cast<float>(point->y * w->scale + w->offsetY);
}

void epsAppendPoint(const EpsWriter* w, WorldPoint point, bool blank, char* buffer) {
  epsMapPoint(w, &point);
  epsAppendReal(point.x, buffer, blank);
  epsAppendReal(point.y, buffer, true);
}

Result epsWriteMoveTo(EpsWriter* w, WorldPoint point, char* buffer) {
  buffer[0] = 0;
  epsAppendPoint(w, point, false, buffer);
  return epsWriteLine(w, buffer, " m");
}

// ---- string literals ----

namespace {

// Appends the escaped form of one byte.
size_t escapeByte(unsigned char c, char* out) {
  if (c < 32 || c >= 127) {
    out[0] = '\\';
    out[1] = static_cast<char>('0' + ((c >> 6) & 7));
    out[2] = static_cast<char>('0' + ((c >> 3) & 7));
    out[3] = static_cast<char>('0' + (c & 7));
    return 4;
  }
  size_t n = 0;
  if (c == '(' || c == ')' || c == '\\') out[n++] = '\\';
  out[n++] = static_cast<char>(c);
  return n;
}

}  // namespace

void epsFormatStringFit(const char* text, char* out, size_t maxBytes) {
  size_t n = 0;
  out[n++] = '(';
  for (size_t i = 0; text && text[i] && i < 255; ++i) {
    char piece[4];
    const size_t k = escapeByte(static_cast<unsigned char>(text[i]), piece);
    if (n + k + 1 > maxBytes) break;  // room for the closing parenthesis
    std::memcpy(out + n, piece, k);
    n += k;
  }
  out[n++] = ')';
  out[n] = 0;
}

void epsFormatString(const char* text, char* out) {
  size_t n = 0;
  out[n++] = '(';
  for (size_t i = 0; text && text[i] && i < 255; ++i) n += escapeByte(static_cast<unsigned char>(text[i]), out + n);
  out[n++] = ')';
  out[n] = 0;
}

int epsFormatLongString(const char* text, size_t length, char* out, size_t outSize) {
  // Each line holds at most 251 bytes of the literal, so that an operator after
  // it still fits a line of 256 with its line end; a backslash before the line
  // end joins the lines into one literal.
  constexpr size_t kLine = 251;
  const char* end = strGetLineEnd();
  const size_t e = end ? std::strlen(end) : 0;
  size_t n = 0, column = 0;
  int lines = 1;
  auto put = [&](const char* s, size_t k) {
    if (n + k + 1 > outSize) return false;
    std::memcpy(out + n, s, k);
    n += k;
    return true;
  };
  if (!put("(", 1)) return 0;
  column = 1;
  for (size_t i = 0; i < length; ++i) {
    char piece[4];
    const size_t k = escapeByte(static_cast<unsigned char>(text[i]), piece);
    if (column + k + 1 > kLine) {  // room for the continuing backslash
      if (!put("\\", 1) || !put(end, e)) return 0;
      column = 0;
      ++lines;
    }
    if (!put(piece, k)) return 0;
    column += k;
  }
  if (column + 1 > kLine) {
    if (!put("\\", 1) || !put(end, e)) return 0;
    ++lines;
  }
  if (!put(")", 1)) return 0;
  out[n] = 0;
  return lines;
}

// ---- the whole document ----


namespace {

constexpr double kPageMargin = 36;  // points around a drawing placed on a page

// The sheet of the document's page set-up in points (A4 without one).
void sheetSize(const EpsWriter* w, double* width, double* height) {
  *width = 595;
  *height = 842;
  Handle record = nullptr;
  docGetPrinterRecord(w->document, &record);
  PageInfo info{};
  if (!record || prnGetPageInfo(record, &info) != resOk) return;
  const double pw = info.paper[3] - info.paper[1], ph = info.paper[2] - info.paper[0];
  if (pw > 2 * kPageMargin && ph > 2 * kPageMargin) *width = pw, *height = ph;
}

// A PostScript document of one page around the EPS: the drawing centred on
// the sheet, made smaller where it would not fit inside the margins.
Result writePageStart(EpsWriter* w) {
  double box[4];
  epsDrawnBox(w, box);
  double pw = 0, ph = 0;
  sheetSize(w, &pw, &ph);
  const double bw = std::max(box[2] - box[0], 1.0), bh = std::max(box[3] - box[1], 1.0);
  const double fit = std::min({1.0, (pw - 2 * kPageMargin) / bw, (ph - 2 * kPageMargin) / bh});
  const double tx = (pw - bw * fit) / 2 - box[0] * fit, ty = (ph - bh * fit) / 2 - box[1] * fit;
  char line[256];
  Result r = epsWriteLine(w, "%!PS-Adobe-3.0", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%Creator: TAVRO DyoDraw(TM)", nullptr);
  std::snprintf(line, sizeof line, "%%%%BoundingBox: 0 0 %ld %ld", std::lround(pw), std::lround(ph));
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%Pages: 1", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%EndComments", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%Page: 1 1", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%BeginPageSetup", nullptr);
  std::snprintf(line, sizeof line, "<< /PageSize [%ld %ld] >> setpagedevice", std::lround(pw), std::lround(ph));
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%EndPageSetup", nullptr);
  // The usual set-up for a placed EPS: its own save, showpage of no effect.
  if (r == resOk) r = epsWriteLine(w, "/_DyoPage save def /showpage {} def", nullptr);
  char number[64] = {};
  epsAppendReal(tx, number, false);
  epsAppendReal(ty, number, true);
  std::snprintf(line, sizeof line, "%s translate", number);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  number[0] = 0;
  epsAppendReal(fit, number, false);
  epsAppendReal(fit, number, true);
  std::snprintf(line, sizeof line, "%s scale", number);
  if (r == resOk) r = epsWriteLine(w, line, nullptr);
  return r;
}

Result writePageEnd(EpsWriter* w) {
  Result r = epsWriteLine(w, "_DyoPage restore", nullptr);
  if (r == resOk) r = epsWriteLine(w, "showpage", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%Trailer", nullptr);
  if (r == resOk) r = epsWriteLine(w, "%%EOF", nullptr);
  return r;
}

// The export: a plain EPS into a file, enclosed where it goes into a print
// job or onto the page of a PostScript document (`asPage`).
Result exportDocument(FileStream* stream, FileStream* fileRecord, HWND document, uint16_t formatCode, double scale,
                      bool asPage) {
  const char savedPoint = strGetDecimalSeparator();
  const int16_t savedMode = strGetLineEndMode();
  strSetLineEndMode(kLineEndCRLF, savedPoint);
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  if (!layers) {
    strSetLineEndMode(savedMode, savedPoint);
    return resOk;
  }
  EpsWriter* w = nullptr;
  Result result = epsNewWriter(&w, scale, formatCode, document);
  bool buffered = false;
  if (result == resOk) {
    strSetDecimalSeparator(static_cast<char>(w->decimalPoint));
    w->stream = stream;
    w->fileRecord = fileRecord;
    w->embedded = asPage || (appGetFlags() & kAppFlagPrinting) != 0;
    if (stream) {
      result = fsBeginBuffering(stream, kStreamBuffer, kBufferForWriting);
      buffered = result == resOk;
    }
  }
  if (result == resOk) {
    // The printable layers that are not special, from the last to the first.
    Handle names = nullptr;
    result = layBuildNameList(layers, &names, 2);
    if (result == resOk) {
      const auto* e = memHandleAs<LayerNameEntry>(names);
      const size_t n = names ? memGetHandleSize(names) / sizeof(LayerNameEntry) : 0;
      for (size_t i = 0; i < n; ++i)
        w->layerNames.emplace_back(e[i].name, wstrLength(e[i].name) < kLayerNameLength ? wstrLength(e[i].name)
                                                                                      : kLayerNameLength);
      memDisposeHandle(names);
    }
  }
  if (result == resOk) result = epsCollectTextFonts(w, &w->fontList);
  if (result == resOk && asPage) result = writePageStart(w);
  if (result == resOk && w->ops.header) result = w->ops.header(w);
  if (result == resOk) result = epsWriteLayers(w);
  if (result == resOk && w->ops.trailer) result = w->ops.trailer(w);
  if (result == resOk && asPage) result = writePageEnd(w);
  // Flushing gives the result only when nothing failed before it.
  if (stream && buffered && !(appGetFlags() & kAppFlagPrinting)) {
    const Result flushed = fsFlushBuffer(stream);
    if (result == resOk) result = flushed;
  }
  if (buffered) fsEndBuffering(stream);
  if (w) {
    if (w->fontList) {
      fntClearFontList(w->fontList);  // frees the list too
    }
    epsDisposeWriter(w, formatCode);
  }
  strSetLineEndMode(savedMode, savedPoint);
  strSetDecimalSeparator(savedPoint);
  return result;
}

}  // namespace

Result epsExportDocument(FileStream* stream, FileStream* fileRecord, HWND document, uint16_t formatCode,
                         double scale) {
  return exportDocument(stream, fileRecord, document, formatCode, scale, false);
}

Result epsExportPostScriptDocument(FileStream* stream, FileStream* fileRecord, HWND document) {
  if (!stream) return resBadArgument;
  return exportDocument(stream, fileRecord, document, kEpsFormatCode, 1.0, true);
}
