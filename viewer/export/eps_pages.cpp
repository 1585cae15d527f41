// Page printing: the page rectangle, the grid of pages a view needs and the
// offset of each, and the output of one page, as PostScript straight into the
// job on a printer that takes it, through the renderer elsewhere.

#include <cmath>
#include <cstring>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/export/eps_internal.h"
#include "viewer/model/list.h"
#include "viewer/port/printer.h"
#include "viewer/render/render.h"
#include "viewer/requests/api_attributes.h"

namespace {

constexpr double kPtPerMm = 2.8346457;
constexpr double kMmPerPt = 0.35277778;
constexpr double kInchPerMm = 0.03937008;

// The page of the document's page set-up; a document without one is given
// the default printer's (false when there is no printer either).
bool pageInfo(HWND document, PageInfo* info) {
  Handle record = nullptr;
  docGetPrinterRecord(document, &record);
  if (!record && docSetUpPrinter(document) == resOk) docGetPrinterRecord(document, &record);
  return record && prnGetPageInfo(record, info) == resOk;
}

// Whether the layer chain carries attribute changes a client made through the API.
bool hasApiOverrides(HWND document) {
  Handle layers = nullptr;
  docGetLayerList(document, &layers);
  return reqHasApiOverrides(layers);
}

}  // namespace

int epsReturnZero() { return 0; }

void epsGetPageRect(HWND document, int32_t rect[4]) {
  std::memset(rect, 0, 4 * sizeof(int32_t));
  PageInfo info{};
  if (pageInfo(document, &info)) std::memcpy(rect, info.page, 4 * sizeof(int32_t));
}

int16_t epsCountPages(HWND document, int16_t* across, int16_t* down) {
  ViewRecord view{};
  docGetViewRect(document, &view);
  int32_t rect[4];
  epsGetPageRect(document, rect);
  const double W = view.pageWidth * kPtPerMm, H = view.pageHeight * kPtPerMm;
  const double ox = view.overlapX * kPtPerMm, oy = view.overlapY * kPtPerMm;
  const double pw = rect[3], ph = rect[2];
  // A page no larger than its overlap would never advance: one page then.
  const double a = pw - ox > 0 ? std::floor((W - ox) / (pw - ox)) + 1 : 1;
  const double d = ph - oy > 0 ? std::floor((H - oy) / (ph - oy)) + 1 : 1;
  auto clamp = [](double v) { return static_cast<int16_t>(v < 1 ? 1 : v > 32767 ? 32767 : v); };
  *across = clamp(a);
  *down = clamp(d);
  const int32_t count = static_cast<int32_t>(*across) * *down;
  return static_cast<int16_t>(count > 32767 ? 32767 : count);
}

void epsGetPageOrigin(HWND document, int16_t page, int16_t* x, int16_t* y, const int32_t rect[4]) {
  int16_t across = 1, down = 1;
  epsCountPages(document, &across, &down);
  ViewRecord view{};
  docGetViewRect(document, &view);
  const double H = view.pageHeight * kPtPerMm;
  const double ox = view.overlapX * kPtPerMm, oy = view.overlapY * kPtPerMm;
  const int32_t n = page < 1 ? 0 : page - 1;
  const int32_t row = n / across + 1, column = n - (row - 1) * across;
  *x = static_cast<int16_t>(std::trunc(column * (rect[3] - ox)));
  *y = static_cast<int16_t>(std::trunc(H - (row - 1) * (rect[2] - oy)));
}

Result epsPrintPostScript(HWND document, const float offsets[2]) {
  EpsExportSettings* s = epsGetExportSettings();
  s->pageOffsetX = offsets[0];
  s->pageOffsetY = offsets[1];
  FileStream* file = nullptr;
  docGetFileStream(document, &file);
  return epsExportDocument(nullptr, file, document, kEpsFormatCode, 1.0);
}

Result epsPrintPage(HWND document, int16_t page) {
  PageInfo info{};
  // Without a page and without a printer to take one from, nothing can be printed: said so.
  if (!pageInfo(document, &info)) return resPrinterProblem;
  int32_t rect[4];
  epsGetPageRect(document, rect);
  int16_t x = 0, y = 0;
  epsGetPageOrigin(document, page, &x, &y, rect);
  if (info.postScript == 1 && !hasApiOverrides(document)) {
    const float offsets[2] = {static_cast<float>(x), static_cast<float>(y)};
    return epsPrintPostScript(document, offsets);
  }
  ViewRecord saved{};
  docGetViewRect(document, &saved);
  ViewRecord view = saved;
  view.originX = static_cast<float>(x * kMmPerPt);
  view.originY = static_cast<float>(y * kMmPerPt);
  view.scale = static_cast<float>(info.scale * 0.01 * info.dpiX * kInchPerMm);
  view.displayOptions |= 1;
  docSetViewRect(document, &view);
  docApplyViewToState(document);
  const int32_t all[4] = {-32000, -32000, 32000, 32000};
  appSetDrawClipRect(all);
  rndDrawDocument(document);
  docSetViewRect(document, &saved);
  docApplyViewToState(document);
  return resOk;
}
