#include "viewer/requests/hotspot_reply.h"

#include <cstring>

#include "viewer/requests/request_record.h"
#include "viewer/requests/shared_map.h"

size_t reqPutStringField(uint8_t* destination, const char16_t* string, size_t maxBytes) {
  if (maxBytes < 4) return 0;
  const size_t maxUnits = (maxBytes - 4) / 2;
  size_t n = 0;
  if (string)
    while (n < maxUnits && string[n]) ++n;
  reqPutWord(destination, 0, static_cast<uint32_t>(n * 2));
  if (n) std::memcpy(destination + 4, string, n * 2);
  return 4 + n * 2;
}

size_t reqPutWordField(uint8_t* destination, uint32_t value) {
  reqPutWord(destination, 0, value);
  return 4;
}

void reqWriteHotspotReply(const HotspotFields* object, const void* request) {
  uint8_t* view = reqGetSharedView();
  if (!view) return;
  uint8_t* record = view + kHotspotOffset;
  reqPutWord(record, 0, 0);
  if (!object || !request) return;
  uint8_t* at = record + 4;
  // The id leaves room for the name's count word, so both fields always exist.
  const size_t idBytes = reqPutStringField(at, object->id, kHotspotStringBytes - 4);
  at += idBytes;
  at += reqPutStringField(at, object->name, kHotspotStringBytes - idBytes);
  at += reqPutWordField(at, object->hasLink ? 1 : 0);
  at += reqPutWordField(at, object->identityFlags);
  reqPutWord(record, 0, static_cast<uint32_t>(at - record));
}
