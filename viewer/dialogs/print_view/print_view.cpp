// The print job of a view: printer and orientation, the scale, the header and
// footer bands, the page output, and the document put back as it was.

#include "viewer/dialogs/print_view/print_view.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "viewer/appstate/viewer_state.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/doc/document.h"
#include "viewer/export/eps.h"
#include "viewer/model/bounds.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/move.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_text.h"
#include "viewer/port/printer.h"
#include "viewer/text/text_objects.h"

namespace {

constexpr uint32_t kAppFlagPrinting = 0x100;
constexpr uint32_t kAppFlagDeleting = 0x1000;
constexpr double kMmPerPt = 25.4 / 72.0;

uint32_t word(const uint8_t* r, size_t at) {
  return r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (static_cast<uint32_t>(r[at + 3]) << 24);
}
uint16_t half(const uint8_t* r, size_t at) { return static_cast<uint16_t>(r[at] | (r[at + 1] << 8)); }
float real(const uint8_t* r, size_t at) {
  const uint32_t w = word(r, at);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
void text16(const uint8_t* r, size_t at, char16_t* out, int units) {
  for (int i = 0; i < units; ++i) out[i] = half(r, at + 2 * i);
  out[units - 1] = 0;  // a text that fills its field ends there
}
void format(const uint8_t* r, size_t at, TextBlockFormat* f) {
  text16(r, at, f->faceName, 64);
  f->size = static_cast<int16_t>(half(r, at + 128));
  f->style = half(r, at + 130);
  f->alignment = static_cast<int16_t>(half(r, at + 132));
  f->reserved = 0;
}

WorldRect emptyRect() { return WorldRect{1e31f, 1e31f, -1e31f, -1e31f}; }

// Text attributes of a band: the defaults with the format's face, style and size.
Handle newBandText(HWND document, const char16_t* text, const TextBlockFormat& f, double scale, double x, double y) {
  (void)document;
  Handle object = nullptr;
  if (memNewHandleClear(&object, sizeof(TextObject)) != resOk) return nullptr;
  auto* t = objAs<TextObject>(object);
  t->base.kind = ObjKindText;
  t->position = Point3{static_cast<float>(x), static_cast<float>(y), 0};
  geoIdentityMatrix3(&t->transform.m3);
  TextAttributes a{};
  txtInitTextAttributes(&a);
  a.styleId = kUnsetId;
  const uint16_t id = fntGetFontId(f.faceName);
  a.format.fontId = id == kNewFontId ? fntGetDefaultFontId() : id;
  a.format.styleBits = f.style;
  a.format.size = static_cast<float>(f.size / scale);
  const int16_t anchors[3] = {0, 1, -1};
  const uint16_t alignments[3] = {1, 4, 2};
  const int which = f.alignment >= 0 && f.alignment <= 2 ? f.alignment : 0;
  a.alignment = alignments[which];
  TextBox none{0, 0, 0, 0};
  TextRecord* record = nullptr;
  if (txtNewTextFromString(&record, &none, txtTextObjectHook, &a, nullptr) != resOk) {
    memDisposeHandle(object);
    return nullptr;
  }
  txtAppendCharacters(record, text, static_cast<int32_t>(wstrLength(text)), &a);
  txtLayoutText(record);
  t->text = record->handle;
  TextObjectFields fields{};
  fields.hAnchor = anchors[which];
  fields.vAnchor = 4;
  fields.boxFitsText = 1;
  fields.backgroundColour.model = kColourModelUnset;
  fields.frameWidth = -256.0f;
  txtSetObjectFields(object, &fields);
  txtStoreTextBox(record, object);
  objUpdateBounds(object);
  return object;
}

void moveDrawing(HWND document, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  for (Handle l = layers; l; l = objRecord(l)->next)
    objMoveList(objRecord(l)->firstChild, dx, dy, 0, false, document, kMoveGeometry | kMoveFillPoints);
}

size_t layerCount(Handle layers) {
  size_t n = 0;
  for (Handle l = layers; l; l = objRecord(l)->next) ++n;
  return n;
}

}  // namespace

bool prnReadPrintRequest(const uint8_t* r, size_t size, PrintRequest* out) {
  if (!r || size < kPrintRequestSize || !out) return false;
  *out = PrintRequest{};
  for (int i = 0; i < 4; ++i) out->area[i] = static_cast<int32_t>(word(r, 4 + 4 * i));
  out->view = hwndFromWire(word(r, 28));
  text16(r, 60, out->header, kPrintTextUnits);
  text16(r, 572, out->footer, kPrintTextUnits);
  format(r, 1084, &out->headerFormat);
  format(r, 1220, &out->footerFormat);
  out->minHeader = real(r, 1356);
  out->minFooter = real(r, 1360);
  out->headerOffset = real(r, 1364);
  out->footerOffset = real(r, 1368);
  out->scale = real(r, 1372);
  out->areaGiven = word(r, 1376);
  out->fixedScale = word(r, 1380);
  out->orientation = half(r, 1384);
  return true;
}

double prnMeasureBand(const PrintRequest* request, bool header) {
  const TextBlockFormat& f = header ? request->headerFormat : request->footerFormat;
  FontSpec saved{};
  gpGetFontSpec(&saved);
  const uint16_t id = fntGetFontId(f.faceName);
  gpSetTextFont(id == kNewFontId ? fntGetDefaultFontId() : id, f.size, f.style);
  float metrics[3] = {};
  const bool got = fntGetPortFontMetrics(metrics);
  gpSetFontSpec(&saved);
  const double scale = geoGetDeviceScale();
  const double height = got && scale > 0 ? (metrics[0] + metrics[1]) / scale : 0.0;
  return height + (header ? request->headerOffset : request->footerOffset);
}

double prnBandHeight(const PrintRequest* request, bool header) {
  if (!(header ? request->header[0] : request->footer[0])) return 0.0;
  return std::max<double>(prnMeasureBand(request, header), header ? request->minHeader : request->minFooter);
}

void prnGetPrintBounds(const PrintRequest* request, WorldRect* out) {
  Handle layers = nullptr;
  docGetLayerList(request->view, &layers);
  const AttributeTableSet* tables = docTablesOf(request->view);
  objListBounds(tables, layers, kBoundsWidened);
  Box3 box{};
  objGetDocumentBoundingBox(layers, &box, 0);
  objListBounds(tables, layers, kBoundsPlain);
  *out = box.xMin <= box.xMax ? WorldRect{box.yMin, box.xMin, box.yMax, box.xMax} : emptyRect();
}

double prnFitScale(double pageWidth, double pageHeight, const WorldRect& b, double header, double footer) {
  const double sw = pageWidth / (b.xMax - b.xMin), sh = (pageHeight - header - footer) / (b.yMax - b.yMin);
  double s = std::floor(std::min(sw, sh) * 100.0 + 1e-9) / 100.0;
  if (!std::isfinite(s) || b.xMax <= b.xMin || b.yMax <= b.yMin) return 1.0;  // nothing to fit: 100 %
  if (s < 0.01) s = 0.01;  // more than a hundred pages' worth: 1 %
  return s;
}

void prnExpandPlaceholders(const PrintRequest* request, char16_t* text, size_t capacity) {
  if (!text || capacity == 0) return;
  std::u16string out;
  out.reserve(kPlaceholderBuffer);
  auto append = [&](const char16_t* s, size_t n) {
    const size_t room = kPlaceholderBuffer - 1 - out.size();
    out.append(s, std::min(n, room));
  };
  const char16_t* p = text;
  const char16_t* dollar = std::char_traits<char16_t>::find(p, std::char_traits<char16_t>::length(p), u'$');
  append(p, dollar ? static_cast<size_t>(dollar - p) : wstrLength(p));
  p = dollar ? dollar + 1 : p + wstrLength(p);
  FileStream* file = nullptr;
  docGetFileStream(request->view, &file);
  while (*p) {
    char16_t value[kStreamPathChars + 8] = {};
    bool keyword = true;
    if (!std::char_traits<char16_t>::compare(p, u"PATH", 4) && wstrLength(p) >= 4) {
      if (file) fsGetFilePath(file, value);
    } else if (!std::char_traits<char16_t>::compare(p, u"NAME", 4) && wstrLength(p) >= 4) {
      if (file) fsGetFileName(file, value);
    } else if (!std::char_traits<char16_t>::compare(p, u"DATE", 4) && wstrLength(p) >= 4) {
      sysFormatDate(value);
    } else if (!std::char_traits<char16_t>::compare(p, u"TIME", 4) && wstrLength(p) >= 4) {
      sysFormatTime(value, false);
    } else {
      keyword = false;
    }
    if (keyword) {
      append(value, wstrLength(value));
      p += 4;
    }
    const size_t rest = wstrLength(p);
    dollar = std::char_traits<char16_t>::find(p, rest, u'$');
    append(p, dollar ? static_cast<size_t>(dollar - p) : rest);
    p = dollar ? dollar + 1 : p + rest;
  }
  const size_t n = std::min(out.size(), capacity - 1);
  std::memcpy(text, out.data(), n * sizeof(char16_t));
  text[n] = 0;
}

Handle prnAddHeaderFooter(PrintRequest* request, double header, double footer, double s) {
  if (!request->header[0] && !request->footer[0]) return nullptr;
  HWND document = request->view;
  Handle layer = layNew(document, kHeaderFooterLayer);
  if (!layer) return nullptr;
  objAs<LayerObject>(layer)->visible = 1;
  objAs<LayerObject>(layer)->printable = 1;
  ViewRecord view{};
  docGetViewRect(document, &view);
  for (int band = 0; band < 2; ++band) {
    char16_t text[kPrintTextUnits];
    std::memcpy(text, band == 0 ? request->header : request->footer, sizeof text);
    if (!text[0]) continue;
    prnExpandPlaceholders(request, text, kPrintTextUnits);
    const TextBlockFormat& f = band == 0 ? request->headerFormat : request->footerFormat;
    const double x = f.alignment == 1 ? view.pageWidth * 0.5 : f.alignment == 2 ? view.pageWidth : 0.0;
    const double y = band == 0 ? view.pageHeight + (request->headerOffset - header) / s
                               : (footer - request->footerOffset) / s;
    Handle object = newBandText(document, text, f, s, x, y);
    if (object) layAddObject(document, object, layer);
  }
  return layer;
}

void prnSwapLayerPrintFlags(Handle layers, bool before, uint8_t* keptLocks, size_t count) {
  size_t i = 0;
  for (Handle l = layers; l; l = objRecord(l)->next, ++i) {
    auto* layer = objAs<LayerObject>(l);
    if (objKindOf(l) != ObjKindLayer) continue;
    if (before) {
      if (keptLocks && i < count) keptLocks[i] = layer->locked;
      layer->locked = layer->printable;
      layer->printable = layer->visible;
    } else {
      layer->printable = layer->locked;
      // the user's locks come back as they were
      layer->locked = keptLocks && i < count ? keptLocks[i] : 0;
    }
  }
}

Result prnPrintPages(HWND view, int16_t first, int16_t last) {
  Handle record = nullptr;
  docGetPrinterRecord(view, &record);
  Result result = resOk;
  for (int16_t page = first; page <= last && page > 0; ++page) {
    if (prnStartPage(record) == resOk) {
      const Result r = epsPrintPage(view, page);
      if (result == resOk) result = r;
    }
    prnEndPage(record);
  }
  return result;
}

Result prnOutputPages(PrintRequest* request, Handle record) {
  int16_t across = 1, down = 1;
  const int16_t count = epsCountPages(request->view, &across, &down);
  appSetFlagBits(kAppFlagPrinting);
  Result result = prnBeginPagePort(record);
  if (result == resOk) {
    result = prnStartDocument(record);
    if (result == resOk) {
      result = prnPrintPages(request->view, 1, count);
      const Result end = prnEndDocument(record);
      if (result == resOk) result = end;
    }
    prnEndPagePort(record);
  }
  appClearFlagBits(kAppFlagPrinting);
  return result;
}

Result prnPrintView(PrintRequest* request, Handle record) {
  HWND document = request->view;
  PageInfo info{};
  Result r = prnGetPageInfo(record, &info);
  if (r != resOk) return r;
  const double p = prnGetScale(record) / 100.0;
  const double pageW = std::round(info.page[3] * p), pageH = std::round(info.page[2] * p);
  const double header = prnBandHeight(request, true), footer = prnBandHeight(request, false);
  WorldRect bounds{};
  if (request->areaGiven) {
    const DeviceRect area{request->area[0], request->area[1], request->area[2], request->area[3]};
    geoDeviceToWorldRect(&area, &bounds);
  } else {
    prnGetPrintBounds(request, &bounds);
  }
  double s = 0;
  if (request->fixedScale) {
    s = request->scale > 0 ? request->scale / 100.0 : p;
  } else {
    s = prnFitScale(pageW * kMmPerPt, pageH * kMmPerPt, bounds, header, footer);
  }
  if (!(s > 0) || !std::isfinite(s)) s = 1.0;
  const bool empty = bounds.xMax < bounds.xMin || bounds.yMax < bounds.yMin;
  const double width = empty ? 0.0 : bounds.xMax - bounds.xMin, height = empty ? 0.0 : bounds.yMax - bounds.yMin;
  ViewRecord saved{};
  docGetViewRect(document, &saved);
  ViewRecord view = saved;
  view.pageWidth = static_cast<float>(width);
  view.pageHeight = static_cast<float>(height + (header + footer) / s);
  docSetViewRect(document, &view);
  docApplyViewToState(document);
  const double dx = empty ? 0.0 : -bounds.xMin, dy = empty ? 0.0 : footer / s - bounds.yMin;
  moveDrawing(document, dx, dy);
  Handle layer = prnAddHeaderFooter(request, header, footer, s);
  const int32_t keptScale = prnGetScale(record);
  prnSetScale(record, static_cast<int32_t>(s * 100.0 + 1e-9));
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  std::vector<uint8_t> locks(layerCount(layers));
  prnSwapLayerPrintFlags(layers, true, locks.data(), locks.size());
  r = prnOutputPages(request, record);
  prnSwapLayerPrintFlags(layers, false, locks.data(), locks.size());
  prnSetScale(record, keptScale);
  moveDrawing(document, -dx, -dy);
  docSetViewRect(document, &saved);
  docApplyViewToState(document);
  if (layer) {
    appSetFlagBits(kAppFlagDeleting);
    layDelete(document, layer);
    appClearFlagBits(kAppFlagDeleting);
  }
  return r;
}

int32_t prnPrintViewRequest(const uint8_t* record, size_t size) {
  PrintRequest request{};
  if (!prnReadPrintRequest(record, size, &request)) return -1;
  if (!vwIsLiveWindow(request.view)) return -1;
  Handle printer = nullptr;
  const Result chosen = appGetViewerState()->useDefaultPrinter ? prnNewPrinterRecord(&printer)
                                                               : prnNewPrinterRecordByDialog(&printer);
  if (chosen != resOk || !printer) return resOk;
  const Result result = prnPrintViewOn(&request, printer);
  prnDisposePrinterRecord(printer);
  return result;
}

Result prnPrintViewOn(PrintRequest* request, Handle printer) {
  if (!request || !printer || !vwIsLiveWindow(request->view)) return resBadArgument;
  GraphicsPort outer = gpGetPort();
  gpSetPortOfWindow(request->view);
  // The bands are measured in the view's port; a view without one measures in a small off-screen port.
  GraphicsPort own = nullptr;
  if (gpGetPort() == outer) {
    const DeviceRect box{0, 0, 160, 160};
    if (gpNewOffscreenPort(&own, &box, 32) == resOk) gpSetPort(own);
  }
  // The document's own page set-up is kept and comes back after the job.
  Handle kept = nullptr;
  docGetPrinterRecord(request->view, &kept);
  docSetPrinterRecord(request->view, printer);
  prnSetOrientation(printer, request->orientation == 2 ? 2 : 1);
  const Result result = prnPrintView(request, printer);
  docSetPrinterRecord(request->view, kept);
  if (own) {
    gpReleasePort(own);
    gpDisposeOffscreenPort(own);
  } else {
    gpEndPortOfWindow(request->view);
  }
  return result;
}
