// The DWG reader on the drawings of the corpus: the records of a DWG equal
// those of the DXF of the same drawing and version, and the entities of the
// per-entity drawings carry the values their property dumps give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/opendwg/kit.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDwg = quorvel::test::corpusDir() / "dwg" / "libredwg-test-data";
const fs::path kDxf = quorvel::test::corpusDir() / "dxf" / "libredwg-test-data";

// The destructor runs kitEnd also when a fatal ASSERT_ returns from a test early. The tests
// declare it after their skip check, so a skipped test does not start the kit.
struct Kit {
  Kit() { kitStart("Adinit.dat"); }
  ~Kit() { kitEnd(); }
};

// Gives the caller a drawing to close with kitCloseDrawing, or null, which the tests check before
// they use it. The temporary string lives until the call has returned, so c_str() stays valid for
// it.
KitDrawing* load(const fs::path& path) { return kitLoadDrawing(path.string().c_str()); }

std::string upper(std::string s) {
  // toupper takes the value of an unsigned char or EOF; a plain char of 0x80 and above can be
  // negative, so it is cast first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One record, compared field by field: names, numbers, and coordinates with
// a relative tolerance.
struct Record {
  // Used to begin the message of a differing record, not to match or compare it, since an entity's
  // index shifts when an earlier one is missing.
  std::string key;               // where it is: block, index
  // Position matters: 0 type, 1 handle in hex, 2 layer, 3 line type, 4 colour, and from 5 on what
  // the type adds. differences() matches records by names[1], and the expected lines of the tests
  // quote these positions ("name 0", "name 2", "name 5").
  std::vector<std::string> names;
  // Unlabelled values in the order recordOf() appends them. Changing that order changes the
  // "number k" positions in the messages, but both sides go through the same function and stay
  // comparable.
  std::vector<double> numbers;
};

// A text as the importer sees it, in UTF-8.
std::string decoded(const KitDrawing* d, const std::string& text) {
  std::string out;
  for (char16_t c : kitDecodeText(d, text)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes of UTF-8; the shift binds tighter than the or. 0xE9 gives 0xC0 | 3 = 0xC3 and
      // 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes of UTF-8, the third in the next line. 0x20AC gives 0xE0 | 2 = 0xE2, then 0x80
      // | 2 = 0x82, then 0x80 | 0x2C = 0xAC.
      out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void add(Record& r, const KitPoint& p) { r.numbers.insert(r.numbers.end(), {p.x, p.y, p.z}); }

// Flattens an entity to plain names and numbers, so that differences() needs no knowledge of
// types. as<T>() gives null unless the entity holds that data, so a type without a branch here
// keeps just the five common names and no numbers: ARC_DIMENSION 399 in kExampleR14 shows it with
// "0 numbers" against the 7 of an insert (three of the point, three scales, one rotation).
Record recordOf(const KitDrawing* drawing, const std::string& where, const KitEntity& e) {
  Record r;
  r.key = where;
  char handle[32];
  // Upper-case hex without leading zeros, the form in which differences() pairs the records and
  // the expected lines write them. 64 bits take at most 16 digits, so the buffer is wide enough.
  std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(e.handle));
  // Layer and line type are folded to upper case, as block names are further down, so that a
  // difference of case alone is not reported. Texts and tags below keep their case.
  r.names = {e.typeName, handle, upper(e.layer), upper(e.lineType), std::to_string(e.colour)};
  const KitEntityData& d = e.data;
  if (auto* v = d.as<KitLineData>()) add(r, v->start), add(r, v->end);
  if (auto* v = d.as<KitPointData>()) add(r, v->position);
  if (auto* v = d.as<KitRayData>()) add(r, v->base), add(r, v->direction);
  if (auto* v = d.as<KitCircleData>()) add(r, v->centre), r.numbers.push_back(v->radius);
  if (auto* v = d.as<KitArcData>())
    add(r, v->centre), r.numbers.insert(r.numbers.end(), {v->radius, v->startAngle, v->endAngle});
  if (auto* v = d.as<KitEllipseData>())
    add(r, v->centre), add(r, v->majorAxis), r.numbers.insert(r.numbers.end(), {v->ratio, v->startParameter, v->endParameter});
  if (auto* v = d.as<KitCornersData>())
    for (const KitPoint& c : v->corners) add(r, c);
  if (auto* v = d.as<KitTextData>()) {
    add(r, v->insertion), r.numbers.insert(r.numbers.end(), {v->height, v->rotation});
    r.names.push_back(decoded(drawing, v->text));
    r.names.push_back(v->tag);
  }
  if (auto* v = d.as<KitMtextData>()) add(r, v->insertion), r.numbers.push_back(v->height), r.names.push_back(decoded(drawing, v->text));
  if (auto* v = d.as<KitInsertData>()) {
    add(r, v->insertion), r.numbers.insert(r.numbers.end(), {v->scaleX, v->scaleY, v->scaleZ, v->rotation});
    r.names.push_back(upper(v->blockName));
  }
  if (auto* v = d.as<KitVertexData>()) add(r, v->location), r.numbers.push_back(v->bulge);
  if (auto* v = d.as<KitPolylineData>()) r.numbers.push_back(v->flags & ~0);
  // One number for the flags and three for each vertex: four vertices give 13 numbers, and "number
  // 5" in a message is the y of the second vertex, (5 - 1) / 3 = 1 with remainder 1.
  if (auto* v = d.as<KitLwPolylineData>()) {
    r.numbers.push_back(v->flags);
    for (const KitLwVertex& w : v->vertices) r.numbers.insert(r.numbers.end(), {w.x, w.y, w.bulge});
  }
  if (auto* v = d.as<KitDimensionData>()) add(r, v->definitionPoint), r.names.push_back(upper(v->blockName));
  // Knots come before control points. Fit points and degree are not part of the record, so two
  // splines that differ in these alone compare equal here; the property dump test looks at them.
  if (auto* v = d.as<KitSplineData>()) {
    for (double k : v->knots) r.numbers.push_back(k);
    for (const KitPoint& c : v->controlPoints) add(r, c);
  }
  if (auto* v = d.as<KitLeaderData>())
    for (const KitPoint& c : v->vertices) add(r, c);
  // Of a hatch the pattern name and the number of loops are compared, not the loops' geometry.
  if (auto* v = d.as<KitHatchData>()) {
    r.names.push_back(v->patternName);
    r.numbers.push_back(static_cast<double>(v->loops.size()));
  }
  return r;
}

// Groups the records by block name in upper case. A block enters the map with its first entity, so
// one without entities is not in the result and differences() does not report it as missing on
// either side. Blocks whose names differ in case alone would share one list.
std::map<std::string, std::vector<Record>> recordsOf(KitDrawing* d) {
  std::map<std::string, std::vector<Record>> out;
  // The calls for the next entry take just the drawing, so the place in the table is kept between
  // calls. The rewind lets the same drawing be walked again, as the 2018 test does when it counts
  // the records first and compares them afterwards.
  kitRewindTable(d, kitBlockTable);
  while (const KitBlockHeader* b = kitNextBlockHeader(d)) {
    const std::string name = upper(b->name);
    for (size_t i = 0; i < b->entities.size(); ++i)
      out[name].push_back(recordOf(d, name + " #" + std::to_string(i), *static_cast<const KitEntity*>(b->entities[i])));
  }
  return out;
}

// The tolerance is relative above 1 and absolute below: 1e-9 for values up to 1, 1e-3 for values
// around 1e6. A NaN on either side makes the comparison false, so it counts as a difference.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Gives one line for each difference, in a fixed order the expected lists rely on: first the
// blocks that only the second drawing has, then the first drawing's blocks by name, within a block
// the records in entity order, then what only the second has. "DWG" and "DXF" in the lines mean
// first and second argument, whatever files were loaded.
std::vector<std::string> differences(KitDrawing* dwg, KitDrawing* dxf) {
  std::vector<std::string> out;
  auto a = recordsOf(dwg), b = recordsOf(dxf);
  for (const auto& [block, records] : b)
    if (!a.count(block)) out.push_back("block only in the DXF: " + block);
  for (const auto& [block, records] : a) {
    auto it = b.find(block);
    if (it == b.end()) {
      out.push_back("block only in the DWG: " + block);
      continue;
    }
    std::map<std::string, const Record*> theirs;
    std::vector<std::string> mine, order;
    // Matching goes by handle, so one missing entity does not make all later ones differ. If a
    // handle repeats, emplace keeps its first record, while order takes every one. The pointers
    // stay valid because b is not changed after this.
    for (const Record& y : it->second) theirs.emplace(y.names[1], &y), order.push_back(y.names[1]);
    for (const Record& x : records) {
      mine.push_back(x.names[1]);
      auto found = theirs.find(x.names[1]);
      if (found == theirs.end()) {
        out.push_back(block + ": only in the DWG: " + x.names[0] + " " + x.names[1]);
        continue;
      }
      const Record& y = *found->second;
      // What has been matched is taken out: the rest of the map at the end is what the DXF alone
      // has, and a second DWG record with the same handle is reported as only in the DWG.
      theirs.erase(found);
      std::string diff;
      // Runs to the longer of the two lists and shows "-" for a name one side lacks, as in "name 5
      // '-' / '*X15'" where a dimension stands against an insert.
      for (size_t k = 0; k < std::max(x.names.size(), y.names.size()); ++k) {
        std::string p = k < x.names.size() ? x.names[k] : "-", q = k < y.names.size() ? y.names[k] : "-";
        if (p != q) diff += " name " + std::to_string(k) + " '" + p + "' / '" + q + "'";
      }
      // With different counts the positions no longer correspond, so the counts are reported and
      // the values are not compared.
      if (x.numbers.size() != y.numbers.size()) {
        diff += " " + std::to_string(x.numbers.size()) + " numbers / " + std::to_string(y.numbers.size());
      } else {
        for (size_t k = 0; k < x.numbers.size(); ++k)
          if (!near(x.numbers[k], y.numbers[k]))
            diff += " number " + std::to_string(k) + " " + std::to_string(x.numbers[k]) + " / " +
                    std::to_string(y.numbers[k]);
      }
      if (!diff.empty()) out.push_back(x.key + " " + x.names[0] + " " + x.names[1] + ":" + diff);
    }
    for (const auto& [handle, y] : theirs) out.push_back(block + ": only in the DXF: " + y->names[0] + " " + handle);
    // The order is judged when every DXF record was matched and the counts agree. With a record
    // missing or added the lists differ anyway, and that has its own line above.
    if (theirs.empty() && mine.size() == order.size() && mine != order) out.push_back(block + ": another order");
  }
  return out;
}

// What the DXF of example_r14 gives otherwise, and why: its writer names the
// model space block "*U" (the kit then makes a *MODEL_SPACE without BLOCK and
// ENDBLK) and leaves out the second paper space; it turns the entities R14
// has no DXF form for into inserts of anonymous blocks (*X15, *T14) or proxy
// entities, and drops the light. The table is read as the insert of its
// block in both: only its name differs. The second spline is kept by its fit points
// with a fit tolerance: the DXF holds the approximating curve of the program
// that wrote it.
const std::vector<std::string> kExampleR14 = {
    "block only in the DXF: *U",
    "block only in the DXF: *X15",
    "*MODEL_SPACE: only in the DWG: BLOCK 20",
    "*MODEL_SPACE #48 ARC_DIMENSION 399: name 0 'ARC_DIMENSION' / 'INSERT' name 5 '-' / '*X15' 0 numbers / 7",
    "*MODEL_SPACE #78 ACAD_TABLE 4F2: name 0 'ACAD_TABLE' / 'INSERT'",
    "*MODEL_SPACE #79 MULTILEADER 640: name 0 'MULTILEADER' / 'ACAD_PROXY_ENTITY'",
    "*MODEL_SPACE: only in the DWG: LIGHT 75E",
    "*MODEL_SPACE #87 SPLINE 894",
    "*MODEL_SPACE: only in the DWG: ENDBLK 21",
    "block only in the DWG: *PAPER_SPACE0",
};

TEST(DwgCorpus, RecordsEqualThoseOfTheDxfOfTheSameDrawing) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  for (const auto& [dwgName, dxfName, expected] :
       {std::tuple{"example_r14.dwg", "example_r14.dxf", kExampleR14},
        std::tuple{"sample_2000.dwg", "sample_2000.dxf", std::vector<std::string>{}},
        std::tuple{"2007__Arc.dwg", "2007__Arc.dxf", std::vector<std::string>{}},
        std::tuple{"2007__Polyline.dwg", "2007__Polyline.dxf", std::vector<std::string>{}}}) {
    SCOPED_TRACE(dwgName);
    KitDrawing* dwg = load(kDwg / dwgName);
    ASSERT_NE(dwg, nullptr) << kitLastErrorText();
    // Asked before the DXF is loaded, so the error state belongs to the DWG: a drawing may load
    // and still leave an error behind, which this rules out.
    EXPECT_EQ(kitLastError(), kitErrNone) << kitLastErrorText();
    KitDrawing* dxf = load(kDxf / dxfName);
    ASSERT_NE(dxf, nullptr) << kitLastErrorText();
    EXPECT_EQ(kitAcadVersion(dwg), kitAcadVersion(dxf));
    EXPECT_EQ(kitCodePage(dwg), kitCodePage(dxf));
    std::vector<std::string> diffs = differences(dwg, dxf);
    // The spline's difference is its numbers: only its line is compared.
    for (std::string& d : diffs)
      if (d.rfind("*MODEL_SPACE #87 SPLINE 894", 0) == 0) d = "*MODEL_SPACE #87 SPLINE 894";
    // Compares whole lists including their order, so a difference that disappears fails the test
    // as much as a new one.
    EXPECT_EQ(diffs, expected);
    EXPECT_TRUE(kitLoadMessages(dwg).empty());
    kitCloseDrawing(dwg);
    kitCloseDrawing(dxf);
  }
}

// The DXF of example_2018 was saved after entities had been deleted: each
// of its records is in the DWG, equal, in the same block.
TEST(DwgCorpus, RecordsOfThe2018DxfEqualThoseOfTheDwg) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  KitDrawing* dwg = load(kDwg / "example_2018.dwg");
  ASSERT_NE(dwg, nullptr) << kitLastErrorText();
  KitDrawing* dxf = load(kDxf / "example_2018.binary.dxf");
  ASSERT_NE(dxf, nullptr) << kitLastErrorText();
  EXPECT_EQ(kitAcadVersion(dwg), kitAcadVersion(dxf));
  size_t records = 0;
  // Counts the records first: a DXF read as empty would lack everything, its differences would all
  // be "only in the DWG", and the filter below would let the test pass on nothing.
  for (const auto& [block, list] : recordsOf(dxf)) records += list.size();
  EXPECT_GE(records, 20u);
  // Keeps every difference but the lines about blocks and entities the DWG alone has. Changed
  // values, another order and records that only the DXF has still fail.
  std::vector<std::string> diffs;
  for (const std::string& d : differences(dwg, dxf))
    if (d.find("only in the DWG") == std::string::npos) diffs.push_back(d);
  EXPECT_EQ(diffs, std::vector<std::string>{});
  kitCloseDrawing(dwg);
  kitCloseDrawing(dxf);
}

// One drawing saved as 2000, 2004, 2007, 2010, 2013 and 2018: every later file
// gives the entities of the 2000 one, in the same blocks and order.
TEST(DwgCorpus, LaterVersionsGiveTheEntitiesOf2000) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  // Stays open through the whole loop, because every later version is compared with it; it is
  // closed after the last one.
  KitDrawing* r2000 = load(kDwg / "example_2000.dwg");
  ASSERT_NE(r2000, nullptr) << kitLastErrorText();
  for (const char* name :
       {"example_2004.dwg", "example_2007.dwg", "example_2010.dwg", "example_2013.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(name);
    KitDrawing* later = load(kDwg / name);
    ASSERT_NE(later, nullptr) << kitLastErrorText();
    EXPECT_EQ(kitLastError(), kitErrNone) << kitLastErrorText();
    // From 2007 on the file names the system lights' layer as hidden.
    std::vector<std::string> expected;
    // Name 2 of a record is its layer. The 2004 file still agrees with 2000 fully, so its list
    // stays empty.
    if (std::string(name) != "example_2004.dwg")
      expected = {"*MODEL_SPACE #86 LIGHT 75E: name 2 '*ADSK_SYSTEM_LIGHTS' / 'ADSK_SYSTEM_LIGHTS'"};
    // The later file takes the DWG's place and the 2000 one the DXF's: in a failure message "only
    // in the DXF" means only in the 2000 file.
    EXPECT_EQ(differences(later, r2000), expected);
    EXPECT_TRUE(kitLoadMessages(later).empty());
    // The header variables: the files were saved apart, their extents differ
    // only in z.
    EXPECT_EQ(kitLtScale(later), kitLtScale(r2000));
    // One side is made a std::string so that the characters are compared, also where the function
    // hands out plain character pointers.
    EXPECT_EQ(std::string(kitHeaderText(later, "$TEXTSIZE")), kitHeaderText(r2000, "$TEXTSIZE"));
    // Index 0 is the later file, 1 the 2000 one.
    KitPoint lo[2], hi[2];
    ASSERT_TRUE(kitExtents(later, &lo[0], &hi[0]));
    ASSERT_TRUE(kitExtents(r2000, &lo[1], &hi[1]));
    EXPECT_TRUE(near(lo[0].x, lo[1].x) && near(lo[0].y, lo[1].y) && near(hi[0].x, hi[1].x) && near(hi[0].y, hi[1].y));
    kitCloseDrawing(later);
  }
  kitCloseDrawing(r2000);
}

// The R13 form of the example: every entity reads, among them the closed
// POLYLINE that R14 keeps as a lightweight polyline, with six reactors and
// less data than their handles take; its vertices are the lightweight one's.
TEST(DwgCorpus, R13EntitiesWithManyReactorsRead) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  KitDrawing* r13 = load(kDwg / "example_r13.dwg");
  ASSERT_NE(r13, nullptr) << kitLastErrorText();
  EXPECT_EQ(kitLastError(), kitErrNone) << kitLastErrorText();
  // The streamed text is evaluated only when the check fails, that is when there is a message, so
  // front() is not called on an empty list.
  EXPECT_TRUE(kitLoadMessages(r13).empty()) << kitLoadMessages(r13).front();
  KitDrawing* r14 = load(kDwg / "example_r14.dwg");
  ASSERT_NE(r14, nullptr) << kitLastErrorText();
  // Finds an entity of the model space by its handle. On success it writes the index to *at and
  // returns the space, which the caller needs to reach the entities that follow; otherwise it
  // returns null and leaves *at alone, also when there is no model space.
  const auto find = [](KitDrawing* d, KitHandle handle, size_t* at) -> const KitBlockHeader* {
    const KitBlockHeader* space = kitModelSpace(d);
    for (size_t i = 0; space && i < space->entities.size(); ++i)
      if (space->entities[i]->handle == handle) return *at = i, space;
    return nullptr;
  };
  size_t i = 0, j = 0;
  // The same handle is looked up in both files; what it names is a POLYLINE in the R13 file and a
  // lightweight polyline in the R14 one, so the data types asked for below differ.
  const KitBlockHeader* a = find(r13, 0x419, &i);
  const KitBlockHeader* b = find(r14, 0x419, &j);
  ASSERT_TRUE(a && b);
  const KitEntity* polyline = a->entities[i];
  ASSERT_TRUE(polyline->readable);
  const KitPolylineData* p = polyline->data.as<KitPolylineData>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags & 1, 1);  // closed
  const KitLwPolylineData* lw = b->entities[j]->data.as<KitLwPolylineData>();
  ASSERT_NE(lw, nullptr);
  std::vector<const KitVertexData*> vertices;
  // The vertices of a POLYLINE are entities of their own that follow it in the block. The walk
  // starts behind the polyline and ends at the first entity of another type or at the end of the
  // block.
  for (size_t k = i + 1; k < a->entities.size() && a->entities[k]->type == kitTypeVertex; ++k)
    vertices.push_back(a->entities[k]->data.as<KitVertexData>());
  ASSERT_EQ(vertices.size(), lw->vertices.size());
  // Two empty lists would be equal in size and leave the loop below nothing to check.
  ASSERT_FALSE(vertices.empty());
  for (size_t k = 0; k < vertices.size(); ++k) {
    ASSERT_NE(vertices[k], nullptr);
    EXPECT_TRUE(near(vertices[k]->location.x, lw->vertices[k].x) && near(vertices[k]->location.y, lw->vertices[k].y))
        << k;
  }
  kitCloseDrawing(r14);
  kitCloseDrawing(r13);
}

// The multileader of the leader drawing reads from the DWG as from the DXF
// of the same drawing: its leader line, landing, dogleg, text, its place,
// height and style; the example's reads alike in every version from R14.
TEST(DwgCorpus, MultileadersEqualThoseOfTheDxf) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  // Gives the data of the first multileader in the model space, or null if there is none. The data
  // belongs to the drawing, so it must not be used after kitCloseDrawing.
  const auto first = [](KitDrawing* d) -> const KitMLeaderData* {
    const KitBlockHeader* space = kitModelSpace(d);
    // The empty vector stands in for a missing model space. The loop runs over a temporary list of
    // pointers; the entities they point to remain the drawing's, so returning their data is fine.
    for (const KitEntity* e : space ? space->entities : std::vector<const KitEntity*>{})
      if (e->type == kitTypeMLeader) return e->data.as<KitMLeaderData>();
    return nullptr;
  };
  // Returns nothing because ASSERT_ needs a void function. A fatal check leaves this lambda but
  // not the test that called it; the size checks come before each loop so that no index passes the
  // end of the shorter list.
  const auto same = [](const KitMLeaderData& a, const KitMLeaderData& b) {
    EXPECT_EQ(a.leaderType, b.leaderType);
    EXPECT_EQ(a.contentType, b.contentType);
    EXPECT_EQ(a.landing, b.landing);
    EXPECT_EQ(a.dogleg, b.dogleg);
    EXPECT_EQ(a.textFrame, b.textFrame);
    EXPECT_TRUE(near(a.arrowheadSize, b.arrowheadSize));
    EXPECT_EQ(a.text.text, b.text.text);
    EXPECT_TRUE(near(a.text.insertion.x, b.text.insertion.x) && near(a.text.insertion.y, b.text.insertion.y));
    EXPECT_TRUE(near(a.text.height, b.text.height));
    EXPECT_EQ(a.text.attachment, b.text.attachment);
    EXPECT_EQ(a.text.styleHandle, b.text.styleHandle);
    EXPECT_EQ(a.arrowhead, b.arrowhead);
    ASSERT_EQ(a.roots.size(), b.roots.size());
    for (size_t i = 0; i < a.roots.size(); ++i) {
      const KitMLeaderRoot &x = a.roots[i], &y = b.roots[i];
      EXPECT_TRUE(near(x.landing.x, y.landing.x) && near(x.landing.y, y.landing.y));
      EXPECT_TRUE(near(x.doglegDirection.x, y.doglegDirection.x) && near(x.doglegLength, y.doglegLength));
      ASSERT_EQ(x.lines.size(), y.lines.size());
      for (size_t k = 0; k < x.lines.size(); ++k) {
        ASSERT_EQ(x.lines[k].vertices.size(), y.lines[k].vertices.size());
        for (size_t v = 0; v < x.lines[k].vertices.size(); ++v)
          EXPECT_TRUE(near(x.lines[k].vertices[v].x, y.lines[k].vertices[v].x) &&
                      near(x.lines[k].vertices[v].y, y.lines[k].vertices[v].y));
      }
    }
  };
  KitDrawing* dwg = load(kDwg / "r14__Leader.dwg");
  KitDrawing* dxf = load(kDxf / "2000__Leader.dxf");
  ASSERT_TRUE(dwg && dxf) << kitLastErrorText();
  const KitMLeaderData* a = first(dwg);
  const KitMLeaderData* b = first(dxf);
  ASSERT_TRUE(a && b);
  // The text is checked against a literal before the two files are compared, so that two readers
  // wrong in the same way, with both texts empty for example, do not pass.
  EXPECT_EQ(a->text.text, "LEADER");
  ASSERT_EQ(a->roots.size(), 1u);
  EXPECT_EQ(a->roots[0].lines.size(), 1u);
  same(*a, *b);
  kitCloseDrawing(dxf);
  kitCloseDrawing(dwg);
  KitDrawing* r14 = load(kDwg / "example_r14.dwg");
  ASSERT_NE(r14, nullptr);
  // Points into the R14 drawing, which therefore has to stay open until the loop over the later
  // versions is done.
  const KitMLeaderData* base = first(r14);
  ASSERT_NE(base, nullptr);
  for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2010.dwg",
                           "example_2013.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(name);
    KitDrawing* later = load(kDwg / name);
    ASSERT_NE(later, nullptr);
    const KitMLeaderData* m = first(later);
    ASSERT_NE(m, nullptr);
    same(*m, *base);
    kitCloseDrawing(later);
  }
  kitCloseDrawing(r14);
}

// The paragraph text of the 2018 text drawing keeps its column settings as
// its property dump and the program's defaults give them: one dynamic
// column as wide as the text, a gutter of five text heights, no height of
// its own; the example's texts have none.
TEST(DwgCorpus, MtextColumnsOf2018Files) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  KitDrawing* d = load(kDwg / "2018__Text.dwg");
  ASSERT_NE(d, nullptr) << kitLastErrorText();
  const KitMtextData* m = nullptr;
  // Keeps the last paragraph text found; m stays null if the space has none, which the check below
  // catches.
  for (const KitEntity* e : kitModelSpace(d)->entities)
    if (e->type == kitTypeMtext) m = e->data.as<KitMtextData>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->columnType, 2);
  EXPECT_EQ(m->columnCount, 1);
  // The dump has four decimals, so the literal is checked loosely. The next two lines test width
  // and gutter against the entity's own width and height, where the full precision applies.
  EXPECT_NEAR(m->columnWidth, 13.0319, 1e-4);  // as the dump rounds it
  EXPECT_TRUE(near(m->columnWidth, m->referenceWidth));
  EXPECT_TRUE(near(m->columnGutter, 5 * m->height));
  EXPECT_FALSE(m->columnAutoHeight);
  ASSERT_EQ(m->columnHeights.size(), 1u);
  EXPECT_EQ(m->columnHeights[0], 0.0);
  kitCloseDrawing(d);
  KitDrawing* example = load(kDwg / "example_2018.dwg");
  ASSERT_NE(example, nullptr);
  // Counts the texts so that a drawing in which none is found cannot pass.
  int texts = 0;
  for (const KitEntity* e : kitModelSpace(example)->entities)
    if (const KitMtextData* t = e->data.as<KitMtextData>()) {
      ++texts;
      EXPECT_TRUE(e->readable);
      EXPECT_EQ(t->columnType, 0);
    }
  EXPECT_GT(texts, 0);
  kitCloseDrawing(example);
}

// The tables of a drawing as lines: layers, line types and text styles.
std::vector<std::string> tablesOf(KitDrawing* d) {
  std::vector<std::string> out;
  kitRewindTable(d, kitLayerTable);
  while (const KitLayer* l = kitNextLayer(d))
    out.push_back("layer " + l->name + " " + std::to_string(l->colour) + " " + std::to_string(l->flags) + " " +
                  upper(l->lineType) + " " + std::to_string(l->lineweight));
  kitRewindTable(d, kitLineTypeTable);
  while (const KitLineType* t = kitNextLineType(d)) {
    std::string line = "line type " + upper(t->name) + " " + std::to_string(t->patternLength);
    for (double e : t->elements) line += " " + std::to_string(e);
    out.push_back(line);
  }
  kitRewindTable(d, kitStyleTable);
  while (const KitTextStyle* s = kitNextTextStyle(d))
    out.push_back("style " + upper(s->name) + " " + s->font + " " + std::to_string(s->widthFactor));
  return out;
}

// The same drawing's tables in every version from 2000 to 2018.
TEST(DwgCorpus, LaterVersionsGiveTheTablesOf2000) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  KitDrawing* r2000 = load(kDwg / "example_2000.dwg");
  ASSERT_NE(r2000, nullptr) << kitLastErrorText();
  const std::vector<std::string> tables2000 = tablesOf(r2000);
  // Guards against comparing one empty list with another.
  EXPECT_GE(tables2000.size(), 9u);
  for (const char* name :
       {"example_2004.dwg", "example_2007.dwg", "example_2010.dwg", "example_2013.dwg", "example_2018.dwg"}) {
    SCOPED_TRACE(name);
    KitDrawing* later = load(kDwg / name);
    ASSERT_NE(later, nullptr) << kitLastErrorText();
    // From 2007 on the system lights' layer is hidden by its name, where 2000
    // froze and locked it.
    std::vector<std::string> expected = tables2000;
    // The row is matched as a whole string, so it must follow the format of tablesOf() exactly:
    // name, colour 7, flags, line type, line weight. The flags 5 are 1 for frozen and 4 for
    // locked; in the later files they are 0 and the name begins with an asterisk.
    if (std::string(name) != "example_2004.dwg")
      std::replace(expected.begin(), expected.end(), std::string("layer ADSK_SYSTEM_LIGHTS 7 5 CONTINUOUS -3"),
                   std::string("layer *ADSK_SYSTEM_LIGHTS 7 0 CONTINUOUS -3"));
    EXPECT_EQ(tablesOf(later), expected);
    kitCloseDrawing(later);
  }
  kitCloseDrawing(r2000);
}

// The tables of both files: names, colours, flags and line types of the layers.
TEST(DwgCorpus, TablesEqualThoseOfTheDxf) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  for (const auto& [dwgName, dxfName] : {std::pair{"example_r14.dwg", "example_r14.dxf"},
                                         std::pair{"sample_2000.dwg", "sample_2000.dxf"},
                                         std::pair{"2007__Arc.dwg", "2007__Arc.dxf"},
                                         std::pair{"2007__Polyline.dwg", "2007__Polyline.dxf"}}) {
    SCOPED_TRACE(dwgName);
    KitDrawing* dwg = load(kDwg / dwgName);
    KitDrawing* dxf = load(kDxf / dxfName);
    ASSERT_TRUE(dwg && dxf);
    // Stricter than tablesOf(): both files hold the same drawing in the same version, so the
    // layers' handles must agree as well, and further down the flags of line types and styles and
    // the styles' heights.
    auto layers = [](KitDrawing* d) {
      std::vector<std::string> out;
      kitRewindTable(d, kitLayerTable);
      while (const KitLayer* l = kitNextLayer(d))
        out.push_back(l->name + " " + std::to_string(l->colour) + " " + std::to_string(l->flags) + " " +
                      upper(l->lineType) + " " + std::to_string(l->lineweight) + " " + std::to_string(l->handle));
      return out;
    };
    auto lineTypes = [](KitDrawing* d) {
      std::vector<std::string> out;
      kitRewindTable(d, kitLineTypeTable);
      while (const KitLineType* t = kitNextLineType(d)) {
        std::string line = upper(t->name) + " " + std::to_string(t->flags) + " " + std::to_string(t->patternLength);
        for (double e : t->elements) line += " " + std::to_string(e);
        out.push_back(line);
      }
      return out;
    };
    auto styles = [](KitDrawing* d) {
      std::vector<std::string> out;
      kitRewindTable(d, kitStyleTable);
      while (const KitTextStyle* s = kitNextTextStyle(d))
        out.push_back(upper(s->name) + " " + s->font + " " + std::to_string(s->flags) + " " +
                      std::to_string(s->widthFactor) + " " + std::to_string(s->height));
      return out;
    };
    EXPECT_EQ(layers(dwg), layers(dxf));
    EXPECT_EQ(lineTypes(dwg), lineTypes(dxf));
    EXPECT_EQ(styles(dwg), styles(dxf));
    kitCloseDrawing(dwg);
    kitCloseDrawing(dxf);
  }
}

}  // namespace

namespace {

// A property of a dump: its numbers and the tolerance their printing gives.
struct Property {
  // Parallel to tolerances: readDump() adds one entry to both for each number, and expectValues()
  // uses the same index for the two.
  std::vector<double> values;
  std::vector<double> tolerances;
};

// Reads lines of the form ";   Name = value" into a map. Numbers are stored under the name. A
// quoted string becomes part of the key, as "text:Layer=0" with an empty Property, so a test
// checks a text by asking whether the key exists. A file that cannot be opened gives an empty map,
// and the test then stops at the missing handle.
std::map<std::string, Property> readDump(const fs::path& path) {
  std::map<std::string, Property> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF line in place; it would stay on the last word,
    // and strtod would then not reach the word's end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find(" = ");
    if (line.rfind(";   ", 0) != 0 || eq == std::string::npos) continue;
    // The prefix is four characters long: ";   Radius (RO) = 5.0" first gives "Radius (RO)", and
    // the next line cuts it to "Radius", the name the tests use.
    std::string name = line.substr(4, eq - 4);
    if (const size_t ro = name.find(" (RO)"); ro != std::string::npos) name.resize(ro);
    std::string value = line.substr(eq + 3);
    if (value.rfind("\"", 0) == 0) {
      // Takes off the quotes at both ends. Texts of one name with different values get different
      // keys and so stand side by side.
      out.emplace("text:" + name + "=" + value.substr(1, value.size() - 2), Property{});
      continue;
    }
    // Points are printed in parentheses; with these blanked, "(1.0 2.0 0.0)" splits into three
    // numbers.
    for (char& c : value)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream words(value);
    std::string word;
    Property p;
    while (words >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // A word that is not a number through to its end stops the reading; numbers before it are
      // kept.
      if (end == word.c_str() || *end) break;
      size_t dot = word.find('.'), e = word.find_first_of("eE");
      // Digits between the point and the exponent, or the end of the word if it has none:
      // "1.25e+03" gives 4 - 1 - 1 = 2.
      const int decimals = dot == std::string::npos ? 0 : static_cast<int>((e == std::string::npos ? word.size() : e) - dot - 1);
      const int exponent = e == std::string::npos ? 0 : std::atoi(word.c_str() + e + 1);
      p.values.push_back(v);
      // A little over half a unit of the last printed digit, the most that rounding can hide.
      // "25.4000" gives 0.51 * 10^-4 = 0.000051; "1.25e+03" gives 0.51 * 10^(3 - 2) = 5.1.
      p.tolerances.push_back(0.51 * std::pow(10.0, exponent - decimals));
    }
    // A value without a leading number leaves no entry, so has() is false for it and at() throws.
    // Of a name that repeats, the last value stays.
    if (!p.values.empty()) out[name] = p;
  }
  return out;
}

// Searches every block, not just the model space, for an entity with this handle. Index and block
// are written when it is found, so that the caller can go on to the vertices behind a polyline;
// otherwise the result is null and both stay as they were.
const KitEntity* findEntity(KitDrawing* d, KitHandle handle, size_t* index, const KitBlockHeader** block) {
  kitRewindTable(d, kitBlockTable);
  while (const KitBlockHeader* b = kitNextBlockHeader(d))
    for (size_t i = 0; i < b->entities.size(); ++i)
      if (b->entities[i]->handle == handle) {
        *index = i;
        *block = b;
        return static_cast<const KitEntity*>(b->entities[i]);
      }
  return nullptr;
}

void expectValues(const std::string& what, const Property& p, const std::vector<double>& actual) {
  SCOPED_TRACE(what);
  // The entity may give more values than the dump prints, and the surplus is not checked. Fewer
  // fail here, before the loop could read past the end. The return leaves this function alone, so
  // the test goes on to its next property.
  ASSERT_LE(p.values.size(), actual.size());
  for (size_t i = 0; i < p.values.size(); ++i)
    EXPECT_NEAR(actual[i], p.values[i], p.tolerances[i] + 1e-6) << "value " << i;
}

// Puts the points one after another as x, y, z, the way the dumps list coordinates: (1, 2, 3) and
// (4, 5, 6) become 1 to 6.
std::vector<double> flat(const std::vector<KitPoint>& points, bool twoD = false) {
  std::vector<double> out;
  for (const KitPoint& p : points) {
    out.push_back(p.x), out.push_back(p.y);
    if (!twoD) out.push_back(p.z);
  }
  return out;
}

TEST(DwgCorpus, EntitiesCarryTheValuesOfTheirPropertyDumps) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kDwg)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(name);
    const auto dump = readDump(entry.path());
    fs::path dwgPath = entry.path();
    // A dump and its drawing share their name but for the extension, so a dump without a drawing
    // fails at the load.
    dwgPath.replace_extension(".dwg");
    KitDrawing* d = load(dwgPath);
    ASSERT_NE(d, nullptr) << kitLastErrorText();
    // The dump tells which entity it describes. The handle is a quoted string there, so it sits in
    // the key after the 12 characters of "text:Handle=" and is read as hex below: "2A" is 42.
    std::string handleText;
    for (const auto& [key, p] : dump)
      if (key.rfind("text:Handle=", 0) == 0) handleText = key.substr(12);
    // Has to come before stoull, which throws on an empty string.
    ASSERT_FALSE(handleText.empty());
    size_t index = 0;
    const KitBlockHeader* block = nullptr;
    const KitEntity* e = findEntity(d, std::stoull(handleText, nullptr, 16), &index, &block);
    ASSERT_NE(e, nullptr) << handleText;
    ASSERT_TRUE(e->readable);
    // For properties that some dumps lack. Those read with at() directly are required of their
    // entity type: at() throws when one is missing, and the test fails.
    auto has = [&](const char* key) { return dump.count(key) != 0; };
    // An entity holds data of one type, so one branch of the chain applies. Values go in
    // unconverted, which means that kit and dump must use the same units, for angles too.
    if (auto* v = e->data.as<KitCircleData>()) {
      expectValues("centre", dump.at("Center"), flat({v->centre}));
      expectValues("radius", dump.at("Radius"), {v->radius});
    } else if (auto* v = e->data.as<KitArcData>()) {
      expectValues("centre", dump.at("Center"), flat({v->centre}));
      expectValues("radius", dump.at("Radius"), {v->radius});
      expectValues("start", dump.at("StartAngle"), {v->startAngle});
      expectValues("end", dump.at("EndAngle"), {v->endAngle});
    } else if (auto* v = e->data.as<KitLineData>()) {
      expectValues("start", dump.at("StartPoint"), flat({v->start}));
      expectValues("end", dump.at("EndPoint"), flat({v->end}));
    } else if (auto* v = e->data.as<KitPointData>()) {
      expectValues("position", dump.at("Coordinates"), flat({v->position}));
    } else if (auto* v = e->data.as<KitRayData>()) {
      expectValues("base", dump.at("BasePoint"), flat({v->base}));
      expectValues("direction", dump.at("DirectionVector"), flat({v->direction}));
    } else if (auto* v = e->data.as<KitEllipseData>()) {
      expectValues("centre", dump.at("Center"), flat({v->centre}));
      expectValues("major axis", dump.at("MajorAxis"), flat({v->majorAxis}));
      expectValues("ratio", dump.at("RadiusRatio"), {v->ratio});
      expectValues("start", dump.at("StartParameter"), {v->startParameter});
      expectValues("end", dump.at("EndParameter"), {v->endParameter});
    } else if (auto* v = e->data.as<KitMtextData>()) {
      expectValues("insertion", dump.at("InsertionPoint"), flat({v->insertion}));
      expectValues("height", dump.at("Height"), {v->height});
      expectValues("width", dump.at("Width"), {v->referenceWidth});
      // The text is part of the key, so it must match to the character. It is decoded to UTF-8
      // first and printed on failure in that form.
      EXPECT_TRUE(dump.count("text:TextString=" + decoded(d, v->text))) << decoded(d, v->text);
    } else if (auto* v = e->data.as<KitLwPolylineData>()) {
      std::vector<double> xy;
      // Lightweight vertices are dumped as pairs of x and y, so flat() with its z would shift
      // every value after the second.
      for (const KitLwVertex& w : v->vertices) xy.push_back(w.x), xy.push_back(w.y);
      expectValues("coordinates", dump.at("Coordinates"), xy);
    } else if (e->data.as<KitPolylineData>()) {
      std::vector<KitPoint> points;
      // As in the R13 test, the vertices are the entities directly behind the polyline; index and
      // block come from findEntity(). Their dump has z as well, hence flat() below.
      for (size_t i = index + 1; i < block->entities.size() && block->entities[i]->type == kitTypeVertex; ++i)
        points.push_back(static_cast<const KitEntity*>(block->entities[i])->data.as<KitVertexData>()->location);
      expectValues("coordinates", dump.at("Coordinates"), flat(points));
    } else if (auto* v = e->data.as<KitSplineData>()) {
      expectValues("degree", dump.at("Degree"), {static_cast<double>(v->degree)});
      // A spline with fit points in its dump is checked by these, any other by its control points.
      // The test for the name comes first, so at() is not reached when the property is missing.
      if (has("NumberOfFitPoints") && dump.at("NumberOfFitPoints").values[0] > 0)
        expectValues("fit points", dump.at("FitPoints"), flat(v->fitPoints));
      else
        expectValues("control points", dump.at("ControlPoints"), flat(v->controlPoints));
    } else {
      // Entities the kit only reports: their common data.
      EXPECT_TRUE(e->type == kitTypeMline || e->type >= 500) << e->typeName;
    }
    if (has("Thickness")) {
      EXPECT_NEAR(e->thickness, dump.at("Thickness").values[0], dump.at("Thickness").tolerances[0]);
    }
    if (has("LinetypeScale")) {
      EXPECT_NEAR(e->lineTypeScale, dump.at("LinetypeScale").values[0], 1e-9);
    }
    EXPECT_TRUE(dump.count("text:Layer=" + e->layer)) << e->layer;
    ++compared;
    kitCloseDrawing(d);
  }
  // Counts the dumps compared to the end, so that a directory with few or no dumps does not pass
  // unnoticed.
  EXPECT_GE(compared, 45);
}

}  // namespace

namespace {

TEST(DwgCorpus, HeaderVariablesEqualThoseOfTheDxf) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const Kit kit;
  for (const auto& [dwgName, dxfName] : {std::pair{"example_r14.dwg", "example_r14.dxf"},
                                         std::pair{"sample_2000.dwg", "sample_2000.dxf"}}) {
    SCOPED_TRACE(dwgName);
    KitDrawing* dwg = load(kDwg / dwgName);
    KitDrawing* dxf = load(kDxf / dxfName);
    ASSERT_TRUE(dwg && dxf);
    EXPECT_EQ(kitLtScale(dwg), kitLtScale(dxf));
    // Compared as numbers, so that a different count of printed digits does not matter.
    EXPECT_NEAR(std::stod(kitHeaderText(dwg, "$TEXTSIZE")), std::stod(kitHeaderText(dxf, "$TEXTSIZE")), 1e-12);
    // Index 0 is the DWG, 1 the DXF.
    KitPoint lo[2], hi[2];
    ASSERT_TRUE(kitExtents(dwg, &lo[0], &hi[0]));
    ASSERT_TRUE(kitExtents(dxf, &lo[1], &hi[1]));
    // The two files of sample_2000 were saved apart: their stored extents
    // differ by some hundredths (as the values of both files show).
    const double tolerance = std::string(dwgName) == "sample_2000.dwg" ? 0.05 : 0;
    // A tolerance of 0 selects near(), a plain absolute limit applies otherwise. With 0 in the
    // first form even equal values would fail, since their difference is not less than 0.
    auto close = [&](double a, double b) { return tolerance ? std::fabs(a - b) < tolerance : near(a, b); };
    // Pairs the low corner with the low and the high with the high. Here z is compared too, unlike
    // in the test over the later versions.
    for (const auto& [a, b] : {std::pair{lo[0], lo[1]}, std::pair{hi[0], hi[1]}}) {
      EXPECT_TRUE(close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z))
          << a.x << " " << a.y << " " << a.z << " / " << b.x << " " << b.y << " " << b.z;
    }
    kitCloseDrawing(dwg);
    kitCloseDrawing(dxf);
  }
}

}  // namespace
