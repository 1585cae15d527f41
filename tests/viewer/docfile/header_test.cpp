// The header readers over every layout, the version bounds, and the writer
// read back.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "viewer/base/byteorder.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/header.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"

using namespace docfile_test;

namespace {

struct ReadResult {
  Result code;
  DocumentHeader header;
};

ReadResult readHeaderOf(const Bytes& bytes) {
  ReadResult out{};
  FileStream* s = openedStreamOf("header.dyo", bytes);
  EXPECT_NE(s, nullptr);
  StreamCloser closer{s};
  Handle h = nullptr;
  out.code = dfileReadHeader(s, &h);
  if (out.code == resOk) {
    EXPECT_NE(h, nullptr);
    out.header = *memHandleAs<DocumentHeader>(h);
    memDisposeHandle(h);
  } else {
    EXPECT_EQ(h, nullptr);
  }
  return out;
}

Bytes oldHeader(uint32_t version) {
  Bytes b(120, 0);
  putU32(b, 34, version);
  putU32(b, 38, 77);
  std::memcpy(b.data() + 74, "Old Writer", 10);
  const float bounds[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  for (int i = 0; i < 4; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &bounds[i], 4);
    putU32(b, 104 + 4 * i, bits);
  }
  return b;
}

TEST(HeaderVersions, CurrentLayoutsAcceptKnownVersionsUpToTheProgramsOwn) {
  struct Case {
    uint32_t version;
    uint8_t variant;
    Result expected;
  } cases[] = {
      {1280, 0, resOk},
      {1300, 0, resHeaderMismatch},  // magic and layout match, version unknown
      {1535, 0, resHeaderMismatch},
      {1536, 0, resOk},
      {1537, 0, resHeaderMismatch},
      {1616, 0, resHeaderMismatch},  // only documents of the variant
      {1616, 1, resOk},
      {1617, 1, resHeaderMismatch},
  };
  for (const Case& c : cases) {
    const ReadResult r = readHeaderOf(currentHeader(c.version, c.variant, 40));
    EXPECT_EQ(r.code, c.expected) << c.version << " variant " << int(c.variant);
    if (r.code == resOk) {
      EXPECT_EQ(r.header.version, c.version);
      EXPECT_EQ(r.header.magic, kDocumentMagic);
      EXPECT_EQ(r.header.variantFlag, c.variant);
    }
  }
}

TEST(HeaderVersions, AShortFileReportsTheRead) {
  EXPECT_EQ(readHeaderOf(currentHeader(1536, 0, 39)).code, resEndOfFile);
  EXPECT_EQ(readHeaderOf(currentHeader(1536, 0, 40)).code, resOk);
}

TEST(HeaderVersions, TheLayoutOfVersions768To1279) {
  Bytes b(108, 0);
  putU32(b, 0, kDocumentMagic);
  putU32(b, 4, 1024);
  putU32(b, 8, 1027);
  putU16(b, 48, 1);
  putU16(b, 50, 0x0100);  // any non-zero word sets the flag
  putU32(b, 52, 0x3F800000);  // 1.0f
  std::memcpy(b.data() + 76, "tag of a 1024 writer", 20);
  const ReadResult r = readHeaderOf(b);
  ASSERT_EQ(r.code, resOk);
  EXPECT_EQ(r.header.version, 1024u);
  EXPECT_EQ(r.header.writerVersion, 1027u);
  EXPECT_EQ(r.header.variantFlag, 1);
  EXPECT_EQ(r.header.wideNames, 0);
  EXPECT_EQ(r.header.bounds.yMin, 1.0f);
  EXPECT_STREQ(r.header.tagText, "tag of a 1024 writer");

  putU32(b, 4, 700);  // DYOF below 768 is no layout at all
  EXPECT_EQ(readHeaderOf(b).code, resEndOfFile);  // too short for the old layout
  b.resize(kHeaderSizeOld);
  EXPECT_EQ(readHeaderOf(b).code, resNoFormat);
}

TEST(HeaderVersions, OldLayoutsAreFoundByTheirVersionWord) {
  const ReadResult r = readHeaderOf(oldHeader(512));
  ASSERT_EQ(r.code, resOk);
  EXPECT_EQ(r.header.magic, kDocumentMagic);
  EXPECT_EQ(r.header.version, 512u);
  EXPECT_EQ(r.header.writerVersion, 77u);
  EXPECT_EQ(r.header.headerWord, 0);
  EXPECT_STREQ(r.header.tagText, "Old Writer");
  EXPECT_EQ(r.header.bounds.yMin, 1.5f);
  EXPECT_EQ(r.header.bounds.xMax, 4.5f);
  EXPECT_EQ(r.header.bounds.zMax, 0.0f);
  EXPECT_EQ(r.header.bounds.zMin, 0.0f);

  EXPECT_EQ(readHeaderOf(oldHeader(700)).code, resNoFormat);
  EXPECT_EQ(readHeaderOf(oldHeader(612)).code, resOk);
  EXPECT_EQ(readHeaderOf(oldHeader(613)).code, resNoFormat);
}

TEST(HeaderVersions, TheCreatorTextEndsAtByte92) {
  Bytes b = oldHeader(256);
  std::memset(b.data() + 74, 'x', 46);  // no terminator before the bounds
  const ReadResult r = readHeaderOf(b);
  ASSERT_EQ(r.code, resOk);
  EXPECT_EQ(std::strlen(r.header.tagText), 18u);
}

TEST(HeaderVersions, KnownVersions) {
  for (uint32_t v : {256u, 259u, 336u, 337u, 512u, 515u, 592u, 595u, 608u, 612u}) {
    EXPECT_TRUE(dfileIsOldVersion(v)) << v;
    EXPECT_TRUE(dfileIsSupportedVersion(v)) << v;
  }
  for (uint32_t v : {255u, 260u, 338u, 516u, 596u, 607u, 613u, 768u}) EXPECT_FALSE(dfileIsOldVersion(v)) << v;
  for (uint32_t v : {768u, 784u, 1024u, 1027u, 1280u, 1536u, 1616u}) EXPECT_TRUE(dfileIsSupportedVersion(v)) << v;
  for (uint32_t v : {767u, 769u, 1025u, 1279u, 1281u, 1615u, 1617u}) EXPECT_FALSE(dfileIsSupportedVersion(v)) << v;
}

class HeaderWriter : public doc_test::DocTest {};

TEST_F(HeaderWriter, WrittenHeaderReadsBackWithTheBoundsOfTheLayers) {
  HWND w = openDocument();
  Handle layer = layNew(w, u"Layer");
  objListInsertChildren(doc_test::makeList({doc_test::makeLine(1)}), layer, true);
  Handle h = nullptr;
  ASSERT_EQ(dfileNewHeader(w, &h), resOk);
  const DocumentHeader written = *memHandleAs<DocumentHeader>(h);
  memDisposeHandle(h);
  EXPECT_EQ(written.version, 1536u);
  EXPECT_EQ(written.headerWord, 1);
  EXPECT_EQ(written.wideNames, 0);
  EXPECT_STREQ(written.tagText, "6.0-US");
  EXPECT_EQ(written.bounds.xMax, 10.0f);
  EXPECT_EQ(written.bounds.yMax, 5.0f);

  FileStream* s = streamOf("written.dyo", {});
  StreamCloser closer{s};
  ASSERT_EQ(fsOpen(s, kOpenReadWrite, true), resOk);
  ASSERT_EQ(dfileWriteHeader(s, &written, 0), resOk);
  int64_t length = 0;
  ASSERT_EQ(fsGetOpenFileLength(s, &length), resOk);
  EXPECT_EQ(length, 296);
  uint8_t reserved[kHeaderReservedSize];
  ASSERT_EQ(fsReadAt(s, reserved, sizeof reserved, kHeaderFieldsSize), resOk);
  for (uint8_t byte : reserved) EXPECT_EQ(byte, 0);
  Handle back = nullptr;
  ASSERT_EQ(dfileReadHeader(s, &back), resOk);
  const DocumentHeader& r = *memHandleAs<DocumentHeader>(back);
  EXPECT_EQ(r.version, written.version);
  EXPECT_EQ(r.writerVersion, written.writerVersion);
  EXPECT_EQ(r.headerWord, written.headerWord);
  EXPECT_EQ(0, std::memcmp(&r.bounds, &written.bounds, sizeof r.bounds));
  memDisposeHandle(back);

  ASSERT_EQ(dfileWriteHeader(s, &written, 1280), resOk);  // the writer's test mode
  uint8_t version[4];
  ASSERT_EQ(fsReadAt(s, version, 4, 4), resOk);
  EXPECT_EQ(memGetU32BE(version), 1280u);
}

TEST_F(HeaderWriter, NamesOutsideCodePage1252NeedWideNames) {
  HWND w = openDocument();
  Handle layer = layNew(w, u"Ebene \u00e4\u20ac");  // both in code page 1252
  EXPECT_FALSE(epsNeedsWideNames(w));
  Handle h = nullptr;
  ASSERT_EQ(dfileNewHeader(w, &h), resOk);
  EXPECT_EQ(memHandleAs<DocumentHeader>(h)->wideNames, 0);
  memDisposeHandle(h);

  objAs<LayerObject>(layer)->name[0] = u'\u4e2d';
  EXPECT_TRUE(epsNeedsWideNames(w));
  objAs<LayerObject>(layer)->name[0] = u'E';
  EXPECT_FALSE(epsNeedsWideNames(w));
  PenEntry& pen = tblEntries<PenEntry>(tables(w)->pens)[0];
  pen.name[0] = u'\u0416';
  EXPECT_TRUE(epsNeedsWideNames(w));
}

TEST_F(HeaderWriter, AVariantDocumentIsOfVersion1616) {
  HWND w = openDocument();
  DocumentSettings settings{};
  docGetSettings(w, &settings);
  settings.view.formatVariant = 1;
  docSetSettings(w, &settings);
  DocumentHeader h{};
  ASSERT_EQ(dfileSetMagic(w, &h), resOk);
  EXPECT_EQ(h.version, 1616u);
  EXPECT_EQ(h.variantFlag, 1);
  EXPECT_EQ(dfileSetMagic(nullptr, &h), resBadArgument);
  EXPECT_EQ(dfileSetMagic(w, nullptr), resBadArgument);
}

// The first field of the tag area holds the document's tag: up to all 30 of
// its bytes (a tag as long as the field is kept whole), zero-padded, with
// every bit inverted; a longer tag is cut to the field. Read back, the field
// is the tag again.
TEST_F(HeaderWriter, TheTagAreaKeepsTagsUpToTheFieldsThirtyBytes) {
  for (const size_t length : {size_t(0), size_t(29), size_t(30), size_t(31), size_t(kTagTextSize - 1)}) {
    SCOPED_TRACE(length);
    HWND w = openDocument();
    Handle h = nullptr;
    ASSERT_EQ(dfileNewHeader(w, &h), resOk);
    DocumentHeader& header = *memHandleAs<DocumentHeader>(h);
    std::memset(header.tagText, 0, sizeof header.tagText);
    for (size_t i = 0; i < length; ++i) header.tagText[i] = static_cast<char>('A' + i % 26);
    ASSERT_EQ(docSetHeader(w, h), 1);
    const std::string tag(header.tagText, std::min(length, size_t(kTagFieldSize)));

    FileStream* s = streamOf("tagged.dyo", {});
    StreamCloser closer{s};
    ASSERT_EQ(fsOpen(s, kOpenReadWrite, true), resOk);
    ASSERT_EQ(dfileWriteTagArea(w, s, false), resOk);
    uint8_t area[2 * kTagFieldSize];
    ASSERT_EQ(fsReadAt(s, area, sizeof area, kTagAreaOffset(false)), resOk);
    for (size_t i = 0; i < size_t(kTagFieldSize); ++i)
      EXPECT_EQ(static_cast<uint8_t>(~area[i]), i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0) << "byte " << i;
    // The writer's own tag in the second field, zero-padded.
    EXPECT_EQ(static_cast<uint8_t>(~area[kTagFieldSize]), '6');
    EXPECT_EQ(static_cast<uint8_t>(~area[2 * kTagFieldSize - 1]), 0);

    std::memset(header.tagText, 'x', sizeof header.tagText);
    SectionDirectory directory{};
    directory.words[kDirLayers] = static_cast<uint32_t>(kTagAreaOffset(false) + sizeof area);
    ASSERT_EQ(dfileReadTagArea(w, s, &directory, false), resOk);
    EXPECT_EQ(std::string(header.tagText), tag);
  }
}

}  // namespace
