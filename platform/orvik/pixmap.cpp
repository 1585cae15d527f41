#include "platform/orvik/pixmap.h"

#include <png.h>

#include <cstring>
#include <new>

#include "platform/com/com_object.h"

namespace {

class Pixmap final : public ComObject<Pixmap, Implements<IPixmap, IID_IPixmap>> {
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

 private:
  friend ComObject;
  ~Pixmap() = default;
  long width_, height_;
  std::vector<uint32_t> pixels_;
};

bool sideFits(long side) { return side > 0 && side <= kPixmapMaxSide; }

}  // namespace

IPixmap* opmNewPixmap(const uint32_t* pixels, long width, long height) {
  if (!pixels || !sideFits(width) || !sideFits(height)) return nullptr;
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

IPixmap* opmPixmapFromPNG(const void* bytes, size_t size) {
  if (!bytes || size < 8) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return nullptr;
  if (!sideFits(long(image.width)) || !sideFits(long(image.height))) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  png_color white = {255, 255, 255};  // what transparent parts are shown on
  if (!png_image_finish_read(&image, &white, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  auto* p = new (std::nothrow) Pixmap(long(image.width), long(image.height));
  if (!p) return nullptr;
  for (size_t i = 0; i < p->pixels().size(); ++i)
    p->pixels()[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return p;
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
