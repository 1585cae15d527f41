// JPEG bytes as a plug-in's rotation takes them: what reads whole and turns
// by a quarter turn has its sides swapped, by a half turn its sides kept.

#include <cstdlib>
#include <string>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/jpeg_transform.h"

namespace {

// The sides the frame header gives, by the header reader of the pixmaps: a
// turned 4:1:1 image has 1x4 sampling, which it reads like any other.
bool sides(const std::string& jpeg, int* width, int* height) {
  JpegHeader header;
  if (!opmReadJPEGHeader(jpeg.data(), jpeg.size(), &header)) return false;
  *width = static_cast<int>(header.width);
  *height = static_cast<int>(header.height);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string jpeg(reinterpret_cast<const char*>(data), size);
  int width = 0, height = 0;
  // Large sides only cost memory here; the decoder's own target covers them.
  if (!sides(jpeg, &width, &height) || long(width) * height > 1L << 22) return 0;
  CPack probe = CPack::record();
  probe.putInt32(fourCC("TCom"), 2);
  probe.put(fourCC("TDat"), kPackTypeBytes, data, size);
  IPixmap* pixmap = opmPixmapFromPack(probe);
  if (!pixmap) return 0;
  pixmap->Release();
  for (qcore::JpegTransform op : {qcore::JpegTransform::Rotate90, qcore::JpegTransform::Rotate180}) {
    std::string turned;
    if (!qcore::qcTransformJpeg(jpeg, op, &turned).isOk()) continue;
    int w = 0, h = 0;
    if (!sides(turned, &w, &h)) std::abort();
    const bool quarter = op == qcore::JpegTransform::Rotate90;
    if (w != (quarter ? height : width) || h != (quarter ? width : height)) std::abort();
  }
  return 0;
}
