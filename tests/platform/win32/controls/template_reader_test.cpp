// Reading dialog templates and resource blobs within their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/resource_blob.h"
#include "platform/win32/user/user_styles.h"

namespace {

std::vector<uint8_t> words(std::initializer_list<uint32_t> w) {
  std::vector<uint8_t> out;
  for (uint32_t v : w) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

}  // namespace

TEST(DialogTemplateReader, ClassicTemplateByHand) {
  // style, exstyle, 1 item, x y cx cy, no menu, no class, title "T", then one aligned item.
  auto t = words({0x0000, 0x80C8, 0, 0, 1, 1, 2, 100, 50, 0, 0, 'T', 0});
  while (t.size() % 4) t.push_back(0);
  auto item = words({0x0001, 0x5001, 0, 0, 5, 6, 40, 14, 1, 0xFFFF, 0x0080, 'O', 'K', 0, 0});
  t.insert(t.end(), item.begin(), item.end());
  ctl::DialogTemplateData d;
  ASSERT_TRUE(ctl::readDialogTemplate(t.data(), t.size(), &d));
  EXPECT_FALSE(d.extended);
  EXPECT_EQ(d.style, 0x80C80000u);
  EXPECT_EQ(d.title, u"T");
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(d.items[0].style, 0x50010001u);
  EXPECT_TRUE(d.items[0].className.isOrdinal);
  EXPECT_EQ(std::u16string(ctl::standardClassName(d.items[0].className.ordinal)), u"Button");
  EXPECT_EQ(d.items[0].text.text, u"OK");
}

TEST(DialogTemplateReader, ExtendedTemplateWithFontAndCreationData) {
  auto t = words({1, 0xFFFF, 0, 0, 0, 0, DS_SETFONT, 0x8000, 1, 0, 0, 80, 40, 0, 0, 0, 9, 700, 0x0001, 'A', 0});
  while (t.size() % 4) t.push_back(0);
  auto item = words({0, 0, 0, 0, 0, 0x5000, 1, 2, 3, 4, 7, 0, 0xFFFF, 0x0082, 0, 2, 0xBEEF});
  t.insert(t.end(), item.begin(), item.end());
  ctl::DialogTemplateData d;
  std::string why;
  ASSERT_TRUE(ctl::readDialogTemplate(t.data(), t.size(), &d, &why)) << why;
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.pointSize, 9);
  EXPECT_EQ(d.weight, 700);
  EXPECT_EQ(d.italic, 1);
  EXPECT_EQ(d.face, u"A");
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(d.items[0].id, 7u);
  EXPECT_EQ(d.items[0].creationData, (std::vector<uint8_t>{0xEF, 0xBE}));
}

TEST(DialogTemplateReader, BadCountsAndSizesAreRefused) {
  ctl::DialogTemplateData t;
  t.style = WS_POPUP;
  t.title = u"x";
  ctl::DialogItemTemplate it;
  it.className.isOrdinal = true;
  it.className.ordinal = 0x80;
  it.creationData = {1, 2, 3, 4};
  t.items = {it, it};
  const auto good = ctl::writeDialogTemplate(t);
  ctl::DialogTemplateData d;
  ASSERT_TRUE(ctl::readDialogTemplate(good.data(), good.size(), &d));
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    size_t size;
  } cases[] = {
      {"count above the items", 8, 3, good.size()},
      {"count far above", 9, 0x7F, good.size()},
      {"cut inside the header", 0, 0, 10},
      {"cut inside an item", 0, 0, good.size() - 6},
      {"cut inside creation data", 0, 0, good.size() - 2},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.offset || c.value) bad[c.offset] = c.value;
    EXPECT_FALSE(ctl::readDialogTemplate(bad.data(), c.size, &d)) << c.what;
  }
  EXPECT_FALSE(ctl::readDialogTemplate(nullptr, 100, &d));
  EXPECT_FALSE(ctl::readDialogTemplate(good.data(), 0, &d));
  // A creation-data size of 1 cannot count its own word.
  auto t1 = words({0, 0x8000, 0, 0, 1, 0, 0, 10, 10, 0, 0, 0});
  auto bad = words({0, 0x5000, 0, 0, 0, 0, 1, 1, 1, 0xFFFF, 0x80, 0, 1});
  t1.insert(t1.end(), bad.begin(), bad.end());
  EXPECT_FALSE(ctl::readDialogTemplate(t1.data(), t1.size(), &d));
}

TEST(ResourceBlob, RoundTripAndTruncation) {
  std::vector<uint8_t> entries;
  ctl::ResourceKey type, name;
  type.ordinal = 6;
  name.isName = true;
  name.name = "HELLO";
  ctl::appendBlobEntry(entries, type, name, {1, 2, 3});
  const auto blob = ctl::finishBlob(entries, 1);
  std::vector<ctl::BlobEntry> out;
  ASSERT_TRUE(ctl::readResourceBlob(blob.data(), blob.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, name);
  EXPECT_EQ(out[0].size, 3u);
  EXPECT_EQ(static_cast<size_t>(out[0].data - blob.data()) % 4, 0u);
  for (size_t n = 0; n + 1 < blob.size(); ++n) EXPECT_FALSE(ctl::readResourceBlob(blob.data(), n, &out)) << n;
  EXPECT_EQ(ctl::keyOf("#12").ordinal, 12);
  EXPECT_FALSE(ctl::keyOf("#12").isName);
  EXPECT_EQ(ctl::keyOf("appMenu").name, "APPMENU");
  EXPECT_TRUE(ctl::keyOf("#1x").isName);
}
