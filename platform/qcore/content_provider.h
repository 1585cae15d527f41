#pragma once
// The content provider of an application environment: an asset's picture,
// decoded at the size asked, as a pixmap.
//
//   IPixmap       the picture as red, green, blue (platform/orvik/pixmap.h)
//   IICCPixmap    the picture's own samples with its embedded ICC profile:
//                 slot 3 profile size, 4 profile bytes, 7 depth, width, height
//                 and colour space (2 Lab, 6 RGB, 7 grey, 10 CMYK), 8 a
//                 rectangle of samples in packed rows, as IPixmap's slot 4
//   IMultiPage    slot 3 the page count, 4 selects a page (0-based); the
//                 other interfaces then give that page
//
// JPEG (libjpeg-turbo, scaled while decoding, APP2 profiles, Adobe CMYK), PNG
// (libpng, iCCP), TIFF (libtiff: pages, the ICC tag, CMYK and Lab) and BMP
// (the framework's DIB conversion) are decoded; other assets have no picture.
// Failures are reported to the thread's error state with a text that says why.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_interfaces.h"

namespace qcore {

// {2A9DB090-0C6B-11D3-A012-0000C0E166DC}: asks the provider for a pixmap with its profile.
constexpr IID IID_IColorSyncPixmap = {0x2A9DB090, 0x0C6B, 0x11D3, {0xA0, 0x12, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {40066093-E478-4526-8BD3-B8B9EA93617D}
constexpr IID IID_IICCPixmap = {0x40066093, 0xE478, 0x4526, {0x8B, 0xD3, 0xB8, 0xB9, 0xEA, 0x93, 0x61, 0x7D}};
// {4A421AF1-E10E-11D6-B6C4-0050BAEBA6C7}
constexpr IID IID_IMultiPage = {0x4A421AF1, 0xE10E, 0x11D6, {0xB6, 0xC4, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Colour-space codes of an ICC pixmap.
enum : LONG { kColourSpaceLab = 2, kColourSpaceRGB = 6, kColourSpaceGrey = 7, kColourSpaceCMYK = 10 };

struct IICCPixmap : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProfileSize(ULONG* size) = 0;               // 3
  virtual HRESULT STDMETHODCALLTYPE GetProfile(void* buffer, ULONG size) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetICCInfo(LONG* depth, LONG* width, LONG* height, LONG* colourSpace) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE CopySamples(LONG left, LONG top, LONG right, LONG bottom, ULONGLONG size,
                                                void* buffer) = 0;  // 8

 protected:
  ~IICCPixmap() = default;
};

struct IMultiPage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPageCount(ULONG* count) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE SelectPage(ULONG index) = 0;     // 4

 protected:
  ~IMultiPage() = default;
};

// A decoded picture in its own colour space: rows of width x channels bytes,
// top row first. Lab samples are L* scaled to 0-255, a* and b* offset by 128.
struct DecodedPicture {
  long width = 0;
  long height = 0;
  LONG space = kColourSpaceRGB;
  int channels = 3;
  std::vector<uint8_t> samples;
  std::vector<uint8_t> profile;
  unsigned long pages = 1;
  // Why the pixels are not all the file's, when its data is cut short or
  // damaged and the decoder made up the rest (grey or garbled); else empty.
  std::string damage;
};

// Kinds of picture file by their first bytes; 0 when none of them.
enum : int { kPictureJPEG = 1, kPicturePNG = 2, kPictureTIFF = 3, kPictureBMP = 4 };
int pictureKind(const uint8_t* bytes, size_t size);

// Decodes page `page` of a picture file at the asked size (0 for the full
// size; JPEG scales by 1/2, 1/4 or 1/8 as long as both sides stay at least
// the asked ones). False with `error` set when the file is not one of the
// kinds or is broken.
bool decodePicture(const uint8_t* bytes, size_t size, long width, long height, unsigned long page,
                   DecodedPicture& out, std::string& error);

// The picture's red, green and blue (grey repeated; CMYK and Lab converted
// without a profile).
std::vector<uint32_t> pictureRGB(const DecodedPicture& picture);

// {9760991B-4663-4EE5-9F7B-98A7D856942F}
constexpr IID IID_IContentProvider = {0x9760991B, 0x4663, 0x4EE5, {0x9F, 0x7B, 0x98, 0xA7, 0xD8, 0x56, 0x94, 0x2F}};

// Writes rows of 0x00RRGGBB as a picture file of a kind (PNG, JPEG at
// quality 90, or TIFF with LZW); false with `error` set when it cannot.
bool encodePicture(const std::vector<uint32_t>& rgb, long width, long height, int kind, const std::string& path,
                   std::string& error);
// The file name extension of a kind written by encodePicture ("png", "jpg", "tif").
const char* pictureExtension(int kind);

struct IContentProvider : IUnknown {
  // A pixmap of the asset: `iid` IID_IPixmap or IID_IColorSyncPixmap, at
  // least `width` by `height` when the decoder scales; `options` is handed on.
  virtual HRESULT STDMETHODCALLTYPE GetPicture(REFIID iid, IAssetAccess* access, LONG width, LONG height,
                                               IUnknown** out, LONG options) = 0;  // 3

 protected:
  ~IContentProvider() = default;
};

// The provider every environment shares (lives as long as the process).
IContentProvider* qcContentProvider();

}  // namespace qcore
