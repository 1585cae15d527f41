#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "viewer/base/globals.h"
#include "viewer/base/sysutil.h"

namespace {

DateRecord date(int y, int mo, int d, int h, int mi, int s, int wd = 0, int ms = 0) {
  return DateRecord{static_cast<uint16_t>(y), static_cast<uint8_t>(mo), static_cast<uint8_t>(d), static_cast<uint8_t>(h),
                    static_cast<uint8_t>(mi), static_cast<uint8_t>(s), static_cast<uint8_t>(wd), static_cast<uint16_t>(ms)};
}

class Dates : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(Dates, AddingCrossesTheYearAndRecomputesTheWeekday) {
  DateRecord d = date(2025, 12, 31, 23, 59, 30, 4, 500);
  sysAddToDate(&d, 0, 0, 0, 45);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.hour, 0);
  EXPECT_EQ(d.minute, 0);
  EXPECT_EQ(d.second, 15);
  EXPECT_EQ(d.weekday, 5);  // 1 January 2026 is a Thursday
  EXPECT_EQ(d.milliseconds, 0);
}

TEST_F(Dates, NothingToAddLeavesTheRecord) {
  const DateRecord start = date(2024, 2, 28, 10, 0, 0, 4, 123);
  for (auto [dd, hh, mm, ss] : {std::tuple{0, 0, 0, 0}, std::tuple{-1, -2, -3, -4}}) {
    DateRecord d = start;
    sysAddToDate(&d, dd, hh, mm, ss);
    EXPECT_EQ(sysCompareDates(&d, &start), 0);
  }
  DateRecord d = start;
  sysAddToDate(&d, 1, -1, 0, 0);  // 23 hours
  EXPECT_EQ(d.day, 29);  // a leap year
  EXPECT_EQ(d.hour, 9);
  sysAddToDate(nullptr, 1, 0, 0, 0);
}

TEST_F(Dates, ComparisonOrder) {
  const DateRecord a = date(2024, 5, 1, 12, 0, 0, 4, 10);
  struct Case {
    DateRecord b;
    int expected;
  } cases[] = {
      {date(2024, 5, 1, 12, 0, 0, 4, 11), -1}, {date(2024, 5, 1, 12, 0, 0, 4, 9), 1},
      {date(2023, 12, 31, 23, 59, 59, 1, 999), 1}, {date(2024, 5, 1, 12, 0, 1, 1, 0), -1},
      {date(2024, 5, 1, 12, 0, 0, 5, 10), -1}, {a, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sysCompareDates(&a, &c.b), c.expected);
  EXPECT_EQ(sysCompareDates(nullptr, &a), -1);
  EXPECT_EQ(sysCompareDates(&a, nullptr), 1);
}

TEST_F(Dates, FromSystemTime) {
  SYSTEMTIME st{2023, 7, 0, 16, 8, 9, 10, 11};
  DateRecord d{};
  EXPECT_TRUE(sysDateFromSystemTime(&st, &d));
  EXPECT_EQ(sysCompareDates(&d, &(const DateRecord&)date(2023, 7, 16, 8, 9, 10, 1, 11)), 0);
  EXPECT_FALSE(sysDateFromSystemTime(nullptr, &d));
  EXPECT_FALSE(sysDateFromSystemTime(&st, nullptr));
}

TEST(SystemColours, ProgramNumbersMapToWindowsColours) {
  // COLOR_BTNFACE 15, COLOR_BTNHIGHLIGHT 20, COLOR_INFOTEXT 23, COLOR_INFOBK 24.
  struct Case {
    int index, windows;
  } cases[] = {{0, 1}, {1, 15}, {18, 15}, {22, 15}, {2, 20}, {19, 20}, {4, 21}, {15, 8}, {8, 17},
               {20, 23}, {21, 24}, {14, 6}, {23, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(sysSystemColourWindowsIndex(c.index), c.windows) << c.index;
}

TEST(AppGlobals, InitialValuesAndFlags) {
  appClearGlobals();
  EXPECT_EQ(appGetFileCreator(), 1536u);
  EXPECT_EQ(appGetBusyLevel(), 1);
  EXPECT_EQ(appGetRenderOption(), 4);
  EXPECT_DOUBLE_EQ(appGetAuxRealA(), 0.01);
  EXPECT_DOUBLE_EQ(appGetAngleLimit(), 90.0);
  EXPECT_TRUE(appIsBusy());
  appSetFlagBits(kAppFlagNoInterrupt | 1);
  EXPECT_FALSE(appIsBusy());  // whatever the busy level
  appSetBusyLevel(5);
  EXPECT_FALSE(appIsBusy());
  appClearFlagBits(kAppFlagNoInterrupt);
  EXPECT_EQ(appGetFlags(), 1u);
  EXPECT_TRUE(appIsBusy());
  appSetBusyLevel(0);
  EXPECT_FALSE(appIsBusy());
  int32_t rect[4] = {1, 2, 3, 4}, back[4];
  appSetDrawClipRect(rect);
  appGetDrawClipRect(back);
  EXPECT_EQ(back[3], 4);
  appClearGlobals();
  EXPECT_EQ(appGetFlags(), 0u);
}

int gLookUps = 0;
void* recordOf(HWND w) {
  ++gLookUps;
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(w) + 1000);
}

TEST(AppGlobals, CurrentDocumentLooksItsRecordUpOnce) {
  appClearGlobals();
  BaseServices services;
  services.documentRecordOf = recordOf;
  sysInstallServices(services);
  HWND w = reinterpret_cast<HWND>(uintptr_t{7});
  appSetCurrentDocument(w);
  appSetCurrentDocument(w);
  EXPECT_EQ(gLookUps, 1);
  EXPECT_EQ(appGetCurrentDocumentRecord(), reinterpret_cast<void*>(uintptr_t{1007}));
  appSetCurrentDocument(nullptr);
  EXPECT_EQ(appGetCurrentDocumentRecord(), nullptr);
  sysInstallServices(BaseServices{});
}

TEST(AppGlobals, SinCosTable) {
  appBuildSinCosTable();
  const SinCosTable* t = appGetSinCosTable();
  EXPECT_FLOAT_EQ(t->entries[0].cosine, 1.0f);
  EXPECT_FLOAT_EQ(t->entries[0].sine, 0.0f);
  EXPECT_FLOAT_EQ(t->entries[18].cosine, 0.0f);
  EXPECT_FLOAT_EQ(t->entries[18].sine, 1.0f);
  EXPECT_FLOAT_EQ(t->entries[72].cosine, 1.0f);
  EXPECT_FLOAT_EQ(t->entries[72].sine, 0.0f);
  EXPECT_FLOAT_EQ(t->entries[6].cosine, 0.866f);  // 30 degrees, four decimals
  EXPECT_FLOAT_EQ(t->entries[6].sine, 0.5f);
  EXPECT_FLOAT_EQ(t->entries[1].sine, 0.0872f);
}

}  // namespace
