#include <cstring>
#include <vector>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"

namespace {

bool getLong(const CPack& pack, const char (&key)[5], int32_t* out) { return pack.getInt32(fourCC(key), *out); }

bool sideFits(int32_t side) { return side > 0 && side <= kPixmapMaxSide; }

IPixmap* fromRows(const std::vector<uint8_t>& data, int32_t width, int32_t height, int32_t depth) {
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return nullptr;
  const size_t rowBytes = (size_t(depth) * size_t(width) + 7) / 8;
  if (data.size() < rowBytes * size_t(height)) return nullptr;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = data.data() + rowBytes * size_t(y);
    uint32_t* out = pixels.data() + size_t(width) * size_t(y);
    for (int32_t x = 0; x < width; ++x) {
      switch (depth) {
        case 1: {
          const bool black = (row[x / 8] >> (7 - x % 8)) & 1;
          out[x] = black ? 0 : 0xFFFFFF;
          break;
        }
        case 8: {
          const uint32_t level = uint8_t(~row[x]);
          out[x] = level << 16 | level << 8 | level;
          break;
        }
        default: {
          const uint8_t* p = row + size_t(x) * size_t(depth / 8);
          out[x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
      }
    }
  }
  return opmNewPixmap(pixels.data(), width, height);
}

}  // namespace

IPixmap* opmPixmapFromPack(const CPack& pack) {
  if (pack.isList()) return nullptr;
  int32_t width = 0, height = 0, depth = 0, compression = -1;
  const PackItem* data = pack.find(fourCC("TDat"));
  if (!data || data->pack || !getLong(pack, "TCom", &compression)) return nullptr;
  if (compression == 2) return opmPixmapFromJPEG(data->data.data(), data->data.size());
  if (compression != 0 || !getLong(pack, "TWid", &width) || !getLong(pack, "THei", &height) ||
      !getLong(pack, "TBpp", &depth) || !sideFits(width) || !sideFits(height))
    return nullptr;
  return fromRows(data->data, width, height, depth);
}

bool opmPixmapPackOfPixels(const uint32_t* pixels, long width, long height, CPack* out) {
  if (!pixels || width <= 0 || height <= 0 || width > kPixmapMaxSide || height > kPixmapMaxSide) return false;
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    rows[3 * i] = uint8_t(pixels[i] >> 16);
    rows[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rows[3 * i + 2] = uint8_t(pixels[i]);
  }
  CPack pack = CPack::record();
  pack.putInt32(fourCC("TWid"), static_cast<int32_t>(width));
  pack.putInt32(fourCC("THei"), static_cast<int32_t>(height));
  pack.putInt32(fourCC("TBpp"), 24);
  pack.putInt32(fourCC("TCol"), 2);
  pack.putInt32(fourCC("TCom"), 0);
  pack.put(fourCC("TDat"), kPackTypeBytes, rows.data(), rows.size());
  *out = std::move(pack);
  return true;
}
