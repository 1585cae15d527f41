// The reply area as another process may leave it: every reader of the client
// takes what stands there without reading past the area.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> area(kSharedMapSize, 0);
  if (size) std::memcpy(area.data(), data, size < area.size() ? size : area.size());
  const std::vector<uint8_t> original = area;

  ViewerSession session;
  session.view = area.data();
  uint8_t record[kCommandRecordSize];
  bool received = false;
  ReadCommandReply(&session, record, &received);

  area = original;
  std::u16string path;
  ReadPathReply(&session, path);

  area = original;
  uint8_t word[4];
  WaitSharedMapIdle(&session);
  area = original;
  ReadSharedReply(area.data(), word, sizeof word);
  return 0;
}
