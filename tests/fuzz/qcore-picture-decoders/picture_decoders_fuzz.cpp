// The content provider's decoders over any bytes: the first byte picks the
// kind of file the rest is made to look like, the second a reduced size.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qcore/content_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::vector<std::vector<uint8_t>> heads = {
      {}, {0xFF, 0xD8, 0xFF}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, {'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'B', 'M'}};
  const std::vector<uint8_t>& head = heads[data[0] % heads.size()];
  std::vector<uint8_t> file(head);
  file.insert(file.end(), data + 2, data + size);
  const long ask = data[1] & 0x3F;
  qcore::DecodedPicture picture;
  std::string error;
  if (qcore::decodePicture(file.data(), file.size(), ask, ask, data[1] >> 6, picture, error)) {
    if (picture.samples.size() != size_t(picture.width) * size_t(picture.height) * size_t(picture.channels))
      __builtin_trap();
    qcore::pictureRGB(picture);
  } else if (error.empty()) {
    __builtin_trap();  // every refusal says why
  }
  return 0;
}
