#pragma once
// JPEG files for tests, written by libjpeg with the sampling factors a test
// asks for (the usual writers offer only the common few): a colour picture's
// luma factors are given, both chroma components sample 1x1.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace quorvel::test {

struct JpegSampling {
  int horizontal = 1;
  int vertical = 1;
};

// The JPEG bytes of 0x00RRGGBB pixels (rows from the top), grey when
// `sampling` is empty; progressive when asked.
inline std::vector<uint8_t> jpegOf(const std::vector<uint32_t>& pixels, int width, int height,
                                   const JpegSampling* sampling, bool progressive = false, int quality = 95) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  const bool grey = sampling == nullptr;
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (!grey) {
    info.comp_info[0].h_samp_factor = sampling->horizontal;
    info.comp_info[0].v_samp_factor = sampling->vertical;
    for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(info.input_components));
  while (info.next_scanline < info.image_height) {
    const uint32_t* from = pixels.data() + size_t(info.next_scanline) * size_t(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = from[x];
      if (grey) row[size_t(x)] = uint8_t(p);
      else row[3 * size_t(x)] = uint8_t(p >> 16), row[3 * size_t(x) + 1] = uint8_t(p >> 8), row[3 * size_t(x) + 2] = uint8_t(p);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

}  // namespace quorvel::test
