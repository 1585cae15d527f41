// The kit's DXF reader: structure, sequences, bounds, hostile input, texts,
// ASCII and binary files of one drawing, proxy graphics and the kit's hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/opendwg/kit.h"
#include "tests/platform/opendwg/corpus_files.h"
#include "tests/platform/opendwg/dxf_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

// "code value code value ..." as DXF lines.
std::string dxf(const std::vector<std::string>& pairs) {
  std::string out;
  for (const std::string& s : pairs) out += s + "\n";
  return out;
}

std::vector<std::string> section(const std::string& name, const std::vector<std::string>& body) {
  std::vector<std::string> out{"0", "SECTION", "2", name};
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), {"0", "ENDSEC"});
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kEof{"0", "EOF"};

std::vector<int> gFileErrors;
int recordError(int code) {
  gFileErrors.push_back(code);
  return 0;
}

class KitReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kitStart("/no/such/folder/Adinit.dat"));  // the init file is optional
    kitSelectReading(kitReadDxf);
    ASSERT_TRUE(kitFinishSetUp());
    gFileErrors.clear();
    kitSetErrorHook(recordError);
  }
  void TearDown() override {
    kitCloseDrawing(drawing_);
    kitEnd();
  }
  KitDrawing* load(const std::string& text) {
    kitCloseDrawing(drawing_);
    const auto bytes = bytesOf(text);
    drawing_ = kitLoadDrawingFromMemory(bytes.data(), bytes.size());
    return drawing_;
  }
  KitDrawing* loadFile(const std::string& path) {
    kitCloseDrawing(drawing_);
    drawing_ = kitLoadDrawing(path.c_str());
    return drawing_;
  }
  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = quorvel::test::freshDir("reader") / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // The headers of a block's list.
  static std::vector<const KitEntityHeader*> headers(const KitBlockHeader* block) {
    std::vector<const KitEntityHeader*> out;
    KitEntityList list = kitStartEntityList(block);
    while (const KitEntityHeader* h = kitNextEntity(&list)) out.push_back(h);
    return out;
  }
  static std::vector<std::string> names(const KitBlockHeader* block) {
    std::vector<std::string> out;
    for (const KitEntityHeader* h : headers(block)) out.push_back(h->typeName);
    return out;
  }
  template <class T>
  T dataOf(const KitEntityHeader* h) {
    KitEntityData* data = kitReadEntityData(drawing_, h);
    EXPECT_NE(data, nullptr);
    T out{};
    if (data && data->as<T>()) out = *data->as<T>();
    kitFreeEntityData(data);
    return out;
  }
  KitDrawing* drawing_ = nullptr;
};

TEST_F(KitReader, NeedsASectionStructure) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {dxf(section("ENTITIES", {}) + kEof), true},
      {dxf(std::vector<std::string>{"999", "written by a test"} + section("ENTITIES", {}) + kEof), true},
      {dxf({"0", "section", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}), false},
      {dxf({"0", "LINE", "10", "1.0"}), false},
      {"", false},
      {"AC1016 and then some bytes", false},  // no DWG version: not a drawing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(load(c.text) != nullptr, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(kitLastError(), kitErrNotDxf);
    }
  }
}

TEST_F(KitReader, AFileWithoutItsEndIsReadAndReportedTruncated) {
  const std::string text = dxf(section("ENTITIES", {"0", "LINE", "8", "0", "10", "1", "11", "2"}));
  ASSERT_NE(load(text), nullptr);
  EXPECT_EQ(kitLastError(), kitErrTruncated);
  EXPECT_EQ(names(kitModelSpace(drawing_)), std::vector<std::string>{"LINE"});
  // Trash after the end marker is not read.
  ASSERT_NE(load(dxf(section("ENTITIES", {}) + kEof) + "ignore\nthis\n"), nullptr);
  EXPECT_EQ(kitLastError(), kitErrNone);
}

TEST_F(KitReader, ASectionWithoutItsEndStopsAtTheNextSection) {
  ASSERT_NE(load(dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "0", "SECTION", "2", "BLOCKS", "0",
                      "BLOCK", "8", "0", "2", "B", "0", "ENDBLK", "8", "0", "0", "ENDSEC", "0", "EOF"})),
            nullptr);
  EXPECT_EQ(names(kitModelSpace(drawing_)), std::vector<std::string>{"LINE"});
  ASSERT_NE(kitFindBlockHeader(drawing_, "b"), nullptr);
  EXPECT_EQ(names(kitFindBlockHeader(drawing_, "b")), (std::vector<std::string>{"BLOCK", "ENDBLK"}));
}

TEST_F(KitReader, AMalformedValueEndsOnlyItsEntity) {
  ASSERT_NE(load(dxf(section("ENTITIES", {"0", "LINE", "8", "0", "10", "1.5x", "11", "2", "0", "CIRCLE", "8",
                                          "0", "10", "3", "40", "4"}) +
                     kEof)),
            nullptr);
  EXPECT_EQ(kitLastError(), kitErrBadData);
  EXPECT_EQ(gFileErrors, std::vector<int>{kitFileBadData});
  const auto list = headers(kitModelSpace(drawing_));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(kitReadEntityData(drawing_, list[0]), nullptr);
  EXPECT_EQ(kitLastError(), kitErrBadData);
  EXPECT_DOUBLE_EQ(dataOf<KitCircleData>(list[1]).radius, 4.0);
}

TEST_F(KitReader, BeforeR13TheKitMakesTheSpaces) {
  ASSERT_NE(load(dxf(section("HEADER", {"9", "$ACADVER", "1", "AC1009"}) +
                     section("ENTITIES", {"0", "LINE", "8", "0", "10", "1", "0", "LINE", "8", "0", "67", "1", "10",
                                          "2", "0", "POINT", "8", "0"}) +
                     kEof)),
            nullptr);
  const KitBlockHeader* model = kitModelSpace(drawing_);
  const KitBlockHeader* paper = kitPaperSpace(drawing_);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(model->name, "*MODEL_SPACE");
  EXPECT_EQ(paper->name, "*PAPER_SPACE");
  EXPECT_EQ(kitFindBlockHeader(drawing_, "*Model_Space"), model);
  EXPECT_EQ(names(model), (std::vector<std::string>{"LINE", "POINT"}));
  EXPECT_EQ(names(paper), std::vector<std::string>{"LINE"});
  EXPECT_EQ(kitBlockHeaderByHandle(drawing_, model->handle), model);
  // Entities without handles get distinct ones.
  const auto list = headers(model);
  EXPECT_NE(list[0]->handle, 0u);
  EXPECT_NE(list[0]->handle, list[1]->handle);
}

TEST_F(KitReader, SequencesStayInOrderAndBlocksCarryTheirMarkers) {
  ASSERT_NE(
      load(dxf(section("BLOCKS", {"0", "BLOCK", "8", "0", "2", "B", "70", "2", "10", "5", "20", "6", "0", "LINE", "8",
                                  "0", "0", "ENDBLK", "8", "0"}) +
               section("ENTITIES", {"0", "POLYLINE", "8", "0", "66", "1", "70", "1", "0", "VERTEX", "8", "0", "10",
                                    "1", "0", "VERTEX", "8", "0", "10", "2", "42", "0.5", "0", "SEQEND", "8", "0",
                                    "0", "INSERT", "8", "0", "66", "1", "2", "b", "10", "7", "0", "ATTRIB", "8", "0",
                                    "2", "TAG", "1", "value", "70", "1", "0", "SEQEND", "8", "0"}) +
               kEof)),
      nullptr);
  EXPECT_EQ(names(kitModelSpace(drawing_)),
            (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND", "INSERT", "ATTRIB", "SEQEND"}));
  const KitBlockHeader* block = kitFindBlockHeader(drawing_, "B");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(names(block), (std::vector<std::string>{"BLOCK", "LINE", "ENDBLK"}));
  EXPECT_EQ(block->base, (KitPoint{5, 6, 0}));
  const auto list = headers(kitModelSpace(drawing_));
  EXPECT_EQ(list[0]->type, kitTypePolyline);
  EXPECT_EQ(list[3]->type, kitTypeSeqend);
  EXPECT_DOUBLE_EQ(dataOf<KitVertexData>(list[2]).bulge, 0.5);
  const auto insert = dataOf<KitInsertData>(list[4]);
  EXPECT_EQ(insert.attributesFollow, 1);
  EXPECT_EQ(insert.block, block->handle);  // names match without regard to case
  const auto attrib = dataOf<KitTextData>(list[5]);
  EXPECT_EQ(attrib.tag, "TAG");
  EXPECT_EQ(attrib.attributeFlags, 1);
}

TEST_F(KitReader, CountsAreBoundedByThePairsThatFollow) {
  ASSERT_NE(load(dxf(section("ENTITIES",
                             {"0", "LWPOLYLINE", "8", "0", "90", "2147483647", "10", "1", "20", "2", "42", "0.25",
                              "10", "3", "20", "4", "0", "HATCH", "8", "0", "100", "AcDbHatch", "2", "SOLID", "70",
                              "1", "91", "1000000", "92", "2", "72", "1", "73", "1", "93", "1000000", "10", "0", "20",
                              "0", "42", "1", "10", "5", "20", "0", "97", "0", "92", "1", "93", "2000000000", "72",
                              "1", "10", "0", "20", "0", "11", "1", "21", "1", "72", "2", "10", "0", "20", "0", "40",
                              "2", "50", "0", "51", "90", "73", "1", "97", "0", "75", "0", "0", "SPLINE", "8", "0",
                              "71", "3", "72", "65535", "73", "30000", "40", "0", "10", "1", "20", "2", "30", "3"}) +
                     kEof)),
            nullptr);
  EXPECT_EQ(kitLastError(), kitErrNone);
  const auto list = headers(kitModelSpace(drawing_));
  ASSERT_EQ(list.size(), 3u);
  const auto lw = dataOf<KitLwPolylineData>(list[0]);
  ASSERT_EQ(lw.vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(lw.vertices[0].bulge, 0.25);
  EXPECT_DOUBLE_EQ(lw.vertices[1].y, 4);
  const auto hatch = dataOf<KitHatchData>(list[1]);
  EXPECT_TRUE(hatch.solid);
  ASSERT_EQ(hatch.loops.size(), 2u);
  EXPECT_TRUE(hatch.loops[0].isPolyline());
  ASSERT_EQ(hatch.loops[0].vertices.size(), 2u);
  EXPECT_DOUBLE_EQ(hatch.loops[0].vertices[0].bulge, 1);
  ASSERT_EQ(hatch.loops[1].edges.size(), 2u);
  const auto* arc = std::get_if<KitEdgeArc>(&hatch.loops[1].edges[1]);
  ASSERT_NE(arc, nullptr);
  EXPECT_DOUBLE_EQ(arc->radius, 2);
  EXPECT_NEAR(arc->endAngle, M_PI / 2, 1e-12);
  const auto spline = dataOf<KitSplineData>(list[2]);
  EXPECT_EQ(spline.knots.size(), 1u);
  EXPECT_EQ(spline.controlPoints, (std::vector<KitPoint>{{1, 2, 3}}));
}

// A table's cells have colours of their own (group 62 in its subclass).
TEST_F(KitReader, TheHeaderIsTakenFromTheCommonGroups) {
  ASSERT_NE(load(dxf(section("ENTITIES", {"0", "ACAD_TABLE", "5", "2F", "100", "AcDbEntity", "8", "T", "62", "3",
                                          "100", "AcDbBlockReference", "2", "*T1", "100", "AcDbTable", "62", "5",
                                          "8", "X", "39", "2.5", "210", "0", "220", "0", "230", "-1"}) +
                     kEof)),
            nullptr);
  const KitEntityHeader* h = headers(kitModelSpace(drawing_)).at(0);
  EXPECT_EQ(h->colour, 3);
  EXPECT_EQ(h->layer, "T");
  EXPECT_EQ(h->handle, 0x2Fu);
  EXPECT_DOUBLE_EQ(h->thickness, 2.5);
  EXPECT_EQ(h->extrusion, (KitPoint{0, 0, -1}));
  EXPECT_EQ(h->flags & kitHasOcs, kitHasOcs);
}

TEST_F(KitReader, IntegersWrittenAsRealsAreReadWhenWhole) {
  ASSERT_NE(load(dxf(section("ENTITIES", {"0", "LINE", "8", "0", "62", "3.0", "0", "LINE", "8", "0", "62", "3.5",
                                          "0", "LINE", "8", "0", "62", "3.2e34"}) +
                     kEof)),
            nullptr);
  const auto list = headers(kitModelSpace(drawing_));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->colour, 3);
  EXPECT_EQ(kitReadEntityData(drawing_, list[1]), nullptr);
  EXPECT_EQ(kitReadEntityData(drawing_, list[2]), nullptr);
}

TEST_F(KitReader, ClassBasedEntitiesHaveTheirNumbers) {
  ASSERT_NE(load(dxf(section("CLASSES", {"0", "CLASS", "1", "ACDBDICTIONARYWDFLT", "2", "AcDbDictionaryWithDefault",
                                         "3", "ObjectDBX Classes", "90", "0", "280", "0", "281", "0", "0", "CLASS",
                                         "1", "WIPEOUT", "2", "AcDbWipeout", "3", "WipeOut", "90", "127", "280", "0",
                                         "281", "1"}) +
                     section("ENTITIES", {"0", "WIPEOUT", "8", "0", "0", "LWPOLYLINE", "8", "0", "0", "OLE2FRAME",
                                          "8", "0", "0", "IMAGE", "8", "0", "0", "HATCH", "8", "0"}) +
                     kEof)),
            nullptr);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "LWPOLYLINE"), 36);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "HATCH"), 37);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "IMAGE"), 38);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "OLE2FRAME"), 39);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "WIPEOUT"), 501);
  EXPECT_EQ(kitClassTypeNumber(drawing_, "NOSUCHCLASS"), 0);
  std::vector<int16_t> types;
  for (const KitEntityHeader* h : headers(kitModelSpace(drawing_))) types.push_back(h->type);
  EXPECT_EQ(types, (std::vector<int16_t>{501, 36, 39, 38, 37}));
}

TEST_F(KitReader, TablesIterateWithCountAndNextEntry) {
  ASSERT_NE(load(dxf(section("TABLES",
                             {"0", "TABLE", "2", "LAYER", "70", "2", "0", "LAYER", "2", "0", "62", "7", "6",
                              "CONTINUOUS", "0", "LAYER", "2", "*Active", "62", "-3", "420", "16711680", "370", "25",
                              "0", "ENDTAB", "0", "TABLE", "2", "LTYPE", "0", "LTYPE", "2", "DASHED", "73", "2", "40",
                              "0.75", "49", "0.5", "49", "-0.25", "0", "ENDTAB", "0", "TABLE", "2", "STYLE", "0",
                              "STYLE", "5", "11", "2", "STANDARD", "3", "txt", "41", "0.8", "0", "ENDTAB"}) +
                     kEof)),
            nullptr);
  EXPECT_EQ(kitTableCount(drawing_, kitLayerTable), 2);
  kitRewindTable(drawing_, kitLayerTable);
  const KitLayer* first = kitNextLayer(drawing_);
  const KitLayer* second = kitNextLayer(drawing_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(kitNextLayer(drawing_), nullptr);
  EXPECT_EQ(first->name, "0");
  EXPECT_EQ(second->colour, -3);
  EXPECT_EQ(second->trueColour, 0xFF0000);
  EXPECT_EQ(second->lineweight, 25);
  EXPECT_EQ(kitFindLayer(drawing_, "*ACTIVE"), second);
  kitRewindTable(drawing_, kitLineTypeTable);
  const KitLineType* dashed = kitNextLineType(drawing_);
  ASSERT_NE(dashed, nullptr);
  EXPECT_EQ(dashed->elements, (std::vector<double>{0.5, -0.25}));
  EXPECT_EQ(kitTableCount(drawing_, kitStyleTable), 1);
  const KitTextStyle* style = kitTextStyleByHandle(drawing_, 0x11);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->font, "txt");
}

TEST_F(KitReader, TextsDecodeByCodePage) {
  struct Case {
    std::string version, codePage, bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"AC1015", "ANSI_1251", "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
      {"AC1015", "ANSI_932", "\x93\xfa\x96\x7b\x8c\xea", u"\u65e5\u672c\u8a9e"},
      {"AC1015", "ANSI_1252", "Gr\xfc\xdf" "e \\U+03B1\\U+03b2 \\u+03B3", u"Gr\u00fc\u00dfe \u03b1\u03b2 \\u+03B3"},
      {"AC1021", "ANSI_1252", "Gr\xc3\xbc\xc3\x9f" "e", u"Gr\u00fc\u00dfe"},  // UTF-8 from 2007 on
      {"AC1015", "ANSI_1252", "a^Jb^ c^@", std::u16string(u"a\nb^c")},
      // The lowest code page number taken, and the one below it (read as 1252).
      {"AC1015", "DOS437", "\xfc", u"\u207f"},
      {"AC1015", "DOS436", "\xfc", u"\u00fc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage + " " + c.bytes);
    ASSERT_NE(load(dxf(section("HEADER", {"9", "$ACADVER", "1", c.version, "9", "$DWGCODEPAGE", "3", c.codePage}) +
                       section("ENTITIES", {"0", "TEXT", "8", "0", "1", c.bytes}) + kEof)),
              nullptr);
    const auto text = dataOf<KitTextData>(headers(kitModelSpace(drawing_)).at(0));
    EXPECT_EQ(kitDecodeText(drawing_, text.text), c.text);
  }
}

TEST_F(KitReader, CorpusTextsDecode) {
  const fs::path root = quorvel::test::corpusDir() / "dxf";
  if (!fs::exists(root)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  ASSERT_NE(loadFile((root / "ezdxf/integration_tests__data__ASCII_R12.dxf").string()), nullptr);
  std::vector<std::u16string> layers;
  kitRewindTable(drawing_, kitLayerTable);
  while (const KitLayer* l = kitNextLayer(drawing_)) layers.push_back(kitDecodeText(drawing_, l->name));
  EXPECT_NE(std::find(layers.begin(), layers.end(), u"\u039b\u0391\u0393\u0395\u03a1\u00c4\u00dc\u00d6"),
            layers.end());

  ASSERT_NE(loadFile((root / "ezdxf/examples_dxf__caret_encoding.dxf").string()), nullptr);
  std::vector<std::u16string> texts;
  for (const KitEntityHeader* h : headers(kitModelSpace(drawing_)))
    if (h->type == kitTypeMtext) texts.push_back(kitDecodeText(drawing_, dataOf<KitMtextData>(h).text));
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"J: abc\ndef"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"a: abc^adef"), texts.end());
}

TEST_F(KitReader, ImagesNameTheirDefinitions) {
  const fs::path file = quorvel::test::corpusDir() / "dxf/ezdxf/examples_dxf__image__images.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  ASSERT_NE(loadFile(file.string()), nullptr);
  int images = 0;
  for (const KitEntityHeader* h : headers(kitModelSpace(drawing_))) {
    if (h->type != kitClassTypeNumber(drawing_, "IMAGE")) continue;
    ++images;
    const KitImageDef* def = kitImageDefByHandle(drawing_, dataOf<KitImageData>(h).imageDef);
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(def->fileName.empty());
    EXPECT_GT(def->pixelsU, 0);
  }
  EXPECT_GT(images, 0);
}

// The same drawing in ASCII and binary gives the same records.
TEST_F(KitReader, AsciiAndBinaryGiveIdenticalRecords) {
  const fs::path root = quorvel::test::corpusDir() / "dxf";
  if (!fs::exists(root)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  struct Case {
    const char* file;
    bool binary;     // the corpus file is the binary one
    bool wideCodes;  // for an ASCII file: the binary with two-byte codes
  };
  const Case cases[] = {
      {"librecad-history/screw2012ascii.DXF", false, true},
      {"acadsharp-samples/sample_AC1009_ascii.dxf", false, false},
      {"libredwg-test-data/example_r14.dxf", false, true},
      {"libredwg-test-data/example_2018.binary.dxf", true, false},
      {"ezdxf/integration_tests__data__bin_dxf_r13.dxf", true, false},
      {"ezdxf/integration_tests__data__bin_dxf_r2000.dxf", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto original = readFile((root / c.file).string());
    ASSERT_FALSE(original.empty());
    const auto other = c.binary ? binaryToAscii(original) : asciiToBinary(original, c.wideCodes);
    ASSERT_NE(load(std::string(original.begin(), original.end())), nullptr);
    EXPECT_EQ(kitIsBinary(drawing_), c.binary);
    const auto first = dumpDrawing(drawing_);
    ASSERT_NE(load(std::string(other.begin(), other.end())), nullptr);
    EXPECT_EQ(kitIsBinary(drawing_), !c.binary);
    const auto second = dumpDrawing(drawing_);
    EXPECT_GT(first.size(), 5u);
    EXPECT_EQ(first, second);
  }
}

// One drawing saved as R12, R14 and 2018: what the older version can hold is
// the same in the newer one. (The 2018 file was saved after some entities
// were deleted: its curves are among those of R14.)
TEST_F(KitReader, VersionsOfOneDrawingHoldTheSameContent) {
  const fs::path root = quorvel::test::corpusDir() / "dxf/libredwg-test-data";
  if (!fs::exists(root)) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  // The model space's entities of the given types, geometry only, to the
  // digits that every version keeps.
  auto content = [&](const char* file, const std::vector<int16_t>& types) {
    std::vector<std::string> out;
    if (!loadFile((root / file).string())) return out;
    for (const KitEntityHeader* h : headers(kitModelSpace(drawing_))) {
      if (std::find(types.begin(), types.end(), h->type) == types.end()) continue;
      KitEntityData* data = kitReadEntityData(drawing_, h);
      KitEntityHeader plain;
      plain.typeName = h->typeName;
      plain.type = h->type;
      out.push_back(dumpEntity(plain, *data, false, 9));
      kitFreeEntityData(data);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<int16_t> r12Types{kitTypeArc, kitTypeCircle, kitTypePoint, kitTypeSolid, kitType3dFace};
  const auto r12 = content("example_r12.dxf", r12Types);
  EXPECT_GE(r12.size(), 6u);
  EXPECT_EQ(content("example_r14.dxf", r12Types), r12);

  const std::vector<int16_t> curves{kitTypeArc, kitTypeEllipse, kitTypeRay, kitTypeXline};
  const auto r14 = content("example_r14.dxf", curves);
  const auto r2018 = content("example_2018.binary.dxf", curves);
  EXPECT_GE(r2018.size(), 4u);
  for (const std::string& line : r2018) EXPECT_NE(std::find(r14.begin(), r14.end(), line), r14.end()) << line;
}

// A damaged file is refused with a read error, or opens with what it holds
// and one note of the damage: none opens empty as though it were whole.
TEST_F(KitReader, DamagedFilesAreRefusedOrOpenWithWhatTheyHold) {
  const std::vector<std::string> line{"0", "LINE", "8", "0", "10", "1", "11", "2"};
  struct Case {
    const char* what;
    std::string text;
    int error;
    bool opens;
  } cases[] = {
      {"cut in the header", dxf(section("HEADER", {"9", "$ACADVER", "1", "AC1009"})), kitErrTruncated, false},
      {"cut before its first entity", dxf(std::vector<std::string>{"0", "SECTION", "2", "ENTITIES"}), kitErrTruncated, false},
      {"cut after an entity", dxf(section("ENTITIES", line)), kitErrTruncated, true},
      {"garbled pairs and no entity", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n10\n", kitErrBadData, false},
      {"garbled after an entity", dxf(std::vector<std::string>{"0", "SECTION", "2", "ENTITIES"} + line) + "xx\nyy\n",
       kitErrBadData, true},
      {"garbled pairs, then its end", "0\nSECTION\n2\nHEADER\nxx\n1\n0\nENDSEC\n0\nEOF\n", kitErrBadData, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gFileErrors.clear();
    EXPECT_EQ(load(c.text) != nullptr, c.opens);
    EXPECT_EQ(kitLastError(), c.error);
    if (c.opens) {
      EXPECT_EQ(names(kitModelSpace(drawing_)), std::vector<std::string>{"LINE"});
      EXPECT_EQ(gFileErrors.size(), 1u) << "one note of the damage";
    }
  }
}

TEST_F(KitReader, FuzzCrashersAreRefusedOrOpenWithTheirEntities) {
  const auto files = corpusDxfFiles(true);
  if (files.empty()) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  int refused = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    KitDrawing* d = loadFile(file);
    EXPECT_NE(kitLastError(), kitErrNone);
    if (!d) {
      ++refused;
      continue;
    }
    EXPECT_FALSE(headers(kitModelSpace(d)).empty() && headers(kitPaperSpace(d)).empty()) << "opened empty";
    dumpDrawing(d);  // every record can be read or refused
  }
  EXPECT_GT(refused, 0);
}

// Every public DXF cut at ten offsets: refused with a read error, or opened
// with the entities before the cut (the whole drawing's first ones) and one
// note of the damage.
TEST_F(KitReader, TruncatedCorpusFilesAreRefusedOrOpenWithTheEntitiesBeforeTheCut) {
  const auto files = corpusDxfFiles(false);
  if (files.empty()) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  int refused = 0, opened = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    KitDrawing* whole = kitLoadDrawingFromMemory(bytes.data(), bytes.size());
    if (!whole) continue;  // the damaged files of the corpus are the fuzz test's
    const std::vector<std::string> all = names(kitModelSpace(whole));
    kitCloseDrawing(whole);
    for (int k = 1; k <= 10; ++k) {
      const size_t cut = bytes.size() * static_cast<size_t>(k) / 11;
      SCOPED_TRACE(file + " cut at " + std::to_string(cut));
      gFileErrors.clear();
      kitCloseDrawing(drawing_);
      drawing_ = kitLoadDrawingFromMemory(bytes.data(), cut);
      const int error = kitLastError();
      if (!drawing_) {
        EXPECT_TRUE(error == kitErrTruncated || error == kitErrBadData || error == kitErrNotDxf) << error;
        ++refused;
        continue;
      }
      ++opened;
      if (error == kitErrNone) {
        // Cut in what follows the end marker: the drawing is whole.
        EXPECT_EQ(names(kitModelSpace(drawing_)), all);
        continue;
      }
      EXPECT_TRUE(error == kitErrTruncated || error == kitErrBadData) << error;
      EXPECT_EQ(gFileErrors.size(), 1u) << "one note of the damage";
      const std::vector<std::string> held = names(kitModelSpace(drawing_));
      EXPECT_FALSE(held.empty() && headers(kitPaperSpace(drawing_)).empty()) << "opened empty";
      // The entities held are the drawing's first ones; the last may be cut.
      EXPECT_LE(held.size(), all.size());
      for (size_t i = 0; i + 1 < held.size() && i < all.size(); ++i)
        if (held[i] != all[i]) {
          ADD_FAILURE() << "entity " << i << " is " << held[i] << ", the whole drawing's " << all[i];
          break;
        }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(opened, 0);
}

TEST_F(KitReader, DwgFilesBeforeR13AreRefusedWithAKitError) {
  const std::string path = writeFile("drawing.dwg", bytesOf(std::string("AC1009") + std::string(100, '\0')));
  EXPECT_EQ(loadFile(path), nullptr);
  EXPECT_EQ(kitLastError(), kitErrDwg);
  EXPECT_STREQ(kitLastErrorText(), "DWG version AC1009 is not supported; save the drawing as DXF");
  EXPECT_EQ(loadFile(path + ".missing"), nullptr);
  EXPECT_EQ(kitLastError(), kitErrCannotOpen);
  EXPECT_EQ(gFileErrors, std::vector<int>{kitFileRead});
}

// A file that turns out shorter than its length: reads stop before its last
// 16 bytes ("0 ENDSEC 0 EOF").
// The kit reads the file from its start, so the bytes read so far are the
// position.
uint64_t gShortReadAt = 0;
uint32_t shortRead(void* buffer, uint32_t size, uint32_t count, KitFileRecord* file) {
  const KitFileHooks standard = kitStandardFileHooks();
  const uint32_t length = standard.length(file);
  const uint64_t left = length < 16 + gShortReadAt ? 0 : length - 16 - gShortReadAt;
  const uint32_t whole = static_cast<uint32_t>(std::min<uint64_t>(count, left / size));
  const uint32_t got = whole ? standard.read(buffer, size, whole, file) : 0;
  gShortReadAt += uint64_t{got} * size;
  return got;
}

TEST_F(KitReader, ReadsThroughTheFileHooksAndReportsAShortFile) {
  const std::string path = writeFile(
      "short.dxf", bytesOf(dxf(section("ENTITIES", {"0", "LINE", "8", "0", "10", "1", "0", "POINT", "8", "0"}) + kEof)));
  KitFileHooks hooks = kitStandardFileHooks();
  hooks.read = shortRead;
  gShortReadAt = 0;
  kitSetFileHooks(hooks);
  ASSERT_NE(loadFile(path), nullptr);
  EXPECT_EQ(kitLastError(), kitErrTruncated);
  EXPECT_EQ(gFileErrors.front(), kitFileRead);
  // The point's last line lost its line end to the cut: its value may be
  // cut too, so the point is not taken as whole.
  EXPECT_EQ(names(kitModelSpace(drawing_)), (std::vector<std::string>{"LINE"}));
}

TEST_F(KitReader, PathsHoldAtMost512Bytes) {
  const std::string longest = "/" + std::string(511, 'a');
  EXPECT_EQ(loadFile(longest), nullptr);
  EXPECT_EQ(kitLastError(), kitErrCannotOpen);
  EXPECT_EQ(loadFile(longest + "a"), nullptr);
  EXPECT_EQ(kitLastError(), kitErrBadFileName);
  EXPECT_TRUE(kitStart(longest.c_str()));
  EXPECT_FALSE(kitStart((longest + "a").c_str()));
}

std::vector<int> gPercents;
bool recordPercent(int percent) {
  gPercents.push_back(percent);
  return true;
}
bool stopAtHalf(int percent) { return percent < 50; }

TEST_F(KitReader, ReportsProgressAndStopsWhenAsked) {
  std::vector<std::string> body;
  for (int i = 0; i < 2000; ++i) body.insert(body.end(), {"0", "POINT", "8", "0", "10", std::to_string(i)});
  const std::string path = writeFile("points.dxf", bytesOf(dxf(section("ENTITIES", body) + kEof)));
  gPercents.clear();
  kitSetLoadProgressHook(recordPercent);
  ASSERT_NE(loadFile(path), nullptr);
  ASSERT_GT(gPercents.size(), 10u);
  EXPECT_TRUE(std::is_sorted(gPercents.begin(), gPercents.end()));
  EXPECT_EQ(gPercents.back(), 100);
  kitSetLoadProgressHook(stopAtHalf);
  EXPECT_EQ(loadFile(path), nullptr);
  EXPECT_EQ(kitLastError(), kitErrStopped);
  // Reading the file's bytes reports too, and can be stopped as well.
  kitSetLoadProgressHook(nullptr);
  gPercents.clear();
  kitSetReadProgressHook(recordPercent);
  ASSERT_NE(loadFile(path), nullptr);
  ASSERT_FALSE(gPercents.empty());
  EXPECT_EQ(gPercents.back(), 100);
  kitSetReadProgressHook(stopAtHalf);
  EXPECT_EQ(loadFile(path), nullptr);
  EXPECT_EQ(kitLastError(), kitErrStopped);
}

bool giveHandle(uint8_t handle[8]) {
  static const uint8_t kHandle[8] = {0, 0, 0, 0, 0, 0, 0x12, 0x34};
  std::copy(kHandle, kHandle + 8, handle);
  return true;
}

TEST_F(KitReader, TheHandleHookNamesEntitiesWithoutHandles) {
  kitSetHandleHook(giveHandle);
  ASSERT_NE(load(dxf(section("ENTITIES", {"0", "LINE", "8", "0", "0", "LINE", "5", "2A", "8", "0"}) + kEof)), nullptr);
  const auto list = headers(kitModelSpace(drawing_));
  EXPECT_EQ(list[0]->handle, 0x1234u);
  EXPECT_EQ(list[1]->handle, 0x2Au);
}

}  // namespace
