#include <cmath>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_set.h"

namespace doc_test {
namespace {

class ColourTest : public DocTest {};

Handle solidLine(int32_t colourId) {
  Handle h = makeLine(1);
  const ColourDescriptor c{{0, 0, 0, 0}, colourId, 1.0f};
  objSetSolidFill(&objRecord(h)->fill, &c);
  return h;
}

TEST(ColourConversion, CmykToRgb8) {
  struct Case {
    float cmyk[4];
    uint16_t rgb[3];
  } cases[] = {
      {{0, 0, 0, 1}, {0, 0, 0}},
      {{0.5f, 0, 0, 0}, {128, 255, 255}},
      {{0.7f, 0, 0, 0.5f}, {0, 128, 128}},
      {{0, 0, 0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    uint16_t out[3];
    tblCmykToRgb8Components(c.cmyk, out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.rgb[i]);
  }
  const float over[3] = {1.5f, 0.5f, -0.2f};
  uint16_t out[3];
  tblRgbFloatToRgb8Clamped(over, out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 128);
  EXPECT_EQ(out[2], 0);
}

TEST_F(ColourTest, DirectDescriptorsConvertBothWays) {
  ColourDescriptor rgb;
  tblSetRgbColourDescriptor(&rgb, kColourModelRgb, 1.0, 0.0, 0.2, 1.0);
  float cmyk[4];
  tblColourToCmyk(nullptr, &rgb, cmyk);
  EXPECT_FLOAT_EQ(cmyk[0], 0.0f);
  EXPECT_FLOAT_EQ(cmyk[1], 1.0f);
  EXPECT_NEAR(cmyk[2], 204.0 / 255.0, 1e-6);  // 0.2 rounds to 51
  EXPECT_EQ(cmyk[3], 0.0f);
  EXPECT_FALSE(tblColourIsCmykBased(nullptr, &rgb));
  ColourDescriptor direct;
  tblSetColourDescriptor(&direct, kColourModelCmyk, 0, 1, 1, 0, 1.0);
  float out[3];
  tblColourDescriptorToRgb(nullptr, &direct, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  RGBColor16 shown = tblDisplayColour(nullptr, &direct);
  EXPECT_EQ(shown.red, 255);
  EXPECT_EQ(shown.green, 0);
  EXPECT_EQ(tblRgb8To16({1, 2, 255}).blue, 65535);
  EXPECT_EQ(tblRgb16ToRgb8({0xFF00, 0x1234, 0}).green, 0x12);
}

TEST_F(ColourTest, TintsResolveToTheirBase) {
  AttributeTableSet* t = tables(openDocument());
  ColourEntry base;
  double factor = 0;
  tblResolveColourToCmyk(t, 5, &base, &factor);  // 50% Gray
  EXPECT_EQ(base.id, 2);
  EXPECT_DOUBLE_EQ(factor, 0.5f);
  float rgb[3];
  tblColourToRgbFloat(t, 5, rgb);
  for (float c : rgb) EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_EQ(tblResolveColourModel(t, 5), kColourProcess);
  EXPECT_EQ(tblResolveColourModel(t, -4), -4);

  // A tint of the 50% grey at 0.5: the factors multiply.
  ColourEntry quarter{{5, 0, 0, 0}, 16, 0.5f, kColourTint, {}};
  tblAppendColour(t, &quarter);
  tblResolveColourToCmyk(t, 16, &base, &factor);
  EXPECT_EQ(base.id, 2);
  EXPECT_DOUBLE_EQ(factor, 0.25);
  const ColourDescriptor d{{0, 0, 0, 0}, 16, 1.0f};
  float cmyk[4];
  tblColourToCmyk(t, &d, cmyk);
  EXPECT_FLOAT_EQ(cmyk[3], 0.25f);
  EXPECT_EQ(std::u16string(tblEntryAt<ColourEntry>(t->colours, 4)->name), u"50% Gray");
}

TEST_F(ColourTest, TintChainsThatReferToThemselvesAreCut) {
  AttributeTableSet* t = tables(openDocument());
  ColourEntry a{{17, 0, 0, 0}, 16, 0.5f, kColourTint, {}}, b{{16, 0, 0, 0}, 17, 0.5f, kColourTint, {}};
  ColourEntry self{{18, 0, 0, 0}, 18, 0.5f, kColourTint, {}};
  tblAppendColour(t, &a);
  tblAppendColour(t, &b);
  tblAppendColour(t, &self);
  for (int32_t id : {16, 17, 18}) {
    ColourEntry e;
    double factor;
    tblResolveColourToCmyk(t, id, &e, &factor);  // returns instead of looping
    EXPECT_EQ(e.model, kColourTint);
    const ColourDescriptor d{{0, 0, 0, 0}, id, 1.0f};
    float rgb[3];
    tblColourDescriptorToRgb(t, &d, rgb);
    EXPECT_TRUE(std::isfinite(rgb[0]));
    EXPECT_EQ(tblResolveColourModel(t, id), kColourTint);
  }
}

TEST_F(ColourTest, UnknownIdsConvertAsTheFirstEntry) {
  AttributeTableSet* t = tables(openDocument());
  float rgb[3];
  tblColourToRgbFloat(t, 999, rgb);
  for (float c : rgb) EXPECT_FLOAT_EQ(c, 1.0f);  // White
}

TEST_F(ColourTest, TableIdsAndMatching) {
  AttributeTableSet* t = tables(openDocument());
  EXPECT_EQ(tblFreeColourId(t), 16);
  EXPECT_EQ(tblFindColourById(t, 7), 6);
  ColourEntry probe = *tblEntryAt<ColourEntry>(t->colours, 6);
  EXPECT_EQ(tblMatchColour(t, &probe), 7);
  probe.components[1] = 0.46f;
  EXPECT_EQ(tblMatchColour(t, &probe), -1);
}

TEST_F(ColourTest, MergingRenumbersObjectsPensAndTints) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  // The destination already uses ids 16 and 17.
  const ColourEntry busy = userColour(16, u"Busy", 0.1f, 0, 0, 0), busier = userColour(17, u"Busier", 0.2f, 0, 0, 0);
  tblAppendColour(dst, &busy);
  tblAppendColour(dst, &busier);
  // Source: its 15 differs from the destination's 15 under the same name;
  // its 16 equals the destination's 15 entirely; "Olive" is new and a tint
  // of it follows.
  tblEntryAt<ColourEntry>(src->colours, 14)->components[0] = 0.1f;
  ColourEntry same15 = userColour(16, u"C=75 M=90 Y=0 K=0", 0.75f, 0.9f, 0, 0);
  ColourEntry olive = userColour(17, u"Olive", 0.3f, 0.2f, 1, 0.3f);
  ColourEntry oliveTint{{17, 0, 0, 0}, 18, 0.4f, kColourTint, {}};
  wstrCopyMax(u"Olive 40%", oliveTint.name, 31);
  tblAppendColour(src, &same15);
  tblAppendColour(src, &olive);
  tblAppendColour(src, &oliveTint);
  PenEntry olivePen = userPen(5, u"Olive pen");
  olivePen.colour.model = 17;
  tblAppendPen(src, &olivePen);

  Handle changed = solidLine(15), same = solidLine(16), oliveLine = solidLine(17), tintLine = solidLine(18);
  Handle penLine = makeLine(5);
  Handle tree = makeList({changed, same, oliveLine, tintLine, penLine});
  tblAdoptTableSet(src, dst, tree);
  EXPECT_EQ(objRecord(same)->fill.colour.model, 15);  // mapped, not appended
  const int32_t renamed = objRecord(changed)->fill.colour.model;
  const int32_t oliveId = objRecord(oliveLine)->fill.colour.model;
  const int32_t tintId = objRecord(tintLine)->fill.colour.model;
  EXPECT_EQ(renamed, 18);
  EXPECT_EQ(oliveId, 19);
  EXPECT_EQ(tintId, 20);
  EXPECT_EQ(std::u16string(tblEntryAt<ColourEntry>(dst->colours, tblFindColourById(dst, renamed))->name),
            u"C=75 M=90 Y=0 K=0-1");
  const ColourEntry* tint = tblEntryAt<ColourEntry>(dst->colours, tblFindColourById(dst, tintId));
  EXPECT_EQ(std::lround(tint->components[0]), oliveId);  // the tint follows its base
  PenEntry pen;
  tblCopyPen(dst, &pen, static_cast<PointElement*>(objGetElement(penLine, 0))->stroke.penId);
  EXPECT_EQ(pen.colour.model, oliveId);
  deleteList(&tree);
}

TEST_F(ColourTest, RenumberingLeavesDirectColoursAlone) {
  // Colour 3 of the source becomes 4 in the target; -4 is also the word of a
  // direct RGB colour, which must keep its meaning.
  AttributeTableSet src{}, dst{};
  const ColourEntry white = userColour(1, u"White", 0, 0, 0, 0), black = userColour(2, u"Black", 0, 0, 0, 1);
  for (AttributeTableSet* t : {&src, &dst}) {
    tblAppendColour(t, &white);
    tblAppendColour(t, &black);
  }
  const ColourEntry taken = userColour(3, u"Taken", 1, 0, 0, 0), fresh = userColour(3, u"Fresh", 0, 1, 0, 0);
  tblAppendColour(&dst, &taken);
  tblAppendColour(&src, &fresh);
  Handle byId = solidLine(3), direct = makeLine(1);
  ColourDescriptor rgb;
  tblSetRgbColourDescriptor(&rgb, kColourModelRgb, 0.2, 0.4, 0.6, 1.0);
  objSetSolidFill(&objRecord(direct)->fill, &rgb);
  Handle tree = makeList({byId, direct});
  tblRenumberColours(&src, &dst, tree);
  EXPECT_EQ(objRecord(byId)->fill.colour.model, 4);
  EXPECT_EQ(objRecord(direct)->fill.colour.model, kColourModelRgb);
  deleteList(&tree);
  memDisposeHandle(src.colours);
  memDisposeHandle(dst.colours);
}

TEST_F(ColourTest, MergingAnIdenticalColourAddsNothing) {
  AttributeTableSet* dst = tables(openDocument(1));
  ColourEntry mine = userColour(16, u"Mine", 0.1f, 0.2f, 0.3f, 0.4f);
  tblAppendColour(dst, &mine);
  ColourEntry same = mine;
  same.id = 40;
  EXPECT_EQ(tblMergeColourInto(dst, &same), 16);
  same.id = 16;
  EXPECT_EQ(tblMergeColourInto(dst, &same), -1);
  EXPECT_EQ(tblEntryCount<ColourEntry>(dst->colours), 16u);
  ColourEntry white = *tblEntryAt<ColourEntry>(dst->colours, 0);
  EXPECT_EQ(tblMergeColourInto(dst, &white), -1);  // built-in colours are never merged
}

}  // namespace
}  // namespace doc_test
