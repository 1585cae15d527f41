// Edited texts of the record information turned into field values (and the
// texts refused, at the edges of what a field holds), the placement record
// of information windows, the paging of printed rows, and the pictures of
// picture rows: DIBs read (and refused with a reason), turned and written.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "application/catalog/field_format.h"
#include "application/info/info_picture.h"
#include "application/info/info_print_view.h"
#include "application/info/info_values.h"
#include "application/info/info_window.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"

namespace {

// One row of the table. refused is compared straight with the result of parseFieldText; integer or
// real is looked at only when the type matches.
struct ParseCase {
  long type, subtype;
  const char* text;
  long refused;  // 0: taken
  long long integer;
  double real;
};

TEST(InfoValues, TextsAreTakenOrRefusedWithTheMessageOfTheirFault) {
  // Whole numbers keep to a signed 32-bit range, so 2147483647 and -2147483648 are taken and one
  // step further is too large. A byte count multiplies by powers of 1024: 2 KB is 2048, and 2 GB
  // is 2147483648, one past the limit. A date without a time is packed as year x 10000 + month x
  // 100 + day, so 2024-02-29 gives 20240229, while 2023 has no such day.
  const ParseCase cases[] = {
      {kValueInteger, 0, "42", 0, 42, 0},
      {kValueInteger, 0, " -7 ", 0, -7, 0},
      {kValueInteger, 0, "2147483647", 0, 2147483647LL, 0},
      {kValueInteger, 0, "2147483648", kMsgNumberTooLarge, 0, 0},
      {kValueInteger, 0, "-2147483648", 0, -2147483648LL, 0},
      {kValueInteger, 0, "-2147483649", kMsgNumberTooLarge, 0, 0},
      {kValueInteger, 0, "99999999999999999999999", kMsgNumberTooLarge, 0, 0},
      {kValueInteger, 0, "12a", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, 0, "abc", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, 0, "1.5", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, 0, "-", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, kIntegerByteCount, "2 KB", 0, 2048, 0},
      {kValueInteger, kIntegerByteCount, "512 bytes", 0, 512, 0},
      {kValueInteger, kIntegerByteCount, "2147483647", 0, 2147483647LL, 0},
      {kValueInteger, kIntegerByteCount, "2147483648", kMsgByteCountTooLarge, 0, 0},
      {kValueInteger, kIntegerByteCount, "2 GB", kMsgByteCountTooLarge, 0, 0},
      {kValueInteger, kIntegerByteCount, "5 parsecs", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, kIntegerByteCount, "-3", kMsgNoWholeNumber, 0, 0},
      {kValueInteger, kIntegerDateOnly, "2024-02-29", 0, 20240229, 0},
      {kValueInteger, kIntegerDateOnly, "2023-02-29", kMsgNoDateOnly, 0, 0},
      {kValueInteger, kIntegerTimeOnly, "nine", kMsgNoTimeOnly, 0, 0},
      {kValueReal, 0, "2.75", 0, 0, 2.75},
      {kValueReal, 0, "-1e3", 0, 0, -1000.0},
      {kValueReal, 0, "2,5x", kMsgNoNumber, 0, 0},
      {kValueReal, 0, "inf", kMsgNoNumber, 0, 0},
      {kValueReal, 0, "1e999", kMsgNoNumber, 0, 0},
      {kValueDate, 0, "tomorrow", kMsgNoDate, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    InfoFieldValue v;
    EXPECT_EQ(parseFieldText(c.type, c.subtype, CXString::fromUTF8(c.text), &v), c.refused);
    if (c.refused) continue;
    EXPECT_FALSE(v.empty);
    if (c.type == kValueInteger) {
      EXPECT_EQ(v.integer, c.integer);
    }
    if (c.type == kValueReal) {
      EXPECT_DOUBLE_EQ(v.real, c.real);
    }
  }
}

TEST(InfoValues, AnEmptyTextDeletesTheValueAndADateTimeIsTakenAsTheViewsShowIt) {
  for (long type : {long(kValueInteger), long(kValueReal), long(kValueDate)}) {
    InfoFieldValue v;
    // Blanks alone count as empty. The result is 0, as for a good value, so only the empty flag
    // tells a deletion from a value.
    EXPECT_EQ(parseFieldText(type, 0, CXString::fromUTF8("  "), &v), 0);
    EXPECT_TRUE(v.empty);
  }
  // A whole number of minutes, 29188205 x 60, so the trip through text gives it back even if the
  // text shows no seconds.
  const DWORD when = 1751292300u;
  InfoFieldValue v;
  ASSERT_EQ(parseFieldText(kValueDate, 0, oiuTimeToStr(when), &v), 0);
  EXPECT_EQ(v.date, when);
  // A refused value keeps the value it had.
  v.integer = 5;
  EXPECT_NE(parseFieldText(kValueInteger, 0, CXString::fromUTF8("x"), &v), 0);
  EXPECT_EQ(v.integer, 5);
}

TEST(InfoValues, TheRefusalNamesTheFieldAndTheText) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  // Only the field's name and the typed text are looked for, so the wording around them may
  // change.
  const CXString text = refusedValueMessage(kMsgNoWholeNumber, CXString::fromUTF8("Count"), CXString::fromUTF8("12a"));
  EXPECT_NE(text.getUTF8().find("Count"), std::string::npos) << text.getUTF8();
  EXPECT_NE(text.getUTF8().find("12a"), std::string::npos) << text.getUTF8();
}

TEST(InfoWindowPlacementRecord, TwentyLittleEndianBytesAndNoOtherSize) {
  const InfoWindowPlacement p{3, -20, 300, 640, 480};
  // Five 32-bit values follow each other as state, left, top, width and height, which makes the 20
  // bytes. Left starts at byte 4, where -20 is 0xFFFFFFEC, so its lowest byte 0xEC comes first and
  // 0xFF last. Top starts at byte 8, where 300 is 0x012C, stored as 0x2C, 0x01.
  const auto bytes = packInfoWindowPlacement(p);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 0xEC);  // -20
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[8], 300 & 0xFF);
  EXPECT_EQ(bytes[9], 300 >> 8);
  InfoWindowPlacement back;
  ASSERT_TRUE(unpackInfoWindowPlacement(std::vector<uint8_t>(bytes.begin(), bytes.end()), &back));
  EXPECT_EQ(back.state, 3);
  EXPECT_EQ(back.left, -20);
  EXPECT_EQ(back.top, 300);
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 480);
  // One byte short, one byte long and nothing at all. A refusal must leave the record alone: left
  // keeps its default of 40, where bytes of 1 would have made it 0x01010101.
  for (size_t size : {size_t(19), size_t(21), size_t(0)}) {
    InfoWindowPlacement untouched;
    EXPECT_FALSE(unpackInfoWindowPlacement(std::vector<uint8_t>(size, 1), &untouched)) << size;
    EXPECT_EQ(untouched.left, 40);
  }
}

TEST(InfoPrintPaging, RowsFillPagesAndATallRowStandsAlone) {
  struct Case {
    std::vector<long> heights;
    long body;
    // Index of the first row on each page; page 1 is listed even without rows.
    std::vector<long> starts;
  };
  // Heights add up until the next row would pass the body. In 50, 50, 1 the sum of 100 still fits
  // and 101 would not, so row 2 opens a page. A row taller than the body is not split, and as the
  // first row it opens no second page, which would leave page 1 empty.
  const Case cases[] = {
      {{}, 100, {0}},                          // no rows: one empty page
      {{50, 50}, 100, {0}},                    // exactly full
      {{50, 50, 1}, 100, {0, 2}},              // the next row starts page 2
      {{50, 51}, 100, {0, 1}},                 // one point too many
      {{30, 250, 30}, 100, {0, 1, 2}},         // a tall row alone on its page
      {{250}, 100, {0}},                       // a tall first row stays on page 1
  };
  for (const Case& c : cases) EXPECT_EQ(paginateInfoRows(c.heights, c.body), c.starts);
}

// A packed 32-bit DIB, bottom row first, of `width` x `height` pixels of
// 0x00RRGGBB (rows from the top).
std::vector<uint8_t> dib32(long width, long height, const std::vector<uint32_t>& pixels, uint16_t bitCount = 32) {
  // A 40-byte header, then 4 bytes a pixel whatever bitCount says. Header fields not set below
  // stay zero, compression among them, which means uncompressed pixels.
  std::vector<uint8_t> out(40 + size_t(width) * size_t(height) * 4);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  out[12] = 1;
  std::memcpy(&out[14], &bitCount, 2);
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const uint32_t c = pixels.empty() ? 0x336699 : pixels[size_t(y * width + x)];
      // A positive height means the bottom row is stored first. In a 2 x 2 picture the top left
      // pixel goes to index (2 - 1 - 0) x 2 + 0 = 2, which is byte 48.
      put32(40 + size_t((height - 1 - y) * width + x) * 4, c);
    }
  return out;
}

// Gives no pixels for a null or unreadable pixmap and then leaves width and height as they were,
// so a comparison fails instead of crashing. The pixels are copied, so the result outlives the
// pixmap.
std::vector<uint32_t> pixelsOf(IPixmap* p, long* width, long* height) {
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* px = nullptr;
  if (!p || FAILED(p->GetInfo(&depth, &w, &h)) || FAILED(p->GetNativePixels(&px))) return {};
  *width = w, *height = h;
  std::vector<uint32_t> out(px, px + size_t(w) * size_t(h));
  // The top byte is no part of the colour and must not decide a comparison.
  for (uint32_t& c : out) c &= 0xFFFFFF;
  return out;
}

TEST(InfoPicture, DIBsAreReadUpToTheLargestSideAndBrokenOnesAreRefusedWithAReason) {
  // 2 x 2: red, green on top; blue, white below.
  const std::vector<uint32_t> four = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read;
  };
  std::vector<uint8_t> truncated = dib32(2, 2, four);
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> badHeader = dib32(2, 2, four);
  badHeader[0] = 39;
  std::vector<uint8_t> headerOnly = dib32(2, 2, four);
  headerOnly.resize(40);
  const Case cases[] = {
      {"2 x 2", dib32(2, 2, four), true},
      {"the largest side", dib32(kPixmapMaxSide, 1, {}), true},
      {"one pixel wider", dib32(kPixmapMaxSide + 1, 1, {}), false},
      {"one byte short", truncated, false},
      {"a header of 39 bytes", badHeader, false},
      {"7 bits a pixel", dib32(2, 2, four, 7), false},
      {"no width", dib32(0, 2, {}), false},
      {"only the header", headerOnly, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a reason left by an earlier refusal cannot pass for this one's.
    std::string error;
    CInterfacePtr<IPixmap> p;
    p.attach(infoPixmapFromDIB(c.bytes.data(), c.bytes.size(), &error));
    EXPECT_EQ(p.get() != nullptr, c.read) << c.what << ": " << error;
    if (!c.read) {
      EXPECT_FALSE(error.empty()) << c.what << " is refused with a reason";
    }
  }
  CInterfacePtr<IPixmap> p;
  std::vector<uint8_t> bytes = dib32(2, 2, four);
  p.attach(infoPixmapFromDIB(bytes.data(), bytes.size(), nullptr));
  long w = 0, h = 0;
  EXPECT_EQ(pixelsOf(p.get(), &w, &h), four) << "rows from the top, in their colours";
  // Written back as a DIB it reads the same.
  const std::vector<uint8_t> again = infoPixmapToDIB(p.get());
  CInterfacePtr<IPixmap> q;
  q.attach(infoPixmapFromDIB(again.data(), again.size(), nullptr));
  EXPECT_EQ(pixelsOf(q.get(), &w, &h), four);
  EXPECT_TRUE(infoPixmapToDIB(nullptr).empty());
}

TEST(InfoPicture, QuarterTurnsAreClockwiseAndWrap) {
  // 3 x 1: a, b, c.
  const std::vector<uint32_t> row = {1, 2, 3};
  CInterfacePtr<IPixmap> p;
  p.attach(opmNewPixmap(row.data(), 3, 1));
  struct Case {
    long turns, width, height;
    std::vector<uint32_t> pixels;
  };
  // Turns count modulo 4, so -1 equals 3 and 5 equals 1. One turn stands the row up with its left
  // end on top, giving 1, 2, 3 downwards; three turns put the right end on top.
  const Case cases[] = {
      {0, 3, 1, {1, 2, 3}}, {1, 1, 3, {1, 2, 3}}, {2, 3, 1, {3, 2, 1}},
      {3, 1, 3, {3, 2, 1}}, {-1, 1, 3, {3, 2, 1}}, {5, 1, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    CInterfacePtr<IPixmap> turned;
    turned.attach(infoPixmapRotated(p.get(), c.turns));
    long w = 0, h = 0;
    EXPECT_EQ(pixelsOf(turned.get(), &w, &h), c.pixels) << c.turns;
    EXPECT_EQ(w, c.width) << c.turns;
    EXPECT_EQ(h, c.height) << c.turns;
  }
  // 2 x 2 turned right: the left column becomes the top row.
  const std::vector<uint32_t> square = {1, 2, 3, 4};
  CInterfacePtr<IPixmap> s;
  s.attach(opmNewPixmap(square.data(), 2, 2));
  CInterfacePtr<IPixmap> right;
  right.attach(infoPixmapRotated(s.get(), 1));
  long w = 0, h = 0;
  // The rows 1 2 and 3 4 become 3 1 and 4 2. The parentheses around the vector keep the macro from
  // splitting its list at the commas.
  EXPECT_EQ(pixelsOf(right.get(), &w, &h), (std::vector<uint32_t>{3, 1, 4, 2}));
  EXPECT_EQ(infoPixmapRotated(nullptr, 1), nullptr);
}

}  // namespace
