#include "viewer/raster/jpeg.h"

#include "viewer/raster/transfer.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf exit;
};

[[noreturn]] void errorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(e->exit, 1);
}

void quiet(j_common_ptr) {}

struct Source {
  jpeg_source_mgr manager;
  JpegInput* input;
  JOCTET* buffer;
  bool startOfFile;
};

void initSource(j_decompress_ptr info) { reinterpret_cast<Source*>(info->src)->startOfFile = true; }

boolean fillBuffer(j_decompress_ptr info) {
  auto* s = reinterpret_cast<Source*>(info->src);
  JpegInput& in = *s->input;
  size_t got = 0;
  if (in.stream) {
    int64_t position = 0, length = 0;
    fsGetPosition(in.stream, &position);
    fsGetOpenFileLength(in.stream, &length);
    const int64_t left = length - position;
    const int32_t n = static_cast<int32_t>(left < kJpegChunk ? (left > 0 ? left : 0) : kJpegChunk);
    if (n > 0 && fsRead(in.stream, s->buffer, n) == resOk) got = static_cast<size_t>(n);
  } else if (in.memory) {
    const uint32_t n = in.remaining < kJpegChunk ? in.remaining : kJpegChunk;
    const uint32_t size = memGetHandleSize(in.memory);
    if (n && in.offset <= size && n <= size - in.offset) {
      std::memcpy(s->buffer, memHandleAs<uint8_t>(in.memory) + in.offset, n);
      in.offset += n, in.remaining -= n;
      got = n;
    }
  }
  if (got == 0) {
    if (s->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    // A fake end of image keeps what was decoded.
    s->buffer[0] = 0xFF, s->buffer[1] = JPEG_EOI;
    got = 2;
  }
  s->manager.next_input_byte = s->buffer;
  s->manager.bytes_in_buffer = got;
  s->startOfFile = false;
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  auto* s = reinterpret_cast<Source*>(info->src);
  if (count <= 0) return;
  while (count > static_cast<long>(s->manager.bytes_in_buffer)) {
    count -= static_cast<long>(s->manager.bytes_in_buffer);
    fillBuffer(info);
  }
  s->manager.next_input_byte += count;
  s->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

void setSource(j_decompress_ptr info, JpegInput* input) {
  if (!info->src) {
    auto* s = static_cast<Source*>(info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(Source)));
    s->buffer = static_cast<JOCTET*>(info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kJpegChunk));
    info->src = &s->manager;
  }
  auto* s = reinterpret_cast<Source*>(info->src);
  s->manager.init_source = initSource;
  s->manager.fill_input_buffer = fillBuffer;
  s->manager.skip_input_data = skipInput;
  s->manager.resync_to_restart = jpeg_resync_to_restart;
  s->manager.term_source = termSource;
  s->manager.bytes_in_buffer = 0;
  s->manager.next_input_byte = nullptr;
  s->input = input;
}

// The decoder's state lives here, apart from the function that jumps, so that
// nothing of the jumping frame is read after a jump.
struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager error;
  PixMap pixMap = nullptr;
};

// The bytes of the input not read yet.
uint64_t inputBytes(const JpegInput& in) {
  if (in.stream) {
    int64_t position = 0, length = 0;
    fsGetPosition(in.stream, &position);
    fsGetOpenFileLength(in.stream, &length);
    return length > position ? static_cast<uint64_t>(length - position) : 0;
  }
  return in.remaining;
}

}  // namespace

uint16_t imgExifOrientation(const uint8_t* p, size_t n) {
  // "Exif", two zero bytes, then a TIFF header and its first directory.
  if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 1;
  p += 6, n -= 6;
  const bool big = p[0] == 'M';
  if ((p[0] != 'I' && p[0] != 'M') || p[1] != p[0]) return 1;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(big ? p[at] << 8 | p[at + 1] : p[at + 1] << 8 | p[at]); };
  auto u32 = [&](size_t at) {
    return big ? uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3]
               : uint32_t{p[at + 3]} << 24 | uint32_t{p[at + 2]} << 16 | uint32_t{p[at + 1]} << 8 | p[at];
  };
  if (u16(2) != 42) return 1;
  const uint32_t directory = u32(4);
  if (directory < 8 || directory > n - 2) return 1;
  const uint32_t count = u16(directory);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = directory + 2 + size_t{12} * i;
    if (at + 12 > n) break;
    if (u16(at) != 274) continue;
    const uint16_t v = u16(at + 2) == 3 && u32(at + 4) == 1 ? u16(at + 8) : 0;
    return v >= 1 && v <= 8 ? v : 1;
  }
  return 1;
}

namespace {

// Pixels any image may have, and beyond them the pixels one stored byte can
// give: a block of 64 whose coefficients are all zero takes about two bits
// a component, so 512 a byte is more than a real file reaches.
constexpr uint64_t kJpegFreePixels = uint64_t{1} << 22;
constexpr uint64_t kJpegPixelsPerByte = 512;

Result decode(Decoder& d, JpegInput* input, JpegImage* image, bool headerOnly) {
  if (setjmp(d.error.exit)) return resJpegError;
  const uint64_t stored = inputBytes(*input);
  jpeg_create_decompress(&d.info);
  setSource(&d.info, input);
  jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return resJpegNoHeader;
  for (jpeg_saved_marker_ptr m = d.info.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1 && image->orientation == 1) image->orientation = imgExifOrientation(m->data, m->data_length);
  if (headerOnly) return resOk;
  // A header claiming far more pixels than the file can code is refused
  // before anything is made for them.
  if (uint64_t{d.info.image_width} * d.info.image_height > kJpegFreePixels + kJpegPixelsPerByte * stored)
    return resJpegError;
  const J_COLOR_SPACE space = d.info.jpeg_color_space;
  if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB) return resJpegColourSpace;
  // Colour is decoded straight into the pixel map's rows as x/red/green/blue
  // words (libjpeg-turbo's own converter), grey into its bytes.
  d.info.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_XRGB;
  jpeg_start_decompress(&d.info);
  image->width = static_cast<int32_t>(d.info.output_width);
  image->height = static_cast<int32_t>(d.info.output_height);
  image->pixelType = d.info.out_color_space == JCS_GRAYSCALE ? PixGray8 : PixDirect32;
  if (d.info.X_density || d.info.Y_density) {
    const double k = d.info.density_unit == 2 ? 2.54 : 1.0;
    if (d.info.density_unit == 1 || d.info.density_unit == 2) image->xDpi = d.info.X_density * k, image->yDpi = d.info.Y_density * k;
    // A ratio beyond any real device's pixels is a fault of the writer.
    const double wide = std::max(image->xDpi, image->yDpi), narrow = std::min(image->xDpi, image->yDpi);
    if (narrow > 0 && wide / narrow > kJpegMostAspect) {
      image->xDpi = image->yDpi = wide;
      image->aspectIgnored = true;
    }
  }
  const DeviceRect bounds{0, 0, image->height, image->width};
  // Every row is written below, so the map is not painted white first.
  const Result made = imgNewPixMapForRows(&d.pixMap, image->pixelType, &bounds);
  if (made != resOk) return made;
  uint8_t* pixels = imgGetPixMapBuffer(d.pixMap);
  const int32_t rowBytes = imgGetPixMapRowBytes(d.pixMap);
  // The width and the kind are read once: the stores below could alias them.
  const size_t width = static_cast<size_t>(image->width);
  const bool grey = image->pixelType == PixGray8;
  constexpr JDIMENSION kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (d.info.output_scanline < d.info.output_height) {
    const JDIMENSION first = d.info.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(kRowsAtOnce, d.info.output_height - first);
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = pixels + static_cast<size_t>(first + i) * rowBytes;
    const JDIMENSION got = jpeg_read_scanlines(&d.info, rows, wanted);
    if (got == 0) break;
    if (grey) {
      // The pixel map's greys run from white.
      for (JDIMENSION i = 0; i < got; ++i) {
        uint8_t* out = rows[i];
        for (size_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(255 - out[x]);
      }
    } else {
      // The first byte of each pixel is clear; libjpeg-turbo leaves it
      // undefined. The rows of 32-bit pixels follow each other without gaps
      // in the map's word-aligned buffer, so they are cleared as one run.
      constexpr uint32_t kKeep = kLittleEndian ? 0xFFFFFF00u : 0x00FFFFFFu;
      uint32_t* words = reinterpret_cast<uint32_t*>(rows[0]);
      const size_t count = width * got;
      for (size_t x = 0; x < count; ++x) words[x] &= kKeep;
    }
  }
  // Rows the data never reached stay white, as a new map is.
  if (d.info.output_scanline < d.info.output_height) {
    const DeviceRect rest{static_cast<int32_t>(d.info.output_scanline), 0, image->height, image->width};
    imgFillRect(pixels, &rest, rowBytes, grey ? 8 : 32, grey ? 0u : 0xFFFFFF00u);
  }
  jpeg_finish_decompress(&d.info);
  return resOk;
}

Result run(JpegInput* input, JpegImage* image, bool headerOnly) {
  auto* d = new Decoder;
  d->info.err = jpeg_std_error(&d->error.standard);
  d->error.standard.error_exit = errorExit;
  d->error.standard.output_message = quiet;
  const Result r = decode(*d, input, image, headerOnly);
  jpeg_destroy_decompress(&d->info);
  if (r == resOk && !headerOnly) {
    imgDisposePixMap(&image->pixMap);
    image->pixMap = d->pixMap;
  } else {
    imgDisposePixMap(&d->pixMap);
  }
  delete d;
  return r;
}

}  // namespace

Result imgDecodeJpeg(JpegInput* input, JpegImage* image) {
  if (!input || !image) return resBadArgument;
  if (input->stream) fsSetPosition(input->stream, 0, 0);
  return run(input, image, false);
}

bool imgSniffJpeg(FileStream* stream) {
  if (!stream) return false;
  fsSetPosition(stream, 0, 0);
  JpegInput input;
  input.stream = stream;
  JpegImage image;
  const bool ok = run(&input, &image, true) == resOk;
  fsSetPosition(stream, 0, 0);
  return ok;
}
