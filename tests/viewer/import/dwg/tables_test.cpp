// The drawing tables an import makes in the document: colours of the index
// palette and true colours, pens per colour and lineweight, line styles from
// line types, BYLAYER and BYBLOCK.

#include <map>

#include "tests/viewer/import/dwg/dwg_fixture.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/record.h"

namespace dwg_test {
namespace {

TEST(Palette, TheStandardIndexColours) {
  const struct {
    int index;
    uint32_t rgb;
  } cases[] = {{1, 0xFF0000}, {5, 0x0000FF}, {7, 0x000000}, {8, 0x808080}, {9, 0xC0C0C0},
               {10, 0xFF0000}, {11, 0xFF7F7F}, {12, 0xA50000}, {19, 0x261313}, {21, 0xFF9F7F},
               {250, 0x333333}, {255, 0xFFFFFF}, {256, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(dwgAciToRgb(c.index), c.rgb) << c.index;
}

class Tables : public DwgTest {
 protected:
  const PointElement* first(Handle h) { return static_cast<const PointElement*>(objGetElement(h, 0)); }
  PenEntry pen(Handle h) {
    PenEntry p{};
    tblCopyPen(tables(doc), &p, first(h)->stroke.penId);
    return p;
  }
  uint32_t rgb(Handle h) {
    float c[3];
    tblColourToRgbFloat(tables(doc), pen(h).colour.model, c);
    return uint32_t(c[0] * 255 + 0.5) << 16 | uint32_t(c[1] * 255 + 0.5) << 8 | uint32_t(c[2] * 255 + 0.5);
  }
  LineStyleEntry style(Handle h) {
    LineStyleEntry s{};
    tblCopyLineStyle(tables(doc), &s, first(h)->stroke.lineStyleId);
    return s;
  }
};

std::string line(Pairs more) {
  Pairs p{{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
  p.insert(p.end(), more.begin(), more.end());
  return entity("LINE", p);
}

TEST_F(Tables, ColoursPensAndLineStylesOfAFixtureDrawing) {
  Drawing d;
  d.header = pairs({{9, "$LTSCALE"}, {40, "2"}, {9, "$LWDEFAULT"}, {370, "25"}});
  d.lineType("DASHED", {0.5, -0.25});
  d.lineType("DOTS", {0, -0.2});
  d.layer("RED", 1, 0, "DASHED", 50);
  d.layer("TRUE", 3, 0, "CONTINUOUS", -3, 0x123456);
  d.block("INNER", line({{62, "0"}, {370, "-2"}, {6, "BYBLOCK"}}));
  d.block("OUTER", entity("INSERT", {{2, "INNER"}, {62, "0"}, {370, "-2"}, {6, "BYBLOCK"}, {10, "0"}, {20, "0"}}));
  d.entities = line({{8, "RED"}}) +                             // 0: by layer: red, 0.5 mm, dashed
               line({{62, "5"}, {370, "35"}, {48, "3"}, {6, "DASHED"}}) +  // 1: blue, 0.35 mm, dashed x 3
               line({{8, "TRUE"}}) +                            // 2: the layer's true colour
               line({{420, "16711935"}}) +                      // 3: a true colour of its own
               line({{62, "7"}, {6, "DOTS"}}) +                 // 4: black, the default lineweight, dots
               line({{62, "1"}, {8, "RED"}}) +                  // 5: the same pen as 0
               entity("INSERT", {{2, "OUTER"}, {8, "RED"}, {62, "4"}, {370, "70"}, {6, "CONTINUOUS"}, {10, "0"}, {20, "0"}});
  ASSERT_EQ(import(d.text()), resOk);
  // Lineweights are paper millimetres: the drawing, 1 unit wide, laid on
  // the A2 page draws them 594 times finer.
  const float paper = 1.0f / 594.0f;
  const auto red = objects("RED");
  const auto rest = objects("0");
  const auto tc = objects("TRUE");
  ASSERT_EQ(red.size(), 3u);
  ASSERT_EQ(rest.size(), 3u);
  ASSERT_EQ(tc.size(), 1u);

  EXPECT_EQ(rgb(red[0]), 0xFF0000u);
  EXPECT_FLOAT_EQ(pen(red[0]).width, 0.5f * paper);
  EXPECT_EQ(style(red[0]).patternKind, kPatternDashed);
  EXPECT_FLOAT_EQ(style(red[0]).lengths[0], 1.0f);  // 0.5 x $LTSCALE 2
  EXPECT_FLOAT_EQ(style(red[0]).lengths[1], 0.5f);
  EXPECT_EQ(first(red[1])->stroke.penId, first(red[0])->stroke.penId);

  EXPECT_EQ(rgb(rest[0]), 0x0000FFu);
  EXPECT_FLOAT_EQ(pen(rest[0]).width, 0.35f * paper);
  EXPECT_FLOAT_EQ(style(rest[0]).lengths[0], 3.0f);  // x the entity's scale 3
  EXPECT_EQ(rgb(tc[0]), 0x123456u);
  EXPECT_EQ(rgb(rest[1]), 0xFF00FFu);
  EXPECT_EQ(rgb(rest[2]), 0x000000u);
  EXPECT_FLOAT_EQ(pen(rest[2]).width, 0.25f * paper);
  EXPECT_EQ(style(rest[2]).patternKind, kPatternDotted);

  // BYBLOCK through two blocks: the outer insert's cyan, 0.7 mm, continuous.
  EXPECT_EQ(rgb(red[2]), 0x00FFFFu);
  EXPECT_FLOAT_EQ(pen(red[2]).width, 0.7f * paper);
  EXPECT_EQ(first(red[2])->stroke.lineStyleId, 1);
  EXPECT_EQ(std::u16string(style(red[0]).name), u"DASHED");
}

// The document's dash patterns start with a dash and have no empty
// lengths: a line type that opens with a gap starts at its dash, a dot among
// dashes is a tenth of the shortest gap long.
TEST_F(Tables, LineTypesWithGapsFirstAndDotsBecomeDashPatterns) {
  Drawing d;
  d.header = pairs({{9, "$LTSCALE"}, {40, "2"}});
  d.lineType("GAPFIRST", {-0.25, 0.5, -0.25, 0, -0.25});
  d.lineType("DASHES", {0.5, 0.25});  // no gap: drawn solid
  d.entities = line({{6, "GAPFIRST"}}) + line({{6, "DASHES"}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 2u);
  const LineStyleEntry s = style(o[0]);
  EXPECT_EQ(s.patternKind, kPatternDashed);
  const float expected[6] = {1.0f, 0.5f, 0.05f, 1.0f, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s.lengths[i], expected[i]) << i;
  EXPECT_EQ(first(o[1])->stroke.lineStyleId, 1);
}

// A true colour white on colour 7 is the drawing's foreground: black on paper.
TEST_F(Tables, WhiteGivenForColourSevenIsBlack) {
  Drawing d;
  d.layer("FG", 7, 0, "CONTINUOUS", -3, 0xFFFFFF);
  d.layer("WHITE", 2, 0, "CONTINUOUS", -3, 0xFFFFFF);
  d.entities = line({{8, "FG"}}) + line({{62, "7"}, {420, "16777215"}}) + line({{8, "WHITE"}});
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_EQ(objects("FG").size(), 1u);
  EXPECT_EQ(rgb(objects("FG")[0]), 0x000000u);
  ASSERT_EQ(objects("0").size(), 1u);
  EXPECT_EQ(rgb(objects("0")[0]), 0x000000u);
  ASSERT_EQ(objects("WHITE").size(), 1u);
  EXPECT_EQ(rgb(objects("WHITE")[0]), 0xFFFFFFu);  // white on another colour stays white
}

TEST_F(Tables, WithoutALineweightAPenIsAHairline) {
  Drawing d;
  d.entities = line({{62, "2"}});
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_FLOAT_EQ(pen(objects()[0]).width, kDwgHairlineWidth);  // above 0, as the document's pens are
  EXPECT_EQ(rgb(objects()[0]), 0xFFFF00u);
  EXPECT_EQ(first(objects()[0])->stroke.lineStyleId, 1);
}


// BYLAYER through the layer table in every layout the reader knows: lines
// on a cyan, a blue and a yellow layer draw in their layers' colours
// whatever the table looks like.
TEST_F(Tables, ByLayerResolvesThroughEveryLayerTableLayout) {
  struct Layer {
    const char* name;
    int colour;
  };
  const Layer kLayers[] = {{"CYAN", 4}, {"BLUE", 5}, {"YELLOW", 2}};
  // Entries of the layers, as a writer of each layout gives them.
  const auto entries = [&](bool handles, bool markers, bool reordered, int sign, const char* kind) {
    std::string out;
    int handle = 0x20;
    for (const Layer& l : kLayers) {
      Pairs p{{0, kind}};
      if (handles) p.push_back({5, std::to_string(handle++)});
      if (markers) p.insert(p.end(), {{100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}});
      const std::pair<int, std::string> name{2, l.name}, flags{70, "0"}, colour{62, std::to_string(sign * l.colour)},
          type{6, "CONTINUOUS"};
      if (reordered) p.insert(p.end(), {type, colour, flags, name});
      else p.insert(p.end(), {name, flags, colour, type});
      out += pairs(p);
    }
    return out;
  };
  const std::string standard = entries(true, true, false, 1, "LAYER");
  const std::string endTab = pairs({{0, "ENDTAB"}});
  const auto table = [&](const Pairs& header, const std::string& body) {
    return pairs({{0, "TABLE"}}) + pairs(header) + body + endTab;
  };
  const std::string lineTypes = table({{2, "LTYPE"}, {70, "1"}}, pairs({{0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"},
                                                                         {3, "Solid line"}, {72, "65"}, {73, "0"},
                                                                         {40, "0"}}));
  const auto drawing = [&](const std::string& version, const std::string& tables, const char* a, const char* b,
                           const char* c) {
    std::string out = pairs({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"}});
    out += pairs({{0, "SECTION"}, {2, "TABLES"}}) + tables + pairs({{0, "ENDSEC"}});
    out += pairs({{0, "SECTION"}, {2, "ENTITIES"}});
    for (const char* layer : {a, b, c}) out += line({{8, layer}});
    return out + pairs({{0, "ENDSEC"}, {0, "EOF"}});
  };
  struct Case {
    const char* what;
    std::string text;
    bool drawn = true;
  } cases[] = {
      {"handles and subclass markers",
       drawing("AC1015", lineTypes + table({{2, "LAYER"}, {5, "2"}, {100, "AcDbSymbolTable"}, {70, "3"}}, standard),
               "CYAN", "BLUE", "YELLOW")},
      {"R12: no handles, no markers",
       drawing("AC1009", lineTypes + table({{2, "LAYER"}, {70, "3"}}, entries(false, false, false, 1, "LAYER")),
               "CYAN", "BLUE", "YELLOW")},
      {"groups in another order",
       drawing("AC1015", lineTypes + table({{2, "LAYER"}, {70, "3"}}, entries(true, true, true, 1, "LAYER")),
               "CYAN", "BLUE", "YELLOW")},
      {"names in another case than the table's",
       drawing("AC1015", lineTypes + table({{2, "LAYER"}, {70, "3"}}, standard), "cyan", "Blue", "yellow")},
      {"a count that differs from the entries",
       drawing("AC1015", lineTypes + table({{2, "LAYER"}, {70, "1"}}, standard), "CYAN", "BLUE", "YELLOW")},
      {"no count", drawing("AC1009", lineTypes + table({{2, "LAYER"}}, standard), "CYAN", "BLUE", "YELLOW")},
      // Lines on layers turned off (their colours negative) are not drawn.
      {"layers turned off",
       drawing("AC1009", lineTypes + table({{2, "LAYER"}, {70, "3"}}, entries(false, false, false, -1, "LAYER")),
               "CYAN", "BLUE", "YELLOW"),
       false},
      {"the table's name in lower case",
       drawing("AC1009", lineTypes + table({{2, "layer"}, {70, "3"}}, standard), "CYAN", "BLUE", "YELLOW")},
      {"entries named in lower case",
       drawing("AC1009", lineTypes + table({{2, "LAYER"}, {70, "3"}}, entries(false, false, false, 1, "layer")),
               "CYAN", "BLUE", "YELLOW")},
      {"a table header without its name",
       drawing("AC1009", lineTypes + table({{70, "3"}}, standard), "CYAN", "BLUE", "YELLOW")},
      {"the table before without its ENDTAB",
       drawing("AC1009",
               lineTypes.substr(0, lineTypes.size() - endTab.size()) + table({{2, "LAYER"}, {70, "3"}}, standard),
               "CYAN", "BLUE", "YELLOW")},
      {"entries outside a table", drawing("AC1009", lineTypes + standard, "CYAN", "BLUE", "YELLOW")},
  };
  size_t drawn = 0;  // cases drawn so far
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case adds its three lines to the document, which lists its
    // objects layer by layer: those beyond the earlier cases' count.
    const size_t before = objects().size();
    ASSERT_EQ(import(c.text, std::to_string(&c - cases) + ".dxf"), resOk);
    if (!c.drawn) {
      EXPECT_EQ(objects().size(), before);
      continue;
    }
    std::map<uint32_t, size_t> colours;
    for (Handle o : objects()) ++colours[rgb(o)];
    ASSERT_EQ(objects().size(), before + 3);
    ++drawn;
    EXPECT_EQ(colours, (std::map<uint32_t, size_t>{{0x0000FFu, drawn}, {0x00FFFFu, drawn}, {0xFFFF00u, drawn}}));
  }
}

}  // namespace
}  // namespace dwg_test
