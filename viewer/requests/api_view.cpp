#include "viewer/requests/api_view.h"

#include <cmath>
#include <cstring>
#include <string>

#include "viewer/appstate/viewer_state.h"
#include "viewer/base/filestream.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/doc/document.h"
#include "viewer/doc/settings.h"
#include "viewer/docfile/opener.h"
#include "viewer/render/views.h"
#include "viewer/requests/api_attributes.h"
#include "viewer/requests/global_view.h"
#include "viewer/requests/redlining_tools.h"
#include "viewer/requests/reply_writers.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/request_view.h"
#include "viewer/requests/tool_strip.h"

namespace {

std::u16string textAt(const uint8_t* record, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(record[offset + 2 * i] | record[offset + 2 * i + 1] << 8);
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

float floatAt(const uint8_t* record, size_t offset) {
  const uint32_t bits = reqGetWord(record, offset);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

RGBColor16 colourAt(const uint8_t* record, size_t offset) {
  return RGBColor16{static_cast<uint16_t>(reqGetWord(record, offset)), static_cast<uint16_t>(reqGetWord(record, offset + 4)),
                    static_cast<uint16_t>(reqGetWord(record, offset + 8))};
}

int32_t reply(uint8_t* record, int32_t result) {
  reqWriteCommandReply(record);
  return result;
}

}  // namespace

int32_t reqSetViewRectCommand(uint8_t* record) {
  HWND view = reqViewOf(record);
  const DeviceRect rect = reqRequestRect(record);
  if (!view || !reqFitDocumentInView(view, rect)) return 0;
  reqRememberViewRect(view, rect);
  return 1;
}

int32_t reqOpenDocumentCommand(uint8_t* record) {
  const std::u16string path = textAt(record, kCmdOffPath, (kCmdOffKey - kCmdOffPath) / 2);
  if (path.empty()) return -1;
  FileStream* stream = nullptr;
  Result r = fsNewStream(&stream, path.c_str());
  HWND view = nullptr;
  if (r == resOk) {
    // A file that is not there, or a folder or pipe in its place, opens
    // nothing; the opener says why otherwise.
    r = fsCheckReadableFile(stream);
    if (r == resOk) r = dfileOpenFile(stream, true, 0, &view, true);
  }
  if (stream) fsDisposeStream(stream);
  if (r != resOk || !view) return r == resOk ? -1 : (r < 0 ? r : -r);
  if (const ReqRedliningTools& red = reqRedliningTools(); red.loadMarkup) red.loadMarkup(view, path.c_str());
  docShowFills(view);
  DeviceRect rect = reqRequestRect(record);
  if (rect.bottom <= rect.top || rect.right <= rect.left) rndGetViewClientRect(view, false, &rect);
  reqFitDocumentInView(view, rect);
  reqRememberViewRect(view, rect);
  reqPutWord(record, kReqOffView, hwndToWire(view));
  return reply(record, 1);
}

int32_t reqGetViewOriginCommand(uint8_t* record) {
  HWND view = reqViewOf(record);
  ViewRecord v{};
  if (!view || !docGetViewRect(view, &v) || !(v.scale > 0)) return reply(record, -1);
  const Box3 box = reqDocumentExtent(view);
  reqPutWord(record, kCmdOffResult, static_cast<uint32_t>(std::lround((v.originX - box.xMin) * v.scale)));
  reqPutWord(record, kCmdOffResult + 4, static_cast<uint32_t>(std::lround((box.yMax - v.originY) * v.scale)));
  const double base = geoGetDeviceScale();
  reqPutWord(record, kCmdOffResult + 8, static_cast<uint32_t>(std::lround(base > 0 ? 100.0 * v.scale / base : 100.0)));
  return reply(record, 1);
}

int32_t reqGetViewSizeCommand(uint8_t* record) {
  HWND view = reqViewOf(record);
  ViewRecord v{};
  if (!view || !docGetViewRect(view, &v) || !(v.scale > 0)) return reply(record, -1);
  const Box3 box = reqDocumentExtent(view);
  reqPutWord(record, kCmdOffResult, static_cast<uint32_t>(std::lround((box.xMax - box.xMin) * v.scale)));
  reqPutWord(record, kCmdOffResult + 4, static_cast<uint32_t>(std::lround((box.yMax - box.yMin) * v.scale)));
  return reply(record, 1);
}

int32_t reqSetFlagCommand(uint8_t* record) {
  appGetViewerState()->apiFlag = reqGetWord(record, kCmdOffValue) != 0 ? 1 : 0;
  return 1;
}

int32_t reqGetModeFlagCommand(uint8_t* record) { return record[kReqOffToolWord + 1] & 1; }

int32_t reqSetToolCommand(uint8_t* record) {
  const uint32_t tool = reqGetWord(record, kReqOffToolWord);
  const uint32_t mask = reqGetWord(record, kReqOffToolMask);
  const uint32_t flags = reqGetWord(record, kReqOffToolFlags);
  uint32_t set = reqGetWord(record, kReqOffToolSet) & mask & 0x7FFFu;
  if (!(tool & kToolRedlining) && (flags & kToolFlagHideRedlining)) set &= ~kRedliningTools;
  reqPutWord(record, kReqOffToolSet, set);
  return reply(record, 1);
}

int32_t reqSetObjectAttributeCommand(uint8_t* record, uint32_t subCommand) {
  HWND view = reqViewOf(record);
  if (!view) return -1;
  const std::u16string name = textAt(record, kCmdOffKey, kCmdKeyUnits);
  Handle target = reqFindApiTarget(view, reqGetWord(record, kCmdOffValue), name.c_str());
  if (!target) return -1;
  constexpr size_t a = kCmdOffValue + 4;
  Result r = resOk;
  switch (subCommand) {
    case CMD_SET_OBJECT_HIDDEN: r = reqSetApiHidden(target, reqGetWord(record, a) != 0); break;
    case CMD_SET_OBJECT_BASE_COLOUR: {
      const RGBColor16 c = colourAt(record, a);
      const bool clear = c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
      r = reqSetApiBaseColor(target, clear ? nullptr : &c);
      break;
    }
    case CMD_SET_OBJECT_STROKE_WIDTH: r = reqSetApiStrokeWidth(target, floatAt(record, a), floatAt(record, a + 4)); break;
    case CMD_SET_OBJECT_SIZE_PAIR: r = reqSetApiSizePair(target, floatAt(record, a), floatAt(record, a + 4)); break;
    case CMD_SET_OBJECT_STROKE_COLOUR: r = reqSetApiStrokeColor(target, colourAt(record, a), floatAt(record, a + 12)); break;
    case CMD_SET_OBJECT_FILL_COLOUR: r = reqSetApiFillColor(target, colourAt(record, a), floatAt(record, a + 12)); break;
    case CMD_SET_OBJECT_TEXT_COLOUR: r = reqSetApiTextColor(target, colourAt(record, a), floatAt(record, a + 12)); break;
    default: return 0;
  }
  return r == resOk ? 1 : (r == resOutOfMemory ? -50 : -1);
}
