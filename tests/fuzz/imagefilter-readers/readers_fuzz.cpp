// The image filter's readers over any bytes: the headers' facts, the EXIF
// block, the GIF decoder, and the whole path to an upright thumbnail.

#include <cstdint>
#include <string>

#include "plugins/imagefilter/image_facts.h"
#include "plugins/imagefilter/image_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace imagefilter;
  const ImageFacts facts = readImageFacts(data, size);
  if (facts.orientation < 1 || facts.orientation > 8) __builtin_trap();
  const int orientation = exifOrientation(data, size);
  if (orientation < 1 || orientation > 8) __builtin_trap();
  if (facts.kind == ImageKind::none) return 0;
  qcore::Picture picture;
  std::string error;
  if (decodeImage(data, size, facts.kind, 64, &picture, &error)) {
    if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) __builtin_trap();
    const qcore::Picture upright = qcore::qcOrientPicture(fitPicture(picture, 32, 32), facts.orientation);
    if (upright.width > 32 || upright.height > 32) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // every refusal says why
  }
  return 0;
}
