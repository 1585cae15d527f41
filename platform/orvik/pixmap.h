#pragma once
// Pixmaps: pictures of 24-bit colour held by the framework, stored as PNG
// (the stored picture value of a record's picture field).
//
//  slot  operation
//  ----  ------------------------------------------------------------------
//   3    depth (24), width and height
//   4    copies a rectangle (left, top, right, bottom) into a buffer: rows of
//        (width x depth + 7) / 8 bytes, red, green, blue, top row first;
//        fails when the buffer is smaller
//   5-7  no caller; E_NOTIMPL
//   8    the pixels for drawing: rows from the top, 0x00RRGGBB each, valid
//        until an operation changes the pixmap
//
// The pixmaps of this library also offer IPixmapOperations:
//
//  slot  operation
//  ----  ------------------------------------------------------------------
//   3    depth, width and height: the picture resampled to the new size (an
//        empty one becomes white); every depth from 1 to 32 is held as
//        24-bit colour
//   4    draws another pixmap resampled into a rectangle of this one
//   5    no caller; E_NOTIMPL
//   6    turns the picture by quarter turns clockwise: the low two bits of a
//        rotation code
//   7    takes a framework pixel map (8 bits grey, 24 or 32 bits colour)
//        resampled to a width and height
//   8-10 no caller; E_NOTIMPL
// Reductions average the source pixels each target pixel covers;
// enlargements repeat them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

// {A3636B80-61E5-11D2-8F22-0000C0E166DC}
constexpr IID IID_IPixmap = {0xA3636B80, 0x61E5, 0x11D2, {0x8F, 0x22, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

struct IPixmap : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetInfo(LONG* depth, LONG* width, LONG* height) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE CopyRect(LONG left, LONG top, LONG right, LONG bottom, ULONGLONG size,
                                             void* buffer) = 0;                             // 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNativePixels(const uint32_t** pixels) = 0;  // 8

 protected:
  ~IPixmap() = default;
};

// {A3636B81-61E5-11D2-8F22-0000C0E166DC}
constexpr IID IID_IPixmapOperations = {0xA3636B81, 0x61E5, 0x11D2, {0x8F, 0x22, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

struct CP_PixelMap;

// E_INVALIDARG for a side of 0 or above kPixmapMaxSide, a depth outside 1 to
// 32, a rectangle that leaves the pixmap or a map of another depth.
struct IPixmapOperations : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetInfo(LONG depth, LONG width, LONG height) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE DrawPixmap(IPixmap* source, LONG left, LONG top, LONG width,
                                               LONG height) = 0;                       // 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Rotate(LONG code) = 0;                             // 6
  virtual HRESULT STDMETHODCALLTYPE DrawPixelMap(const CP_PixelMap* source, LONG width, LONG height) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;

 protected:
  ~IPixmapOperations() = default;
};

// The largest side of a pixmap this library makes or reads.
inline constexpr long kPixmapMaxSide = 16384;

// A new pixmap (one reference) of the pixels (0x00RRGGBB, rows from the top);
// null for a side of 0 or above kPixmapMaxSide.
IPixmap* opmNewPixmap(const uint32_t* pixels, long width, long height);
// Slot 4 of a pixmap of 0x00RRGGBB pixels: the rectangle as packed rows of
// red, green, blue; E_INVALIDARG for a rectangle outside or a short buffer.
HRESULT opmCopyRectRGB(const uint32_t* pixels, long width, long height, LONG left, LONG top, LONG right, LONG bottom,
                       ULONGLONG size, void* buffer);
// An empty pixmap (0 by 0), as the components factory makes it.
IPixmap* opmNewEmptyPixmap();
// A pixmap of PNG bytes; null when they are not a PNG picture this library reads.
IPixmap* opmPixmapFromPNG(const void* bytes, size_t size);

// A PNG picture's samples as the file holds them, 8 bits each: no gamma or
// colour conversion is applied (an embedded profile is handed out for the
// caller's colour management), palettes and low depths are expanded, 16-bit
// samples keep their high byte, and transparent parts lie over white. Grey
// pictures give one channel, the others red, green, blue.
struct PngSamples {
  long width = 0;
  long height = 0;
  bool grey = false;
  std::vector<uint8_t> samples;  // rows of width x (grey ? 1 : 3) bytes, top row first
  std::vector<uint8_t> profile;  // the iCCP profile; empty without one
};
// False, with the reason in `error`, for bytes that are no PNG picture this
// library reads (broken, cut short, or a side above kPixmapMaxSide). With a
// size asked (`wantWidth` and `wantHeight` above 0) the picture is made
// smaller while its rows are read, by the largest whole divisor that keeps
// both sides at least twice the asked ones (more when the decoding budget
// needs it): a large picture never costs its full size.
bool opmReadPNG(const void* bytes, size_t size, PngSamples* out, std::string* error, long wantWidth = 0,
                long wantHeight = 0);

// A picture made smaller by a whole divisor while its pixels are read, in any
// order (rows, or the passes of an interlaced picture): each cell of divisor
// by divisor pixels (fewer at the right and bottom edges) becomes their mean.
// Only the smaller picture's sums are held.
class PictureReducer {
 public:
  // The divisor for a picture of `width` by `height` read for at least
  // `wantWidth` by `wantHeight`: 1 when no size is asked; otherwise the
  // largest one keeping both sides at least twice the asked ones (what is
  // made smaller again then stays close to the picture made smaller at once),
  // raised until the reduced picture of `channels` samples fits the decoding
  // budget, and at most 4096.
  static long divisorFor(long width, long height, long wantWidth, long wantHeight, int channels);
  // False, with the budget's message, when the sums do not fit the budget.
  bool start(long width, long height, int channels, long divisor, std::string* error);
  // One row of width x channels samples, or the samples of `count` pixels of
  // row `y` from column `x` on, each `step` columns apart.
  void addRow(long y, const uint8_t* samples) { addPixels(0, y, 1, width_, samples); }
  void addPixels(long x, long y, long step, long count, const uint8_t* samples);
  // The smaller picture: rows of width() x channels samples, top row first.
  std::vector<uint8_t> finish();
  long width() const { return outWidth_; }
  long height() const { return outHeight_; }

 private:
  long width_ = 0, height_ = 0, divisor_ = 1, outWidth_ = 0, outHeight_ = 0;
  int channels_ = 0;
  std::vector<uint32_t> sums_;
};
// The PNG bytes of a pixmap (8-bit RGB); empty on failure.
std::vector<uint8_t> opmPixmapToPNG(IPixmap* pixmap);

// What a JPEG's frame header says, read by libjpeg: every baseline,
// progressive or arithmetic-coded JPEG with 8-bit samples, whatever sampling
// factors its components use (TurboJPEG's own header reader names only the
// usual few, and refuses for instance the 1x4 of a quarter-turned 4:1:1
// image).
enum class JpegColours { Grey, Colour, Ink };  // Ink: CMYK or YCCK
struct JpegHeader {
  long width = 0;
  long height = 0;
  JpegColours colours = JpegColours::Colour;
};
// False for bytes whose header does not read (no JPEG, cut before the frame
// header, no image in it).
bool opmReadJPEGHeader(const void* bytes, size_t size, JpegHeader* out);
// A pixmap of JPEG bytes, grey and colour pictures alike; null when they do
// not decode whole without a warning (broken or cut short), hold ink
// (CMYK) or have a side above kPixmapMaxSide.
IPixmap* opmPixmapFromJPEG(const void* bytes, size_t size);

// Pixmap packs: how pictures travel as packs (thumbnails of older catalogs,
// toolbar pictures, the Java side's pixmaps).
//
//   'TWid' Long  width in pixels        'THei' Long  height in pixels
//   'TBpp' Long  bits per pixel         'TCol' Long  2 colour, 1 otherwise
//   'TCom' Long  0 pixel rows, 2 JPEG   'TQua' Long  optional
//   'TDat' Byte  the JPEG file, or the pixel rows
//
// Pixel rows are (bits per pixel x width + 7) / 8 bytes each, top row first,
// without gaps: 1 bit (most significant bit first) and 8 bits grey, 24 bits
// red, green, blue, 32 bits red, green, blue and a byte not used. For 8 bits
// per pixel or fewer every byte holds the bit-inverse of the value, so a
// stored 1 bit is black and a stored grey byte is 255 - level.
class CPack;
// A new pixmap (one reference) of a pixmap pack; null for a pack that is not
// one: a missing or bad size, depth or compression, too few pixel bytes, or
// JPEG data that does not decode.
IPixmap* opmPixmapFromPack(const CPack& pack);
// A pixmap pack of 24-bit pixel rows ('TCom' 0) of the pixels (0x00RRGGBB,
// rows from the top); false, and `out` untouched, for a side of 0 or above
// kPixmapMaxSide.
bool opmPixmapPackOfPixels(const uint32_t* pixels, long width, long height, CPack* out);
