// Application structures of clear-text fixtures: graphic objects with
// their identities, regions and links, layers and named views.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "tests/viewer/import/cgm/listing.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/doc/document.h"
#include "viewer/import/cgm/structures.h"
#include "viewer/links/links.h"
#include "viewer/links/view_links.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/model.h"
#include "viewer/port/port.h"
#include "viewer/render/hotspots.h"
#include "tests/support/corpus.h"

namespace cgm_test {
namespace {

// A null pointer gives an empty string. Each UTF-16 unit of 0x80 or more becomes one '?', so a
// character stored as a surrogate pair shows as two.
std::string narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

// The handle must name a live object, because its record is read without a check; the tests assert
// the handle before they come here. The buffer starts zeroed, so a getter that writes nothing
// yields "".
std::string idString(Handle h) {
  char16_t b[512] = {};
  objGetIdString(objRecord(h)->identity, b, 512);
  return narrow(b);
}
std::string nameString(Handle h) {
  char16_t b[512] = {};
  objGetNameString(objRecord(h)->identity, b, 512);
  return narrow(b);
}
std::string infoString(Handle h) {
  char16_t b[512] = {};
  objGetInfoString(objRecord(h)->identity, b, 512);
  return narrow(b);
}
std::string className(Handle h) {
  char16_t b[512] = {};
  objGetClassName(objRecord(h)->identity, b, 512);
  return narrow(b);
}
// Links are counted from 1, so this reads the first one. An object without a link, and a link
// entry without a text handle, both come back as "", which lets a test state "no link" as an
// ordinary expected string.
std::string linkText(Handle h) {
  NamedAttribute e{};
  if (!objGetNthLinkUri(objRecord(h)->identity, 1, &e) || !e.value.handle) return "";
  return narrow(memHandleAs<char16_t>(e.value.handle));
}

// A metafile whose VDC are millimetres, with the body given.
std::string metafile(const std::string& body, const std::string& description = "") {
  // The picture is named 'p', and tests that look up a layer named "p" depend on that. An empty
  // description leaves out the MFDESC element altogether instead of writing an empty one, so such
  // a file announces no filter version.
  std::string t = "BEGMF 'fixture';\nMFVERSION 1;\n";
  if (!description.empty()) t += "MFDESC '" + description + "';\n";
  return t + "BEGPIC 'p';\nSCALEMODE METRIC 1.0;\nVDCEXT (0,0) (200,200);\nBEGPICBODY;\n" + body +
         "ENDPIC;\nENDMF;\n";
}

class CgmStructureTest : public CgmImportTest {
 protected:
  // Each call fills a new document, so a test may import several bodies without one seeing the
  // objects of another. EXPECT is used because the ASSERT macros return without a value and cannot
  // stand in a function that returns a window; after a failed import the window still comes back.
  HWND import(const std::string& body, const std::string& description = "") {
    const HWND w = newDocument();
    EXPECT_EQ(importText(w, metafile(body, description)), resOk);
    return w;
  }
  // The list head is fetched anew at every call, so a helper never works from a head taken before
  // an import. The handle starts null for the case where no list is stored.
  static Handle layers(HWND w) {
    Handle h = nullptr;
    docGetLayerList(w, &h);
    return h;
  }
  static Handle find(HWND w, const char16_t* id) { return objFindByIdString(layers(w), id, nullptr); }
};

TEST(CgmApsAttributes, NamesMatchAsSubstringsWithExactCounts) {
  // A member holds a type, then its integers, reals and strings; here one member carries the
  // single string "x". The checks below change one argument at a time from a matching call, so
  // each refusal has one cause.
  ApsAttribute a{u"layernames", {SdrMember{SdrString, {}, {}, {u"x"}}}};
  EXPECT_TRUE(cgmApsAttrMatches(a, "layername", 1, SdrString, 1));
  EXPECT_TRUE(cgmApsAttrMatches(a, "name", 1, SdrString, 1));
  EXPECT_FALSE(cgmApsAttrMatches(a, "Name", 1, SdrString, 1));  // case counts
  // The attribute has exactly one member with exactly one value, so raising either number to 2
  // must fail; neither is read as a minimum.
  EXPECT_FALSE(cgmApsAttrMatches(a, "name", 2, SdrString, 1));
  EXPECT_FALSE(cgmApsAttrMatches(a, "name", 1, SdrString, 2));
  // Type and counts are checked together: the counts are right here, but the member holds a string
  // and a 32-bit integer is asked for.
  EXPECT_FALSE(cgmApsAttrMatches(a, "name", 1, SdrInt32, 1));
}

// Kinds come from type and identifier together. DYDG gives 5 for "r1" but 11 for both "g1" and
// "x1", so 11 is the fallback there. With the type grobject, the identifier's prefix decides
// between special kinds such as 19 and 21. An empty type or an empty identifier gives 0, even when
// the other part is known.
TEST(CgmApsAttributes, ClassificationEdges) {
  EXPECT_EQ(cgmClassifyAps(u"grobject", u"DyoTB1"), 19);
  EXPECT_EQ(cgmClassifyAps(u"DYDG", u"r1"), 5);
  EXPECT_EQ(cgmClassifyAps(u"DYDG", u"g1"), 11);
  EXPECT_EQ(cgmClassifyAps(u"DYDG", u"x1"), 11);
  EXPECT_EQ(cgmClassifyAps(u"grobject", u"dyovp_3"), 21);
  EXPECT_EQ(cgmClassifyAps(u"", u"a"), 0);
  EXPECT_EQ(cgmClassifyAps(u"layer", u""), 0);
}

TEST_F(CgmStructureTest, AGraphicObjectGivesItsObjectIdNameTipAndLink) {
  // Attribute values are lists of members, each written as a type number, a count and that many
  // values. So "14 1 'Valve'" is one string, and the "14 3" of the link is three: address, title
  // and behaviour.
  const HWND w = import(
      "BEGAPS 'valve1' 'grobject' STLIST;\n"
      "APSATTR 'name' \"14 1 'Valve'\";\n"
      "APSATTR 'screentip' \"14 1 'Main valve'\";\n"
      "APSATTR 'linkuri' \"14 3 'parts.cgm#name(Valve)' ' ' '_blank'\";\n"
      "BEGAPSBODY;\nLINE (10,10) (50,10);\nENDAPS;\n");
  Handle h = find(w, u"valve1");
  ASSERT_NE(h, nullptr);
  // The structure draws a single line, so the line itself carries the identity and no group is
  // made around it.
  EXPECT_EQ(objRecord(h)->kind, ObjKindPolyline);
  EXPECT_EQ(className(h), "grobject");
  EXPECT_EQ(nameString(h), "Valve");
  EXPECT_EQ(infoString(h), "Main valve");
  // The link alone sets this bit, as there is no region here. A stored region sets the same bit
  // without a link, which the region count test relies on.
  EXPECT_EQ(objIdentityRecord(objRecord(h)->identity)->flags, 1u);
  const std::string link = linkText(h);
  // The text is the address, ";T;" and the behaviour; the middle string, the title, leaves no
  // trace in it.
  EXPECT_EQ(link, "parts.cgm#name(Valve);T;_blank");
  // Widening one char at a time is enough because linkText has already reduced the text to ASCII.
  const std::u16string wide(link.begin(), link.end());
  ViewLinkTarget target;
  linkParseViewLink(wide.c_str(), &target);
  // Parsing undoes the joining: the frame word becomes a target constant, and the address ends
  // before the '#'.
  EXPECT_EQ(target.target, LinkTargetBlank);
  EXPECT_EQ(narrow(target.address), "parts.cgm");
}

// A member of a type that structured records do not store (5, enumerated)
// is refused; the attribute keeps the members before it. (A binary file:
// the clear-text reader ends such a record where the member starts.)
TEST_F(CgmStructureTest, AnAttributeKeepsItsMembersBeforeARefusedOne) {
  // The members are written into a copy of the builder first, because their byte count has to
  // stand before them in the element. The copy keeps the builder's settings but starts with no
  // parameters. The count is written as one raw value, so a record must stay below 255 bytes; in
  // binary CGM, 255 introduces the long form.
  auto attribute = [](CgmBuilder& b, const char* name, const std::function<void(CgmBuilder&)>& members) {
    CgmBuilder s = b;
    s.p.clear();
    members(s);
    b.el(9, 1).s(name).raw({static_cast<int>(s.p.size())});
    b.p.insert(b.p.end(), s.p.begin(), s.p.end());
    b.end();
  };
  CgmBuilder b;
  // Elements are given as class and id. 0/1 and 0/2 bracket the metafile, 0/3, 0/4 and 0/5 the
  // picture and its body, and 0/21, 0/22 and 0/23 the application structure. 9/1 is an attribute,
  // and 4/1 a polyline.
  b.el(0, 1).s("sdr").end();
  b.el(1, 1).i(1).end();
  b.el(0, 3).s("p").end();
  b.el(2, 6).pt(0, 0).pt(100, 100).end();
  b.el(0, 4).end();
  b.el(0, 21).s("valve2").s("grobject").e(0).end();
  // The accepted string comes before the refused member, so the name survives as "Valve".
  attribute(b, "name", [](CgmBuilder& s) { s.ix(14).i(1).s("Valve").ix(5).i(1).e(2); });
  // The same two kinds of member in the opposite order: the refused one comes first, nothing
  // precedes it, and the string after it must not be picked up. The tip therefore stays empty.
  attribute(b, "screentip", [](CgmBuilder& s) { s.ix(5).i(1).e(1).ix(14).i(1).s("Never"); });
  b.el(0, 22).end();
  b.el(4, 1).pt(10, 10).pt(50, 10).end();
  b.el(0, 23).end();
  b.el(0, 5).end();
  b.el(0, 2).end();
  const HWND w = newDocument();
  ASSERT_EQ(importBytes(w, b.out), resOk);
  Handle h = find(w, u"valve2");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(nameString(h), "Valve");
  EXPECT_EQ(infoString(h), "");
}

TEST_F(CgmStructureTest, ALinkKeepsItsTextAndTakesTheBehavioursFrameWhenItNamesNone) {
  struct Case {
    const char* address;
    const char* behaviour;
    const char* link;  // empty: no link attribute
  };
  // The behaviour is appended as ";T;" plus frame only when the address names none. A single blank
  // counts as a frame, while an empty string and "_replace" add nothing. A frame already in the
  // address wins and keeps its spelling, as with ";t;_TOP". An empty frame or "_replace" in the
  // address counts as none, so the behaviour takes its place, with "_Blank" written as "_blank".
  const Case cases[] = {
      {"parts.cgm#name(Valve)", " ", "parts.cgm#name(Valve);T; "},
      {"a.cgm#pictseqno(2).name(V, highlight)", "", "a.cgm#pictseqno(2).name(V, highlight)"},
      {"a.cgm#id(p1);t;_TOP", "_blank", "a.cgm#id(p1);t;_TOP"},
      {"a.cgm#id(p1);T;_replace", "_Blank", "a.cgm#id(p1);T;_blank"},
      {"a.cgm#id(p1);T;", "side", "a.cgm#id(p1);T;side"},
      {"c.cgm", "_replace", "c.cgm"},
      {"#DYOVP_2", "_self", "#DYOVP_2;T;_self"},
      // Nothing to follow: a target frame alone, or a picture of this file alone.
      {";T;_top", "", ""},
      {"#pictid(p2)", "_blank", ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own document, so the identifier 'o' can be used again and the lookup
    // finds the object of this case.
    const HWND w = import("BEGAPS 'o' 'grobject' STLIST;\nAPSATTR 'linkuri' \"14 3 '" + std::string(c.address) +
                          "' ' ' '" + c.behaviour + "'\";\nBEGAPSBODY;\nLINE (10,10) (50,10);\nENDAPS;\n");
    Handle h = find(w, u"o");
    // The object must exist even where no link is expected; otherwise an empty link text could
    // come from a lost object.
    ASSERT_NE(h, nullptr) << c.address;
    EXPECT_EQ(linkText(h), c.link) << c.address;
  }
}

TEST_F(CgmStructureTest, SeveralObjectsAndNestedObjectsAreGrouped) {
  const HWND w = import(
      "BEGAPS 'outer' 'grobject' STLIST;\nBEGAPSBODY;\n"
      "BEGAPS 'inner' 'grobject' STLIST;\nBEGAPSBODY;\nLINE (10,10) (50,10);\nENDAPS;\n"
      "ENDAPS;\n"
      "BEGAPS 'pair' 'grobject' STLIST;\nBEGAPSBODY;\nLINE (10,20) (50,20);\nLINE (10,30) (50,30);\nENDAPS;\n");
  Handle inner = find(w, u"inner"), outer = find(w, u"outer"), pair = find(w, u"pair");
  ASSERT_TRUE(inner && outer && pair);
  // One drawn object takes the identity directly. A group is made when the structure holds several
  // objects, as 'pair' does, or when its only object already has an identity, as 'inner' has
  // inside 'outer'.
  EXPECT_EQ(objRecord(inner)->kind, ObjKindPolyline);
  EXPECT_EQ(objRecord(outer)->kind, ObjKindGroup);  // wrapped: both identities survive
  EXPECT_EQ(objRecord(outer)->firstChild, inner);
  EXPECT_EQ(objRecord(pair)->kind, ObjKindGroup);
  EXPECT_EQ(objListCount(objRecord(pair)->firstChild), 2);
}

TEST_F(CgmStructureTest, RegionsWithoutGraphicsBecomeInvisibleObjects) {
  // A region is a run of member pairs, a shape number and its coordinates. 'hot' holds two: shape
  // 1 with four values, the corners (10,10) and (30,30), and shape 3 with six values, three
  // polygon points. The structure draws nothing, so the regions themselves have to supply its
  // objects.
  const HWND w = import(
      "BEGAPS 'hot' 'grobject' STLIST;\n"
      "APSATTR 'region' \"11 1 1 16 4 10 10 30 30 11 1 3 16 6 40 40 60 40 50 60\";\n"
      "BEGAPSBODY;\nENDAPS;\n"
      "BEGAPS 'ctx' 'grobject' STLIST;\nAPSATTR 'viewcontext' \"16 4 5 5 25 15\";\nBEGAPSBODY;\nENDAPS;\n");
  Handle hot = find(w, u"hot");
  ASSERT_NE(hot, nullptr);
  ASSERT_EQ(objRecord(hot)->kind, ObjKindGroup);
  Handle first = objRecord(hot)->firstChild;
  ASSERT_EQ(objListCount(first), 2);
  // Newest first: the closed polygon, then the rectangle, neither stroked nor filled.
  EXPECT_EQ(objRecord(first)->kind, ObjKindPolyline);
  // Elements are segments, since the start point is kept apart from them: a triangle has three,
  // the last one closing it.
  EXPECT_EQ(objRecord(first)->elementCount, 3);
  EXPECT_EQ(objRecord(objNext(first))->kind, ObjKindRectangle);
  // Visibility depends on both parts, so fill and strokes are checked. Strokes belong to the
  // elements, so every segment must be without a pen.
  for (Handle h = first; h; h = objNext(h)) {
    EXPECT_EQ(objRecord(h)->fill.kind, kFillNone);
    for (int32_t i = 0; i < objRecord(h)->elementCount; ++i)
      EXPECT_EQ(static_cast<PointElement*>(objGetElement(h, i))->stroke.penId, kNoPen);
  }
  Handle ctx = find(w, u"ctx");
  ASSERT_NE(ctx, nullptr);
  // The view context gives just one rectangle, which carries the identity itself, whereas the two
  // regions above needed a group.
  EXPECT_EQ(objRecord(ctx)->kind, ObjKindRectangle);
  // The value is bit 28 alone, so a view context is marked differently from links and regions,
  // which set bit 0.
  EXPECT_EQ(objIdentityRecord(objRecord(ctx)->identity)->flags, 268435456u);
  HotspotArea area{};
  // The area comes from the view context: "5 5 25 15" is read as x, y, x, y, giving x from 5 to 25
  // and y from 5 to 15.
  ASSERT_TRUE(objGetHotspotArea(objRecord(ctx)->identity, &area));
  EXPECT_EQ(area.kind, 1u);
  EXPECT_FLOAT_EQ(area.rect.yMin, 5);
  EXPECT_FLOAT_EQ(area.rect.xMin, 5);
  EXPECT_FLOAT_EQ(area.rect.yMax, 15);
  EXPECT_FLOAT_EQ(area.rect.xMax, 25);
}

TEST_F(CgmStructureTest, RegionCountsAreCheckedAtTheirEdges) {
  // A polybezier region takes 2 + 6k values: 8 fits, 10 does not.
  const HWND w = import(
      "BEGAPS 'fits' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 4 16 8 0 0 10 0 10 10 0 10\";\n"
      "BEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'short' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 4 16 10 0 0 10 0 10 10 0 10 5 5\";\n"
      "BEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'ellipse' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 2 16 6 50 50 70 50 50 60\";\n"
      "BEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n");
  struct Case {
    const char16_t* id;
    uint32_t type, points;
  };
  // For 'fits', 8 = 2 + 6 x 1, a start point and one curve, hence 4 points. For 'short', 10 - 2 =
  // 8 is no multiple of 6 and the whole region is dropped. The ellipse has three points, (50,50),
  // (70,50) and (50,60), and is stored as 13, which is 1 + 4 x 3, a chain of four curves.
  for (const Case& c : {Case{u"fits", kRegionBezierChain, 4}, Case{u"short", 0, 0}, Case{u"ellipse", 4, 13}}) {
    Handle h = find(w, c.id);
    ASSERT_NE(h, nullptr) << narrow(c.id);
    // Both values stay 0 when the callback never runs, which is how 'short' shows that no record
    // was stored. With several records the last one would remain.
    uint32_t type = 0, n = 0;
    objForEachDataRecord(objIdentityRecord(objRecord(h)->identity)->region, [&](uint32_t t, uint32_t k, WorldPoint*) {
      type = t;
      n = k;
    });
    EXPECT_EQ(type, c.type) << narrow(c.id);
    EXPECT_EQ(n, c.points) << narrow(c.id);
    // No object here has a link, so the flag follows the region alone: refusing the region also
    // leaves the bit clear.
    EXPECT_EQ(objIdentityRecord(objRecord(h)->identity)->flags, c.points ? 1u : 0u) << narrow(c.id);
  }
}

TEST_F(CgmStructureTest, OtherAttributesBecomeNamedAttributesWithNamesCutAt63) {
  // One name sits exactly at the limit and one a single character above it. The longer name is
  // looked up below by its first 63 characters, so it is cut and not refused.
  const std::string fits(63, 'k'), over(64, 'm');
  const HWND w = import("BEGAPS 'o' 'grobject' STLIST;\nAPSATTR '" + fits + "' \"10 1 42\";\n" + "APSATTR '" + over +
                        "' \"10 1 43\";\nAPSATTR 'part' \"14 1 'P-7'\";\nAPSATTR 'size' \"16 1 2.5\";\n" +
                        "APSATTR 'wide' \"10 2 1 2\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n");
  Handle h = find(w, u"o");
  ASSERT_NE(h, nullptr);
  Handle id = objRecord(h)->identity;
  // The four are the two long names, 'part' and 'size'.
  EXPECT_EQ(objIdentityRecord(id)->attributeCount, 4u);  // the two-value one adds nothing
  NamedAttribute e{};
  ASSERT_TRUE(objGetNamedAttribute(id, std::u16string(63, u'k').c_str(), &e));
  EXPECT_EQ(e.value.number, 42u);
  ASSERT_TRUE(objGetNamedAttribute(id, std::u16string(63, u'm').c_str(), &e));
  EXPECT_EQ(e.type, 1u);
  EXPECT_EQ(e.value.number, 43u);
  ASSERT_TRUE(objGetNamedAttribute(id, u"part", &e));
  EXPECT_EQ(e.type, kAttrString);
  EXPECT_EQ(narrow(memHandleAs<char16_t>(e.value.handle)), "P-7");
  ASSERT_TRUE(objGetNamedAttribute(id, u"size", &e));
  EXPECT_EQ(e.type, 2u);
  float f;
  // A real is kept as its 32-bit pattern in the number field, so it has to be copied bit for bit;
  // converting the number to float would give the integer value of the pattern instead. For 2.5
  // the pattern is 0x40200000.
  const uint32_t bits = static_cast<uint32_t>(e.value.number);
  std::memcpy(&f, &bits, 4);
  EXPECT_FLOAT_EQ(f, 2.5f);
}

TEST_F(CgmStructureTest, WebLayersTakeTheirNameVisibilityAndDescription) {
  const HWND w = import(
      "BEGAPS 'L1' 'layer' STLIST;\nAPSATTR 'layername' \"14 1 'Pipes'\";\n"
      "APSATTR 'layerdesc' \"14 1 'All pipes'\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'L2' 'layer' STLIST;\nAPSATTR 'name' \"14 1 'First'\";\nAPSATTR 'layername' \"14 1 'Second'\";\n"
      "APSATTR 'info' \"10 4 0 0 0 0\";\nBEGAPSBODY;\nENDAPS;\n"
      "BEGAPS 'L3' 'layer' STLIST;\nAPSATTR 'layername' \"14 1 'Third'\";\nBEGAPSBODY;\nENDAPS;\n");
  Handle pipes = layFindByName(layers(w), u"Pipes");
  ASSERT_NE(pipes, nullptr);
  const LayerObject* l = objAs<LayerObject>(pipes);
  // 'L1' has no info attribute, so these are the values a layer gets by default.
  EXPECT_EQ(l->visible, 1);
  EXPECT_EQ(l->printable, 1);
  EXPECT_EQ(l->exportable, 1);
  EXPECT_NE(l->base.firstChild, nullptr);  // the line drawn inside it
  // A layer that comes from a structure of the document counts as the document's own, unlike the
  // ones the importer makes for unnamed pictures.
  EXPECT_FALSE(layIsAutomatic(pipes));
  EXPECT_EQ(idString(pipes), "L1");
  EXPECT_EQ(className(pipes), "layer");
  NamedAttribute e{};
  // The description has no field in the layer record; it is kept as a named attribute of the
  // layer's identity.
  ASSERT_TRUE(objGetNamedAttribute(objRecord(pipes)->identity, u"layerdesc", &e));
  EXPECT_EQ(narrow(memHandleAs<char16_t>(e.value.handle)), "All pipes");
  Handle second = layFindByName(layers(w), u"Second");
  ASSERT_NE(second, nullptr);
  // 'L2' carries both 'name' and 'layername', and only one of them may name the layer: "Second" is
  // found and "First" is not.
  EXPECT_EQ(layFindByName(layers(w), u"First"), nullptr);
  // Its info says flag word 0; it keeps it once another layer is current.
  EXPECT_EQ(objAs<LayerObject>(second)->visible, 0);
  // No info attribute asks for a current layer here, so the layer opened last stays current.
  EXPECT_EQ(layGetCurrent(w), layFindByName(layers(w), u"Third"));
}

TEST_F(CgmStructureTest, ProducerLayerInfoSetsColourFlagsAndTheCurrentLayer) {
  // These structures have no name attribute, so the identifier serves as the layer name. In the
  // info, the first value is the colour and the fourth the flag word. Red's 6 is 4 + 2 and Other's
  // 4 lacks the 2. Other is opened last, so only the flag can make Red current at the end.
  const HWND w = import(
      "BEGAPS 'Red' 'DYDLAYER' STLIST;\nAPSATTR 'info' \"10 4 16711680 0 0 6\";\nBEGAPSBODY;\nENDAPS;\n"
      "BEGAPS 'Other' 'DYDLAYER' STLIST;\nAPSATTR 'info' \"10 4 0 0 0 4\";\nBEGAPSBODY;\nENDAPS;\n");
  Handle red = layFindByName(layers(w), u"Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(objAs<LayerObject>(red)->visible, 1);
  EXPECT_EQ(objAs<LayerObject>(red)->locked, 0);
  // Bits 8 to 23 of 0xFF0000 give the red component 65280.
  EXPECT_NEAR(objRecord(red)->fill.colour.components[0] * 65535.0f, 65280.0f, 0.5f);
  EXPECT_EQ(objRecord(red)->fill.colour.components[1], 0.0f);
  // Bit 1 makes it the current layer at the end of the metafile.
  EXPECT_EQ(layGetCurrent(w), red);
}

TEST_F(CgmStructureTest, ViewsReachTheNamedViewListWithTheirLayers) {
  // 'v1' states its frame and a layer count of 5 in the viewport attribute, while 'DyoVP1' takes
  // its frame from a view context. Both forms must end up in the same list, in file order.
  const HWND w = import(
      "BEGAPS 'v1' 'DYDV' STLIST;\n"
      "APSATTR 'viewport' \"14 1 'Front' 14 1 'x' 12 3 10 20 0 12 2 30 40 9 2 0 0 10 1 5\";\n"
      "APSATTR 'layer' \"14 1 'A' 10 1 4\";\nAPSATTR 'layer' \"14 1 'B' 10 1 0\";\nBEGAPSBODY;\nENDAPS;\n"
      "BEGAPS 'DyoVP1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'Side'\";\n"
      "APSATTR 'layer' \"14 1 'A' 10 1 6\";\nAPSATTR 'viewcontext' \"16 5 50 60 10 20 0\";\nBEGAPSBODY;\nENDAPS;\n");
  Handle views = nullptr;
  ASSERT_TRUE(docGetNamedViews(w, &views));
  ASSERT_EQ(linkCountViews(views), 2);
  // The list is one block of bytes in which each record starts with its own length. Fields are
  // copied out with memcpy because nothing guarantees that an offset is aligned for the type read
  // there.
  const uint8_t* v = memHandleAs<uint8_t>(views);
  auto u32 = [](const uint8_t* p) {
    uint32_t x;
    std::memcpy(&x, p, 4);
    return x;
  };
  // Copies 64 UTF-16 units and forces the last to zero, so a name that fills its field still ends.
  auto text = [](const uint8_t* p) {
    char16_t b[64];
    std::memcpy(b, p, sizeof b);
    b[63] = 0;
    return narrow(b);
  };
  auto rect = [](const uint8_t* p, int i) {
    float f;
    std::memcpy(&f, p + kViewRectOffset + 4 * i, 4);
    return f;
  };
  // Five layers announced, two present: two entries.
  EXPECT_EQ(u32(v), kViewRecordFixed + 2 * kViewLayerEntry);
  // The identifier is made by the import and numbered in list order: 'v1' becomes dyovp_1, and the
  // second view becomes dyovp_2 although the file calls it 'DyoVP1'.
  EXPECT_EQ(text(v + kViewIdOffset), "dyovp_1");
  EXPECT_EQ(text(v + kViewNameOffset), "Front");
  EXPECT_EQ(u32(v + kViewLayerCountOffset), 2u);
  // Layer entries follow the fixed part and begin with the layer name, so one entry length further
  // on lies the second, "B".
  EXPECT_EQ(text(v + kViewRecordFixed + kViewLayerEntry), "B");
  // The viewport values "10 20 0" and "30 40" are stored without being sorted: the first number,
  // 30, is greater than the third, 20.
  const float front[4] = {30, 10, 20, 40};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rect(v, i), front[i]) << i;
  // The length at the head of a record is the only way to the next one, since records grow with
  // their layers.
  const uint8_t* side = v + u32(v);
  EXPECT_EQ(text(side + kViewIdOffset), "dyovp_2");
  EXPECT_EQ(text(side + kViewNameOffset), "Side");
  EXPECT_EQ(u32(side + kViewLayerCountOffset), 1u);
  // The layer name takes 64 units of two bytes, so the layer's flag word follows at byte 128 of
  // the entry.
  EXPECT_EQ(u32(side + kViewRecordFixed + 128), 6u);
  // A view context is sorted, unlike a viewport: the corners (50,60) and (10,20) give y 20, x 10,
  // y 60, x 50. The fifth value, 0, has no part in the frame.
  const float sideRect[4] = {20, 10, 60, 50};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rect(side, i), sideRect[i]) << i;
}

// Read for its structure only, a metafile still gives its views: they are
// finished as in a full import, not dropped.
TEST_F(CgmStructureTest, StructureOnlyReadingKeepsTheViews) {
  const std::string text = metafile(
      "BEGAPS 'v1' 'DYDV' STLIST;\n"
      "APSATTR 'viewport' \"14 1 'Front' 14 1 'x' 12 3 10 20 0 12 2 30 40 9 2 0 0 10 1 5\";\n"
      "APSATTR 'layer' \"14 1 'A' 10 1 4\";\nBEGAPSBODY;\nENDAPS;\n"
      "BEGAPS 'DyoVP1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'Side'\";\n"
      "APSATTR 'layer' \"14 1 'A' 10 1 6\";\nAPSATTR 'viewcontext' \"16 5 50 60 10 20 0\";\nBEGAPSBODY;\nENDAPS;\n",
      "");
  // The same text is read both ways, so a difference in the number of views can only come from the
  // structureOnly setting.
  for (const bool only : {false, true}) {
    SCOPED_TRACE(only);
    const HWND w = newDocument();
    CgmReader* r = nullptr;
    ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
    r->window = w;
    r->structureOnly = only;
    // The reader is given a pointer into the text, which is declared before the loop and so
    // outlives every reader made in it.
    cgmSetReaderData(r, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(cgmRunImport(r), resOk);
    // The views are fetched after the reader is gone, so they must belong to the document by then.
    cgmFreeReader(r);
    Handle views = nullptr;
    ASSERT_TRUE(docGetNamedViews(w, &views));
    EXPECT_EQ(linkCountViews(views), 2);
  }
}

TEST_F(CgmStructureTest, ARectangleInsideAViewGivesItsViewContext) {
  const HWND w = newDocument();
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
  r->window = w;
  EXPECT_FALSE(cgmAppendViewRectangle(r, 0, 0, 1, 1));  // no structure open
  // The record is put together by hand and pushed directly, without any BEGAPS being read, so its
  // kind has to be filled in here as well.
  ApsRecord view;
  view.id = u"DyoVP9";
  view.type = u"grobject";
  view.kind = cgmClassifyAps(view.type, view.id);
  view.attributes.push_back({u"name", {SdrMember{SdrString, {}, {}, {u"Plan"}}}});
  view.attributes.push_back({u"layer", {SdrMember{SdrString, {}, {}, {u"A"}}, SdrMember{SdrInt32, {4}, {}, {}}}});
  cgmPushAps(r, view);
  // The larger corner is passed first on purpose. The result below is sorted in the same way as a
  // view context: 20, 10, 60, 50.
  EXPECT_TRUE(cgmAppendViewRectangle(r, 50, 60, 10, 20));
  // Closing the structure is what puts the view into the document's list here, because no import
  // run follows to finish it.
  EXPECT_EQ(cgmEndAps(r), resOk);
  cgmFreeReader(r);
  Handle views = nullptr;
  ASSERT_TRUE(docGetNamedViews(w, &views));
  ASSERT_EQ(linkCountViews(views), 1);
  float rect[4];
  std::memcpy(rect, memHandleAs<uint8_t>(views) + kViewRectOffset, sizeof rect);
  const float expected[4] = {20, 10, 60, 50};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rect[i], expected[i]);
}

TEST_F(CgmStructureTest, ARectangleDrawnInsideAViewIsItsFrame) {
  // The view has no viewport or view context attribute, so the drawn rectangle is the only source
  // of a frame.
  const HWND w = import(
      "BEGAPS 'DyoVP1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'Side'\";\nAPSATTR 'layer' \"14 1 'A' 10 1 4\";\n"
      "APSATTR 'layer' \"14 1 'B' 10 1 0\";\nBEGAPSBODY;\nRECT (50,60) (10,20);\nENDAPS;\n");
  Handle views = nullptr;
  ASSERT_TRUE(docGetNamedViews(w, &views));
  ASSERT_EQ(linkCountViews(views), 1);
  uint32_t layers;
  std::memcpy(&layers, memHandleAs<uint8_t>(views) + kViewLayerCountOffset, 4);
  EXPECT_EQ(layers, 2u);
  float rect[4];
  std::memcpy(rect, memHandleAs<uint8_t>(views) + kViewRectOffset, sizeof rect);
  const float expected[4] = {20, 10, 60, 50};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rect[i], expected[i]);
  // The local variable called layers hides the helper of that name, so the helper has to be called
  // with its class name.
  Handle layer = layFindByName(CgmStructureTest::layers(w), u"p");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(objRecord(layer)->firstChild, nullptr);  // nothing drawn
}

TEST_F(CgmStructureTest, ViewContextsOfTheFilterVersion500HaveTheirAxesExchanged) {
  const std::string body =
      "BEGAPS 'DyoVP1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'V'\";\n"
      "APSATTR 'viewcontext' \"16 4 10 20 30 40\";\nBEGAPSBODY;\nENDAPS;\n";
  // Normally "10 20 30 40" is read as x, y, x, y and stored as y, x, y, x, giving 20, 10, 40, 30.
  // With the 5.00 description each pair is taken as y, x, so the numbers keep their order.
  for (const auto& [description, expected] :
       {std::pair<std::string, std::array<float, 4>>{"", {20, 10, 40, 30}},
        {"DyoDraw CGM Filter 5.00", {10, 20, 30, 40}}}) {
    const HWND w = import(body, description);
    Handle views = nullptr;
    ASSERT_TRUE(docGetNamedViews(w, &views));
    ASSERT_EQ(linkCountViews(views), 1) << description;
    for (int i = 0; i < 4; ++i) {
      float f;
      std::memcpy(&f, memHandleAs<uint8_t>(views) + kViewRectOffset + 4 * i, 4);
      EXPECT_FLOAT_EQ(f, expected[i]) << description << " " << i;
    }
  }
}

// Links naming a view of the metafile become links to that view when the
// import ends; the filter's version 5.00 wrote view names converted, and its
// links are found by the converted name.
TEST_F(CgmStructureTest, LinksToTheMetafilesViewsBecomeViewLinks) {
  // Every view uses the same identifier 'v', so the links can tell them apart only by the name in
  // the viewport.
  const auto view = [](const std::string& name) {
    return "BEGAPS 'v' 'DYDV' STLIST;\nAPSATTR 'viewport' \"14 1 '" + name +
           "' 14 1 'x' 12 3 10 20 0 12 2 30 40 9 2 0 0 10 1 0\";\nBEGAPSBODY;\nENDAPS;\n";
  };
  // The behaviour "_replace" adds no frame to a link text, which keeps the expected texts below
  // free of a ";T;" part.
  const auto linked = [](const std::string& id, const std::string& link) {
    return "BEGAPS '" + id + "' 'grobject' STLIST;\nAPSATTR 'linkuri' \"14 3 '" + link +
           "' ' ' '_replace'\";\nBEGAPSBODY;\nLINE (10,10) (50,10);\nENDAPS;\n";
  };
  const std::string body = view("Front") + view("Side view") + linked("a", "#Front") + linked("b", "#Back") +
                           linked("c", "#dyovp_Side_view");
  {
    // Without the version description only an exact view name is converted. "Front" is a view and
    // gains the dyovp_ prefix. "Back" names no view and stays as written, and so does
    // "dyovp_Side_view", because the view is called "Side view" with a blank.
    const HWND w = import(body);
    EXPECT_EQ(linkText(find(w, u"a")), "#name(dyovp_Front)");
    EXPECT_EQ(linkText(find(w, u"b")), "#Back");
    EXPECT_EQ(linkText(find(w, u"c")), "#dyovp_Side_view");
  }
  {
    // With version 5.00 a bare name becomes an object identifier whether or not a view bears it,
    // so both "Front" and "Back" take the #id form. A name with the dyovp_ prefix is compared in
    // converted form: "Side_view" finds "Side view", and the link then carries the view's real
    // name.
    const HWND w = import(body, "DyoDraw CGM Filter 5.00");
    EXPECT_EQ(linkText(find(w, u"a")), "#id(Front)");
    EXPECT_EQ(linkText(find(w, u"b")), "#id(Back)");
    EXPECT_EQ(linkText(find(w, u"c")), "#name(dyovp_Side view)");
  }
}

TEST_F(CgmStructureTest, TheImportersOwnLayersAreAutomatic) {
  // A metafile without picture names gets "Picture"n layers.
  const HWND w = newDocument();
  ASSERT_EQ(importText(w, "BEGMF 'f';\nMFVERSION 1;\nBEGPIC '';\nBEGPICBODY;\nLINE (0,0) (10,10);\nENDPIC;\nENDMF;\n"),
            resOk);
  Handle layer = layers(w);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layIsAutomatic(layer)) << narrow(objAs<LayerObject>(layer)->name);
  // The only picture here has an empty name, so the lookup has no layer "p" to give, and the
  // answer must still be false.
  EXPECT_FALSE(layIsAutomatic(layFindByName(layers(w), u"p")));
  const HWND named = import("LINE (0,0) (10,10);\n");
  EXPECT_FALSE(layIsAutomatic(layFindByName(layers(named), u"p")));
  // The markup layer is the viewer's own too; a layer named by the document is not.
  EXPECT_TRUE(layIsAutomatic(layNew(named, kRedliningLayerName)));
  EXPECT_FALSE(layIsAutomatic(layNew(named, u"Redlining")));
}


// The record length 376 is 344 plus 8 for each of the 4 points announced further on, so length and
// count agree. The points are the corners of a square of side 10 that starts at x, which lets a
// test tell from the coordinates which record an object received.
std::string hotspotStructure(const std::string& id, const std::string& view, int x) {
  const std::string p = std::to_string(x), q = std::to_string(x + 10);
  return "BEGAPS '" + id + "' 'DYDH' STLIST;\n" + "APSATTR 'hotspot' \"14 1 'L' 9 1 0 14 1 '" + view +
         "' 14 1 'text' 10 4 376 0 0 0 10 2 4 1\";\n" + "APSATTR 'pts' \"12 8 " + p + " 0 " + q + " 0 " + q + " 10 " + p +
         " 10\";\nBEGAPSBODY;\nENDAPS;\n";
}

// The info holds five integers and a name. The first becomes the object's identifier in the
// document, in place of the structure's own, and the fourth is the zero-based index of a hotspot
// record.
std::string objectData(const std::string& id, int number, int flags, int index) {
  return "BEGAPS '" + id + "' 'DYDOBJ' STLIST;\nAPSATTR 'info' \"10 5 " + std::to_string(number) + " " +
         std::to_string(flags) + " 0 " + std::to_string(index) + " 0 14 1 'Obj'\";\n" +
         "APSATTR 'data' \"14 1 'hello'\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n";
}

// Returns an empty vector when the object has no region. If there are several records, the points
// of the last one are returned.
std::vector<WorldPoint> regionPoints(Handle h) {
  std::vector<WorldPoint> out;
  objForEachDataRecord(objIdentityRecord(objRecord(h)->identity)->region,
                       [&](uint32_t, uint32_t n, WorldPoint* p) { out.assign(p, p + n); });
  return out;
}

TEST_F(CgmStructureTest, OldObjectDataTakesTheHotspotRecordOfItsIndex) {
  linkInstallModelNeighbours();
  // Three hotspot records are laid down first, at x 0, 100 and 200, and the objects then refer to
  // them by index. Index 2 is the last valid one, 3 is one past the end, and -1 lies before the
  // start.
  const HWND w = import(hotspotStructure("h1", "V1", 0) + hotspotStructure("h2", "V2", 100) +
                            hotspotStructure("h3", "V3", 200) + objectData("o1", 17, 1, 2) + objectData("o2", 18, 1, 3) +
                            objectData("o3", 19, 1, -1) +
                            "BEGAPS 'o4' 'DYDOBJ' STLIST;\nAPSATTR 'info' \"10 5 20 0 0 0 0 14 1 'Bytes'\";\n"
                            "APSATTR 'bindata' \"18 2 7 8\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n",
                        "DyoDraw CGM Filter 1.50");
  Handle h = find(w, u"17");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(nameString(h), "Obj");
  NamedAttribute e{};
  ASSERT_TRUE(objGetNamedAttribute(objRecord(h)->identity, u"$datastring", &e));
  EXPECT_EQ(narrow(memHandleAs<char16_t>(e.value.handle)), "hello");
  EXPECT_EQ(objIdentityRecord(objRecord(h)->identity)->flags, 1u);
  const std::vector<WorldPoint> points = regionPoints(h);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FLOAT_EQ(points[1].x, 210.0f);  // the third record
  // The record's second string names the view and the third the text, here "V3" and "text"; they
  // become the address and the fragment of the link.
  EXPECT_EQ(linkText(h), "V3#name(dyovp_text)");  // a link to the named view "text"
  // Bytes whose kind word says text stay bytes.
  Handle bytes = find(w, u"20");
  ASSERT_NE(bytes, nullptr);
  ASSERT_TRUE(objGetNamedAttribute(objRecord(bytes)->identity, u"$databin", &e));
  // The handle's size is the byte count, two for the values 7 and 8, with nothing added for a
  // terminator.
  EXPECT_EQ(memGetHandleSize(e.value.handle), 2u);
  // Index 3 of 3 records and a negative index attach nothing.
  for (const char16_t* id : {u"18", u"19"}) {
    Handle other = find(w, id);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(regionPoints(other).empty());
    // The info of both objects holds the flag 1, yet the identity flag stays clear, because no
    // link or region was attached.
    EXPECT_EQ(objIdentityRecord(objRecord(other)->identity)->flags, 0u);
  }
}

TEST_F(CgmStructureTest, AHotspotRecordNeedsPointsItsAttributesCanSupply) {
  // The length is worked out from the point count, so the two always agree and only the count
  // itself can cause a refusal. Just two points, (1,2) and (3,4), are supplied whatever count is
  // announced.
  auto hotspot = [](int points) {
    const std::string length = std::to_string(344 + 8 * points), count = std::to_string(points);
    return "BEGAPS 'h' 'DYDH' STLIST;\nAPSATTR 'hotspot' \"14 1 'L' 9 1 0 14 1 'V' 14 1 'T' 10 4 " + length +
           " 0 0 0 10 2 " + count + " 1\";\nAPSATTR 'pts' \"12 4 1 2 3 4\";\nBEGAPSBODY;\nENDAPS;\n";
  };
  // One point attribute supplies at most 16 000 points.
  const HWND w = import(hotspot(16001) + hotspot(16000) + objectData("o1", 1, 1, 0), "DyoDraw CGM Filter 1.50");
  Handle h = find(w, u"1");
  ASSERT_NE(h, nullptr);
  const std::vector<WorldPoint> points = regionPoints(h);
  ASSERT_EQ(points.size(), 16000u);  // the first record is the second structure
  // The two supplied points are in place, and the announced points after them are filled with
  // zeros.
  EXPECT_FLOAT_EQ(points[1].y, 4.0f);
  EXPECT_FLOAT_EQ(points[2].x, 0.0f);
}

TEST_F(CgmStructureTest, AHotspotRecordAttachedTwiceIsScaledOnceForEach) {
  // Both objects use index 0 and so share one record with the points (5,0), (15,0), (15,10) and
  // (5,10).
  const std::string text = metafile(hotspotStructure("h1", "V1", 5) + objectData("o1", 1, 1, 0) +
                                        objectData("o2", 2, 1, 0),
                                    "DyoDraw CGM Filter 1.50");
  CgmImportOptions options = cgmApplicationOptions();
  options.scaleFactor = 2.0f;
  const HWND w = newDocument();
  ASSERT_EQ(importWithOptions(w, {text.begin(), text.end()}, options), resOk);
  for (const char16_t* id : {u"1", u"2"}) {
    Handle h = find(w, id);
    ASSERT_NE(h, nullptr);
    const std::vector<WorldPoint> points = regionPoints(h);
    ASSERT_EQ(points.size(), 4u);
    // Scaled once by 2, the 5 becomes 10 and the 10 becomes 20. If the second attachment worked on
    // points scaled before, object 2 would show 20 and 40.
    EXPECT_FLOAT_EQ(points[0].x, 10.0f);
    EXPECT_FLOAT_EQ(points[2].y, 20.0f);
  }
}

TEST_F(CgmStructureTest, NewObjectDataAndObjectsBuildHotspotsFromRegions) {
  const HWND w = import(
      "BEGAPS 'o1' 'DYDOBJ' STLIST;\nAPSATTR 'id' \"14 1 'Box'\";\nAPSATTR 'info' \"10 1 7\";\n"
      "APSATTR 'bindata' \"18 3 1 2 3\";\nAPSATTR 'vport' \"14 1 'V' 14 1 'T'\";\n"
      "APSATTR 'region' \"9 1 1 16 4 0 0 10 10\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'DyoO1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'Poly'\";\nAPSATTR 'vport' \"14 1 'V' 14 1 'T'\";\n"
      "APSATTR 'region' \"11 1 3 16 8 0 0 10 0 10 10 0 10\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'DyoO2' 'grobject' STLIST;\nAPSATTR 'info' \"10 1 9\";\nBEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n"
      "BEGAPS 'DyoO3' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'NoRegion'\";\nAPSATTR 'vport' \"14 1 'V' 14 1 'T'\";\n"
      "BEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n",
      "DyoDraw CGM Filter 2.00");
  // In this form the 'id' attribute supplies the name, "Box", and the number in the info supplies
  // the identifier, "7".
  Handle box = find(w, u"7");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(nameString(box), "Box");
  // The rectangle becomes a closed chain of four curves, 1 + 4 x 3 = 13 points.
  EXPECT_EQ(regionPoints(box).size(), 13u);
  NamedAttribute e{};
  ASSERT_TRUE(objGetNamedAttribute(objRecord(box)->identity, u"$databin", &e));
  EXPECT_EQ(memGetHandleSize(e.value.handle), 3u);
  Handle poly = objFindByNameString(layers(w), u"Poly", nullptr);
  ASSERT_NE(poly, nullptr);
  // Four polygon points give 10 = 1 + 3 x 3, the three sides between them; the chain holds no
  // fourth side back to the first point.
  EXPECT_EQ(regionPoints(poly).size(), 10u);
  // Refused forms leave an automatic id only.
  EXPECT_EQ(objFindByIdString(layers(w), u"9", nullptr), nullptr);
  EXPECT_EQ(objFindByNameString(layers(w), u"NoRegion", nullptr), nullptr);
}

TEST(CgmCornerPolylines, TwoCornerPolylinesBecomeARectangleKeepingTheirStrokes) {
  // The start point is kept in the object and carries no stroke. Each appended point brings the
  // stroke of the segment that leads to it, so three corners make two strokes.
  auto polyline = [](Point3 a, Point3 b, Point3 c, int32_t pen) {
    Handle h = objAllocate(ObjKindPolyline, 0);
    objAs<PointObject>(h)->start = a;
    const StrokeAttributes s{pen, 1, -256};
    objAppendPoint(h, kAppendAtEnd, &b, &s);
    objAppendPoint(h, kAppendAtEnd, &c, &s);
    return h;
  };
  struct Case {
    Point3 d;
    bool merges;
  };
  // The first case closes a flat rectangle from (10,10) to (50,30). Moving the corner to x 12
  // breaks the right angles, and lifting it by 0.001 breaks the common plane; even that small a
  // height must prevent the merge.
  for (const Case& c : {Case{{10, 30, 0}, true}, Case{{12, 30, 0}, false}, Case{{10, 30, 0.001f}, false}}) {
    Handle list = nullptr;
    // Pushing to the front leaves the second polyline at the head of the list. The first one ends
    // at (50,30), where the second starts, and the second returns to (10,10).
    objListPushFront(polyline({10, 10, 0}, {50, 10, 0}, {50, 30, 0}, 1), &list);
    objListPushFront(polyline({50, 30, 0}, c.d, {10, 10, 0}, 2), &list);
    cgmMergeCornerPolylines(&list);
    ASSERT_NE(list, nullptr);
    if (c.merges) {
      ASSERT_EQ(objRecord(list)->kind, ObjKindRectangle);
      EXPECT_EQ(objNext(list), nullptr);
      // Strokes follow the outline from the first polyline's start, not the order of the list: its
      // two segments keep pen 1, and the later polyline's keep pen 2.
      const int32_t pens[4] = {1, 1, 2, 2};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<PointElement*>(objGetElement(list, i))->stroke.penId, pens[i]);
    } else {
      EXPECT_EQ(objListCount(list), 2);
    }
    objDelete(&list, false, false, false);
  }
}

TEST_F(CgmStructureTest, AnEndWithOnlyAClipGroupOpenClosesTheGroup) {
  const HWND w = import("CLIPRECT (0,0) (100,100);\nLINE (10,10) (20,20);\nENDAPS;\nLINE (30,30) (40,40);\n");
  Handle layer = layFindByName(layers(w), u"p");
  ASSERT_NE(layer, nullptr);
  // The two objects are the clip group holding the first line and the second line beside it. If
  // the ENDAPS were ignored, the second line would fall into the group as well and only one object
  // would be counted.
  EXPECT_EQ(objListCount(objRecord(layer)->firstChild), 2);
}

TEST_F(CgmStructureTest, DeepNestingAndManyAttributesStayBounded) {
  // 10 000 nested graphic objects around one line, and one structure of
  // 100 000 attributes.
  std::string nested;
  for (int i = 0; i < 10000; ++i) nested += "BEGAPS 'g" + std::to_string(i) + "' 'grobject' STLIST;\nBEGAPSBODY;\n";
  nested += "LINE (0,0) (10,10);\n";
  for (int i = 0; i < 10000; ++i) nested += "ENDAPS;\n";
  const HWND deep = import(nested);
  Handle outer = find(deep, u"g0");
  ASSERT_NE(outer, nullptr);
  // Walks down through first children in a loop, as recursion would need thousands of stack frames
  // here.
  int depth = 0;
  Handle h = outer;
  while (objRecord(h)->kind == ObjKindGroup && objRecord(h)->firstChild) h = objRecord(h)->firstChild, ++depth;
  // The line itself carries g9999, so only g0 to g9998 need a group: 10000 structures give 9999
  // levels.
  EXPECT_EQ(depth, 9999);  // each identified object wrapped once more
  EXPECT_EQ(idString(h), "g9999");
  // Every attribute has a different name, so none can replace another and the full number must be
  // kept.
  std::string many = "BEGAPS 'many' 'grobject' STLIST;\n";
  for (int i = 0; i < 100000; ++i) many += "APSATTR 'a" + std::to_string(i) + "' \"10 1 7\";\n";
  many += "BEGAPSBODY;\nLINE (0,0) (10,10);\nENDAPS;\n";
  const HWND wide = import(many);
  h = find(wide, u"many");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(objIdentityRecord(objRecord(h)->identity)->attributeCount, 100000u);
}

// What the decoded element listing of a file says its "grobject"
// structures are: id, type, name, screen tip, link address and behaviour,
// and the centre of the first box or polygon region.
struct ListedGrobject {
  std::u16string id, type, name, tip, address, behaviour;
  bool hasCentre = false;
  WorldPoint centre{};
};

std::vector<ListedGrobject> listedGrobjects(const std::vector<uint8_t>& bytes) {
  std::vector<ListedGrobject> out;
  // Structures nest, so each open one collects its own attributes and an attribute goes to the
  // innermost. A structure is judged when it ends, which puts inner structures before the ones
  // around them in the result.
  std::vector<std::pair<ListedGrobject, std::vector<ApsAttribute>>> stack;
  for (const CgmListedElement& e : cgmListBytes(bytes).elements) {
    if (e.cls == 0 && e.id == 21) {
      ListedGrobject g;
      g.id = e.decoded.string(0);
      g.type = e.decoded.string(1);
      stack.push_back({g, {}});
    } else if (e.cls == 9 && e.id == 1 && !stack.empty()) {
      stack.back().second.push_back({e.decoded.string(0), e.decoded.sdr(1)});
    } else if (e.cls == 0 && e.id == 23 && !stack.empty()) {
      auto [g, attributes] = stack.back();
      stack.pop_back();
      // Kind 11 is the plain graphic object. Structures of the special kinds, such as views, are
      // dropped here.
      if (cgmClassifyAps(g.type, g.id) != 11) continue;
      for (const ApsAttribute& a : attributes) {
        // Name and tip must be exactly one member with one string. The first one that is not empty
        // is kept and later ones are passed over.
        const bool one = a.members.size() == 1 && a.members[0].type == SdrString && a.members[0].strings.size() == 1;
        if (cgms::nameIs(a.name, "name") && one && g.name.empty()) g.name = a.members[0].strings[0];
        if (cgms::nameIs(a.name, "screentip") && one && g.tip.empty()) g.tip = a.members[0].strings[0];
        // The link name may contain other text and differ in case, but its value must be one
        // member of exactly three strings.
        if (cgms::nameContainsNoCase(a.name, "linkuri") && g.address.empty() && a.members.size() == 1 &&
            a.members[0].strings.size() == 3) {
          g.address = a.members[0].strings[0];
          g.behaviour = a.members[0].strings[2];
        }
        // Only shapes 1 and 3 are used, and only the first pair of members is looked at; more
        // shapes in the same region do not move the centre.
        if (cgms::nameIs(a.name, "region") && !g.hasCentre && a.members.size() >= 2 &&
            (a.members[0].integers == std::vector<int64_t>{1} || a.members[0].integers == std::vector<int64_t>{3})) {
          const std::vector<float>& v = a.members[1].reals;
          float x = 0, y = 0;
          // The centre is the mean of the points. For the two corners (10,10) and (30,30) it is
          // (20,20), the middle of the rectangle. The loop condition leaves out a last value
          // without a partner.
          for (size_t i = 0; i + 1 < v.size(); i += 2) x += v[i], y += v[i + 1];
          g.centre = {x / (v.size() / 2), y / (v.size() / 2)};
          // Fewer than two points do not count as a centre, so the value computed from them is not
          // used and a later region may still supply one.
          g.hasCentre = v.size() >= 4;
        }
      }
      out.push_back(g);
    }
  }
  return out;
}

// Imports the file and checks every listed "grobject" against the document:
// its identity, its link and the hotspot hit at its region's centre.
void checkGrobjects(CgmStructureTest& test, HWND w, const std::vector<uint8_t>& bytes, size_t expected) {
  const std::vector<ListedGrobject> listed = listedGrobjects(bytes);
  EXPECT_EQ(listed.size(), expected);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  // Regions become device regions in a port of the page's size.
  geoSetMapping(0.0, 300.0, 2.0);
  GraphicsPort port = nullptr;
  const DeviceRect box{0, 0, 600, 600};
  ASSERT_EQ(gpNewOffscreenPort(&port, &box, 50), 0);
  gpSetPort(port);
  (void)test;
  for (const ListedGrobject& g : listed) {
    SCOPED_TRACE(narrow(g.id.c_str()));
    Handle h = objFindByIdString(layers, g.id.c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(className(h), narrow(g.type.c_str()));
    EXPECT_EQ(nameString(h), narrow(g.name.c_str()));
    EXPECT_EQ(infoString(h), narrow(g.tip.c_str()));
    const std::string link = linkText(h);
    const std::u16string wide(link.begin(), link.end());
    ViewLinkTarget target;
    linkParseViewLink(wide.c_str(), &target);
    // Without a frame in the link, find returns npos and substr yields the whole text, so the
    // comparison works for both forms.
    EXPECT_EQ(link.substr(0, link.find(";T;")), narrow(g.address.c_str()));
    if (!g.behaviour.empty()) {
      // Targets are compared after parsing, not as text, because the import may change the case of
      // a frame word or leave it out.
      EXPECT_EQ(target.target, linkParseTarget(g.behaviour.c_str()));
    }
    if (g.hasCentre) {
      HRGN region = nullptr;
      Handle hit = rndHitTestHotspots(w, &g.centre, nullptr, &region, true);
      // The hit must be this very object, so no other region may cover its centre.
      EXPECT_EQ(hit, h);
      // The region handle belongs to the caller here and is a GDI object, so it has to be released
      // for every hit.
      if (region) DeleteObject(region);
    }
  }
  while (gpGetPort()) gpReleasePort(gpGetPort());
  // The port is disposed of only after the loop has released every current port, this one
  // included, so no current port is left pointing at it.
  gpDisposeOffscreenPort(port);
}

TEST_F(CgmStructureTest, GraphicObjectsMatchTheirListing) {
  // The two regions lie apart, with centres (20,20) and (120,120), so each hit test has one
  // possible answer. 'a2' draws nothing and must be found through the object made from its region.
  const std::string text = metafile(
      "BEGAPS 'a1' 'grobject' STLIST;\nAPSATTR 'name' \"14 1 'Pump'\";\nAPSATTR 'screentip' \"14 1 'Feed pump'\";\n"
      "APSATTR 'region' \"11 1 1 16 4 10 10 30 30\";\n"
      "APSATTR 'linkuri' \"14 3 'pump.cgm#id(p1)' ' ' 'side'\";\nBEGAPSBODY;\nLINE (10,10) (30,30);\nENDAPS;\n"
      "BEGAPS 'a2' 'grobject' STLIST;\nAPSATTR 'region' \"11 1 3 16 8 100 100 140 100 140 140 100 140\";\n"
      "APSATTR 'linkuri' \"14 3 '#DYOVP_2' ' ' '_self'\";\nBEGAPSBODY;\nENDAPS;\n");
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  const HWND w = newDocument();
  ASSERT_EQ(importBytes(w, bytes), resOk);
  checkGrobjects(*this, w, bytes, 2);
}

TEST_F(CgmStructureTest, CorpusFilesImportWithTheIdentitiesOfTheirListing) {
  // Without the corpus directory the test is skipped. Once the corpus is there, a file that cannot
  // be read is a failure.
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("cgm"));
  const std::string root = quorvel::test::corpusDir("cgm").string() + "/";
  for (const char* file : {"twenzel-CGM/ata-grexchange/nav1.cgm", "twenzel-CGM/ata-grexchange/techdraw.cgm",
                           "gnu-plotutils/plot2cgm_d08b196.cgm", "jcgm-core/allelm01.cgm"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(root + file, &bytes));
    const HWND w = newDocument();
    // With none expected, the loop over listed objects has nothing to visit; what is checked is
    // that the import succeeds and that the listing agrees there are none.
    ASSERT_EQ(importBytes(w, bytes), resOk);
    // These files carry no "grobject" structures of their own.
    checkGrobjects(*this, w, bytes, 0);
  }
}

}  // namespace
}  // namespace cgm_test
