// A check-byte string from the registry and the data it is tested on, both
// from the input (split at the first zero byte): the string's quadruples are
// read without reading outside the data, whatever their digits and counts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/media/media_check_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t textSize = zero ? static_cast<size_t>(zero - data) : size;
  const std::string text(reinterpret_cast<const char*>(data), textSize);
  const uint8_t* bytes = zero ? zero + 1 : data + size;
  const size_t count = size - textSize - (zero ? 1 : 0);
  IDataStream* stream = dstNewMemoryStream();
  ULONGLONG done = 0;
  if (count) stream->write(bytes, count, &done);
  const size_t first = count < 256 ? count : 256;
  media::checkBytesMatch(stream, count, bytes, first, text.c_str());
  stream->Release();
  return 0;
}
