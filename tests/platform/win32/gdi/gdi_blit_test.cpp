// Blits with ternary raster operations, DIB sections and DIB transfers.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_icon.h"
#include "tests/platform/win32/gdi/gdi_test_canvas.h"

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

BITMAPINFO header(int w, int h, int bpp) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  return bi;
}
}  // namespace

TEST(GdiBlit, TernaryRasterOperationsByTheTruthTable) {
  const uint32_t S = 0x00F0CC55, D = 0x00AA3C0F;
  struct {
    DWORD rop;
    uint32_t want;
  } cases[] = {
      {SRCCOPY, S},          {SRCAND, S & D},     {SRCPAINT, S | D},           {SRCINVERT, S ^ D},
      {0x00990066, ~(S ^ D) & 0xFFFFFF},          {NOTSRCCOPY, ~S & 0xFFFFFF}, {SRCERASE, S & ~D & 0xFFFFFF},
      {MERGEPAINT, (~S | D) & 0xFFFFFF},          {DSTINVERT, ~D & 0xFFFFFF},  {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
  };
  for (auto& k : cases) {
    Canvas src(4, 4), dst(4, 4);
    for (int i = 0; i < 16; ++i) {
      src.bits()[i] = S;
      dst.bits()[i] = D;
    }
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, k.rop)) << std::hex << k.rop;
    EXPECT_EQ(dst.bits()[5] & 0xFFFFFF, k.want) << std::hex << k.rop;
  }
  // With a pattern: MERGECOPY = P AND S, PATINVERT = P XOR D.
  Canvas src(2, 2), dst(2, 2);
  for (int i = 0; i < 4; ++i) {
    src.bits()[i] = S;
    dst.bits()[i] = D;
  }
  HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  SelectObject(dst.dc(), b);
  BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, MERGECOPY);
  EXPECT_EQ(dst.bits()[0] & 0xFFFFFF, 0x123456u & S);
  PatBlt(dst.dc(), 0, 0, 1, 1, PATINVERT);
  EXPECT_EQ(dst.bits()[0] & 0xFFFFFF, (0x123456u & S) ^ 0x123456u);
  SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}

TEST(GdiBlit, SrcAndAndNotXorMasks) {
  // A white-on-black mask blitted with SRCAND keeps only its white part; the
  // same picture blitted twice with 0x00990066 over white comes back inverted twice.
  Canvas mask(8, 8, kBlack), pic(8, 8);
  RECT hole{2, 2, 6, 6};
  FillRect(mask.dc(), &hole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Canvas dst(8, 8, RGB(10, 200, 30));
  BitBlt(dst.dc(), 0, 0, 8, 8, mask.dc(), 0, 0, SRCAND);
  EXPECT_TRUE(dst.is(0, 0, kBlack));
  EXPECT_TRUE(dst.is(3, 3, RGB(10, 200, 30)));
  Canvas t(8, 8);
  BitBlt(t.dc(), 0, 0, 8, 8, mask.dc(), 0, 0, 0x00990066);
  EXPECT_TRUE(t.is(0, 0, kBlack));  // NOT(black XOR white)
  EXPECT_TRUE(t.is(3, 3, kWhite));
  BitBlt(t.dc(), 0, 0, 8, 8, mask.dc(), 0, 0, 0x00990066);
  EXPECT_TRUE(t.is(0, 0, kWhite));
}

TEST(GdiBlit, StretchMirrorAndClip) {
  Canvas src(2, 2);
  src.bits()[0] = 0xFF0000;
  src.bits()[1] = 0x00FF00;
  src.bits()[2] = 0x0000FF;
  src.bits()[3] = 0x000000;
  Canvas dst(8, 8);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(dst.is(0, 0, RGB(255, 0, 0)));
  EXPECT_TRUE(dst.is(1, 1, RGB(255, 0, 0)));
  EXPECT_TRUE(dst.is(2, 0, RGB(0, 255, 0)));
  EXPECT_TRUE(dst.is(3, 3, kBlack));
  EXPECT_TRUE(dst.is(4, 4, kWhite));
  // A negative width mirrors; the start column is the first one drawn.
  StretchBlt(dst.dc(), 4, 4, 2, 2, src.dc(), 1, 0, -2, 2, SRCCOPY);
  EXPECT_TRUE(dst.is(4, 4, RGB(0, 255, 0)));
  EXPECT_TRUE(dst.is(5, 4, RGB(255, 0, 0)));
  // Off the edges nothing breaks.
  EXPECT_TRUE(BitBlt(dst.dc(), -5, -5, 100, 100, src.dc(), -3, -3, SRCCOPY));
  // Overlapping copy within one DC (a scroll).
  Canvas s(6, 1);
  for (int i = 0; i < 6; ++i) s.bits()[i] = static_cast<uint32_t>(i);
  BitBlt(s.dc(), 1, 0, 5, 1, s.dc(), 0, 0, SRCCOPY);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(s.bits()[i] & 0xFFFFFF, static_cast<uint32_t>(i - 1));
}

TEST(GdiBlit, MonochromeBitmapsTakeTextAndBackgroundColours) {
  BYTE rows[4] = {0x80, 0, 0x40, 0};  // x = 0 set on row 0, x = 1 set on row 1 (rows of 16 bits)
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, mono);
  Canvas dst(2, 2);
  SetTextColor(dst.dc(), RGB(255, 0, 0));
  SetBkColor(dst.dc(), RGB(0, 0, 255));
  BitBlt(dst.dc(), 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
  EXPECT_TRUE(dst.is(0, 0, RGB(0, 0, 255)));  // set bits (white) take the background
  EXPECT_TRUE(dst.is(1, 0, RGB(255, 0, 0)));  // clear bits (black) take the text colour
  EXPECT_TRUE(dst.is(1, 1, RGB(0, 0, 255)));
  // Drawing into a monochrome bitmap keeps one bit a pixel.
  Canvas white(2, 2);
  BitBlt(mem, 0, 0, 2, 2, white.dc(), 0, 0, SRCCOPY);
  BYTE back[4] = {0, 0, 0, 0};
  GetBitmapBits(mono, 4, back);
  EXPECT_EQ(back[0] & 0xC0, 0xC0);
  DeleteDC(mem);
  DeleteObject(mono);
}

// Drawing into a monochrome device bitmap works on a 32-bit copy of it; every
// way of reading or writing the bitmap sees the drawing, and the bits agree.
TEST(GdiBlit, MonochromeDeviceBitmapsShowTheirDrawingToEveryReader) {
  HBITMAP bm = CreateBitmap(16, 2, 1, 1, nullptr);
  ASSERT_NE(bm, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 16, 2, WHITENESS);
  PatBlt(mem, 0, 0, 8, 1, BLACKNESS);  // the left half of row 0

  // The bits, while the bitmap is still selected.
  BYTE raw[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(GetBitmapBits(bm, 4, raw), 4);
  EXPECT_EQ(raw[0], 0x00);  // black is 0
  EXPECT_EQ(raw[1], 0xFF);
  EXPECT_EQ(raw[2], 0xFF);
  BITMAPINFO bi = header(16, -2, 32);
  uint32_t px[32] = {};
  ASSERT_EQ(GetDIBits(mem, bm, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[8] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px[16] & 0xFFFFFF, 0xFFFFFFu);
  // A pattern brush made from it carries the drawing: set bits take the text
  // colour, clear bits the background.
  HBRUSH brush = CreatePatternBrush(bm);
  Canvas filled(16, 2);
  SetTextColor(filled.dc(), RGB(255, 0, 0));
  SetBkColor(filled.dc(), RGB(0, 0, 255));
  RECT all{0, 0, 16, 2};
  FillRect(filled.dc(), &all, brush);
  EXPECT_TRUE(filled.is(0, 0, RGB(0, 0, 255)));
  EXPECT_TRUE(filled.is(8, 0, RGB(255, 0, 0)));
  DeleteObject(brush);

  // Rows written from outside reach the next drawing call.
  uint32_t rows[32];
  for (uint32_t& v : rows) v = 0xFFFFFF;
  rows[15] = 0;
  ASSERT_EQ(SetDIBits(mem, bm, 0, 2, rows, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(mem, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mem, 15, 0), kBlack);

  // Drawing just before the DC goes is kept in the bits.
  PatBlt(mem, 0, 1, 16, 1, BLACKNESS);
  DeleteDC(mem);
  ASSERT_EQ(GetDIBits(filled.dc(), bm, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[16] & 0xFFFFFF, 0u);
  EXPECT_EQ(px[0] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(px[15] & 0xFFFFFF, 0u);
  DeleteObject(bm);
}

TEST(GdiBlit, IndexedDibSectionsKeepTheirColourTable) {
  std::vector<uint8_t> store(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(store.data());
  bi->bmiHeader = header(4, -2, 8).bmiHeader;
  bi->bmiHeader.biClrUsed = 2;
  bi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
  bi->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* px = static_cast<uint8_t*>(bits);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, dib);
  RECT r{0, 0, 2, 2};
  FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  GdiFlush();  // drawing reaches the bits the program sees
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[1], 1);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[4], 1);  // second row: rows are 4 bytes apart
  // Its pixels read back through the colour table, with what the program wrote after the flush.
  px[3] = 1;
  EXPECT_EQ(GetPixel(mem, 3, 0), kWhite);
  EXPECT_EQ(GetPixel(mem, 2, 0), kBlack);
  DeleteDC(mem);
  DeleteObject(dib);
}

// An 8-bit section with a 6 × 6 × 6 colour cube, selected into its own DC.
struct Indexed8 {
  std::vector<uint8_t> info = std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  HBITMAP bm = nullptr;
  HDC dc = nullptr;
  uint8_t* bits = nullptr;
  Indexed8(int w, int h) {
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = header(w, h, 8).bmiHeader;
    for (int i = 0; i < 216; ++i)
      bi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i % 6 * 51), static_cast<BYTE>(i / 6 % 6 * 51),
                                 static_cast<BYTE>(i / 36 * 51), 0};
    void* b = nullptr;
    bm = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &b, nullptr, 0);
    bits = static_cast<uint8_t*>(b);
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bm);
  }
  ~Indexed8() {
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

void drawPicture(HDC dc) {
  HBRUSH red = CreateSolidBrush(RGB(204, 51, 0)), blue = CreateSolidBrush(RGB(0, 102, 255));
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT r{3, 4, 20, 18};
  FillRect(dc, &r, red);
  HGDIOBJ old = SelectObject(dc, blue);
  Ellipse(dc, 12, 8, 37, 27);
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 29, nullptr);
  LineTo(dc, 39, 0);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(GdiBlit, AnIndexedSectionDrawsLikeA32BitSectionConverted) {
  for (int h : {-30, 30}) {
    Indexed8 drawn(40, h), converted(40, h);
    drawPicture(drawn.dc);
    // Each call draws into the section's 32-bit copy; GdiFlush brings it to the bits.
    GdiFlush();
    Canvas wide(40, 30);
    drawPicture(wide.dc());
    BITMAPINFO bi32 = header(40, -30, 32);
    ASSERT_EQ(SetDIBits(nullptr, converted.bm, 0, 30, wide.bits(), &bi32, DIB_RGB_COLORS), 30);
    size_t bytes = 40 * 30;
    EXPECT_EQ(std::memcmp(drawn.bits, converted.bits, bytes), 0) << h;
    // What the program writes after the flush is there for the next drawing, and stays.
    drawn.bits[0] = 5;
    RECT r{30, 0, 31, 1};
    FillRect(drawn.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    GdiFlush();
    EXPECT_EQ(drawn.bits[0], 5);
    // The first byte is the top row's of a top-down section, the bottom row's of a bottom-up one.
    EXPECT_EQ(GetPixel(drawn.dc, 0, h < 0 ? 0 : 29), RGB(0, 0, 255)) << "palette entry 5";
  }
}

TEST(GdiBlit, DibSectionDepthsRoundTrip) {
  for (int bpp : {16, 24, 32}) {
    for (int h : {-3, 3}) {
      BITMAPINFO bi = header(5, h, bpp);
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(dib, nullptr) << bpp;
      HDC mem = CreateCompatibleDC(nullptr);
      SelectObject(mem, dib);
      SetPixel(mem, 1, 0, RGB(255, 0, 0));
      SetPixel(mem, 2, 2, RGB(0, 0, 255));
      EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 0, 0)) << bpp << " " << h;
      EXPECT_EQ(GetPixel(mem, 2, 2), RGB(0, 0, 255)) << bpp << " " << h;
      EXPECT_EQ(GetPixel(mem, 0, 0), kBlack);
      // The bits hold the row where the DIB's direction says.
      GdiFlush();
      size_t stride = ((5 * bpp + 31) / 32) * 4;
      const uint8_t* top = static_cast<uint8_t*>(bits) + (h < 0 ? 0 : 2 * stride);
      EXPECT_NE(top[bpp / 8 * 1 + (bpp == 16 ? 1 : bpp / 8 - 1 - (bpp == 32))], 0) << bpp << " " << h;
      DeleteDC(mem);
      DeleteObject(dib);
    }
  }
}

TEST(GdiBlit, StretchDIBitsAndSetDIBitsToDevice) {
  // A 2×2 bottom-up DIB: its first row in memory is the bottom row.
  uint32_t px[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};  // bottom: blue, green; top: red, black
  BITMAPINFO bi = header(2, 2, 32);
  Canvas c(4, 4);
  ASSERT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 4, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 4);
  EXPECT_TRUE(c.is(0, 0, RGB(255, 0, 0)));
  EXPECT_TRUE(c.is(3, 0, kBlack));
  EXPECT_TRUE(c.is(0, 3, RGB(0, 0, 255)));
  EXPECT_TRUE(c.is(3, 3, RGB(0, 255, 0)));
  // Top-down: the first row is the top.
  BITMAPINFO td = header(2, -2, 32);
  StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, px, &td, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_TRUE(c.is(0, 0, RGB(0, 0, 255)));
  c.clear(kWhite);
  ASSERT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 0, 2, px, &bi, DIB_RGB_COLORS), 2);
  EXPECT_TRUE(c.is(1, 1, RGB(255, 0, 0)));
  EXPECT_TRUE(c.is(2, 2, RGB(0, 255, 0)));
  EXPECT_TRUE(c.is(0, 0, kWhite));
  // A line count past the image is cut to the lines it has, at the last value and beyond.
  for (UINT lines : {2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    c.clear(kWhite);
    EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 0, lines, px, &bi, DIB_RGB_COLORS), 2) << lines;
    EXPECT_TRUE(c.is(2, 2, RGB(0, 255, 0))) << lines;
  }
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 1, 0xFFFFFFFFu, px, &bi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 2, 0, 0, 2, 0xFFFFFFFFu, px, &bi, DIB_RGB_COLORS), 0);
  // Bits off a 4-byte boundary (as inside a metafile's record) give the same
  // picture, either way up; read with memcpy, which the sanitizers check.
  for (const int rows : {2, -2}) {
    alignas(uint32_t) uint8_t odd[sizeof px + 3];
    for (int shift = 1; shift < 4; ++shift) {
      std::memcpy(odd + shift, px, sizeof px);
      BITMAPINFO way = header(2, rows, 32);
      c.clear(kWhite);
      ASSERT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, odd + shift, &way, DIB_RGB_COLORS, SRCCOPY), 2);
      EXPECT_TRUE(c.is(0, rows > 0 ? 0 : 1, RGB(255, 0, 0))) << shift << " " << rows;
      EXPECT_TRUE(c.is(1, rows > 0 ? 1 : 0, RGB(0, 255, 0))) << shift << " " << rows;
    }
  }
}

// Read a line at a time (as captures of tall pictures are), every scan line
// gives its own row, the first and the last included, in either order.
TEST(GdiBlit, GetDIBitsLineByLineGivesEachRow) {
  constexpr int kHeight = 300;
  Canvas c(2, kHeight);
  for (int y = 0; y < kHeight; ++y) SetPixel(c.dc(), 1, y, RGB(y & 0xFF, y >> 8, 7));
  for (int rows : {-kHeight, kHeight}) {
    BITMAPINFO bi = header(2, rows, 32);
    for (int line = 0; line < kHeight; ++line) {
      uint32_t out[2] = {};
      ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), line, 1, out, &bi, DIB_RGB_COLORS), 1);
      const int y = rows < 0 ? line : kHeight - 1 - line;
      ASSERT_EQ(out[1] & 0xFFFFFF, uint32_t((y & 0xFF) << 16 | (y >> 8) << 8 | 7)) << rows << " " << line;
    }
    uint32_t out[2] = {};
    EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), kHeight, 1, out, &bi, DIB_RGB_COLORS), 0);
  }
}

TEST(GdiBlit, GetAndSetDIBits) {
  Canvas c(3, 2);
  SetPixel(c.dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(c.dc(), 2, 1, RGB(4, 5, 6));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 0, nullptr, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(bi.bmiHeader.biWidth, 3);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  bi = header(3, -2, 32);
  uint32_t out[6] = {};
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0] & 0xFFFFFF, 0x010203u);
  EXPECT_EQ(out[5] & 0xFFFFFF, 0x040506u);
  // Bottom-up rows come last row first.
  bi = header(3, 2, 32);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[2] & 0xFFFFFF, 0x040506u);
  // One line at a time: scan line 1 of a bottom-up request is the top row.
  uint32_t line[3] = {};
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 1, 1, line, &bi, DIB_RGB_COLORS), 1);
  EXPECT_EQ(line[0] & 0xFFFFFF, 0x010203u);
  // 24-bit output.
  uint8_t rgb[2 * 12] = {};
  BITMAPINFO b24 = header(3, -2, 24);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, rgb, &b24, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rgb[0], 3);
  EXPECT_EQ(rgb[2], 1);
  // Writing rows back.
  uint32_t in[6] = {0xAABBCC, 0, 0, 0, 0, 0x112233};
  BITMAPINFO w = header(3, -2, 32);
  ASSERT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 2, in, &w, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(GetPixel(c.dc(), 2, 1), RGB(0x11, 0x22, 0x33));
}

TEST(GdiBlit, LyingHeadersAndHugeSizesFail) {
  uint32_t px[4] = {};
  Canvas c(4, 4);
  struct {
    LONG w, h;
    WORD planes, bpp;
    DWORD compression, size;
  } bad[] = {
      {0, 2, 1, 32, BI_RGB, sizeof(BITMAPINFOHEADER)},          {-2, 2, 1, 32, BI_RGB, sizeof(BITMAPINFOHEADER)},
      {2, 0, 1, 32, BI_RGB, sizeof(BITMAPINFOHEADER)},          {2, 2, 2, 32, BI_RGB, sizeof(BITMAPINFOHEADER)},
      {2, 2, 1, 13, BI_RGB, sizeof(BITMAPINFOHEADER)},          {2, 2, 1, 32, 7, sizeof(BITMAPINFOHEADER)},
      {1 << 30, 1 << 30, 1, 32, BI_RGB, sizeof(BITMAPINFOHEADER)}, {2, 2, 1, 32, BI_RGB, 12},
      {100000, 2, 1, 32, BI_RGB, sizeof(BITMAPINFOHEADER)},
  };
  for (auto& b : bad) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = b.size;
    bi.bmiHeader.biWidth = b.w;
    bi.bmiHeader.biHeight = b.h;
    bi.bmiHeader.biPlanes = b.planes;
    bi.bmiHeader.biBitCount = b.bpp;
    bi.bmiHeader.biCompression = b.compression;
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY), 0) << b.w;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << b.w;
    EXPECT_EQ(bits, nullptr);
  }
  // biSizeImage is never trusted.
  BITMAPINFO liar = header(2, 2, 32);
  liar.bmiHeader.biSizeImage = 0xFFFFFFF0u;
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, px, &liar, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &liar, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 0x7FFFFFFF, 4, c.dc(), 0, 0, SRCCOPY));
}

namespace {
HBITMAP iconColor = nullptr, iconMask = nullptr;
bool resolveIcon(HICON icon, HBITMAP* color, HBITMAP* mask) {
  if (icon != reinterpret_cast<HICON>(static_cast<uintptr_t>(0x42))) return false;
  *color = iconColor;
  *mask = iconMask;
  return true;
}
}  // namespace

TEST(GdiBlit, IconsDrawThroughTheirMask) {
  // A 2 × 2 icon: its left column is transparent (mask bits set), its right column red.
  BYTE maskRows[4] = {0x80, 0, 0x80, 0};
  iconMask = CreateBitmap(2, 2, 1, 1, maskRows);
  uint32_t colour[4] = {0, 0xFF0000, 0, 0xFF0000};
  iconColor = CreateBitmap(2, 2, 1, 32, colour);
  gdiSetIconResolver(resolveIcon);
  Canvas c(4, 4, RGB(0, 255, 0));
  HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x42));
  ASSERT_TRUE(DrawIconEx(c.dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(c.is(1, 1, RGB(0, 255, 0)));
  EXPECT_TRUE(c.is(2, 1, RGB(255, 0, 0)));
  EXPECT_TRUE(c.is(2, 2, RGB(255, 0, 0)));
  // Stretched to 4 × 4.
  ASSERT_TRUE(DrawIconEx(c.dc(), 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(c.is(3, 3, RGB(255, 0, 0)));
  EXPECT_TRUE(c.is(0, 3, RGB(0, 255, 0)));
  EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, reinterpret_cast<HICON>(static_cast<uintptr_t>(7)), 0, 0, 0, nullptr, DI_NORMAL));
  gdiSetIconResolver(nullptr);
  DeleteObject(iconMask);
  DeleteObject(iconColor);
}

TEST(GdiBlit, HalftoneShrinkingAverages) {
  Canvas src(4, 4, kWhite);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2) src.bits()[y * 4 + x] = 0;
  Canvas dst(2, 2);
  EXPECT_EQ(SetStretchBltMode(dst.dc(), HALFTONE), BLACKONWHITE);
  StretchBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), RGB(127, 127, 127));
  SetStretchBltMode(dst.dc(), COLORONCOLOR);
  StretchBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4, SRCCOPY);
  EXPECT_TRUE(dst.at(0, 0) == kWhite || dst.at(0, 0) == kBlack);
}
