#pragma once
// Request records as a client builds them, and a dispatch through the event handler.

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/requests/request_record.h"

namespace reqtest {

// A header alone (60 bytes) with its size word and argument count.
std::vector<uint8_t> header(uint32_t argCount, uint32_t view = 0);
// A whole command record: sub-command, key at 4160 and value at 4224.
std::vector<uint8_t> command(uint32_t subCommand, const std::u16string& key, const std::u16string& value = u"");
// The 16-bit text at 4224 of a record.
std::u16string valueText(const uint8_t* record);

struct Dispatched {
  bool handled;
  int32_t result;
};
// Runs a request through reqHandleAppEvent with exactly the given bytes.
Dispatched dispatch(uint32_t code, const std::vector<uint8_t>& record);
Dispatched dispatchRaw(uint32_t code, const uint8_t* record, size_t size);

}  // namespace reqtest
