// The ICC description reader over any bytes: a text comes back only with
// characters in it.

#include <cstdint>

#include "application/data/profile_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CXString text;
  if (readProfileDescription(data, static_cast<uint32_t>(size), text) && text.isEmpty()) __builtin_trap();
  return 0;
}
