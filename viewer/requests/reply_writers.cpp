#include "viewer/requests/reply_writers.h"

#include <cstring>

#include "viewer/requests/debug_text.h"
#include "viewer/requests/request_record.h"
#include "viewer/requests/shared_map.h"

bool reqWriteSharedRecord(const void* data, size_t length) {
  if (length > kMaxReplyPayload) {
    vwDebugOutput(u"Exceeded TAVROMemFileMap limit!\n");
    return false;
  }
  uint8_t* view = reqGetSharedView();
  if (!view) return false;
  const bool locked = reqLockSharedMap(kSharedLockWaitMs);
  reqPutWord(view, 0, static_cast<uint32_t>(length));
  if (length) std::memcpy(view + 4, data, length);
  if (locked) reqUnlockSharedMap();
  return true;
}

void reqCopyRequestHeader(const uint8_t* source, uint8_t* destination) {
  std::memcpy(destination, source, kRequestHeaderSize);
}

bool reqWriteHeaderReply(const uint8_t* record, uint32_t result) {
  uint8_t header[kRequestHeaderSize];
  reqCopyRequestHeader(record, header);
  reqPutWord(header, kReqOffToolWord, result);
  return reqWriteSharedRecord(header, sizeof header);
}

bool reqWriteShortReply(const uint8_t* record) { return reqWriteSharedRecord(record, kRequestHeaderSize); }

bool reqWriteCommandReply(const uint8_t* record) { return reqWriteSharedRecord(record, kCommandRecordSize); }

bool reqWritePathReply(const char16_t* path) {
  char16_t buffer[kPathReplySize / 2] = {};
  size_t n = 0;
  if (path) {
    while (path[n] && n <= kPathReplyUnits) ++n;
    if (n > kPathReplyUnits) {
      reqWriteSharedRecord(buffer, sizeof buffer);
      return false;
    }
    std::memcpy(buffer, path, n * 2);
  }
  return reqWriteSharedRecord(buffer, sizeof buffer);
}

void reqSetBusy(uint32_t on) {
  uint8_t marker[4];
  reqPutWord(marker, 0, (on & 0xFF) ? kBusyMarker : kIdleMarker);
  reqWriteSharedRecord(marker, sizeof marker);
}
