// Edited texts of the record information turned into field values (and the
// texts refused, at the edges of what a field holds), the placement record
// of information windows, and the paging of printed rows.

#include <gtest/gtest.h>

#include <limits>

#include "application/catalog/field_format.h"
#include "application/info/info_print_view.h"
#include "application/info/info_values.h"
#include "application/info/info_window.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"

namespace {

struct ParseCase {
  long type, subtype;
  const char* text;
  long refused;  // 0: taken
  long long integer;
  double real;
};

TEST(InfoValues, TextsAreTakenOrRefusedWithTheMessageOfTheirFault) {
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
    if (c.type == kValueInteger) EXPECT_EQ(v.integer, c.integer);
    if (c.type == kValueReal) EXPECT_DOUBLE_EQ(v.real, c.real);
  }
}

TEST(InfoValues, AnEmptyTextDeletesTheValueAndADateTimeIsTakenAsTheViewsShowIt) {
  for (long type : {long(kValueInteger), long(kValueReal), long(kValueDate)}) {
    InfoFieldValue v;
    EXPECT_EQ(parseFieldText(type, 0, CXString::fromUTF8("  "), &v), 0);
    EXPECT_TRUE(v.empty);
  }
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
  const CXString text = refusedValueMessage(kMsgNoWholeNumber, CXString::fromUTF8("Count"), CXString::fromUTF8("12a"));
  EXPECT_NE(text.getUTF8().find("Count"), std::string::npos) << text.getUTF8();
  EXPECT_NE(text.getUTF8().find("12a"), std::string::npos) << text.getUTF8();
}

TEST(InfoWindowPlacementRecord, TwentyLittleEndianBytesAndNoOtherSize) {
  const InfoWindowPlacement p{3, -20, 300, 640, 480};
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
    std::vector<long> starts;
  };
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

}  // namespace
