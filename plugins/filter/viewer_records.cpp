#include "plugins/filter/viewer_records.h"

#include <cstring>
#include <vector>

#include "plugins/filter/viewer_transport.h"

bool BuildRequestHeader(const ViewerSession* session, uint8_t header[kRequestHeaderSize]) {
  if (!session || !header) return false;
  std::memset(header, 0, kRequestHeaderSize);
  reqPutWord(header, kReqOffRequester, hwndToWire(session->requester));
  for (int i = 0; i < 4; ++i) reqPutWord(header, kReqOffRect + 4 * i, static_cast<uint32_t>(session->viewRect[i]));
  reqPutWord(header, kReqOffRecordSize, kRequestHeaderSize);
  reqPutWord(header, kReqOffArgCount, 0);
  reqPutWord(header, kReqOffView, session->viewHandle);
  reqPutWord(header, kReqOffToolWord, session->toolWord);
  header[kReqOffOptions] = static_cast<uint8_t>(session->option);
  header[kReqOffOptions + 1] = static_cast<uint8_t>(session->option >> 8);
  header[38] = session->optionBytes[0];
  header[39] = session->secondText.empty() ? session->optionBytes[1] : 0xFF;
  header[40] = session->optionBytes[2];
  reqPutWord(header, kReqOffClientWord, session->clientWord);
  reqPutWord(header, kReqOffToolMask, session->toolMask);
  reqPutWord(header, kReqOffToolSet, session->toolSet);
  reqPutWord(header, kReqOffToolFlags, session->toolFlags);
  return true;
}

bool BuildCommandRecord(const ViewerSession* session, uint8_t record[kCommandRecordSize]) {
  if (!record) return false;
  std::memset(record, 0, kCommandRecordSize);
  if (!BuildRequestHeader(session, record)) return false;
  reqPutWord(record, kReqOffRecordSize, kCommandRecordSize);
  reqPutWord(record, kReqOffArgCount, 1);
  return true;
}

bool ReadCommandReply(ViewerSession* session, uint8_t* recordOut, bool* received) {
  if (received) *received = false;
  std::vector<uint8_t> reply(kCommandRecordSize, 0);
  const uint32_t length = ReadSharedReply(session->view, reply.data(), reply.size());
  // Anything shorter is not a command record (a marker or another request's reply).
  if (length < kCommandRecordSize) return true;
  if (received) *received = true;
  if (recordOut) std::memcpy(recordOut, reply.data(), kCommandRecordSize);
  session->viewHandle = reqGetWord(reply.data(), kReqOffView);
  switch (reqGetWord(reply.data(), kCmdOffSubCommand)) {
    case CMD_GET_VIEW_ORIGIN:
      session->viewOrigin[0] = static_cast<int32_t>(reqGetWord(reply.data(), kCmdOffResult1));
      session->viewOrigin[1] = static_cast<int32_t>(reqGetWord(reply.data(), kCmdOffResult2));
      session->viewOrigin[2] = static_cast<int32_t>(reqGetWord(reply.data(), kCmdOffResult3));
      break;
    case CMD_GET_VIEW_SIZE:
      session->viewSize[0] = static_cast<int32_t>(reqGetWord(reply.data(), kCmdOffResult1));
      session->viewSize[1] = static_cast<int32_t>(reqGetWord(reply.data(), kCmdOffResult2));
      break;
    default: break;
  }
  return true;
}

bool ReadPathReply(ViewerSession* session, std::u16string& pathOut) {
  pathOut.clear();
  uint8_t reply[kPathReplyBytes] = {0};
  const uint32_t length = ReadSharedReply(session->view, reply, sizeof reply);
  if (length < kPathReplyBytes) return false;
  for (size_t i = 0; i < kPathReplyUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(reply[2 * i] | reply[2 * i + 1] << 8);
    if (unit == 0) return !pathOut.empty();
    pathOut.push_back(unit);
  }
  pathOut.clear();  // no terminator: a cut name is no name
  return false;
}

std::u16string recordText(const uint8_t* record, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t unit = static_cast<char16_t>(record[offset + 2 * i] | record[offset + 2 * i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

bool putRecordText(uint8_t* record, size_t offset, size_t units, const std::u16string& text) {
  if (text.size() + 1 > units) return false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char16_t unit = i < text.size() ? text[i] : 0;
    record[offset + 2 * i] = static_cast<uint8_t>(unit);
    record[offset + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
  }
  return true;
}
