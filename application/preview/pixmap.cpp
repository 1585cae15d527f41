/*
 * Keeps a Windows bitmap in memory as one packed block, header, colour table and bits without the
 * 14-byte file header, and reads, writes, draws and rotates it. Operations that replace the block
 * build the new one aside and swap it in at the end, so a failure leaves the old picture in place.
 * dibPaletteSize tells where the bits start, for files as well as for drawing.
 */
#include "application/preview/pixmap.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/orvik/pixel_map.h"
#include "platform/orvik/pixmap.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/picture_budget.h"

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The map reduced to `w` x `h` by the framework's resampling (a pixmap's
// operations), as a 32-bit map; null when a step fails.
CP_PixelMap* reduce(const CP_PixelMap* src, long w, long h) {
  IPixmap* pixmap = opmNewEmptyPixmap();
  if (!pixmap) return nullptr;
  IPixmapOperations* ops = nullptr;
  const uint32_t* pixels = nullptr;
  CP_PixelMap* out = nullptr;
  // Each step runs only if the one before succeeded, and the releases below are reached either
  // way. The depth is at least 8, so a 1-bit source can be averaged to shades.
  if (SUCCEEDED(pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&ops))) && ops &&
      SUCCEEDED(ops->SetInfo(std::max(8L, src->depth), w, h)) && SUCCEEDED(ops->DrawPixelMap(src, w, h)) &&
      SUCCEEDED(pixmap->GetNativePixels(&pixels)) && (out = upmNewPixelMap(w, h, 32))) {
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
        // Rows are found by the map's own rowBytes, which need not equal w * 4.
        uint8_t* d = out->bits.data() + size_t(y) * size_t(out->rowBytes) + size_t(x) * 4;
        d[0] = uint8_t(p), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p >> 16);
      }
  }
  if (ops) ops->Release();
  pixmap->Release();
  return out;
}

}  // namespace

uint32_t dibPaletteSize(const uint8_t* h) {
  const uint16_t bits = uint16_t(h[14] | h[15] << 8);
  const uint32_t used = le32(h + 32), compression = le32(h + 16);
  // A count of 0 means the full table for up to 8 bits: 8 bits give 256 entries, 1024 bytes, and
  // 24 bits give none.
  uint32_t entries = used ? used : (bits <= 8 ? (1u << bits) : 0);
  uint32_t size = entries * 4;
  // Compression 3 is BI_BITFIELDS, whose three 4-byte colour masks follow a 40-byte header.
  if (compression == 3) size += 12;
  return size;
}

// The height may come back negative, which marks a bitmap stored top row first; callers take its
// absolute value where they need a size.
bool CPixmap::getSize(long* width, long* height) const {
  if (isEmpty() || m_bitmap.size() < 40 || !width || !height) return false;
  *width = long(int32_t(le32(m_bitmap.data() + 4)));
  *height = long(int32_t(le32(m_bitmap.data() + 8)));
  return true;
}

bool CPixmap::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // 54 is the file header's 14 bytes and the smallest info header's 40, so a file this long has no
  // pixels.
  if (size <= 54) return false;
  in.seekg(0);
  uint8_t header[14];
  if (!in.read(reinterpret_cast<char*>(header), 14) || header[0] != 'B' || header[1] != 'M') return false;
  std::vector<uint8_t> block;
  try {
    block.resize(size_t(size) - 14);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()))) return false;
  // The bits start at bfOffBits; a file whose table is not followed directly
  // by its bits is packed again.
  const uint32_t offBits = le32(header + 10);
  if (block.size() >= 40 && le32(block.data()) >= 40) {
    const size_t tableEnd = size_t(le32(block.data())) + dibPaletteSize(block.data());
    // Offsets in the file count the 14-byte header, those in the block do not. A 24-bit file with
    // offset 70 has its bits at 56 while the table ends at 40, so the 16 bytes between are
    // dropped.
    if (offBits >= 14 && offBits - 14 != tableEnd && offBits - 14 <= block.size() && tableEnd <= block.size()) {
      std::vector<uint8_t> packed(block.begin(), block.begin() + long(tableEnd));
      packed.insert(packed.end(), block.begin() + long(offBits - 14), block.end());
      block.swap(packed);
    }
  }
  m_bitmap.swap(block);
  return true;
}

bool CPixmap::writeFile(const std::string& path) const {
  if (isEmpty() || m_bitmap.size() < 40) return false;
  uint8_t header[14] = {'B', 'M'};
  put32(header + 2, uint32_t(m_bitmap.size() + 14));
  // For 8 bits with a full table the offset is 54 + 1024 = 1078.
  put32(header + 10, 54 + dibPaletteSize(m_bitmap.data()));
  bool ok;
  {
    // The inner scope closes the stream before a failed file is removed, and the flush brings
    // write errors to light while ok can still record them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ok = out && out.write(reinterpret_cast<const char*>(header), 14) &&
         out.write(reinterpret_cast<const char*>(m_bitmap.data()), std::streamsize(m_bitmap.size())) && out.flush();
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return ok;
}

bool CPixmap::setPacked(std::vector<uint8_t> packed) {
  DIBInfo info;
  // The block is adopted only if its header can be read as a bitmap's.
  if (!dibReadInfo(packed.data(), packed.size(), info)) return false;
  m_bitmap.swap(packed);
  return true;
}

void CPixmap::draw(HDC dc, const RECT& r) const {
  long w = 0, h = 0;
  if (!getSize(&w, &h) || !dc) return;
  const long tw = r.right - r.left, th = r.bottom - r.top;
  SetStretchBltMode(dc, GetDeviceCaps(dc, BITSPIXEL) <= 8 ? HALFTONE : COLORONCOLOR);
  const long height = h < 0 ? -h : h;
  if (w > tw && height > th && tw > 0 && th > 0) {
    // Larger in both directions: reduced by area averaging, drawn unstretched.
    if (CP_PixelMap* map = opmConvertFromWindowsDIB(m_bitmap.data(), m_bitmap.size())) {
      CP_PixelMap* small = reduce(map, tw, th);
      upmDisposePixelMap(map);
      if (small) {
        const std::vector<uint8_t> dib = opmConvertToWindowsDIB(small);
        upmDisposePixelMap(small);
        // The reduced bitmap comes from a 32-bit map and has no colour table, so its bits start
        // right after the 40-byte header.
        StretchDIBits(dc, r.left, r.top, tw, th, 0, 0, tw, th, dib.data() + 40,
                      reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
        return;
      }
    }
  }
  // Reached when the picture is not larger in both directions, or when the reduction failed; the
  // device context then does the scaling.
  StretchDIBits(dc, r.left, r.top, tw, th, 0, 0, w, height, m_bitmap.data() + 40 + dibPaletteSize(m_bitmap.data()),
                reinterpret_cast<const BITMAPINFO*>(m_bitmap.data()), DIB_RGB_COLORS, SRCCOPY);
}

bool CPixmap::rotate(long quarterTurns) {
  if (isEmpty()) return false;
  // The map, its turned copy and the bitmap written of it, within the budget.
  if (long w = 0, h = 0; !getSize(&w, &h) || !pictureFitsBudget(uint64_t(w), uint64_t(std::labs(h)), 12)) return false;
  CP_PixelMap* map = opmConvertFromWindowsDIB(m_bitmap.data(), m_bitmap.size());
  if (!map) return false;
  upmRotatePixelMap(map, quarterTurns);
  std::vector<uint8_t> dib = opmConvertToWindowsDIB(map);
  upmDisposePixelMap(map);
  if (dib.empty()) return false;
  m_bitmap.swap(dib);
  return true;
}
