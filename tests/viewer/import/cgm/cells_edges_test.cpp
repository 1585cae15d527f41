// CELL ARRAY rows: every row of cells starts on a 16-bit boundary of the
// cell data, whatever the bit length of the row before it. Rows of 3, 5 and
// 7 cells at precisions 1, 2, 4 and 8, packed and run-length coded, whose
// lengths are not multiples of 16, read back cell for cell.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "viewer/doc/document.h"
#include "viewer/model/model.h"
#include "viewer/raster/pixmap.h"

namespace cgm_test {
namespace {

// Big-endian bits of the cell data; rows padded to 16 bits.
struct BitWriter {
  std::vector<uint8_t> bytes;
  size_t bit = 0;
  void put(uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k, ++bit) {
      if (bit / 8 >= bytes.size()) bytes.push_back(0);
      if ((v >> k) & 1) bytes[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
  void padRow() {
    while (bit % 16) put(0, 1);
  }
};

// The cell value of column x, row y: every row holds at least three
// values, so the map is an indexed one (two colours make a one-bit map).
uint32_t cellValue(int x, int y, int precision) { return static_cast<uint32_t>(x + 2 * y + 1) % (1u << precision); }

std::vector<uint8_t> metafile(int nx, int ny, int precision, bool runs) {
  BitWriter w;
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx;) {
      int count = 1;
      if (runs) {
        // Runs of two equal cells where the value allows: the row's bits are
        // counts of 16 bits and values of the precision.
        while (x + count < nx && count < 2 && cellValue(x + count, y, precision) == cellValue(x, y, precision)) ++count;
        w.put(static_cast<uint32_t>(count), 16);
      }
      w.put(cellValue(x, y, precision), precision);
      x += count;
    }
    w.padRow();
  }
  CgmBuilder b;
  b.el(0, 1).s("cells").end();
  b.el(1, 1).i(1).end();
  b.el(0, 3).s("p").end();
  b.el(2, 6).pt(0, 0).pt(100, 100).end();
  b.el(0, 4).end();
  b.el(4, 9).pt(0, 10).pt(nx, 0).pt(nx, 10).i(nx).i(ny).i(precision).e(runs ? 0 : 1);
  b.p.insert(b.p.end(), w.bytes.begin(), w.bytes.end());
  b.end();
  b.el(0, 5).end();
  b.el(0, 2).end();
  return b.out;
}

class CgmCellRows : public CgmImportTest {};

TEST_F(CgmCellRows, EveryRowStartsOnItsSixteenBitBoundary) {
  struct Case {
    int nx, precision;
    bool runs;
  };
  // Row lengths in bits: 3, 5, 7 (one bit a cell); 6, 10; 12, 20, 28; 24,
  // 40, 56; run-length rows of 16 + precision bits a run.
  const Case cases[] = {{3, 1, false}, {5, 1, false}, {7, 1, false}, {3, 2, false}, {5, 2, false},
                        {3, 4, false}, {5, 4, false}, {7, 4, false}, {3, 8, false}, {5, 8, false},
                        {7, 8, false}, {3, 4, true},  {5, 2, true},  {3, 8, true}};
  const int ny = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.nx << " cells of " << c.precision << " bits" << (c.runs ? " in runs" : ""));
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, metafile(c.nx, ny, c.precision, c.runs)), resOk);
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    const RasterObject* raster = nullptr;
    for (Handle h = layers ? objRecord(layers)->firstChild : nullptr; h; h = objNext(h))
      if (objRecord(h)->kind == ObjKindRaster) raster = objAs<RasterObject>(h);
    ASSERT_NE(raster, nullptr);
    PixMap pm = raster->pixMap;
    const uint8_t* base = imgGetPixMapBuffer(pm);
    const int32_t rowBytes = imgGetPixMapRowBytes(pm);
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < c.nx; ++x) {
        const uint8_t* row = base + static_cast<size_t>(y) * rowBytes;
        const uint32_t want = cellValue(x, y, c.precision);
        if (c.precision == 1) {
          // A one-bit map: index 1 (black) is a set bit.
          ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
          EXPECT_EQ((row[x >> 3] >> (7 - (x & 7))) & 1u, want) << "cell " << x << ", row " << y;
        } else {
          ASSERT_EQ(imgGetPixMapType(pm), PixIndexed8);
          EXPECT_EQ(row[x], want) << "cell " << x << ", row " << y;
        }
      }
  }
}

}  // namespace
}  // namespace cgm_test
