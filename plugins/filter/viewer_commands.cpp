#include "plugins/filter/viewer_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_transport.h"

namespace {

using Record = std::vector<uint8_t>;

bool newCommand(const ViewerSession* session, uint32_t subCommand, Record& record) {
  record.assign(kCommandRecordSize, 0);
  if (!BuildCommandRecord(session, record.data())) return false;
  reqPutWord(record.data(), kCmdOffSubCommand, subCommand);
  return true;
}

bool sendCommand(ViewerSession* session, const Record& record) {
  return SendViewerRequest(session, REQ_API_COMMAND, record.data(), record.size()) >= 0;
}

// Digits of a 16-bit text as 8-bit text (numbers only; other units end it).
std::string asciiOf(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x80 || c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool parseLong(const std::u16string& text, long long& out) {
  const std::string s = asciiOf(text);
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return end != s.c_str();
}

bool parseReal(const std::u16string& text, double& out) {
  const std::string s = asciiOf(text);
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end != s.c_str();
}

uint32_t toolOfWord(uint32_t word) {
  if (word & (0x2 | 0x10000)) return 1;
  if (word & (0x4 | 0x20000)) return 2;
  if (word & (0x10 | 0x40000)) return 4;
  return 0;
}

}  // namespace

int SetViewerViewRect(ViewerSession* session, const int32_t rect[4]) {
  const int32_t height = rect[2] - rect[0];
  const int32_t width = rect[3] - rect[1];
  if (height <= 32 || width <= 32 || std::memcmp(rect, session->viewRect, sizeof session->viewRect) == 0) return 1;
  const bool hadRect = session->viewRect[0] || session->viewRect[1] || session->viewRect[2] || session->viewRect[3];
  std::memcpy(session->viewRect, rect, sizeof session->viewRect);
  if (!hadRect && session->viewHandle == 0) return 0;
  Record record;
  if (!newCommand(session, CMD_SET_VIEW_RECT, record)) return 9999;
  return sendCommand(session, record) ? 0 : 2;
}

int QueryViewerOrigin(ViewerSession* session, int32_t* out1, int32_t* out2, int32_t* out3) {
  Record record;
  if (!newCommand(session, CMD_GET_VIEW_ORIGIN, record)) return 1;
  auto exchange = viewerExchangeLock();
  if (!sendCommand(session, record)) return 1;
  ReadCommandReply(session, nullptr);
  if (out1) *out1 = session->viewOrigin[0];
  if (out2) *out2 = session->viewOrigin[1];
  if (out3) *out3 = session->viewOrigin[2];
  return 0;
}

int QueryViewerSize(ViewerSession* session, int32_t* outWidth, int32_t* outHeight) {
  Record record;
  if (!newCommand(session, CMD_GET_VIEW_SIZE, record)) return 1;
  auto exchange = viewerExchangeLock();
  if (!sendCommand(session, record)) return 1;
  ReadCommandReply(session, nullptr);
  if (outWidth) *outWidth = session->viewSize[0];
  if (outHeight) *outHeight = session->viewSize[1];
  return 0;
}

void ResetViewerView(ViewerSession* session) {
  if (!session->documentPath.empty()) {
    uint8_t header[kRequestHeaderSize];
    if (BuildRequestHeader(session, header)) SendViewerRequest(session, REQ_RESET_VIEW, header, sizeof header);
  }
  session->viewHandle = 0;
  session->documentPath.clear();
  session->secondText.clear();
  session->firstPaths[0].clear();
  session->firstPaths[1].clear();
}

bool OpenViewerDocument(ViewerSession* session, const std::u16string& path) {
  Record record;
  if (path.empty() || !newCommand(session, CMD_OPEN_DOCUMENT, record)) return false;
  if (!putRecordText(record.data(), kCmdOffPath, kCmdPathUnits, path) ||
      !putRecordText(record.data(), kCmdOffValue, kCmdValueUnits, path))
    return false;
  session->documentPath = path;
  for (std::u16string& slot : session->firstPaths)
    if (slot.empty()) slot = path;
  {
    auto exchange = viewerExchangeLock();
    if (!sendCommand(session, record)) return false;
    ReadCommandReply(session, nullptr);
  }
  QueryViewerOrigin(session, nullptr, nullptr, nullptr);
  QueryViewerSize(session, nullptr, nullptr);
  return true;
}

bool SetViewerFlag(ViewerSession* session, bool flag) {
  Record record;
  if (!newCommand(session, CMD_SET_FLAG, record)) return false;
  reqPutWord(record.data(), kCmdOffValue, flag ? 1 : 0);
  return sendCommand(session, record);
}

bool ReadViewerPreference(ViewerSession* session, const std::u16string& key, std::u16string& valueOut) {
  valueOut.clear();
  Record record;
  if (!newCommand(session, CMD_GET_PREFERENCE, record) || !putRecordText(record.data(), kCmdOffKey, kCmdKeyUnits, key))
    return false;
  auto exchange = viewerExchangeLock();
  if (!sendCommand(session, record)) return false;
  Record reply(kCommandRecordSize, 0);
  bool received = false;
  ReadCommandReply(session, reply.data(), &received);
  // Only the answer to this very question counts.
  if (!received || reqGetWord(reply.data(), kCmdOffSubCommand) != CMD_GET_PREFERENCE ||
      recordText(reply.data(), kCmdOffKey, kCmdKeyUnits) != key)
    return false;
  valueOut = recordText(reply.data(), kCmdOffValue, kCmdValueUnits);
  return true;
}

bool ReadViewerPreferences(ViewerSession* session) {
  ViewerPreferences& p = session->prefs;
  std::u16string value;
  long long number = 0;
  auto readNumber = [&](const char16_t* key, auto& field) {
    if (!ReadViewerPreference(session, key, value)) return false;
    if (parseLong(value, number)) field = static_cast<std::remove_reference_t<decltype(field)>>(number);
    return true;
  };
  if (!readNumber(u"default_toolset", p.defaultToolset)) return false;
  if (!readNumber(u"default_toolflags", p.defaultToolflags)) return false;
  if (!ReadViewerPreference(session, u"redlining_fontname", value)) return false;
  p.fontName = value.substr(0, 31);
  if (!readNumber(u"redlining_fontsize", p.fontSize)) return false;
  if (!ReadViewerPreference(session, u"redlining_linewidth", value)) return false;
  if (double width = 0; parseReal(value, width)) p.lineWidth = width;
  if (!ReadViewerPreference(session, u"redlining_linecolor", value)) return false;
  {
    unsigned short r = 0, g = 0, b = 0;
    if (std::sscanf(asciiOf(value).c_str(), "%hu,%hu,%hu", &r, &g, &b) == 3) {
      p.lineColor[0] = r;
      p.lineColor[1] = g;
      p.lineColor[2] = b;
    }
  }
  return readNumber(u"redlining_annotation_age", p.annotationAge) &&
         readNumber(u"use_default_printer", p.useDefaultPrinter) && readNumber(u"object_behavior", p.objectBehavior) &&
         readNumber(u"anti_aliasing", p.antiAliasing);
}

bool SetViewerTool(ViewerSession* session, uint32_t toolWord, uint32_t tool, uint32_t toolFlags) {
  Record record;
  if (!newCommand(session, CMD_SET_TOOL, record)) return false;
  reqPutWord(record.data(), kReqOffToolWord, tool ? tool : toolOfWord(toolWord));
  reqPutWord(record.data(), kReqOffToolMask, toolWord);
  reqPutWord(record.data(), kReqOffToolSet, toolWord);
  reqPutWord(record.data(), kReqOffToolFlags, toolFlags);
  auto exchange = viewerExchangeLock();
  if (!sendCommand(session, record)) return false;
  Record reply(kCommandRecordSize, 0);
  bool received = false;
  ReadCommandReply(session, reply.data(), &received);
  if (received && reqGetWord(reply.data(), kCmdOffSubCommand) == CMD_SET_TOOL)
    session->toolSet = reqGetWord(reply.data(), kReqOffToolSet);
  return true;
}
