/*
 * Makes, turns and frees pixel maps in memory, and converts them from and to packed DIBs. Decoding
 * runs in stages: the header is checked first, then the palette or channel masks are prepared, a
 * zeroed 32-bit map is made, and pixels are placed one at a time from run-length or plain rows. A
 * failure at any stage frees the map and returns null, with a text in `error` if the caller gave
 * one. Encoding keeps the map's own depth, so an 8-bit map written out and read back comes back
 * with 32 bits.
 */
#include "platform/orvik/pixel_map.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win32/picture_budget.h"

namespace {

constexpr long kMaxSide = 65536;
// The largest DIB this library decodes, as pixmaps are (kPixmapMaxSide).
constexpr long kMaxDIBSide = 16384;

// Put together byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of `p`.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

// Returns false so that a check can set the text and leave in one statement; `error` may be null.
bool fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// A channel of a bit-field pixel: its mask's shift and width, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Counts the zeros below the mask, then its ones: 0x03E0 gives shift 5 and bits 5. A mask of 0
  // returns early, as the first loop would never end on it.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
  }
  uint8_t value(uint32_t pixel) const {
    // A channel without a mask reads as 0, which also keeps the division below from dividing by
    // zero.
    if (!bits) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    // Shifting a 32-bit value by 32 is undefined, so a full-width mask gets its largest value
    // directly.
    const uint32_t top = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Scales with rounding: 16 of 31 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132, and 31
    // gives 255. The product needs 64 bits for wide masks.
    return uint8_t((uint64_t(v) * 255 + top / 2) / top);
  }
};

bool contiguous(uint32_t mask) {
  if (!mask) return true;
  while (!(mask & 1)) mask >>= 1;
  // With the low zeros gone, an unbroken run of ones plus one shares no bit with itself: 7 & 8 is
  // 0, but 5 & 6 is 4.
  return (mask & (mask + 1)) == 0;
}

}  // namespace

CP_PixelMap* upmNewPixelMap(long width, long height, long depth, long, long, long) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (depth != 8 && depth != 24 && depth != 32) return nullptr;
  // The row size already counts bytes, hence 1 byte per unit here. The sides were limited above,
  // so the product stays within range.
  if (!pictureFitsBudget(uint64_t(upmRowBytes(width, depth)), uint64_t(height), 1)) return nullptr;
  auto* map = new (std::nothrow) CP_PixelMap;
  if (!map) return nullptr;
  map->width = width;
  map->height = height;
  map->depth = depth;
  map->rowBytes = upmRowBytes(width, depth);
  // The pixels are the large allocation; running out of memory for them is turned into the same
  // null result as the other refusals.
  try {
    map->bits.assign(size_t(map->rowBytes) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    delete map;
    return nullptr;
  }
  return map;
}

void upmDisposePixelMap(CP_PixelMap* map) { delete map; }

uint8_t* upmLockPixels(CP_PixelMap* map) {
  if (!map) return nullptr;
  // Locks are counted, so they may nest. The pointer leads into the map's own storage and must not
  // be freed by the caller.
  ++map->locks;
  return map->bits.data();
}

void upmUnlockPixels(CP_PixelMap* map) {
  if (map && map->locks > 0) --map->locks;
}

bool upmRotatePixelMap(CP_PixelMap* map, long quarterTurns) {
  if (!map) return false;
  // Brings any number of turns into 0 to 3: -1 gives (-1 + 4) % 4 = 3, and 5 gives 1.
  const long q = ((quarterTurns % 4) + 4) % 4;
  if (q == 0) return true;
  const long w = map->width, h = map->height, bpp = map->depth / 8;
  const long nw = (q == 2) ? w : h, nh = (q == 2) ? h : w;
  const long nrow = upmRowBytes(nw, map->depth);
  // The turn is made in a second buffer, since a pixel's new place may hold one not yet moved. The
  // map keeps its old state until the swap at the end.
  std::vector<uint8_t> out(size_t(nrow) * size_t(nh), 0);
  for (long y = 0; y < h; ++y) {
    const uint8_t* src = map->bits.data() + size_t(y) * size_t(map->rowBytes);
    for (long x = 0; x < w; ++x) {
      long nx, ny;
      if (q == 1) nx = h - 1 - y, ny = x;            // clockwise: top-left goes to top-right
      else if (q == 2) nx = w - 1 - x, ny = h - 1 - y;
      else nx = y, ny = w - 1 - x;
      // Here q is 3 for the last case above: the top-left pixel goes to the bottom-left. Whole
      // pixels are copied, whatever their depth.
      std::memcpy(out.data() + size_t(ny) * size_t(nrow) + size_t(nx * bpp), src + x * bpp, size_t(bpp));
    }
  }
  // The map takes over the new buffer and the old one is freed on return, so pixel addresses taken
  // before the turn must be fetched again.
  map->bits.swap(out);
  map->width = nw;
  map->height = nh;
  map->rowBytes = nrow;
  return true;
}

bool dibReadInfo(const uint8_t* p, size_t size, DIBInfo& info, std::string* error) {
  info = DIBInfo{};
  // 12 bytes is the smallest header, enough to read the size field; the size it names is checked
  // against the block before other fields are read.
  if (!p || size < 12) return fail(error, "the bitmap header is cut short");
  info.headerSize = le32(p);
  const uint32_t hs = info.headerSize;
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124)
    return fail(error, "the bitmap header has an unknown size");
  if (size < hs) return fail(error, "the bitmap header is cut short");
  uint16_t planes;
  // The 12-byte header has 16-bit sides and no compression or colour count, so those two keep
  // their zeros from the reset.
  if (hs == 12) {
    info.width = int16_t(le16(p + 4));
    info.height = int16_t(le16(p + 6));
    planes = le16(p + 8);
    info.bitCount = le16(p + 10);
  } else {
    info.width = int32_t(le32(p + 4));
    info.height = int32_t(le32(p + 8));
    planes = le16(p + 12);
    info.bitCount = le16(p + 14);
    info.compression = le32(p + 16);
    info.colorsUsed = le32(p + 32);
  }
  if (planes != 1) return fail(error, "the bitmap has more than one plane");
  // INT32_MIN is refused because its negation does not fit 32 bits, and the decoder negates the
  // height of top-down bitmaps.
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN)
    return fail(error, "the bitmap has no width or height");
  const int64_t height = info.height < 0 ? -int64_t(info.height) : info.height;
  if (info.width > kMaxDIBSide || height > kMaxDIBSide) return fail(error, "the bitmap is too large");
  const uint16_t bits = info.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(error, "the bitmap has an unknown number of bits per pixel");
  switch (info.compression) {
    case 0: break;
    case 1:
      // Run-length data belongs to one depth and is accepted only with the bottom row first.
      if (bits != 8 || info.height < 0) return fail(error, "the bitmap's RLE8 compression does not fit it");
      break;
    case 2:
      if (bits != 4 || info.height < 0) return fail(error, "the bitmap's RLE4 compression does not fit it");
      break;
    case 3:
    case 6:
      if (bits != 16 && bits != 32) return fail(error, "the bitmap's bit fields do not fit its depth");
      break;
    default: return fail(error, "the bitmap's compression is not one this program reads");
  }
  // The colour table has biClrUsed entries (all that the depth gives when 0).
  const uint32_t entrySize = hs == 12 ? 3 : 4;
  if (bits <= 8) {
    // Without a count the depth decides: 4 bits give 1 << 4 = 16 entries.
    info.tableEntries = info.colorsUsed ? info.colorsUsed : (1u << bits);
  } else {
    // Deeper bitmaps may carry a table too. Its colours go unused, but its size is needed to find
    // the pixels behind it.
    info.tableEntries = info.colorsUsed;
  }
  // This limit also keeps the product below in 32 bits: 65536 * 4 is 262144, while 0x40000000
  // entries would wrap to 0.
  if (info.tableEntries > 65536) return fail(error, "the bitmap's colour table is too large");
  info.tableBytes = info.tableEntries * entrySize;
  // After a 40-byte header the masks stand apart, three of 4 bytes here and four for compression
  // 6. They count as table bytes so that the pixels are found behind them.
  if (hs == 40 && info.compression == 3) info.tableBytes += 12;
  if (hs == 40 && info.compression == 6) info.tableBytes += 16;
  if (uint64_t(hs) + info.tableBytes > size) return fail(error, "the bitmap's colour table is cut short");
  return true;
}

CP_PixelMap* opmConvertFromWindowsDIB(const uint8_t* p, size_t size, std::string* error, size_t bitsOffset) {
  DIBInfo info;
  if (!dibReadInfo(p, size, info, error)) return nullptr;
  const long w = info.width;
  const bool topDown = info.height < 0;
  const long h = topDown ? -long(info.height) : long(info.height);
  const uint8_t* table = p + info.headerSize;
  const uint32_t entrySize = info.headerSize == 12 ? 3 : 4;
  const size_t bitsAt = bitsOffset ? bitsOffset : size_t(info.headerSize) + info.tableBytes;
  if (bitsAt > size) {
    fail(error, "the bitmap's pixels are missing");
    return nullptr;
  }
  const uint8_t* bits = p + bitsAt;
  // Measured from where the pixels begin; the length checks below compare against this, not
  // against the whole block.
  const size_t bitsSize = size - bitsAt;
  // The palette, when the depth has one; colours of 0x00RRGGBB.
  std::vector<uint32_t> palette;
  if (info.bitCount <= 8) {
    // An index has at most 8 bits, so entries past 256 cannot be named, though they still count
    // when the pixels are located.
    const uint32_t entries = std::min<uint32_t>(info.tableEntries, 256);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = table + i * entrySize;
      palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  // Masks of bit-field pixels.
  Channel red, green, blue;
  if (info.bitCount == 16 || info.bitCount == 32) {
    uint32_t rm, gm, bm;
    if (info.compression == 3 || info.compression == 6) {
      // Longer headers contain the masks themselves, at offset 40; after a 40-byte header they
      // come next, where `table` points.
      const uint8_t* m = info.headerSize == 40 ? table : p + 40;
      rm = le32(m), gm = le32(m + 4), bm = le32(m + 8);
      if (!contiguous(rm) || !contiguous(gm) || !contiguous(bm) || (rm & gm) || (rm & bm) || (gm & bm)) {
        fail(error, "the bitmap's bit fields overlap or have gaps");
        return nullptr;
      }
    } else if (info.bitCount == 16) {
      // Plain 16-bit pixels have five bits per channel, with the top bit unused.
      rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    } else {
      rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
    }
    red = Channel(rm), green = Channel(gm), blue = Channel(bm);
  }
  // The map (4 bytes a pixel) and what a caller makes of it (3 more).
  if (std::string over; !pictureFitsBudget(uint64_t(w), uint64_t(h), 7, &over)) {
    fail(error, over.c_str());
    return nullptr;
  }
  CP_PixelMap* map = upmNewPixelMap(w, h, 32);
  if (!map) {
    fail(error, "there is not enough memory for the bitmap");
    return nullptr;
  }
  // Turns a file row into a map row: in a bottom-up bitmap of height 10, file row 0 lands in row
  // 9. It checks no bounds, so callers must keep x and fileRow inside the map.
  auto put = [&](long x, long fileRow, uint32_t rgb) {
    const long y = topDown ? fileRow : h - 1 - fileRow;
    uint8_t* d = map->bits.data() + size_t(y) * size_t(map->rowBytes) + size_t(x) * 4;
    d[0] = uint8_t(rgb), d[1] = uint8_t(rgb >> 8), d[2] = uint8_t(rgb >> 16), d[3] = 0;
  };
  // For failures once the map exists: sets the text, frees the map and gives the null to return.
  auto bad = [&](const char* text) {
    fail(error, text);
    upmDisposePixelMap(map);
    return nullptr;
  };
  if (info.compression == 1 || info.compression == 2) {
    // Run-length data: pairs of (count, index), escapes 0 0 end of line,
    // 0 1 end of picture, 0 2 dx dy delta, 0 n n literal indices.
    const bool four = info.compression == 2;
    size_t i = 0;
    long x = 0, row = 0;
    auto colour = [&](uint32_t index, uint32_t& out) {
      if (index >= palette.size()) return false;
      out = palette[index];
      return true;
    };
    bool ended = false;
    while (!ended) {
      if (i + 2 > bitsSize) return bad("the bitmap's run-length data is cut short");
      const uint8_t count = bits[i], value = bits[i + 1];
      i += 2;
      if (count) {
        // Checked for the whole run before a pixel is placed. A run may end exactly at the right
        // edge but does not wrap to the next row.
        if (x + count > w || row >= h) return bad("a run of the bitmap's run-length data goes past its edge");
        for (long k = 0; k < count; ++k, ++x) {
          // In RLE4 one byte holds two indices used in turn, high half first: count 5 with 0x12
          // gives 1, 2, 1, 2, 1.
          const uint32_t index = four ? ((k & 1) ? value & 15 : value >> 4) : value;
          uint32_t rgb;
          if (!colour(index, rgb)) return bad("a pixel of the bitmap names a colour outside its table");
          put(x, row, rgb);
        }
        continue;
      }
      switch (value) {
        case 0: x = 0, ++row; break;
        case 1: ended = true; break;
        case 2:
          if (i + 2 > bitsSize) return bad("the bitmap's run-length data is cut short");
          // Pixels jumped over keep the zeros the map was made with; they are not given palette
          // colour 0.
          x += bits[i], row += bits[i + 1];
          i += 2;
          // Landing right on the edge is allowed, as no pixel is placed yet; the checks on the
          // next run catch drawing from there.
          if (x > w || row > h) return bad("a move of the bitmap's run-length data goes past its edge");
          break;
        default: {
          // Literal RLE4 indices are packed two to a byte: 5 of them take (5 + 1) / 2 = 3 bytes.
          const size_t bytes = four ? (value + 1) / 2 : value;
          if (i + bytes > bitsSize) return bad("the bitmap's run-length data is cut short");
          if (x + value > w || row >= h) return bad("a run of the bitmap's run-length data goes past its edge");
          for (long k = 0; k < value; ++k, ++x) {
            const uint8_t b = bits[i + (four ? k / 2 : k)];
            const uint32_t index = four ? ((k & 1) ? b & 15 : b >> 4) : b;
            uint32_t rgb;
            if (!colour(index, rgb)) return bad("a pixel of the bitmap names a colour outside its table");
            put(x, row, rgb);
          }
          // Literal data is padded to an even length, so 3 bytes advance by 4. Should the padding
          // be missing at the end, the check at the top of the loop notices.
          i += (bytes + 1) & ~size_t(1);
          break;
        }
      }
      // Reaching the last row's end finishes the picture even without an end escape.
      if (row >= h) ended = true;
    }
    return map;
  }
  // Rows are padded to 4 bytes: 3 pixels of 24 bits need 9 bytes and take 12.
  const size_t stride = size_t(upmRowBytes(w, info.bitCount));
  // Dividing instead of multiplying stride by height avoids overflow. The last row needs its
  // padding as well.
  if (bitsSize / stride < size_t(h)) return bad("the bitmap's pixels are cut short");
  for (long row = 0; row < h; ++row) {
    const uint8_t* s = bits + size_t(row) * stride;
    for (long x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      switch (info.bitCount) {
        case 1:
        case 4:
        case 8: {
          const long per = 8 / info.bitCount;
          const uint8_t b = s[x / per];
          // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0; at 8 bits the shift is 0.
          const int shift = 8 - info.bitCount * (int(x % per) + 1);
          const uint32_t index = (b >> shift) & ((1u << info.bitCount) - 1);
          if (index >= palette.size()) return bad("a pixel of the bitmap names a colour outside its table");
          rgb = palette[index];
          break;
        }
        case 16: {
          const uint32_t v = le16(s + x * 2);
          rgb = uint32_t(red.value(v)) << 16 | uint32_t(green.value(v)) << 8 | blue.value(v);
          break;
        }
        case 24: rgb = uint32_t(s[x * 3 + 2]) << 16 | uint32_t(s[x * 3 + 1]) << 8 | s[x * 3]; break;
        case 32: {
          const uint32_t v = le32(s + x * 4);
          rgb = uint32_t(red.value(v)) << 16 | uint32_t(green.value(v)) << 8 | blue.value(v);
          break;
        }
      }
      put(x, row, rgb);
    }
  }
  return map;
}

std::vector<uint8_t> opmConvertToWindowsDIB(const CP_PixelMap* map) {
  if (!map || map->width <= 0 || map->height <= 0) return {};
  // Only 8-bit maps need a table: 256 entries of 4 bytes, 1024 in all.
  const uint32_t table = map->depth == 8 ? 256 * 4 : 0;
  const size_t bitsSize = size_t(map->rowBytes) * size_t(map->height);
  // The zero fill supplies the header fields not set below, among them the compression, where 0
  // means plain rows.
  std::vector<uint8_t> out(40 + table + bitsSize, 0);
  uint8_t* h = out.data();
  put32(h, 40);
  put32(h + 4, uint32_t(map->width));
  put32(h + 8, uint32_t(map->height));  // bottom row first, as DIBs are
  put16(h + 12, 1);
  put16(h + 14, uint16_t(map->depth));
  put32(h + 20, uint32_t(bitsSize));
  put32(h + 32, map->depth == 8 ? 256 : 0);
  // Entry i is the grey (i, i, i) with a fourth byte of 0, so a pixel's byte is its brightness.
  for (uint32_t i = 0; i < table / 4; ++i) h[40 + i * 4] = h[41 + i * 4] = h[42 + i * 4] = uint8_t(i);
  uint8_t* bits = h + 40 + table;
  // Map rows run from the top and DIB rows from the bottom, so the order is reversed. Both pad
  // rows alike, which lets a row be copied whole.
  for (long y = 0; y < map->height; ++y)
    std::memcpy(bits + size_t(map->height - 1 - y) * size_t(map->rowBytes),
                map->bits.data() + size_t(y) * size_t(map->rowBytes), size_t(map->rowBytes));
  return out;
}
