// The binary readers: headers, partitions, integers and reals at every
// precision, strings, structured data records and the element decoders.
#include <gtest/gtest.h>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/listing.h"
#include "viewer/import/cgm/binary.h"
#include "viewer/import/cgm/element_shapes.h"

namespace {

struct ReaderFixture : ::testing::Test {
  CgmReader* r = nullptr;
  void SetUp() override { ASSERT_EQ(cgmNewReader(&r, CgmBinary), resOk); }
  void TearDown() override { cgmFreeReader(r); }
  void params(std::initializer_list<int> bytes) {
    r->params.assign(bytes.begin(), bytes.end());
    r->paramLength = r->params.size();
    r->paramPos = 0;
  }
  void file(const std::vector<uint8_t>& bytes) { cgmSetReaderData(r, bytes.data(), bytes.size()); }
};

using BinaryReaders = ReaderFixture;

TEST_F(BinaryReaders, OddShortLengthConsumesThePadByte) {
  file({0x40, 0x23, 1, 2, 3, 0, 0x00, 0x40});  // a 3-byte element, then END METAFILE
  int16_t c, i;
  ASSERT_EQ(cgmDecodeBinaryElement(r, &c, &i), resOk);
  EXPECT_EQ(r->paramLength, 4u);
  ASSERT_EQ(cgmDecodeBinaryElement(r, &c, &i), resOk);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(i, 2);
}

TEST_F(BinaryReaders, PartitionsOfFourSixAndThreeBytesGiveFourteen) {
  CgmBuilder b;
  b.out = {0x70, 0x3F, 0x80, 4, 1, 2, 3, 4, 0x80, 6, 5, 6, 7, 8, 9, 10, 0x00, 3, 11, 12, 13, 0};
  file(b.out);
  uint16_t length;
  int16_t c, i;
  ASSERT_EQ(cgmReadElementHeader(r, &c, &i, &length), resOk);
  EXPECT_EQ(length, 31);
  ASSERT_EQ(cgmReadParameters(r, length), resOk);
  EXPECT_EQ(r->paramLength, 14u);
  EXPECT_EQ(r->params[12], 13);
  EXPECT_EQ(r->filePos, b.out.size());
}

TEST_F(BinaryReaders, PartitionLongerThanTheFileEndsTheReadIncompletely) {
  file({0x70, 0x3F, 0x00, 0x10, 1, 2, 3});
  uint16_t length;
  int16_t c, i;
  ASSERT_EQ(cgmReadElementHeader(r, &c, &i, &length), resOk);
  EXPECT_EQ(cgmReadParameters(r, length), resEndOfFile);
  EXPECT_TRUE(r->incomplete);
  EXPECT_EQ(r->paramLength, 3u);
}

TEST_F(BinaryReaders, IntegersAtEveryPrecision) {
  int64_t v;
  params({0xFF, 0xFF, 0xFE});
  ASSERT_EQ(cgmReadInteger(r, &v, 24, true), resOk);
  EXPECT_EQ(v, -2);
  params({0xFF});
  ASSERT_EQ(cgmReadInteger(r, &v, 8, true), resOk);
  EXPECT_EQ(v, -1);
  params({0xFF});
  ASSERT_EQ(cgmReadInteger(r, &v, 8, false), resOk);
  EXPECT_EQ(v, 255);
  // Unsigned stays unsigned at every precision.
  params({0x80, 0x00});
  ASSERT_EQ(cgmReadInteger(r, &v, 16, false), resOk);
  EXPECT_EQ(v, 32768);
  params({0xFF, 0xFF, 0xFF});
  ASSERT_EQ(cgmReadInteger(r, &v, 24, false), resOk);
  EXPECT_EQ(v, 0xFFFFFF);
  params({0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(cgmReadInteger(r, &v, 32, false), resOk);
  EXPECT_EQ(v, 0xFFFFFFFFll);
  params({0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(cgmReadInteger(r, &v, 32, true), resOk);
  EXPECT_EQ(v, -1);
  params({0, 0});
  EXPECT_EQ(cgmReadInteger(r, &v, 12, true), resNoFormat);
}

TEST_F(BinaryReaders, BoundedReadsStopAtTheParameterLength) {
  uint8_t b[4];
  params({1, 2, 3});
  EXPECT_EQ(cgmReadParamBytes(r, b, 3), resOk);
  EXPECT_EQ(cgmReadParamBytes(r, b, 1), resCgmEndOfParameters);
  EXPECT_EQ(cgmUnreadParamBytes(r, 3), resOk);
  EXPECT_EQ(cgmUnreadParamBytes(r, 1), resCgmEndOfParameters);
}

TEST_F(BinaryReaders, RealsInEveryForm) {
  double v;
  params({0x00, 0x01, 0x80, 0x00});
  ASSERT_EQ(cgmReadReal(r, &v), resOk);
  EXPECT_EQ(v, 1.5);
  r->realWholeBits = r->realFractionBits = 32;
  params({0xFF, 0xFF, 0xFF, 0xFE, 0x40, 0, 0, 0});
  ASSERT_EQ(cgmReadReal(r, &v), resOk);
  EXPECT_EQ(v, -1.75);
  r->realForm = 0;
  r->realWholeBits = 9;
  r->realFractionBits = 23;
  params({0x3F, 0xC0, 0, 0});
  ASSERT_EQ(cgmReadReal(r, &v), resOk);
  EXPECT_EQ(v, 1.5);
  r->realWholeBits = 12;
  r->realFractionBits = 52;
  params({0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(cgmReadReal(r, &v), resOk);
  EXPECT_EQ(v, 1.5);
  r->realFractionBits = 51;
  EXPECT_EQ(cgmReadReal(r, &v), resNoFormat);
  r->realForm = 1;
  r->realWholeBits = 24;
  EXPECT_EQ(cgmReadReal(r, &v), resNoFormat);
}

TEST_F(BinaryReaders, VdcValuesAreMultiplied) {
  double v;
  r->vdcMultiplier = 0.5;
  params({0x00, 100});
  ASSERT_EQ(cgmReadVdc(r, &v), resOk);
  EXPECT_EQ(v, 50.0);
  r->vdc.integerBits = 24;
  params({0xFF, 0xFF, 0x9C});
  ASSERT_EQ(cgmReadVdc(r, &v), resOk);
  EXPECT_EQ(v, -50.0);
  r->vdc.integerBits = 8;
  EXPECT_EQ(cgmReadVdc(r, &v), resNoFormat);
}

TEST_F(BinaryReaders, ColourComponentsAboveSixteenBitsAreRefused) {
  uint32_t c;
  r->colourBits = 24;
  params({0x00, 0xFF, 0xFF});
  ASSERT_EQ(cgmReadColourComponent(r, &c), resOk);
  EXPECT_EQ(c, 0xFFFFu);
  params({0x01, 0x00, 0x00});
  EXPECT_EQ(cgmReadColourComponent(r, &c), resNoFormat);
}

TEST_F(BinaryReaders, LongStringsAndContinuationsTheirEdges) {
  std::u16string s;
  params({255, 0x80, 0x05, 'a', 'b', 'c', 'd', 'e'});
  EXPECT_EQ(cgmReadString(r, &s, 256, 1), resCgmEndOfParameters);
  std::vector<int> bytes = {255, 0x01, 0x00};
  for (int k = 0; k < 256; ++k) bytes.push_back('x');
  r->params.assign(bytes.begin(), bytes.end());
  r->paramLength = r->params.size();
  r->paramPos = 0;
  ASSERT_EQ(cgmReadString(r, &s, 0, 1), resOk);
  EXPECT_EQ(s.size(), 256u);
  // One byte short of its length.
  r->paramLength -= 1;
  r->paramPos = 0;
  EXPECT_EQ(cgmReadString(r, &s, 0, 1), resCgmEndOfParameters);
  // The maximum keeps max - 1 characters.
  params({3, 'a', 'b', 'c'});
  ASSERT_EQ(cgmReadString(r, &s, 3, 1), resOk);
  EXPECT_EQ(s, u"ab");
}

TEST_F(BinaryReaders, StringCodings) {
  const uint8_t utf8[] = {0xC3, 0xA9, 'x'};
  EXPECT_EQ(cgmConvertString(utf8, 3, 3, true), u"\u00e9x");
  const uint8_t utf16[] = {0x00, 'A', 0x26, 0x3A};
  EXPECT_EQ(cgmConvertString(utf16, 4, 4, true), u"A\u263a");
  EXPECT_EQ(cgmConvertString(utf16, 4, 4, false), u"\u4100\u3a26");
  EXPECT_EQ(cgmConvertString(utf16, 4, 2, true), u"");
}

TEST_F(BinaryReaders, SdrMemberOfUnknownTypeEndsTheRecordKeepingWhatCameBefore) {
  // Length 12: type 6 count 1 value 7; type 99 count 1 value 5.
  params({12, 0, 6, 0, 1, 0, 7, 0, 99, 0, 1, 0, 5});
  SdrRecord sdr;
  EXPECT_EQ(cgmReadSdr(r, &sdr), resCgmEndOfParameters);
  ASSERT_EQ(sdr.size(), 1u);
  EXPECT_EQ(sdr[0].type, 6);
  EXPECT_EQ(sdr[0].integers, std::vector<int64_t>{7});
}

TEST_F(BinaryReaders, SdrOfEveryStoredType) {
  CgmBuilder b;
  b.el(9, 1);
  std::vector<uint8_t> body;
  b.p.clear();
  b.ix(5).i(1).e(3);
  b.ix(6).i(1).i(-4);
  b.ix(9).i(1).bits(0xFFFF, 16);
  b.ix(10).i(1).bits(0xFFFFFFFE, 32);
  b.ix(11).i(1).ix(12);
  b.ix(12).i(1).r(2.5);
  b.ix(14).i(2).s("ab").s("c");
  b.ix(16).i(1).vdc(9);
  b.ix(18).i(2).bits(255, 8).bits(1, 8);
  b.ix(19).i(1).bits(0xFFFFFFFF, 32);
  b.ix(22).i(1).bits(0xFFFF, 16);
  body.push_back(static_cast<uint8_t>(b.p.size()));
  body.insert(body.end(), b.p.begin(), b.p.end());
  r->params = body;
  r->paramLength = body.size();
  r->paramPos = 0;
  SdrRecord sdr;
  ASSERT_EQ(cgmReadSdr(r, &sdr), resOk);
  ASSERT_EQ(sdr.size(), 11u);
  EXPECT_EQ(sdr[0].integers[0], 3);
  EXPECT_EQ(sdr[1].integers[0], -4);
  EXPECT_EQ(sdr[2].integers[0], -1);
  EXPECT_EQ(sdr[3].integers[0], -2);
  EXPECT_EQ(sdr[4].integers[0], 12);
  EXPECT_EQ(sdr[5].reals[0], 2.5f);
  EXPECT_EQ(sdr[6].strings, (std::vector<std::u16string>{u"ab", u"c"}));
  EXPECT_EQ(sdr[7].reals[0], 9.0f);
  EXPECT_EQ(sdr[8].integers, (std::vector<int64_t>{255, 1}));
  EXPECT_EQ(sdr[9].integers[0], 0xFFFFFFFFll);
  EXPECT_EQ(sdr[10].integers[0], 65535);
  EXPECT_EQ(r->paramPos, r->paramLength);
}

// Whole elements through the listing.
CgmListing list(const CgmBuilder& b) { return cgmListBytes(b.out); }

CgmBuilder opened() {
  CgmBuilder b;
  b.el(0, 1).s("t").end();
  return b;
}

TEST(BinaryElements, UnsupportedPrecisionEndsTheReadWithAFaultyLine) {
  // TEXT reads no integer; APPLICATION DATA does, at a precision of 12.
  CgmBuilder d = opened();
  d.el(1, 4).i(12).end();
  d.el(4, 4).pt(1, 2).e(1).s("x").end();
  d.el(7, 2).i(3284).s("x").end();  // APPLICATION DATA reads an integer first
  d.el(0, 2).end();
  const CgmListing l = list(d);
  EXPECT_FALSE(l.reachedEnd);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65), "  7   2     4");
  EXPECT_EQ(l.protocol[0].substr(0, 34), "Faulty element (Class, No., Size):");
  EXPECT_EQ(l.result, resOk);
}

TEST(BinaryElements, ShortParameterDataIsReportedAndTheReadGoesOn) {
  CgmBuilder b = opened();
  b.el(4, 12).pt(1, 2).end();  // CIRCLE without its radius
  b.el(0, 2).end();
  const CgmListing l = list(b);
  EXPECT_TRUE(l.reachedEnd);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65), "  4  12     4");
}

TEST(BinaryElements, SkippedElementsAreCounted) {
  CgmBuilder b = opened();
  b.el(4, 10).i(1).end();   // GDP
  b.el(1, 24).end();        // PICTURE DIRECTORY
  b.el(5, 60).end();        // beyond the class
  b.el(0, 2).end();
  const CgmListing l = list(b);
  EXPECT_TRUE(l.reachedEnd);
  ASSERT_EQ(l.protocol.size(), 3u);
  EXPECT_EQ(l.protocol[0].substr(0, 42), "Skipped element (Class, No., Size, Count):");
  EXPECT_EQ(l.protocol[0].substr(65), "  4  10     2    1");
  EXPECT_EQ(l.protocol[2].substr(65), "  5  60     0    3");
}

TEST(BinaryElements, FileEndingInsideAnElementNamesIt) {
  CgmBuilder b = opened();
  b.el(4, 1).pt(1, 2).pt(3, 4).end();
  b.out.resize(b.out.size() - 3);
  const CgmListing l = list(b);
  EXPECT_TRUE(l.incomplete);
  EXPECT_EQ(l.result, resEndOfFile);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65), "  4   1     5");
}

TEST(BinaryElements, EmptyMetafileEndsCleanly) {
  CgmBuilder b;
  b.el(0, 1).end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  EXPECT_TRUE(l.reachedEnd);
  EXPECT_FALSE(l.incomplete);
  EXPECT_TRUE(l.protocol.empty());
  EXPECT_EQ(l.elements[0].decoded.size(), 0u);
}

TEST(BinaryElements, BeginMetafileEscapeSwitchesTheCoding) {
  CgmBuilder b;
  b.el(0, 1).s(std::string("\x1b%/I") + "\xc3\xa9").end();
  b.el(1, 2).s("\xc3\xa9").end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 3u);
  EXPECT_EQ(l.elements[0].decoded.string(0), u"\u00e9");
  EXPECT_EQ(l.elements[1].decoded.string(0), u"\u00e9");
}

TEST(BinaryElements, PartitionedDefaultsReplacementIsRefused) {
  CgmBuilder b = opened();
  b.out.insert(b.out.end(), {0x11, 0x9F, 0x80, 0x02});
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65), "  1 101     0");
  EXPECT_FALSE(l.reachedEnd);
}

TEST(BinaryElements, OldOwnFilterRenumbersTiles) {
  CgmBuilder b = opened();
  b.el(1, 2).s("DyoDraw CGM Filter 1.60").end();
  b.el(4, 27).ix(5).i(0).ci(0).ci(1).raw({0}).end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_GE(l.elements.size(), 3u);
  EXPECT_EQ(l.elements[2].cls, 4);
  EXPECT_EQ(l.elements[2].id, 28);
  EXPECT_EQ(l.elements[2].decoded.integer(0), 1);  // bitmap compression
}

TEST(BinaryElements, PngTileStreamIsBoundedByItsParameters) {
  CgmBuilder b = opened();
  // TILE: PNG, padding 0, precision 8, then an SDR whose bit stream claims
  // 200 bytes but holds 4.
  b.el(4, 29).ix(9).i(0).i(8);
  b.raw({16}).ix(20).i(1).bits(200, 32).bits(0, 32).raw({1, 2, 3, 4});
  b.end();
  b.el(4, 29).ix(9).i(0).i(8);
  b.raw({16}).ix(20).i(1).bits(4, 32).bits(0, 32).raw({1, 2, 3, 4});
  b.end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65, 8), "  4  29 ");
  ASSERT_EQ(l.elements.size(), 3u);
  // The stream, then the element's pad byte.
  EXPECT_EQ(l.elements[1].decoded.data(), (std::vector<uint8_t>{1, 2, 3, 4, 0}));
}

TEST(BinaryElements, ColourTableFromIndexAbove32767) {
  CgmBuilder b = opened();
  b.el(1, 8).i(16).end();
  b.colourIndexBits = 16;
  b.el(5, 34).ci(40000).cc(1).cc(2).cc(3).end();
  b.el(5, 4).ci(0x8000).end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 5u);
  EXPECT_EQ(l.elements[2].decoded.integer(0), 40000);
  EXPECT_EQ(l.elements[3].decoded.colour(0).index, 32768);
}

TEST(BinaryElements, NamePrecisionZeroIsReadAgainAsInteger) {
  CgmBuilder b = opened();
  b.el(1, 4).i(32).end();
  b.intBits = 32;
  b.el(1, 16).i(16).end();  // 32 bits: 0x00000010; read as 16 first gives 0
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 4u);
  EXPECT_EQ(l.elements[2].decoded.integer(0), 16);
}

TEST(BinaryElements, ScalingModeOfForeignProducer) {
  CgmBuilder b = opened();
  b.el(2, 1).e(0).r(2.0).end();
  b.el(2, 1).e(1).real(0.25, true, 32).end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 4u);
  EXPECT_EQ(l.elements[1].decoded.size(), 1u);
  EXPECT_EQ(l.elements[2].decoded.real(1), 0.25);
}

TEST(BinaryElements, CharacterSetListCounts) {
  CgmBuilder b = opened();
  b.el(1, 14).e(0).s("B").e(1).s("A").e(4).s("C").end();
  b.el(1, 14).end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 4u);
  EXPECT_EQ(l.elements[1].decoded.integer(0), 3);
  EXPECT_EQ(l.elements[2].decoded.integer(0), 0);
}

TEST(BinaryElements, ForeignEscapeDecodesItsIdentifier) {
  CgmBuilder b = opened();
  b.el(6, 1).i(5).s("data").end();
  b.el(0, 2).end();
  const CgmListing l = list(b);
  ASSERT_EQ(l.elements.size(), 3u);
  EXPECT_EQ(l.elements[1].decoded.size(), 1u);
  EXPECT_EQ(l.elements[1].decoded.integer(0), 5);
  EXPECT_TRUE(l.protocol.empty());
}

TEST(BinaryElements, ElementMaskDropsGroupsSilently) {
  CgmBuilder b = opened();
  b.el(4, 1).pt(1, 2).pt(3, 4).end();
  b.el(0, 2).end();
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmBinary), resOk);
  r->options.elementMask = ~1u;
  EXPECT_FALSE(cgmElementAllowed(r, 4, 1));
  EXPECT_TRUE(cgmElementAllowed(r, 4, 2));
  EXPECT_TRUE(cgmElementAllowed(r, 5, 1));
  r->options.elementMask = ~(1u << 30);
  EXPECT_FALSE(cgmElementAllowed(r, 9, 1));
  EXPECT_FALSE(cgmElementAllowed(r, 0, 21));
  EXPECT_TRUE(cgmElementAllowed(r, 0, 24));
  cgmFreeReader(r);
}

}  // namespace

namespace {

TEST(SdrAccessors, TypeAndCountMustFitExactly) {
  SdrMember ints{10, {1, -2, 3}, {}, {}};
  int32_t i32[3];
  EXPECT_TRUE(cgmSdrGetInt32s(ints, i32, 3));
  EXPECT_EQ(i32[1], -2);
  EXPECT_FALSE(cgmSdrGetInt32s(ints, i32, 2));
  int16_t i16[3];
  EXPECT_FALSE(cgmSdrGetInt16s(ints, i16, 3));
  SdrMember shorts{9, {7}, {}, {}};
  EXPECT_TRUE(cgmSdrGetInt16s(shorts, i16, 1));
  EXPECT_EQ(i16[0], 7);
  SdrMember reals{12, {}, {1.5f, 2.5f}, {}};
  float f[2];
  EXPECT_TRUE(cgmSdrGetReals(reals, f, 2));
  EXPECT_FALSE(cgmSdrGetVdcs(reals, f, 2));
  SdrMember vdcs{16, {}, {4.0f}, {}};
  EXPECT_TRUE(cgmSdrGetVdcs(vdcs, f, 1));
  EXPECT_EQ(f[0], 4.0f);
  SdrMember strings{14, {}, {}, {u"abcd", u"xy"}};
  char16_t slots[2][4];
  ASSERT_TRUE(cgmSdrGetStrings(strings, &slots[0][0], 4, 2));
  EXPECT_EQ(std::u16string(slots[0]), u"abc");  // cut to slotLength - 1
  EXPECT_EQ(std::u16string(slots[1]), u"xy");
  EXPECT_FALSE(cgmSdrGetStrings(strings, &slots[0][0], 4, 1));
}

}  // namespace

namespace {

// The first element after BEGIN METAFILE, as the listing decoded it.
CgmParameterRecord secondOf(const CgmListing& l) {
  EXPECT_GE(l.elements.size(), 2u);
  return l.elements.size() >= 2 ? l.elements[1].decoded : CgmParameterRecord{};
}

// Elements that both encodings carry alike read through the one table of
// element shapes into the same records.
TEST(ElementShapes, BothEncodingsGiveTheSameRecords) {
  struct Case {
    const char* text;
    CgmBuilder binary;
  } cases[] = {
      {"LINE 1,2 3,4 5,6;", opened().el(4, 1).pt(1, 2).pt(3, 4).pt(5, 6).end()},
      {"CIRCLE 10,20 5;", opened().el(4, 12).pt(10, 20).vdc(5).end()},
      {"ELLIPSE 0,0 4,0 0,2;", opened().el(4, 17).pt(0, 0).pt(4, 0).pt(0, 2).end()},
      {"RECT 0,0 5,5;", opened().el(4, 11).pt(0, 0).pt(5, 5).end()},
      {"CLIPRECT 1,1 9,9;", opened().el(3, 5).pt(1, 1).pt(9, 9).end()},
      {"LINEINDEX 2;", opened().el(5, 1).ix(2).end()},
      {"CHARHEIGHT 7;", opened().el(5, 15).vdc(7).end()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.binary.el(0, 2).end();
    const std::string text = std::string("BEGMF 't';\n") + c.text + "\nENDMF;\n";
    const CgmParameterRecord fromText = secondOf(cgmListBytes(std::vector<uint8_t>(text.begin(), text.end())));
    const CgmParameterRecord fromBinary = secondOf(list(c.binary));
    EXPECT_EQ(fromBinary, fromText) << fromBinary.describe() << " / " << fromText.describe();
    EXPECT_GT(fromBinary.size(), 0u);
  }
}

TEST(ElementShapes, TheTableCoversItsClassesAndIdsOnly) {
  EXPECT_NE(cgmElementShape(4, 1), nullptr);    // POLYLINE
  EXPECT_NE(cgmElementShape(5, 51), nullptr);   // the last attribute of the table
  EXPECT_EQ(cgmElementShape(4, 4), nullptr);    // TEXT: each decoder reads its flag its own way
  EXPECT_EQ(cgmElementShape(9, 63), nullptr);   // the last slot, empty
  EXPECT_EQ(cgmElementShape(10, 1), nullptr);   // past the classes
  EXPECT_EQ(cgmElementShape(5, 64), nullptr);   // past the ids
  EXPECT_EQ(cgmElementShape(-1, 1), nullptr);
  EXPECT_EQ(cgmElementShape(4, -1), nullptr);
}

}  // namespace
