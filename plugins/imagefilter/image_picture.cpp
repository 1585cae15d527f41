/*
 * Turns the bytes of a picture file into pixels and shrinks pictures to a box. decodeImage sends
 * GIF data to decodeGif, which walks the file's records with giflib up to the first frame, and
 * leaves the other kinds to the core library. Both report failure as false with a text in `error`,
 * and `out` is to be used only after true. fitPicture works separately on pixels already decoded.
 */
#include "plugins/imagefilter/image_picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/content_provider.h"
#include "platform/win32/picture_budget.h"

namespace imagefilter {

namespace {

// The read position giflib's callback moves through the memory block. `at` never exceeds `size`,
// which keeps the subtraction in gifRead from wrapping.
struct GifSource {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

// Near the end it returns fewer bytes than asked, then 0, which giflib takes as a read error; that
// is how a cut file is noticed.
int gifRead(GifFileType* gif, GifByteType* into, int count) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  if (count <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(count), s->size - s->at);
  std::memcpy(into, s->bytes + s->at, n);
  s->at += n;
  return static_cast<int>(n);
}

// GifErrorString returns null for a code it does not know, so the bracketed part is optional.
std::string gifError(const char* what, int code) {
  const char* text = GifErrorString(code);
  return std::string("the GIF data is broken: ") + what + (text ? std::string(" (") + text + ")" : std::string());
}

constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

bool decodeGif(const uint8_t* bytes, size_t size, long side, qcore::Picture* out, std::string* error) {
  GifSource source{bytes, size, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&source, gifRead, &code);
  if (!gif) {
    *error = gifError("no screen", code);
    return false;
  }
  // Closes the decoder on every return below, including those after a caught bad_alloc.
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int ignored = 0;
      DGifCloseFile(gif, &ignored);
    }
  } closer{gif};

  // Kept outside the loop because the control extension comes in a record before the frame it
  // describes. NO_TRANSPARENT_COLOR is -1, which no pixel index equals.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
      *error = gifError("a record cannot be read", gif->Error);
      return false;
    }
    if (record == TERMINATE_RECORD_TYPE) {
      *error = "the GIF file holds no picture";
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int kind = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &kind, &block) == GIF_ERROR) {
        *error = gifError("an extension cannot be read", gif->Error);
        return false;
      }
      // The first byte of a block is its length, and the control data needs four bytes after it.
      if (kind == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      // The remaining sub-blocks must be read through, even of extensions not used, or the next
      // record type would be read from the middle of this one. giflib sets block to null at the
      // end.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          *error = gifError("an extension cannot be read", gif->Error);
          return false;
        }
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      *error = gifError("the frame's header cannot be read", gif->Error);
      return false;
    }
    const GifImageDesc& frame = gif->Image;
    const long left = frame.Left, top = frame.Top, w = frame.Width, h = frame.Height;
    // A screen side of zero is replaced by the frame's far edge, so a frame at left 10 and 50 wide
    // gives a screen 60 wide.
    const long screenW = gif->SWidth ? gif->SWidth : left + w, screenH = gif->SHeight ? gif->SHeight : top + h;
    if (w <= 0 || h <= 0 || screenW <= 0 || screenH <= 0) {
      *error = "the GIF frame has no size";
      return false;
    }
    // Tested before the canvas and the row buffer are allocated from these numbers.
    if (screenW > kPixmapMaxSide || screenH > kPixmapMaxSide || w > kPixmapMaxSide || h > kPixmapMaxSide) {
      *error = "the picture is larger than " + std::to_string(kPixmapMaxSide) + " pixels on a side";
      return false;
    }
    // The canvas: the screen's size, or for a thumbnail (`side`) the screen
    // made smaller by a whole divisor to about that side, and always within
    // the decoding budget; the frame is drawn into it sampled.
    uint64_t divisor = 1;
    // For a 1000 by 600 screen and a side of 256, the divisor is 1000 / 256 = 3. If the budget
    // asks no more, the canvas below, rounded up, is 334 by 200.
    if (side > 0) divisor = std::max<uint64_t>(1, uint64_t(std::max(screenW, screenH)) / uint64_t(side));
    divisor = std::max(divisor, pictureBudgetDivisor(uint64_t(screenW), uint64_t(screenH), 4));
    // A full picture may not be shrunk silently, so one needing a divisor is refused;
    // pictureFitsBudget is called here for its error text.
    if (side <= 0 && divisor > 1) {
      pictureFitsBudget(uint64_t(screenW), uint64_t(screenH), 4, error);
      return false;
    }
    const long canvasW = long((uint64_t(screenW) + divisor - 1) / divisor), canvasH = long((uint64_t(screenH) + divisor - 1) / divisor);
    const long d = long(divisor);
    // The frame's own colour table takes precedence over the screen's.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) {
      *error = "the GIF frame has no colour table";
      return false;
    }
    try {
      out->width = canvasW;
      out->height = canvasH;
      out->pixels.assign(size_t(canvasW) * size_t(canvasH), kWhite);
      std::vector<GifPixelType> line(static_cast<size_t>(w));
      // Interlaced frames come in four passes of rows.
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      const int passes = frame.Interlace ? 4 : 1;
      // An interlaced frame of 10 rows arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      for (int pass = 0; pass < passes; ++pass) {
        const long start = frame.Interlace ? kStart[pass] : 0, step = frame.Interlace ? kStep[pass] : 1;
        for (long y = start; y < h; y += step) {
          // Every row is decoded, even one not drawn, because the decoder hands rows out strictly
          // in sequence.
          if (DGifGetLine(gif, line.data(), static_cast<int>(w)) == GIF_ERROR) {
            *error = gifError("the pixels end early", gif->Error);
            return false;
          }
          const long sy = top + y;
          // Sampling follows screen coordinates, not the frame's. With d = 3 and a frame at top 2,
          // its row 1 is screen row 3 and lands in canvas row 1. Rounding the canvas size up keeps
          // the last sampled row and column inside it.
          if (sy >= screenH || sy % d) continue;  // a row the canvas samples
          uint32_t* row = out->pixels.data() + size_t(sy / d) * size_t(canvasW);
          for (long x = 0; x < w && left + x < screenW; ++x) {
            if ((left + x) % d) continue;
            const int index = line[size_t(x)];
            // Skipped pixels keep the white of the canvas; an index past the table's end is
            // treated like a transparent one.
            if (index == transparent || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            row[(left + x) / d] = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
          }
        }
      }
    } catch (const std::bad_alloc&) {
      *error = "there is not enough memory for the picture";
      return false;
    }
    return true;
  }
}

bool decodeImage(const uint8_t* bytes, size_t size, ImageKind kind, long side, qcore::Picture* out,
                 std::string* error) {
  if (kind == ImageKind::gif) return decodeGif(bytes, size, side, out, error);
  if (kind == ImageKind::none) {
    *error = "the file is not a picture of a kind this filter reads";
    return false;
  }
  qcore::DecodedPicture decoded;
  // The same side is asked for in both directions, and the decoder writes its own message to
  // `error`.
  if (!qcore::decodePicture(bytes, size, side, side, 0, decoded, *error)) return false;
  // A picture cut short or garbled gets no thumbnail of made-up pixels.
  if (!decoded.damage.empty()) {
    *error = decoded.damage;
    return false;
  }
  try {
    out->width = decoded.width;
    out->height = decoded.height;
    out->pixels = qcore::pictureRGB(decoded);
  } catch (const std::bad_alloc&) {
    *error = "there is not enough memory for the picture";
    return false;
  }
  return true;
}

// An empty picture or box returns the picture unchanged, which also keeps the divisions below from
// dividing by zero.
qcore::Picture fitPicture(const qcore::Picture& p, long width, long height) {
  if (p.width <= 0 || p.height <= 0 || width <= 0 || height <= 0) return p;
  if (p.width <= width && p.height <= height) return p;
  // The tighter side decides: 400 by 300 into 128 by 128 takes 0.32 and gives 128 by 96.
  const double scale = std::min(double(width) / double(p.width), double(height) / double(p.height));
  // The lower bound keeps very thin pictures alive: 1000 by 2 into 128 by 128 would round to a
  // height of 0 and gets 1.
  const long w = std::clamp(std::lround(double(p.width) * scale), 1L, width);
  const long h = std::clamp(std::lround(double(p.height) * scale), 1L, height);
  return qcore::qcShrinkPicture(p, w, h);
}

}  // namespace imagefilter
