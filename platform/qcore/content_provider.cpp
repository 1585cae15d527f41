#include "platform/qcore/content_provider.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/com_object.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pixel_map.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ustring.h"
#include "platform/win32/picture_budget.h"

namespace qcore {

namespace {

bool sideFits(long side) { return side > 0 && side <= kPixmapMaxSide; }

bool allocate(DecodedPicture& out, long width, long height, int channels, std::string& error) {
  if (!sideFits(width) || !sideFits(height)) {
    error = "the picture is larger than " + std::to_string(kPixmapMaxSide) + " pixels on a side";
    return false;
  }
  if (!pictureFitsBudget(uint64_t(width), uint64_t(height), uint64_t(channels), &error)) return false;
  out.width = width;
  out.height = height;
  out.channels = channels;
  try {
    out.samples.assign(size_t(width) * size_t(height) * size_t(channels), 0);
  } catch (const std::bad_alloc&) {
    error = "there is not enough memory for the picture";
    return false;
  }
  return true;
}

// ---- JPEG

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
  char damage[JMSG_LENGTH_MAX];  // the first warning of damaged data
};

void jpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->text);
  std::longjmp(e->jump, 1);
}
// libjpeg goes on past data that ends early or does not decode, with grey or
// garbled pixels in place of the rest, and only warns: the warnings that say
// so are kept. Others (an unusual but whole file) are not damage.
void jpegWarn(j_common_ptr info, int level) {
  if (level != -1) return;
  auto* e = reinterpret_cast<JpegError*>(info->err);
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
      if (!e->damage[0]) (*info->err->format_message)(info, e->damage);
      break;
    default: break;
  }
}

bool decodeJPEG(const uint8_t* bytes, size_t size, long wantW, long wantH, DecodedPicture& out, std::string& error) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.manager);
  err.manager.error_exit = jpegFail;
  err.manager.emit_message = jpegWarn;
  err.text[0] = 0;
  err.damage[0] = 0;
  out.damage.clear();
  jpeg_create_decompress(&info);
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    error = std::string("the JPEG data is broken: ") + err.text;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  // The largest reduction that keeps both sides at least the asked ones.
  unsigned denom = 1;
  if (wantW > 0 || wantH > 0)
    for (unsigned d : {8u, 4u, 2u}) {
      const long w = long((info.image_width + d - 1) / d), h = long((info.image_height + d - 1) / d);
      if (w >= wantW && h >= wantH) {
        denom = d;
        break;
      }
    }
  info.scale_num = 1;
  info.scale_denom = denom;
  int channels = 3;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      out.space = kColourSpaceGrey;
      channels = 1;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      out.space = kColourSpaceCMYK;
      channels = 4;
      break;
    default:
      info.out_color_space = JCS_RGB;
      out.space = kColourSpaceRGB;
      break;
  }
  JOCTET* profile = nullptr;
  unsigned profileSize = 0;
  if (jpeg_read_icc_profile(&info, &profile, &profileSize) && profile) {
    out.profile.assign(profile, profile + profileSize);
    std::free(profile);
  }
  // A progressive picture keeps libjpeg's coefficients of every component
  // (2 bytes each a pixel of the full picture) while it decodes.
  if (jpeg_has_multiple_scans(&info) &&
      !pictureFitsBudget(info.image_width, info.image_height, 2 * uint64_t(info.num_components) + uint64_t(channels), &error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  if (!allocate(out, long(info.output_width), long(info.output_height), channels, error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Adobe writes CMYK inverted (0 is full ink).
  const bool inverted = channels == 4 && info.saw_Adobe_marker;
  const size_t stride = size_t(out.width) * size_t(channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = out.samples.data() + size_t(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &line, 1);
  }
  if (inverted)
    for (uint8_t& s : out.samples) s = uint8_t(255 - s);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (err.damage[0]) out.damage = std::string("the JPEG data is broken: ") + err.damage;
  return true;
}

// ---- PNG

bool decodePNG(const uint8_t* bytes, size_t size, long wantW, long wantH, DecodedPicture& out, std::string& error) {
  PngSamples png;
  if (!opmReadPNG(bytes, size, &png, &error, wantW, wantH)) return false;
  out.width = png.width;
  out.height = png.height;
  out.channels = png.grey ? 1 : 3;
  out.space = png.grey ? kColourSpaceGrey : kColourSpaceRGB;
  out.samples = std::move(png.samples);
  out.profile = std::move(png.profile);
  return true;
}

// ---- TIFF

struct TiffMemory {
  const uint8_t* bytes;
  toff_t size;
  toff_t at;
};

tsize_t tiffRead(thandle_t h, tdata_t data, tsize_t count) {
  auto* m = static_cast<TiffMemory*>(h);
  if (count < 0) return -1;
  const toff_t left = m->at < m->size ? m->size - m->at : 0;
  const toff_t n = std::min<toff_t>(toff_t(count), left);
  std::memcpy(data, m->bytes + m->at, size_t(n));
  m->at += n;
  return tsize_t(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
  m->at = base + offset;
  return m->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

thread_local std::string* g_tiffError = nullptr;
void tiffErrorHandler(const char* module, const char* format, va_list args) {
  if (!g_tiffError || !g_tiffError->empty()) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  *g_tiffError = std::string(module ? module : "TIFF") + ": " + text;
}
void tiffWarningHandler(const char*, const char*, va_list) {}

// A row of a page's samples as libtiff reads it, which many extra samples a
// pixel can make larger than the whole picture kept: within the budget too.
bool rowFitsBudget(tmsize_t line, std::string& error) {
  if (pictureFitsBudget(uint64_t(std::max<tmsize_t>(line, 1)), 1, 1)) return true;
  error = "a row of the TIFF page needs more memory than the decoding budget of " +
          std::to_string(pictureBudget() >> 20) + " MB";
  return false;
}

// One row of 8-bit samples read as they stand (grey, CMYK or Lab) as the
// picture keeps them: grey over white, Lab's a* and b* offset by 128.
void tiffRawRow(const uint8_t* buffer, uint32_t w, uint16_t samples, int raw, uint16_t photometric,
                const uint16_t* extra, uint8_t* d) {
  for (uint32_t x = 0; x < w; ++x) {
    const uint8_t* s = buffer + size_t(x) * samples;
    if (raw == 1) {
      unsigned c = photometric == PHOTOMETRIC_MINISWHITE ? 255u - s[0] : s[0];
      if (samples > 1) {  // transparency over white
        const unsigned a = s[1];
        c = extra && extra[0] == EXTRASAMPLE_ASSOCALPHA ? std::min(255u, c + 255 - a)
                                                         : (c * a + 255 * (255 - a) + 127) / 255;
      }
      d[x] = uint8_t(c);
    } else if (raw == 4) std::memcpy(d + x * 4, s, 4);
    else d[x * 3] = s[0], d[x * 3 + 1] = uint8_t(s[1] ^ 0x80), d[x * 3 + 2] = uint8_t(s[2] ^ 0x80);
  }
}

// The samples of one pixel of a contiguous row of `bits` bits each, 8 bits
// each (16-bit samples keep their high byte, lower depths are stretched).
struct TiffRowSamples {
  uint16_t bits;
  uint16_t samples;
  uint8_t get(const uint8_t* row, uint32_t x, uint16_t s) const {
    const uint64_t index = uint64_t(x) * samples + s;
    switch (bits) {
      case 8: return row[index];
      case 16: {
        uint16_t v;
        std::memcpy(&v, row + index * 2, 2);  // libtiff hands rows out in the machine's order
        return uint8_t(v >> 8);
      }
      default: {
        const uint64_t bit = index * bits;
        const unsigned v = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        return uint8_t(v * 255 / ((1u << bits) - 1));
      }
    }
  }
};

// A page read row by row into a smaller picture (see PictureReducer): grey,
// palette and RGB pages of contiguous strips, which libtiff reads one
// scanline at a time however large a strip is. False with `handled` false for
// a layout this path does not read.
bool reduceTIFFRows(TIFF* tif, uint32_t w, uint32_t h, long divisor, bool& handled, DecodedPicture& out,
                    std::string& error) {
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE, extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
  const uint16_t colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const bool greyPage = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  handled = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG && compression != COMPRESSION_OJPEG &&
            compression != COMPRESSION_JPEG && (greyPage || photometric == PHOTOMETRIC_RGB ||
                                                photometric == PHOTOMETRIC_PALETTE) &&
            (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16) &&
            (photometric != PHOTOMETRIC_RGB || bits >= 8) && (photometric != PHOTOMETRIC_PALETTE || bits <= 8) &&
            samples >= colours && samples - colours == extraCount && extraCount <= 1;
  if (!handled) return false;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  int paletteShift = 8;
  if (photometric == PHOTOMETRIC_PALETTE) {
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
      error = "the TIFF data is broken: the palette is missing";
      return false;
    }
    // Some writers put 8-bit entries in the 16-bit palette, as libtiff's reader allows.
    bool eight = true;
    for (uint32_t i = 0; i < (1u << bits); ++i) eight = eight && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    paletteShift = eight ? 0 : 8;
  }
  const bool alpha = extraCount == 1;
  const bool associated = alpha && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const int channels = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? 1 : 3;
  const tmsize_t line = TIFFScanlineSize(tif);
  if (line < tmsize_t((uint64_t(w) * samples * bits + 7) / 8)) {
    error = "the TIFF data is broken: the rows are too short";
    return false;
  }
  PictureReducer reducer;
  if (!reducer.start(long(w), long(h), channels, divisor, &error)) return false;
  std::vector<uint8_t> buffer, row;
  try {
    buffer.resize(size_t(line));
    row.resize(size_t(w) * size_t(channels));
  } catch (const std::bad_alloc&) {
    error = "there is not enough memory for the picture";
    return false;
  }
  const TiffRowSamples at{bits, samples};
  for (uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, buffer.data(), y, 0) < 0) {
      error = "the TIFF data is broken: a row cannot be read";
      return false;
    }
    uint8_t* d = row.data();
    for (uint32_t x = 0; x < w; ++x) {
      unsigned c[3];
      if (photometric == PHOTOMETRIC_PALETTE) {
        const unsigned index = bits == 8 ? buffer[x * samples] : at.get(buffer.data(), x, 0) * ((1u << bits) - 1) / 255;
        c[0] = red[index] >> paletteShift, c[1] = green[index] >> paletteShift, c[2] = blue[index] >> paletteShift;
      } else {
        for (uint16_t k = 0; k < colours; ++k) c[k] = at.get(buffer.data(), x, k);
        if (photometric == PHOTOMETRIC_MINISWHITE) c[0] = 255 - c[0];
      }
      if (alpha) {  // over white
        const unsigned a = at.get(buffer.data(), x, colours);
        for (int k = 0; k < (photometric == PHOTOMETRIC_RGB ? 3 : 1); ++k)
          c[k] = associated ? std::min(255u, c[k] + 255 - a) : (c[k] * a + 255 * (255 - a) + 127) / 255;
      }
      if (channels == 1) *d++ = uint8_t(c[0]);
      else if (photometric == PHOTOMETRIC_PALETTE || colours == 3) *d++ = uint8_t(c[0]), *d++ = uint8_t(c[1]), *d++ = uint8_t(c[2]);
    }
    reducer.addRow(long(y), row.data());
  }
  out.space = channels == 1 ? kColourSpaceGrey : kColourSpaceRGB;
  out.width = reducer.width();
  out.height = reducer.height();
  out.channels = channels;
  out.samples = reducer.finish();
  return true;
}

bool decodeTIFF(const uint8_t* bytes, size_t size, unsigned long page, long wantW, long wantH, DecodedPicture& out,
                std::string& error) {
  static const bool installed = [] {
    TIFFSetErrorHandler(tiffErrorHandler);
    TIFFSetWarningHandler(tiffWarningHandler);
    return true;
  }();
  (void)installed;
  std::string libraryError;
  g_tiffError = &libraryError;
  struct Reset {
    ~Reset() { g_tiffError = nullptr; }
  } reset;
  TiffMemory memory{bytes, toff_t(size), 0};
  TIFF* tif = TIFFClientOpen("picture", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                             tiffUnmap);
  auto broken = [&](const char* what) {
    error = std::string("the TIFF data is broken: ") + (libraryError.empty() ? what : libraryError.c_str());
    if (tif) TIFFClose(tif);
    return false;
  };
  if (!tif) return broken("no directory");
  // Count the pages, within reason.
  unsigned long pages = 1;
  while (pages < 10000 && TIFFReadDirectory(tif)) ++pages;
  out.pages = pages;
  if (page >= pages || !TIFFSetDirectory(tif, tdir_t(page))) return broken("the page is missing");
  uint32_t w = 0, h = 0;
  uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG, inkset = 1;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  uint32_t iccSize = 0;
  void* icc = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize)
    out.profile.assign(static_cast<uint8_t*>(icc), static_cast<uint8_t*>(icc) + iccSize);
  if (!sideFits(long(w)) || !sideFits(long(h))) {
    error = w && h ? "the picture is larger than " + std::to_string(kPixmapMaxSide) + " pixels on a side"
                   : "the TIFF data is broken: the page has no size";
    TIFFClose(tif);
    return false;
  }
  // Samples the separated and Lab paths read as they stand: 8 bits, contiguous.
  const bool plain8 = bits == 8 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif);
  int raw = 0;  // channels read straight from the strips
  if (plain8 && photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && samples >= 4) {
    out.space = kColourSpaceCMYK;
    raw = 4;
  } else if (plain8 && photometric == PHOTOMETRIC_CIELAB && samples >= 3) {
    out.space = kColourSpaceLab;
    raw = 3;
  } else if (plain8 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
             samples >= 1 && samples - extraCount == 1) {
    out.space = kColourSpaceGrey;
    raw = 1;
  } else if (photometric == PHOTOMETRIC_SEPARATED || photometric == PHOTOMETRIC_CIELAB) {
    error = "the TIFF page's colour layout is not one this program reads";
    TIFFClose(tif);
    return false;
  }
  // A page read for a smaller size is made smaller row by row where its
  // layout allows: a large page never costs its full size.
  const bool greyPage = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                        samples - extraCount == 1;
  const long divisor = PictureReducer::divisorFor(long(w), long(h), wantW, wantH, raw ? raw : greyPage ? 1 : 3);
  if (divisor > 1 && raw) {
    PictureReducer reducer;
    const tmsize_t line = TIFFScanlineSize(tif);
    if (line < tmsize_t(w) * samples) return broken("the rows are too short");
    if (!rowFitsBudget(line, error) || !reducer.start(long(w), long(h), raw, divisor, &error)) {
      TIFFClose(tif);
      return false;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(line)), row(size_t(w) * size_t(raw));
    for (uint32_t y = 0; y < h; ++y) {
      if (TIFFReadScanline(tif, buffer.data(), y, 0) < 0) return broken("a row cannot be read");
      tiffRawRow(buffer.data(), w, samples, raw, photometric, extra, row.data());
      reducer.addRow(long(y), row.data());
    }
    TIFFClose(tif);
    out.width = reducer.width();
    out.height = reducer.height();
    out.channels = raw;
    out.samples = reducer.finish();
    return true;
  }
  if (divisor > 1) {
    bool handled = false;
    const bool ok = reduceTIFFRows(tif, w, h, divisor, handled, out, error);
    if (handled) {
      if (!ok && !error.starts_with("the picture of ") && !libraryError.empty()) error = "the TIFF data is broken: " + libraryError;
      TIFFClose(tif);
      return ok;
    }
    // Other layouts are read whole, within the budget.
  }
  // What the page costs decoded, before any of it is: the samples kept, and
  // for libtiff's reader its 4 bytes a pixel beside them.
  if (!pictureFitsBudget(w, h, raw ? uint64_t(raw) : 4 + 3, &error)) {
    TIFFClose(tif);
    return false;
  }
  if (raw) {
    if (!allocate(out, long(w), long(h), raw, error)) {
      TIFFClose(tif);
      return false;
    }
    const tmsize_t line = TIFFScanlineSize(tif);
    if (line < tmsize_t(w) * samples) return broken("the rows are too short");
    if (!rowFitsBudget(line, error)) {
      TIFFClose(tif);
      return false;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(line));
    for (uint32_t y = 0; y < h; ++y) {
      if (TIFFReadScanline(tif, buffer.data(), y, 0) < 0) return broken("a row cannot be read");
      tiffRawRow(buffer.data(), w, samples, raw, photometric, extra,
                 out.samples.data() + size_t(y) * size_t(w) * size_t(raw));
    }
    TIFFClose(tif);
    return true;
  }
  // Everything else through libtiff's RGBA reader: grey stays grey.
  const bool grey = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                    samples - extraCount == 1;
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) {
    error = std::string("the TIFF page cannot be read: ") + message;
    TIFFClose(tif);
    return false;
  }
  std::vector<uint32_t> rgba;
  try {
    rgba.resize(size_t(w) * size_t(h));
  } catch (const std::bad_alloc&) {
    error = "there is not enough memory for the picture";
    TIFFClose(tif);
    return false;
  }
  if (!TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) return broken("the page cannot be read");
  TIFFClose(tif);
  out.space = grey ? kColourSpaceGrey : kColourSpaceRGB;
  if (!allocate(out, long(w), long(h), grey ? 1 : 3, error)) return false;
  // libtiff's reader gives colours multiplied by their alpha: over white.
  uint8_t* d = out.samples.data();
  for (uint32_t p : rgba) {
    const unsigned clear = 255 - TIFFGetA(p);
    auto over = [clear](unsigned c) { return uint8_t(std::min(255u, c + clear)); };
    if (grey) *d++ = over(TIFFGetR(p));
    else *d++ = over(TIFFGetR(p)), *d++ = over(TIFFGetG(p)), *d++ = over(TIFFGetB(p));
  }
  return true;
}

// ---- BMP

bool decodeBMP(const uint8_t* bytes, size_t size, DecodedPicture& out, std::string& error) {
  if (size <= 54) {
    error = "the BMP file is too short";
    return false;
  }
  const uint32_t offBits = uint32_t(bytes[10]) | uint32_t(bytes[11]) << 8 | uint32_t(bytes[12]) << 16 |
                           uint32_t(bytes[13]) << 24;
  if (offBits < 14 + 12 || offBits > size) {
    error = "the BMP file's pixel offset lies outside it";
    return false;
  }
  std::string why;
  CP_PixelMap* map = opmConvertFromWindowsDIB(bytes + 14, size - 14, &why, offBits - 14);
  if (!map) {
    // A picture over the decoding budget is not broken: the budget says so itself.
    error = why.starts_with("the picture of ") ? why : "the BMP data is broken: " + why;
    return false;
  }
  if (!allocate(out, map->width, map->height, 3, error)) {
    upmDisposePixelMap(map);
    return false;
  }
  out.space = kColourSpaceRGB;
  for (long y = 0; y < map->height; ++y) {
    const uint8_t* s = map->bits.data() + size_t(y) * size_t(map->rowBytes);
    uint8_t* d = out.samples.data() + size_t(y) * size_t(map->width) * 3;
    for (long x = 0; x < map->width; ++x) d[x * 3] = s[x * 4 + 2], d[x * 3 + 1] = s[x * 4 + 1], d[x * 3 + 2] = s[x * 4];
  }
  upmDisposePixelMap(map);
  return true;
}

uint8_t clamp8(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// CIE L*a*b* (D50) to sRGB, for pictures shown without colour management.
uint32_t labToRGB(uint8_t l8, uint8_t a8, uint8_t b8) {
  const double L = l8 * 100.0 / 255.0, a = double(a8) - 128.0, b = double(b8) - 128.0;
  const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto inv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double X = 0.9642 * inv(fx), Y = inv(fy), Z = 0.8249 * inv(fz);
  // Bradford-adapted D50 to linear sRGB.
  const double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
  const double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
  const double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
  auto gamma = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
  };
  return uint32_t(clamp8(gamma(r))) << 16 | uint32_t(clamp8(gamma(g))) << 8 | clamp8(gamma(bl));
}

// ---- the pixmap object

class PicturePixmap final
    : public ComObject<PicturePixmap, Implements<IPixmap, IID_IPixmap>, Implements<IICCPixmap, IID_IICCPixmap>,
                       Implements<IMultiPage, IID_IMultiPage>> {
 public:
  PicturePixmap(std::vector<uint8_t> file, long width, long height, DecodedPicture picture)
      : file_(std::move(file)), wantW_(width), wantH_(height), picture_(std::move(picture)) {}

  // IPixmap
  HRESULT STDMETHODCALLTYPE GetInfo(LONG* depth, LONG* width, LONG* height) override {
    if (!depth || !width || !height) return E_POINTER;
    *depth = 24;
    *width = picture_.width;
    *height = picture_.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyRect(LONG left, LONG top, LONG right, LONG bottom, ULONGLONG size,
                                     void* buffer) override {
    return opmCopyRectRGB(native().data(), picture_.width, picture_.height, left, top, right, bottom, size, buffer);
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNativePixels(const uint32_t** pixels) override {
    if (!pixels) return E_POINTER;
    *pixels = native().data();
    return S_OK;
  }

  // IICCPixmap
  HRESULT STDMETHODCALLTYPE GetProfileSize(ULONG* size) override {
    if (!size) return E_POINTER;
    *size = ULONG(picture_.profile.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProfile(void* buffer, ULONG size) override {
    if (!buffer) return E_POINTER;
    if (size < picture_.profile.size()) return E_INVALIDARG;
    std::memcpy(buffer, picture_.profile.data(), picture_.profile.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetICCInfo(LONG* depth, LONG* width, LONG* height, LONG* colourSpace) override {
    if (!depth || !width || !height || !colourSpace) return E_POINTER;
    *depth = picture_.channels * 8;
    *width = picture_.width;
    *height = picture_.height;
    *colourSpace = picture_.space;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopySamples(LONG left, LONG top, LONG right, LONG bottom, ULONGLONG size,
                                        void* buffer) override {
    if (!buffer) return E_POINTER;
    const int c = picture_.channels;
    if (!rectFits(left, top, right, bottom, c, size)) return E_INVALIDARG;
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t row = size_t(right - left) * size_t(c);
    for (LONG y = top; y < bottom; ++y, out += row)
      std::memcpy(out, picture_.samples.data() + (size_t(y) * size_t(picture_.width) + size_t(left)) * size_t(c), row);
    return S_OK;
  }

  // IMultiPage
  HRESULT STDMETHODCALLTYPE GetPageCount(ULONG* count) override {
    if (!count) return E_POINTER;
    *count = ULONG(picture_.pages);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SelectPage(ULONG index) override {
    if (index >= picture_.pages) return E_INVALIDARG;
    if (index == page_) return S_OK;
    DecodedPicture next;
    std::string error;
    if (!decodePicture(file_.data(), file_.size(), wantW_, wantH_, index, next, error)) {
      uerNoModuleErr_func(kErrComponent, "", error.c_str(), 0, 0, "", "ContentProvider", __LINE__);
      return E_FAIL;
    }
    picture_ = std::move(next);
    page_ = index;
    rgb_.clear();
    return S_OK;
  }

 private:
  friend ComObject;
  ~PicturePixmap() = default;
  bool rectFits(LONG left, LONG top, LONG right, LONG bottom, int channels, ULONGLONG size) const {
    if (left < 0 || top < 0 || right > picture_.width || bottom > picture_.height || left >= right || top >= bottom)
      return false;
    return size >= ULONGLONG(right - left) * ULONGLONG(channels) * ULONGLONG(bottom - top);
  }
  const std::vector<uint32_t>& native() {
    if (rgb_.empty()) rgb_ = pictureRGB(picture_);
    return rgb_;
  }
  std::vector<uint8_t> file_;
  long wantW_, wantH_;
  DecodedPicture picture_;
  ULONG page_ = 0;
  std::vector<uint32_t> rgb_;
};

bool readAll(IAssetAccess* access, std::vector<uint8_t>& out, std::string& error) {
  IDataStream* stream = nullptr;
  if (!access || FAILED(access->OpenDataStream(0, &stream)) || !stream) {
    error = "the asset's file cannot be opened";
    return false;
  }
  ULONGLONG size = 0;
  ULONGLONG done = 0;
  bool ok = SUCCEEDED(stream->getSize(&size)) && size <= (ULONGLONG(1) << 31);
  if (ok) {
    try {
      out.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && SUCCEEDED(stream->setPos(0)) && (size == 0 || SUCCEEDED(stream->read(out.data(), size, &done))) &&
       done == size;
  stream->Release();
  if (!ok) error = "the asset's file cannot be read";
  return ok;
}

class Provider final : public StaticComObject<Implements<IContentProvider, IID_IContentProvider>> {
 public:
  HRESULT STDMETHODCALLTYPE GetPicture(REFIID iid, IAssetAccess* access, LONG width, LONG height, IUnknown** out,
                                       LONG) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IPixmap && iid != IID_IColorSyncPixmap) return E_NOINTERFACE;
    std::vector<uint8_t> file;
    std::string error;
    DecodedPicture picture;
    if (!readAll(access, file, error) ||
        !decodePicture(file.data(), file.size(), std::max<LONG>(0, width), std::max<LONG>(0, height), 0, picture,
                       error)) {
      uerNoModuleErr_func(kErrComponent, "", error.c_str(), 0, 0, "", "ContentProvider", __LINE__);
      return E_FAIL;
    }
    auto* pixmap = new (std::nothrow) PicturePixmap(std::move(file), width, height, std::move(picture));
    if (!pixmap) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "ContentProvider", __LINE__);
      return E_OUTOFMEMORY;
    }
    *out = static_cast<IPixmap*>(pixmap);
    return S_OK;
  }
};

}  // namespace

int pictureKind(const uint8_t* b, size_t size) {
  if (!b) return 0;
  if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return kPictureJPEG;
  if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return kPicturePNG;
  if (size >= 4 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0 ||
                    std::memcmp(b, "II+\0", 4) == 0 || std::memcmp(b, "MM\0+", 4) == 0))
    return kPictureTIFF;
  if (size >= 2 && b[0] == 'B' && b[1] == 'M') return kPictureBMP;
  return 0;
}

bool decodePicture(const uint8_t* bytes, size_t size, long width, long height, unsigned long page,
                   DecodedPicture& out, std::string& error) {
  out = DecodedPicture{};
  const int kind = pictureKind(bytes, size);
  if (kind != kPictureTIFF && page > 0) {
    error = "the picture has one page";
    return false;
  }
  switch (kind) {
    case kPictureJPEG: return decodeJPEG(bytes, size, width, height, out, error);
    case kPicturePNG: return decodePNG(bytes, size, width, height, out, error);
    case kPictureTIFF: return decodeTIFF(bytes, size, page, width, height, out, error);
    case kPictureBMP: return decodeBMP(bytes, size, out, error);
    default: error = "the asset is not a picture this program shows"; return false;
  }
}

std::vector<uint32_t> pictureRGB(const DecodedPicture& p) {
  std::vector<uint32_t> rgb(size_t(p.width) * size_t(p.height));
  const uint8_t* s = p.samples.data();
  for (uint32_t& d : rgb) {
    switch (p.space) {
      case kColourSpaceGrey: d = uint32_t(s[0]) * 0x010101u; break;
      case kColourSpaceCMYK: {
        auto ink = [k = s[3]](unsigned c) { return uint32_t((255 - c) * (255u - k) / 255); };
        d = ink(s[0]) << 16 | ink(s[1]) << 8 | ink(s[2]);
        break;
      }
      case kColourSpaceLab: d = labToRGB(s[0], s[1], s[2]); break;
      default: d = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]; break;
    }
    s += p.channels;
  }
  return rgb;
}

const char* pictureExtension(int kind) {
  switch (kind) {
    case kPicturePNG: return "png";
    case kPictureJPEG: return "jpg";
    case kPictureTIFF: return "tif";
    default: return "";
  }
}

bool encodePicture(const std::vector<uint32_t>& rgb, long width, long height, int kind, const std::string& path,
                   std::string& error) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height)) {
    error = "the picture is empty";
    return false;
  }
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
    rows[i * 3] = uint8_t(rgb[i] >> 16), rows[i * 3 + 1] = uint8_t(rgb[i] >> 8), rows[i * 3 + 2] = uint8_t(rgb[i]);
  switch (kind) {
    case kPicturePNG: {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      image.width = png_uint_32(width);
      image.height = png_uint_32(height);
      image.format = PNG_FORMAT_RGB;
      if (png_image_write_to_file(&image, path.c_str(), 0, rows.data(), png_int_32(width * 3), nullptr)) return true;
      error = std::string("the PNG file cannot be written: ") + image.message;
      return false;
    }
    case kPictureJPEG: {
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f) {
        error = "the file \"" + path + "\" cannot be created";
        return false;
      }
      jpeg_compress_struct info;
      JpegError err;
      info.err = jpeg_std_error(&err.manager);
      err.manager.error_exit = jpegFail;
      if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(f);
        std::remove(path.c_str());
        error = std::string("the JPEG file cannot be written: ") + err.text;
        return false;
      }
      jpeg_create_compress(&info);
      jpeg_stdio_dest(&info, f);
      info.image_width = JDIMENSION(width);
      info.image_height = JDIMENSION(height);
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
      jpeg_set_defaults(&info);
      jpeg_set_quality(&info, 90, TRUE);
      jpeg_start_compress(&info, TRUE);
      while (info.next_scanline < info.image_height) {
        JSAMPROW line = rows.data() + size_t(info.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&info, &line, 1);
      }
      jpeg_finish_compress(&info);
      jpeg_destroy_compress(&info);
      const bool ok = std::fclose(f) == 0;
      if (!ok) error = "the JPEG file cannot be written";
      return ok;
    }
    case kPictureTIFF: {
      TIFF* tif = TIFFOpen(path.c_str(), "w");
      if (!tif) {
        error = "the file \"" + path + "\" cannot be created";
        return false;
      }
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
      bool ok = true;
      for (long y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, rows.data() + size_t(y) * size_t(width) * 3, uint32_t(y), 0) >= 0;
      TIFFClose(tif);
      if (!ok) {
        std::remove(path.c_str());
        error = "the TIFF file cannot be written";
      }
      return ok;
    }
    default: error = "the format is not one this program writes"; return false;
  }
}

IContentProvider* qcContentProvider() {
  static Provider provider;
  return &provider;
}

}  // namespace qcore
