#include "platform/orvik/pixmap.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/com/com_object.h"
#include "platform/orvik/pixel_map.h"
#include "platform/win32/picture_budget.h"

namespace {

bool sideFits(long side) { return side > 0 && side <= kPixmapMaxSide; }

// Resamples `sw` x `sh` pixels, read through `at(x, y)` as 0x00RRGGBB, to
// `w` x `h`: each target pixel averages the source pixels it covers.
template <class At>
std::vector<uint32_t> resample(long sw, long sh, long w, long h, At&& at) {
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (long y = 0; y < h; ++y) {
    const long y0 = long(int64_t(y) * sh / h), y1 = std::max(y0 + 1, long(int64_t(y + 1) * sh / h));
    for (long x = 0; x < w; ++x) {
      const long x0 = long(int64_t(x) * sw / w), x1 = std::max(x0 + 1, long(int64_t(x + 1) * sw / w));
      uint64_t r = 0, g = 0, b = 0;
      for (long sy = y0; sy < y1; ++sy)
        for (long sx = x0; sx < x1; ++sx) {
          const uint32_t p = at(sx, sy);
          r += p >> 16 & 255, g += p >> 8 & 255, b += p & 255;
        }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      out[size_t(y) * size_t(w) + size_t(x)] =
          uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 | uint32_t((b + n / 2) / n);
    }
  }
  return out;
}

class Pixmap final : public ComObject<Pixmap, Implements<IPixmap, IID_IPixmap>,
                                      Implements<IPixmapOperations, IID_IPixmapOperations>> {
 public:
  Pixmap(long width, long height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  std::vector<uint32_t>& pixels() { return pixels_; }

  HRESULT STDMETHODCALLTYPE GetInfo(LONG* depth, LONG* width, LONG* height) override {
    if (!depth || !width || !height) return E_POINTER;
    *depth = 24;
    *width = width_;
    *height = height_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyRect(LONG left, LONG top, LONG right, LONG bottom, ULONGLONG size,
                                     void* buffer) override {
    return opmCopyRectRGB(pixels_.data(), width_, height_, left, top, right, bottom, size, buffer);
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNativePixels(const uint32_t** pixels) override {
    if (!pixels) return E_POINTER;
    *pixels = pixels_.data();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetInfo(LONG depth, LONG width, LONG height) override {
    if (depth < 1 || depth > 32 || !sideFits(width) || !sideFits(height)) return E_INVALIDARG;
    if (!pictureFitsBudget(uint64_t(width), uint64_t(height), 4)) return E_OUTOFMEMORY;
    if (width_ == 0 || height_ == 0) {
      pixels_.assign(size_t(width) * size_t(height), 0xFFFFFFu);
    } else {
      pixels_ = resample(width_, height_, width, height,
                         [this](long x, long y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; });
    }
    width_ = width;
    height_ = height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawPixmap(IPixmap* source, LONG left, LONG top, LONG width, LONG height) override {
    if (!source) return E_POINTER;
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > width_ || top + height > height_)
      return E_INVALIDARG;
    LONG depth = 0, sw = 0, sh = 0;
    HRESULT hr = source->GetInfo(&depth, &sw, &sh);
    if (FAILED(hr)) return hr;
    if (sw <= 0 || sh <= 0) return E_INVALIDARG;
    std::vector<uint8_t> rgb(size_t(sw) * size_t(sh) * 3);
    if (FAILED(hr = source->CopyRect(0, 0, sw, sh, rgb.size(), rgb.data()))) return hr;
    const std::vector<uint32_t> drawn = resample(sw, sh, width, height, [&](long x, long y) {
      const uint8_t* p = rgb.data() + (size_t(y) * size_t(sw) + size_t(x)) * 3;
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    });
    for (LONG y = 0; y < height; ++y)
      std::copy_n(drawn.begin() + ptrdiff_t(y) * width, width,
                  pixels_.begin() + ptrdiff_t(top + y) * width_ + left);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Rotate(LONG code) override {
    const int turns = int(code & 3);
    if (turns == 0 || pixels_.empty()) return S_OK;
    const long w = width_, h = height_;
    const long nw = turns == 2 ? w : h, nh = turns == 2 ? h : w;
    std::vector<uint32_t> out(pixels_.size());
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        // Clockwise: a quarter turn takes (x, y) to (h - 1 - y, x).
        const long nx = turns == 1 ? h - 1 - y : turns == 2 ? w - 1 - x : y;
        const long ny = turns == 1 ? x : turns == 2 ? h - 1 - y : w - 1 - x;
        out[size_t(ny) * size_t(nw) + size_t(nx)] = pixels_[size_t(y) * size_t(w) + size_t(x)];
      }
    pixels_.swap(out);
    width_ = nw;
    height_ = nh;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawPixelMap(const CP_PixelMap* source, LONG width, LONG height) override {
    if (!source) return E_POINTER;
    const long bytes = source->depth / 8;
    if ((source->depth != 8 && source->depth != 24 && source->depth != 32) || source->width <= 0 ||
        source->height <= 0 || source->rowBytes < source->width * bytes ||
        source->bits.size() < size_t(source->rowBytes) * size_t(source->height) || !sideFits(width) ||
        !sideFits(height))
      return E_INVALIDARG;
    pixels_ = resample(source->width, source->height, width, height, [&](long x, long y) {
      const uint8_t* p = source->bits.data() + size_t(y) * size_t(source->rowBytes) + size_t(x) * size_t(bytes);
      // Pixel maps hold blue, green, red.
      return bytes == 1 ? uint32_t(p[0]) * 0x010101u : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    });
    width_ = width;
    height_ = height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }

 private:
  friend ComObject;
  ~Pixmap() = default;
  long width_, height_;
  std::vector<uint32_t> pixels_;
};


}  // namespace

IPixmap* opmNewPixmap(const uint32_t* pixels, long width, long height) {
  if (!pixels || !sideFits(width) || !sideFits(height)) return nullptr;
  if (!pictureFitsBudget(uint64_t(width), uint64_t(height), 4)) return nullptr;
  auto* p = new (std::nothrow) Pixmap(width, height);
  if (p) std::memcpy(p->pixels().data(), pixels, p->pixels().size() * sizeof(uint32_t));
  return p;
}

HRESULT opmCopyRectRGB(const uint32_t* pixels, long width, long height, LONG left, LONG top, LONG right, LONG bottom,
                       ULONGLONG size, void* buffer) {
  if (!buffer || !pixels) return E_POINTER;
  if (left < 0 || top < 0 || right > width || bottom > height || left >= right || top >= bottom) return E_INVALIDARG;
  const size_t rowBytes = (size_t(right - left) * 24 + 7) / 8;
  if (size < rowBytes * size_t(bottom - top)) return E_INVALIDARG;
  auto* out = static_cast<uint8_t*>(buffer);
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      *out++ = uint8_t(p >> 16);
      *out++ = uint8_t(p >> 8);
      *out++ = uint8_t(p);
    }
  return S_OK;
}

IPixmap* opmNewEmptyPixmap() { return new (std::nothrow) Pixmap(0, 0); }

namespace {

struct PngSource {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

void pngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > s->size - s->at) png_error(png, "the PNG data ends too soon");
  std::memcpy(data, s->bytes + s->at, length);
  s->at += length;
}

void pngFail(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
  png_longjmp(png, 1);
}
void pngWarn(png_structp, png_const_charp) {}

// The most memory one chunk's data may take (an inflated profile or text).
constexpr png_alloc_size_t kPngChunkMax = png_alloc_size_t{8} << 20;

}  // namespace

// Sums of 32 bits hold the 255s of a cell up to 4096 pixels a side.
constexpr long kReducerMaxDivisor = 4096;

long PictureReducer::divisorFor(long width, long height, long wantWidth, long wantHeight, int channels) {
  if (width <= 0 || height <= 0 || wantWidth <= 0 || wantHeight <= 0) return 1;
  // Half of what the asked size allows: what is made smaller again to its
  // exact size keeps at least two pixels of each of its own, which keeps it
  // close to the whole picture made smaller at once.
  long d = std::max(1L, std::min(width / wantWidth, height / wantHeight) / 2);
  // The sums of the cells and the samples made of them.
  const uint64_t cost = uint64_t(channels) * (sizeof(uint32_t) + 1);
  d = std::max<long>(d, long(pictureBudgetDivisor(uint64_t(width), uint64_t(height), cost)));
  return std::min(d, kReducerMaxDivisor);
}

bool PictureReducer::start(long width, long height, int channels, long divisor, std::string* error) {
  width_ = width, height_ = height, channels_ = channels, divisor_ = divisor;
  if (width <= 0 || height <= 0 || channels <= 0 || divisor <= 0 || divisor > kReducerMaxDivisor) {
    if (error) *error = "the picture cannot be made smaller by " + std::to_string(divisor);
    return false;
  }
  outWidth_ = (width + divisor - 1) / divisor;
  outHeight_ = (height + divisor - 1) / divisor;
  if (!pictureFitsBudget(uint64_t(outWidth_), uint64_t(outHeight_), uint64_t(channels) * (sizeof(uint32_t) + 1),
                         error))
    return false;
  try {
    sums_.assign(size_t(outWidth_) * size_t(outHeight_) * size_t(channels), 0);
  } catch (const std::bad_alloc&) {
    if (error) *error = "there is not enough memory for the picture";
    return false;
  }
  return true;
}

void PictureReducer::addPixels(long x, long y, long step, long count, const uint8_t* samples) {
  if (y < 0 || y >= height_ || x < 0 || step <= 0) return;
  count = std::min(count, (width_ - x + step - 1) / step);
  uint32_t* row = sums_.data() + size_t(y / divisor_) * size_t(outWidth_) * size_t(channels_);
  const size_t c = size_t(channels_);
  if (step == 1 && c == 3) {  // the common case, without a division a pixel
    long cell = x / divisor_, left = divisor_ - x % divisor_;
    uint32_t* sum = row + size_t(cell) * 3;
    for (long i = 0; i < count; ++i, samples += 3) {
      sum[0] += samples[0], sum[1] += samples[1], sum[2] += samples[2];
      if (--left == 0) left = divisor_, sum += 3;
    }
    return;
  }
  for (long i = 0; i < count; ++i, x += step, samples += c) {
    uint32_t* sum = row + size_t(x / divisor_) * c;
    for (size_t k = 0; k < c; ++k) sum[k] += samples[k];
  }
}

std::vector<uint8_t> PictureReducer::finish() {
  std::vector<uint8_t> out(sums_.size());
  const size_t c = size_t(channels_);
  for (long cy = 0; cy < outHeight_; ++cy) {
    const long rows = std::min(divisor_, height_ - cy * divisor_);
    for (long cx = 0; cx < outWidth_; ++cx) {
      const uint32_t n = uint32_t(rows * std::min(divisor_, width_ - cx * divisor_));
      const size_t at = (size_t(cy) * size_t(outWidth_) + size_t(cx)) * c;
      for (size_t k = 0; k < c; ++k) out[at + k] = uint8_t((sums_[at + k] + n / 2) / n);
    }
  }
  std::vector<uint32_t>().swap(sums_);
  return out;
}

bool opmReadPNG(const void* bytes, size_t size, PngSamples* out, std::string* error, long wantWidth,
                long wantHeight) {
  std::string message;
  if (!bytes || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) {
    *error = "the data is not a PNG picture";
    return false;
  }
  // libpng allocates what a chunk's length claims before it reads the chunk
  // (an eXIf chunk, say, past its chunk limit): every chunk must lie within
  // the data, so that no allocation exceeds the file's own size.
  for (size_t at = 8; at < size;) {
    const auto* b = static_cast<const uint8_t*>(bytes) + at;
    if (size - at < 12) break;  // what is left is no chunk; libpng says what is wrong
    const uint64_t length = uint64_t(b[0]) << 24 | uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3];
    if (length > size - at - 12) {
      *error = "the PNG data is broken: a chunk runs past the end of the data";
      return false;
    }
    if (std::memcmp(b + 4, "IEND", 4) == 0) break;
    at += 12 + size_t(length);
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngFail, pngWarn);
  if (!png) {
    *error = "there is not enough memory for the PNG decoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  PngSource source{static_cast<const uint8_t*>(bytes), size, 0};
  // Everything the decoder's error jump may leave is made before the jump
  // point, so it is freed on the way out however the decoding ends.
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> kept;  // one row of a picture made smaller, over white
  PictureReducer reducer;
  std::string over;  // why the picture exceeds the budget
  if (!info || setjmp(png_jmpbuf(png))) {
    *error = over.empty() ? "the PNG data is broken: " + message : over;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, pngRead);
  png_set_user_limits(png, kPixmapMaxSide, kPixmapMaxSide);
  // No chunk (a compressed profile or text, say) is inflated past a few MB
  // nor are thousands of them kept: libpng would allocate what they claim.
  png_set_chunk_malloc_max(png, kPngChunkMax);
  png_set_chunk_cache_max(png, 1000);
  png_read_info(png, info);
  const bool grey = !(png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR);
  const long divisor = PictureReducer::divisorFor(long(png_get_image_width(png, info)),
                                                  long(png_get_image_height(png, info)), wantWidth, wantHeight,
                                                  grey ? 1 : 3);
  // The decoded rows (4 bytes a pixel) and the samples kept (up to 3); a
  // picture made smaller holds one row and the smaller picture's sums.
  if (divisor == 1 &&
      !pictureFitsBudget(png_get_image_width(png, info), png_get_image_height(png, info), 7, &over))
    png_error(png, "the picture needs more memory than the budget");
  png_charp name = nullptr;
  int compression = 0;
  png_bytep iccp = nullptr;
  png_uint_32 iccpSize = 0;
  out->profile.clear();
  if (png_get_iCCP(png, info, &name, &compression, &iccp, &iccpSize) && iccp)
    out->profile.assign(iccp, iccp + iccpSize);
  png_set_expand(png);  // palettes, low grey depths and tRNS
  png_set_strip_16(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  if (grey) png_set_gray_to_rgb(png);
  const long w = long(png_get_image_width(png, info)), h = long(png_get_image_height(png, info));
  if (divisor > 1) {
    // Row by row into the smaller picture: the passes of an interlaced
    // picture come as they are stored, each pixel to its own cell.
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_read_update_info(png, info);
    if (!sideFits(w) || !sideFits(h)) png_error(png, "the picture is larger than the pixmap limit");
    if (!reducer.start(w, h, grey ? 1 : 3, divisor, &over)) png_error(png, "the picture needs more memory than the budget");
    rgba.resize(size_t(w) * 4);
    kept.resize(size_t(w) * 3);
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
      const long cols = interlaced ? long(PNG_PASS_COLS(png_uint_32(w), pass)) : w;
      const long passRows = interlaced ? long(PNG_PASS_ROWS(png_uint_32(h), pass)) : h;
      if (cols == 0 || passRows == 0) continue;  // libpng skips an empty pass
      const long x0 = interlaced ? long(PNG_PASS_START_COL(pass)) : 0;
      const long step = interlaced ? 1L << PNG_PASS_COL_SHIFT(pass) : 1;
      for (long i = 0; i < passRows; ++i) {
        png_read_row(png, rgba.data(), nullptr);
        // Transparency over white, as the picture shows on paper.
        uint8_t* d = kept.data();
        for (long x = 0; x < cols; ++x) {
          const uint8_t* s = rgba.data() + size_t(x) * 4;
          const unsigned a = s[3];
          auto onWhite = [a](unsigned c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
          if (grey) *d++ = onWhite(s[0]);
          else *d++ = onWhite(s[0]), *d++ = onWhite(s[1]), *d++ = onWhite(s[2]);
        }
        const long y = interlaced ? long(PNG_ROW_FROM_PASS_ROW(png_uint_32(i), pass)) : i;
        reducer.addPixels(x0, y, step, cols, kept.data());
      }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out->width = reducer.width();
    out->height = reducer.height();
    out->grey = grey;
    out->samples = reducer.finish();
    return true;
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (!sideFits(w) || !sideFits(h)) png_error(png, "the picture is larger than the pixmap limit");
  rgba.resize(size_t(w) * size_t(h) * 4);
  rows.assign(static_cast<size_t>(h), nullptr);
  for (long y = 0; y < h; ++y) rows[size_t(y)] = rgba.data() + size_t(y) * size_t(w) * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out->width = w;
  out->height = h;
  out->grey = grey;
  out->samples.resize(size_t(w) * size_t(h) * (grey ? 1 : 3));
  // Transparency over white, as the picture shows on paper.
  uint8_t* d = out->samples.data();
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    const uint8_t* s = rgba.data() + i * 4;
    const unsigned a = s[3];
    auto over = [a](unsigned c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
    if (grey) *d++ = over(s[0]);
    else *d++ = over(s[0]), *d++ = over(s[1]), *d++ = over(s[2]);
  }
  return true;
}

// The stored samples, not a gamma-corrected rendering: a picture reads back
// as the file holds it, as every other reader of the system gives it.
IPixmap* opmPixmapFromPNG(const void* bytes, size_t size) {
  PngSamples png;
  std::string error;
  if (!opmReadPNG(bytes, size, &png, &error)) return nullptr;
  auto* p = new (std::nothrow) Pixmap(png.width, png.height);
  if (!p) return nullptr;
  const uint8_t* s = png.samples.data();
  for (uint32_t& px : p->pixels()) {
    if (png.grey) px = uint32_t(s[0]) * 0x010101u, s += 1;
    else px = uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2], s += 3;
  }
  return p;
}

namespace {

// libjpeg reports errors by a jump back to the reader; warnings (corrupt or
// missing data the decoder would paper over) count as errors too.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) jpegFail(info);
}

// A decompressor over the bytes, its header read. Only what has no
// destructor lives in the frames a failure jumps across.
bool jpegStart(jpeg_decompress_struct* info, JpegFailure* failure, const void* bytes, size_t size) {
  info->err = jpeg_std_error(&failure->manager);
  failure->manager.error_exit = jpegFail;
  failure->manager.emit_message = jpegMessage;
  if (setjmp(failure->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(size));
  return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

}  // namespace

// What decoding costs a pixel: the pixmap's 4 bytes, and for a progressive
// picture libjpeg's coefficients of every component besides (2 bytes each).
static uint64_t jpegBytesPerPixel(const jpeg_decompress_struct& info) {
  return 4 + (jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info)) ? 2 * uint64_t(info.num_components) : 0);
}

bool opmReadJPEGHeader(const void* bytes, size_t size, JpegHeader* out) {
  if (!bytes || size == 0 || !out) return false;
  jpeg_decompress_struct info{};
  JpegFailure failure;
  const bool read = jpegStart(&info, &failure, bytes, size);
  if (read) {
    out->width = long(info.image_width);
    out->height = long(info.image_height);
    out->colours = info.jpeg_color_space == JCS_GRAYSCALE                                 ? JpegColours::Grey
                   : info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JpegColours::Ink
                                                                                            : JpegColours::Colour;
  }
  jpeg_destroy_decompress(&info);
  return read;
}

namespace {

// Eight at a time, which the compiler turns into vector operations.
void clearTopBytes(uint32_t* pixels, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (size_t k = 0; k < 8; ++k) pixels[i + k] &= 0xFFFFFFu;
  for (; i < count; ++i) pixels[i] &= 0xFFFFFFu;
}

// The rows decoded straight into the pixmap's pixels as blue, green, red and
// a byte libjpeg leaves undefined (in memory order on a little-endian
// machine), which is cleared as the rows come.
bool jpegDecodeInto(jpeg_decompress_struct* info, JpegFailure* failure, Pixmap* pixmap) {
  if (setjmp(failure->jump)) return false;
  jpeg_start_decompress(info);
  const JDIMENSION width = info->output_width, height = info->output_height;
  if (width != info->image_width || height != info->image_height) return false;
  auto* rows = static_cast<JSAMPROW*>(
      (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, sizeof(JSAMPROW) * height));
  uint32_t* pixels = pixmap->pixels().data();
  for (JDIMENSION y = 0; y < height; ++y) rows[y] = reinterpret_cast<JSAMPROW>(pixels + size_t(y) * width);
  while (info->output_scanline < height) {
    const JDIMENSION first = info->output_scanline;
    const JDIMENSION got = jpeg_read_scanlines(info, rows + first, height - first);
    if (got == 0) return false;
    clearTopBytes(pixels + size_t(first) * width, size_t(got) * width);
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

IPixmap* opmPixmapFromJPEG(const void* bytes, size_t size) {
  if (!bytes || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  JpegFailure failure;
  Pixmap* made = nullptr;
  if (jpegStart(&info, &failure, bytes, size) && info.jpeg_color_space != JCS_CMYK &&
      info.jpeg_color_space != JCS_YCCK && sideFits(long(info.image_width)) && sideFits(long(info.image_height)) &&
      pictureFitsBudget(info.image_width, info.image_height, jpegBytesPerPixel(info))) {
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    made = new (std::nothrow) Pixmap(long(info.image_width), long(info.image_height));
    if (made && !jpegDecodeInto(&info, &failure, made)) {
      made->Release();
      made = nullptr;
    }
  }
  jpeg_destroy_decompress(&info);
  return made;
}

std::vector<uint8_t> opmPixmapToPNG(IPixmap* pixmap) {
  std::vector<uint8_t> out;
  LONG depth = 0, width = 0, height = 0;
  if (!pixmap || FAILED(pixmap->GetInfo(&depth, &width, &height)) || width <= 0 || height <= 0) return out;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  if (FAILED(pixmap->CopyRect(0, 0, width, height, rgb.size(), rgb.data()))) return out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgb.data(), 0, nullptr)) return out;
  out.resize(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgb.data(), 0, nullptr)) out.clear();
  else out.resize(bytes);
  return out;
}
