// JPEG bytes as a plug-in's rotation takes them: what reads whole and turns
// by a quarter turn has its sides swapped, by a half turn its sides kept.

#include <turbojpeg.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/jpeg_transform.h"

namespace {

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

// The sides a JPEG's frame header gives, read by libjpeg: a turned 4:1:1
// image has 1x4 sampling, which TurboJPEG's header reader does not name.
bool sides(const std::string& jpeg, int* width, int* height) {
  jpeg_decompress_struct info{};
  Failure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = fail;
  failure.manager.output_message = [](j_common_ptr) {};
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
  *width = static_cast<int>(info.image_width);
  *height = static_cast<int>(info.image_height);
  jpeg_destroy_decompress(&info);
  return ok;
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
