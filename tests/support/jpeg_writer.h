#pragma once
// JPEG files for tests, written by libjpeg with the sampling factors a test
// asks for (the usual writers offer only the common few): a colour picture's
// luma factors are given, both chroma components sample 1x1. Ink (CMYK)
// pictures too, and EXIF orientations written into a JPEG.

#include <algorithm>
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

// The JPEG bytes of samples in rows from the top, `components` a pixel in
// `space` (JCS_GRAYSCALE, JCS_RGB or JCS_CMYK); the luma factors apply to a
// colour picture only. Progressive when asked.
inline std::vector<uint8_t> jpegOfSamples(const std::vector<uint8_t>& samples, int width, int height, int components,
                                          J_COLOR_SPACE space, const JpegSampling* luma = nullptr,
                                          bool progressive = false, int quality = 95) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (luma && space == JCS_RGB) {
    info.comp_info[0].h_samp_factor = luma->horizontal;
    info.comp_info[0].v_samp_factor = luma->vertical;
    for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(width) * size_t(components);
  while (info.next_scanline < info.image_height) {
    auto line = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

// The JPEG bytes of 0x00RRGGBB pixels (rows from the top): in colour with
// the luma factors given, grey (the blue byte) when `sampling` is null.
inline std::vector<uint8_t> jpegOf(const std::vector<uint32_t>& pixels, int width, int height,
                                   const JpegSampling* sampling, bool progressive = false, int quality = 95) {
  const bool grey = sampling == nullptr;
  std::vector<uint8_t> samples;
  samples.reserve(pixels.size() * (grey ? 1 : 3));
  for (uint32_t p : pixels) {
    if (!grey) samples.push_back(uint8_t(p >> 16)), samples.push_back(uint8_t(p >> 8));
    samples.push_back(uint8_t(p));
  }
  return jpegOfSamples(samples, width, height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB, sampling, progressive,
                       quality);
}

// The JPEG with an EXIF block (APP1, right after the start of image) whose
// orientation tag (274) holds `orientation`.
inline std::vector<uint8_t> jpegWithOrientation(const std::vector<uint8_t>& jpeg, uint16_t orientation) {
  const std::vector<uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,  // one entry
                                     0x01, 0x12, 0, 3, 0, 0, 0, 1, uint8_t(orientation >> 8), uint8_t(orientation), 0, 0,
                                     0, 0, 0, 0};
  std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const size_t length = app1.size() - 2;
  app1[2] = uint8_t(length >> 8);
  app1[3] = uint8_t(length);
  std::vector<uint8_t> out(jpeg.size() + app1.size());
  auto at = std::copy(jpeg.begin(), jpeg.begin() + 2, out.begin());
  at = std::copy(app1.begin(), app1.end(), at);
  std::copy(jpeg.begin() + 2, jpeg.end(), at);
  return out;
}

}  // namespace quorvel::test
