// Text boxes: label numbering, leader anchors, frames and placement, laid
// out in a document with labels measured in Liberation Sans.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_refs.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/list.h"
#include "viewer/model/object_transforms.h"
#include "viewer/model/record.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/port.h"
#include "viewer/model/transform_operation.h"
#include "viewer/text/text_boxes.h"
#include "viewer/text/text_objects.h"

namespace {

TEST(TextBoxes, LettersCountInBijectiveBaseTwentySix) {
  EXPECT_EQ(txtLettersToNumber(u"A", false), 1u);
  EXPECT_EQ(txtLettersToNumber(u"Z", false), 26u);
  EXPECT_EQ(txtLettersToNumber(u"AA", false), 27u);
  EXPECT_EQ(txtLettersToNumber(u"aa", true), 27u);
  // five letters are read, the sixth is not
  EXPECT_EQ(txtLettersToNumber(u"AAAAA", false), 1u + 26 + 676 + 17576 + 456976);
  EXPECT_EQ(txtLettersToNumber(u"AAAAAA", false), txtLettersToNumber(u"AAAAA", false));
  std::u16string s;
  txtNumberToLetters(&s, 27, false);
  EXPECT_EQ(s, u"AA");
  txtNumberToLetters(&s, 26, true);
  EXPECT_EQ(s, u"z");
  txtNumberToLetters(&s, 0, false);
  EXPECT_EQ(s, u"");
}

TEST(TextBoxes, LabelsAreRenumberedInsideTheirPrefixAndSuffix) {
  const struct {
    const char16_t* label;
    int32_t numbering;
    const char16_t* result;
  } cases[] = {
      {u"12", NumberingLower, u"l"}, {u"aa", NumberingDecimal, u"27"}, {u"B", NumberingDecimal, u"2"},
      {u"27", NumberingUpper, u"AA"}, {u"xyz", NumberingNone, u"xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(txtRenumberLabel(c.label, u"", u"", c.numbering), c.result) << c.numbering;
  EXPECT_EQ(txtRenumberLabel(u"(3)", u"(", u")", NumberingUpper), u"(C)");
}

TEST(TextBoxes, LabelAnchorsFollowTheLeadersDirection) {
  const struct {
    double angle;
    int16_t h, v;
  } cases[] = {{0, 0, 2},   {45, 0, 2},   {45.01, 1, 3}, {90, 1, 3},  {135, -1, 2},
               {225, -1, 2}, {225.01, 1, 1}, {314.99, 1, 1}, {315, 0, 2}};
  for (const auto& c : cases) {
    int16_t h = 9, v = 9;
    txtLeaderAnchors(c.angle, true, &h, &v);
    EXPECT_EQ(h, c.h) << c.angle;
    EXPECT_EQ(v, c.v) << c.angle;
  }
  int16_t h = 9, v = 9;
  txtLeaderAnchors(90, false, &h, &v);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(v, 2);
}

class TextBoxLayout : public doc_test::DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gpInitSharedFonts();
    fntDisposeFontList();
    ASSERT_EQ(fntBuildFontList(), 0);
    font_ = fntGetFontId(u"Liberation Sans");
    ASSERT_NE(font_, 0);
    txtInstallModelNeighbours();
    tblFreeDefaultTables();
    ASSERT_EQ(tblInitDefaultTables(), resOk);
    doc_ = openDocument();
    appSetCurrentDocument(doc_);
    DeviceRect area{0, 0, 64, 64};
    ASSERT_EQ(gpNewOffscreenPort(&port_, &area, 50), 0);
    gpSetPort(port_);
    // the style every box here uses: id 2, labels in Liberation Sans 12
    NamedEntry normal{};
    tblCopyNamedEntry(tables(doc_), &normal, 1);
    objInitFill(&style_.frameFill);
    txtStyleFromNamedEntry(&normal, &style_);
    style_.id = 2;
    style_.leader = {3, 1, -256};
    style_.frame = {1, 2, -256};
    style_.frameShape = FrameRectangle;
    style_.frameWidth = 10;
    style_.frameHeight = 6;
    txtInitTextAttributes(&style_.textAttributes);
    style_.textAttributes.styleId = kUnsetId;
    style_.textAttributes.format.fontId = font_;
    style_.numbering = NumberingNone;
    style_.alignToLeader = 0;
    style_.flags = 0;
    style_.inset = 1;
    style_.prefix[0] = style_.suffix[0] = 0;
  }
  void TearDown() override {
    if (box_) objDelete(&box_, false, false, false);
    txtFreeTextBoxStyle(&style_);
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port_);
    appSetCurrentDocument(nullptr);
    txtSetStyleLookup(nullptr);
    DocTest::TearDown();
  }
  // Stores the style in the document under id 2.
  void storeStyle() {
    NamedEntry e{};
    objInitFill(&e.fill);
    txtStyleToNamedEntry(&style_, &e);
    AttributeTableSet* t = tables(doc_);
    const int32_t i = tblFindNamedEntryById(t, 2);
    if (i >= 0) {
      NamedEntry* stored = tblEntries<NamedEntry>(t->namedEntries) + i;
      objResetFill(&stored->fill);
      *stored = e;
    } else {
      ASSERT_TRUE(tblAppendNamedEntry(t, &e));
      objResetFill(&e.fill);
    }
  }
  // A box with a label (anchored at its top left at `at`) and, when
  // `from` differs from `to`, a leader from `from` to `to`.
  void makeBox(const std::u16string& label, WorldPoint at = {0, 0}, WorldPoint from = {0, 0},
               WorldPoint to = {0, 0}) {
    storeStyle();
    box_ = objNewTextBox(2);
    ASSERT_TRUE(box_);
    Handle text = objAllocate(ObjKindText, 0);
    ASSERT_TRUE(text);
    auto* t = objAs<TextObject>(text);
    t->position = {at.x, at.y, 0};
    geoIdentityMatrix3(&t->transform.m3);
    TextRecord* record = nullptr;
    const TextBox none{0, 0, 0, 0};
    TextAttributes a = style_.textAttributes;
    ASSERT_EQ(txtNewTextFromString(&record, &none, txtTextObjectHook, &a, nullptr), resOk);
    ASSERT_EQ(txtAppendCharacters(record, label.data(), static_cast<int32_t>(label.size()), &a), resOk);
    ASSERT_EQ(txtLayoutText(record), resOk);
    t->text = record->handle;
    TextObjectFields f{};
    f.vAnchor = 1;
    f.boxFitsText = 1;
    f.backgroundColour.model = kColourModelUnset;
    f.frameWidth = -256.0f;
    txtSetObjectFields(text, &f);
    txtStoreTextBox(record, text);
    objListInsert(text, &objRecord(box_)->firstChild, box_, false);
    if (from.x != to.x || from.y != to.y) {
      const Point3 p{from.x, from.y, 0}, q{to.x, to.y, 0};
      const StrokeAttributes s{1, 1, -256};
      Handle leader = objNewLine(&p, &q, &s);
      ASSERT_TRUE(leader);
      objListInsert(leader, &objRecord(box_)->firstChild, box_, true);
    }
  }
  Handle label() const { return txtFirstTextBoxChild(box_); }
  std::u16string labelText() const {
    std::u16string s;
    int32_t n = 0;
    txtGetPlainText(txtObjectText(label()), &s, &n, false);
    return s;
  }
  TextObjectFields labelFields() const {
    TextObjectFields f{};
    txtGetObjectFields(label(), &f);
    return f;
  }
  TextBoxObject* box() const { return objAs<TextBoxObject>(box_); }
  static void set(char16_t* field, const char16_t* text) {
    std::memset(field, 0, kTextBoxAffixLength * sizeof(char16_t));
    std::memcpy(field, text, std::char_traits<char16_t>::length(text) * sizeof(char16_t));
  }

  HWND doc_ = nullptr;
  GraphicsPort port_ = nullptr;
  uint16_t font_ = 0;
  TextBoxStyle style_{};
  Handle box_ = nullptr;
};

TEST_F(TextBoxLayout, TheLayoutRenumbersTheLabelByItsOwnStyleOnly) {
  const struct {
    const char16_t* label;
    int32_t numbering;
    const char16_t* prefix;
    const char16_t* suffix;
    const char16_t* result;
  } cases[] = {
      {u"12", NumberingLower, u"", u"", u"l"},    {u"aa", NumberingDecimal, u"", u"", u"27"},
      {u"3", NumberingUpper, u"(", u")", u"(C)"}, {u"(3)", NumberingUpper, u"(", u")", u"(C)"},
      {u"xyz", NumberingNone, u"", u"", u"xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.label, c.label + std::char_traits<char16_t>::length(c.label)));
    style_.numbering = c.numbering;
    set(style_.prefix, c.prefix);
    set(style_.suffix, c.suffix);
    makeBox(c.label);
    txtLayoutTextBox(doc_, box_, nullptr);
    EXPECT_EQ(labelText(), c.result);
    EXPECT_EQ(box()->numbering, c.numbering);
    std::u16string core;
    txtGetTextBoxLabel(doc_, box_, &core, true);
    EXPECT_EQ(core, std::u16string(c.result).substr(c.prefix[0] ? 1 : 0, c.prefix[0] ? 1 : std::u16string::npos));
    objDelete(&box_, false, false, false);
  }
  // a given style is used as it stands and leaves the label alone
  style_.numbering = NumberingLower;
  makeBox(u"12");
  txtLayoutTextBox(doc_, box_, &style_);
  EXPECT_EQ(labelText(), u"12");
  EXPECT_EQ(box()->numbering, 0);
}

TEST_F(TextBoxLayout, TheLabelsAnchorsFollowTheLeadersLastSegment) {
  style_.alignToLeader = 1;
  const struct {
    WorldPoint from, to;
    int16_t h, v;
  } cases[] = {
      {{0, 0}, {0, 10}, 1, 3},    // straight up: centre, bottom
      {{10, 10}, {0, 0}, -1, 2},  // down-left at 225: right, middle
      {{0, 0}, {0, 0}, 0, 2},     // no leader: as at 0 degrees
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.y);
    makeBox(u"A", {50, 50}, c.from, c.to);
    txtLayoutTextBox(doc_, box_, nullptr);
    EXPECT_EQ(labelFields().hAnchor, c.h);
    EXPECT_EQ(labelFields().vAnchor, c.v);
    objDelete(&box_, false, false, false);
  }
  // without alignment the label is centred
  style_.alignToLeader = 0;
  makeBox(u"A", {50, 50}, {0, 0}, {0, 10});
  txtLayoutTextBox(doc_, box_, nullptr);
  EXPECT_EQ(labelFields().hAnchor, 1);
  EXPECT_EQ(labelFields().vAnchor, 2);
}

TEST_F(TextBoxLayout, AFittedBoxAddsTheInsetToTheMeasuredLabelAndHidesWhatLiesBelow) {
  double w = 0, h = 0;
  txtFittedFrameSize(20, 10, 1.0, &w, &h);
  EXPECT_NEAR(w, 9.06, 0.005);
  EXPECT_NEAR(h, 5.53, 0.005);

  style_.frameShape = FrameFittedBox;
  makeBox(u"Hi", {20, 20});
  txtLayoutTextBox(doc_, box_, nullptr);
  Handle frame = txtFindTextBoxFrame(box_);
  ASSERT_TRUE(frame);
  ASSERT_EQ(objKindOf(frame), ObjKindRectangle);
  float ink[4];
  fntMeasureTextWidths(u"Hi", 2, font_, 12.0f, 0, ink);
  txtFittedFrameSize(ink[3] - ink[1], ink[2] - ink[0], 1.0, &w, &h);
  const Box3& b = objRecord(frame)->bounds;
  EXPECT_NEAR(b.xMax - b.xMin, w, 1e-3);
  EXPECT_NEAR(b.yMax - b.yMin, h, 1e-3);
  for (int32_t i = 0; i < objCheckedCount(frame); ++i)
    EXPECT_EQ(static_cast<PointElement*>(objGetElement(frame, i))->stroke.penId, kNoPen);
  const FillDescriptor& fill = objRecord(frame)->fill;
  EXPECT_EQ(fill.kind, kFillSolid);
  EXPECT_EQ(fill.colour.model, 1);
  EXPECT_EQ(fill.colour.components[3], 1.0f);
  EXPECT_EQ(fill.colour.tint, 1.0f);
  // members in order: label first, frame after it
  EXPECT_EQ(objRecord(box_)->firstChild, label());
  // without a label a fitted box is not made
  Handle l = label();
  objListUnlink(l, &objRecord(box_)->firstChild);
  objDelete(&l, false, false, false);
  const WorldPoint at{1, 1};
  EXPECT_EQ(txtBuildTextBoxFrame(doc_, box_, &style_, FrameFittedBox, &at), resOk);
  EXPECT_EQ(txtFindTextBoxFrame(box_), nullptr);
  EXPECT_EQ(txtBuildTextBoxFrame(doc_, box_, &style_, 7, &at), resOutOfMemory);
  EXPECT_EQ(txtBuildTextBoxFrame(doc_, box_, &style_, FrameCircle, nullptr), resBadArgument);
}

// The point of a frame a leader attaches to, by the label's anchors: right
// (-1) and left (0) edges, top (1) and bottom (3), on a frame 10 wide and 4 high.
TEST(TextBoxes, LeadersAttachToTheFrameSideOfTheAnchor) {
  const Point3 p1{0, 0, 0}, p2{10, 0, 0}, p3{10, 4, 0}, p4{0, 4, 0};
  Handle frame = objNewRectangle(&p1, &p2, &p3, &p4, 1, -256);
  ASSERT_TRUE(frame);
  const struct {
    int16_t h, v;
    float x, y;
  } cases[] = {{-1, 2, 10, 2}, {0, 2, 0, 2}, {1, 1, 5, 4}, {1, 3, 5, 0}, {-1, 1, 10, 4}, {0, 3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.v));
    WorldPoint at{-99, -99};
    txtFrameAttachPoint(frame, c.h, c.v, &at, FrameRectangle);
    EXPECT_NEAR(at.x, c.x, 1e-3);
    EXPECT_NEAR(at.y, c.y, 1e-3);
  }
  objDelete(&frame, false, false, false);
}

TEST_F(TextBoxLayout, FramesAreCentredOnTheLeadersEndByTheirCentre) {
  const struct {
    int32_t shape;
    int16_t kind;
    int32_t corners;
  } cases[] = {{FrameCircle, ObjKindEllipse, 0},  {FrameTriangleUp, ObjKindPolygon, 3},
               {FrameTriangleDown, ObjKindPolygon, 3}, {FrameRectangle, ObjKindRectangle, 4},
               {FramePentagon, ObjKindPolygon, 5}, {FrameHexagon, ObjKindPolygon, 6}};
  const WorldPoint end{30, 40};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    style_.frameShape = c.shape;
    makeBox(u"7", {0, 0}, {0, -20}, end);
    txtLayoutTextBox(doc_, box_, nullptr);
    Handle frame = txtFindTextBoxFrame(box_);
    ASSERT_TRUE(frame);
    EXPECT_EQ(objKindOf(frame), c.kind);
    // a triangle's incentre is on the leader's end, the middle of the bounds otherwise
    const Box3& b = objRecord(frame)->bounds;
    WorldPoint centre{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    if (c.kind == ObjKindPolygon) {
      EXPECT_EQ(objCheckedCount(frame), c.corners);
      if (c.corners == 3) {
        const auto* p = static_cast<const Point3*>(objGetTrailer(frame));
        centre = {p->x, p->y};
      }
    }
    EXPECT_NEAR(centre.x, end.x, 1e-3);
    EXPECT_NEAR(centre.y, end.y, 1e-3);
    // and the label is brought into the frame
    const Box3& t = objRecord(label())->bounds;
    EXPECT_NEAR((t.xMin + t.xMax) / 2, (b.xMin + b.xMax) / 2, 1e-3);
    EXPECT_GT(t.yMax, b.yMin);
    EXPECT_LT(t.yMin, b.yMax);
    EXPECT_EQ(static_cast<PointElement*>(objGetElement(frame, 0))->stroke.lineStyleId, 2);
    // the leader is last, with the style's pen
    Handle leader = txtFindTextBoxLeader(box_);
    EXPECT_EQ(objListLast(objRecord(box_)->firstChild), leader);
    EXPECT_EQ(static_cast<PointElement*>(objGetElement(leader, 0))->stroke.penId, 3);
    if (c.shape == FrameTriangleUp) {
      // not the middle of its bounds: that lies a quarter radius higher
      EXPECT_NEAR((b.yMin + b.yMax) / 2, end.y + 1.25, 1e-3);
    }
    objDelete(&box_, false, false, false);
  }
}

TEST_F(TextBoxLayout, CapturingRightAfterALayoutLeavesEveryOverrideDeferring) {
  style_.frameShape = FrameRectangle;
  const ColourDescriptor red{{0, 1, 1, 0}, -1, 1.0f};
  objSetSolidFill(&style_.frameFill, &red);
  style_.textAttributes.colourA = {{0, 0, 0, 1}, kColourModelCmyk, 1.0f};
  makeBox(u"A", {0, 0}, {0, 0}, {10, 10});
  txtLayoutTextBox(doc_, box_, nullptr);
  txtCaptureBoxOverrides(doc_, box_);
  const TextBoxObject* b = box();
  for (int32_t v : {b->leader.penId, b->leader.lineStyleId, b->leader.dashId, b->frame.penId, b->frame.lineStyleId,
                    b->frame.dashId, b->frameShape, b->base.fill.kind, b->reserved, b->alignToLeader})
    EXPECT_EQ(v, 254);
  EXPECT_EQ(b->frameWidth, 254.0f);
  EXPECT_EQ(b->inset, 254.0f);
  EXPECT_EQ(b->flags, 0);  // the label has no identity
  TextAttributes over{};
  txtReadAttributeBlock(&b->textAttributes, &over);
  EXPECT_EQ(over.styleId, 254);
  EXPECT_EQ(over.format.fontId, 254);
  EXPECT_EQ(over.format.styleBits, 254);
  EXPECT_EQ(over.format.size, 254.0f);
  EXPECT_EQ(over.outlineWidth, 254.0f);
  EXPECT_EQ(over.colourA.model, 254);
  EXPECT_EQ(over.colourB.model, 254);

  // a label made larger and a leader drawn with another pen are recorded
  TextAttributes bigger = style_.textAttributes;
  bigger.format.size = 20;
  txtSetTextAttributes(doc_, label(), &bigger, 0x8002);
  objReplaceElementRefA(txtFindTextBoxLeader(box_), 0, 4);
  txtCaptureBoxOverrides(doc_, box_);
  txtReadAttributeBlock(&box()->textAttributes, &over);
  EXPECT_EQ(over.format.size, 20.0f);
  EXPECT_EQ(over.format.fontId, 254);
  EXPECT_EQ(box()->leader.penId, 4);
  EXPECT_EQ(box()->leader.lineStyleId, 254);
  // and the next layout keeps them
  txtLayoutTextBox(doc_, box_, nullptr);
  EXPECT_EQ(static_cast<PointElement*>(objGetElement(txtFindTextBoxLeader(box_), 0))->stroke.penId, 4);
  uint8_t first = 1;
  TextAttributes now{};
  txtGetTextAttributes(label(), &now, 0x7FFF, &first);
  txtFreeAttributeBuffer(&now);
  EXPECT_EQ(now.format.size, 20.0f);
}

TEST_F(TextBoxLayout, AScaledBoxIsLaidOutAgainAroundItsUnscaledLabel) {
  style_.frameShape = FrameRectangle;
  makeBox(u"A", {0, 0}, {0, 0}, {10, 10});
  txtLayoutTextBox(doc_, box_, nullptr);
  rndSetDrawTransform(TransformScale, 0, 0, 0, 2, 2, 1, 0, 0, 0, 0, 0, 0);
  objTransform(nullptr, box_, 0, kTransformGeometry);
  uint8_t first = 1;
  TextAttributes now{};
  txtGetTextAttributes(label(), &now, 0x7FFF, &first);
  txtFreeAttributeBuffer(&now);
  EXPECT_EQ(now.format.size, 12.0f);
  // the frame keeps the style's size and sits on the moved leader's end
  const Box3& b = objRecord(txtFindTextBoxFrame(box_))->bounds;
  EXPECT_NEAR(b.xMax - b.xMin, 10, 1e-3);
  EXPECT_NEAR(b.yMax - b.yMin, 6, 1e-3);
  EXPECT_NEAR((b.xMin + b.xMax) / 2, 20, 1e-3);
  EXPECT_NEAR((b.yMin + b.yMax) / 2, 20, 1e-3);
}

}  // namespace

// The label's attributes are the style's text attributes: laying the box
// out leaves the label's tab stops as they are.
TEST_F(TextBoxLayout, TheLayoutKeepsTheLabelsTabStops) {
  TabStops tabs = {{20.0f, TabRight}, {40.5f, TabDecimal}};
  style_.textAttributes.tabStops = &tabs;
  makeBox(u"A\t1.5");
  style_.textAttributes.tabStops = nullptr;
  const TabStops* before = txtParagraphTabs(txtObjectText(label())->first);
  ASSERT_TRUE(before && txtSameTabStops(before, &tabs));
  const TextBoxStyle* givens[] = {nullptr, &style_};
  for (const TextBoxStyle* given : givens) {
    txtLayoutTextBox(doc_, box_, given);
    TextAttributes a{};
    uint8_t first = 1;
    txtGetTextAttributes(label(), &a, 0x7FFF, &first);
    ASSERT_NE(a.tabStops, nullptr);
    ASSERT_NE(a.tabStops, reinterpret_cast<TabStops*>(-1));
    EXPECT_TRUE(txtSameTabStops(a.tabStops, &tabs));
    txtFreeAttributeBuffer(&a);
  }
}
