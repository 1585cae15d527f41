#pragma once
// CPixmap: one device-independent bitmap in packed form (its 40-byte header,
// its colour table and its bits in one block, as a BMP file holds them after
// its 14-byte file header). Reads and writes BMP files, draws into a device
// context (reduced with an area filter when it is larger than the target in
// both directions), and turns by quarter turns.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct RECT;

class CPixmap {
 public:
  CPixmap() = default;
  virtual ~CPixmap() { release(); }

  bool isEmpty() const { return m_bitmap.empty(); }
  void release() { m_bitmap.clear(); }
  bool getSize(long* width, long* height) const;
  // A file longer than 54 bytes that starts with "BM"; the colour table has
  // biClrUsed entries and the bits are read from bfOffBits. A failed read
  // keeps the bitmap held before.
  bool readFile(const std::string& path);
  // The file header and the block; a failed write leaves no file.
  bool writeFile(const std::string& path) const;
  void draw(HDC dc, const RECT& destination) const;
  bool rotate(long quarterTurns);
  // The packed block (header, table, bits).
  const std::vector<uint8_t>& packed() const { return m_bitmap; }
  bool setPacked(std::vector<uint8_t> packed);

 private:
  std::vector<uint8_t> m_bitmap;
};

// The colour table's bytes of a packed DIB header: biClrUsed entries (all
// that the depth gives when 0, none above 8 bits), plus 12 bytes of masks
// for BI_BITFIELDS.
uint32_t dibPaletteSize(const uint8_t* header);
