/*
 * Builds DXF drawings as text, runs them or finished files through the importer, and reads back
 * the resulting objects and log. The free builders turn group-code pairs into text, which Drawing
 * gathers per table and section until text() joins them into one file. SetUp gives each test a
 * directory of its own, a document and the services the importer needs; settings() must run before
 * the import it is to affect. The readers then walk the layers of the current doc, whose sibling
 * lists they turn round.
 */
#include "tests/viewer/import/dwg/dwg_fixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/win32/controls/resource_api.h"
#include "tests/support/test_env.h"
#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/base/lineends.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/doc/document.h"
#include "viewer/import/common/conversion_log.h"
#include "viewer/import/common/conversion_settings.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace fs = std::filesystem;

namespace dwg_test {

namespace {

// LoadStringW returns the length copied, so an empty string counts as missing just like an absent
// one. The buffer must have room for 256 units, the terminator included.
Result loadProgramString(char16_t* buffer, int id) {
  return LoadStringW(nullptr, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(buffer), 256) > 0 ? resOk
                                                                                               : resResourceMissing;
}

// Ten significant digits, trailing zeros dropped: 0.5 gives "0.5", but 12345678901 gives
// "1.23456789e+10".
std::string number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Keeps the low byte of each unit, so comparing the result with a name is meaningful for ASCII
// names.
std::string narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += char(*s);
  return out;
}

}  // namespace

std::string pairs(const Pairs& p) {
  std::string out;
  for (const auto& [code, value] : p) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

std::string entity(const std::string& type, const Pairs& p) {
  Pairs all{{0, type}};
  bool hasLayer = false;
  // A layer given by the caller replaces the default "0"; without this check the entity would
  // carry group 8 twice.
  for (const auto& x : p) hasLayer = hasLayer || x.first == 8;
  if (!hasLayer) all.push_back({8, "0"});
  all.insert(all.end(), p.begin(), p.end());
  return pairs(all);
}

void Drawing::layer(const std::string& name, int colour, int flags, const std::string& lt, int lineweight,
                    int trueColour) {
  Pairs p{{0, "LAYER"}, {2, name}, {70, std::to_string(flags)}, {62, std::to_string(colour)}, {6, lt},
          {370, std::to_string(lineweight)}};
  // A negative trueColour leaves group 420 out, so the layer has just its indexed colour from
  // group 62.
  if (trueColour >= 0) p.push_back({420, std::to_string(trueColour)});
  layers += pairs(p);
}

void Drawing::lineType(const std::string& name, std::initializer_list<double> elements) {
  double total = 0;
  // Gaps are negative, yet add to the pattern length: elements 0.5 and -0.25 give a count of 2 and
  // a length of 0.75.
  for (double e : elements) total += std::fabs(e);
  Pairs p{{0, "LTYPE"}, {2, name}, {70, "0"}, {3, ""}, {72, "65"}, {73, std::to_string(elements.size())},
          {40, number(total)}};
  for (double e : elements) {
    p.push_back({49, number(e)});
    p.push_back({74, "0"});
  }
  lineTypes += pairs(p);
}

void Drawing::style(const std::string& name, const std::string& font, double height) {
  styles += pairs({{0, "STYLE"}, {2, name}, {70, "0"}, {40, number(height)}, {41, "1"}, {50, "0"}, {71, "0"},
                   {42, "2.5"}, {3, font}, {4, ""}});
}

// The body must already be group-code text, such as entity() returns; it goes unchanged between
// BLOCK and ENDBLK.
void Drawing::block(const std::string& name, const std::string& body, double bx, double by) {
  blocks += pairs({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, number(bx)}, {20, number(by)}, {30, "0"}, {3, name}});
  blocks += body;
  blocks += pairs({{0, "ENDBLK"}, {8, "0"}});
}

std::string Drawing::text() const {
  std::string out;
  out += pairs({{0, "SECTION"}, {2, "HEADER"}}) + header + pairs({{0, "ENDSEC"}});
  out += pairs({{0, "SECTION"}, {2, "TABLES"}});
  out += pairs({{0, "TABLE"}, {2, "LTYPE"}}) + lineTypes + pairs({{0, "ENDTAB"}});
  if (!styles.empty()) out += pairs({{0, "TABLE"}, {2, "STYLE"}}) + styles + pairs({{0, "ENDTAB"}});
  // Layer "0" is written even when no layer was added, since entity() and block() refer to it by
  // default.
  out += pairs({{0, "TABLE"}, {2, "LAYER"}}) + pairs({{0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}}) +
         layers + pairs({{0, "ENDTAB"}});
  out += pairs({{0, "ENDSEC"}});
  out += pairs({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + pairs({{0, "ENDSEC"}});
  out += pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + pairs({{0, "ENDSEC"}, {0, "EOF"}});
  return out;
}

void DwgTest::SetUp() {
  DocTest::SetUp();
  txtInstallModelNeighbours();
  BaseServices services;
  services.loadString = loadProgramString;
  sysInstallServices(services);
  strSetLineEndMode(kLineEndCRLF, '.');
  appSetLogEnabled(1);
  dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  cfgSetSettingsFolder(dir.u16string().c_str());
  doc = openDocument(1);
}

void DwgTest::TearDown() {
  if (stream) fsDisposeStream(stream);
  cfgCloseConversionLog();
  cfgSetSettingsFolder(nullptr);
  sysInstallServices(BaseServices{});
  DocTest::TearDown();
}

Result DwgTest::import(const std::string& text, const std::string& name) {
  // The temporary stream closes at the end of this statement, so the file is complete before
  // importFile opens it. Binary mode keeps the line ends as given.
  std::ofstream(dir / name, std::ios::binary) << text;
  return importFile(dir / name);
}

Result DwgTest::importFile(const fs::path& path) {
  // The stream stays open after the import for the test to use; the next import or TearDown
  // disposes of it.
  if (stream) fsDisposeStream(stream);
  stream = nullptr;
  EXPECT_EQ(fsNewStream(&stream, path.u16string().c_str()), resOk);
  return dwgImportDxf(doc, stream);
}

void DwgTest::settings(const std::string& lines) {
  fs::create_directories(dir / "Preferences");
  // Opening truncates the file, so a second call replaces the earlier settings instead of adding
  // to them.
  std::ofstream(dir / "Preferences" / "DyoView Conversion Settings.prf", std::ios::binary)
      << "DyoView Conversion Settings File 6\n" << lines;
}

Handle DwgTest::layer(const std::string& name) const {
  Handle layers = nullptr;
  docGetLayerList(doc, &layers);
  for (Handle l = layers; l; l = objNext(l))
    if (narrow(objAs<LayerObject>(l)->name) == name) return l;
  return nullptr;
}

std::vector<Handle> DwgTest::objects(const std::string& name) const {
  std::vector<Handle> out;
  Handle layers = nullptr;
  docGetLayerList(doc, &layers);
  for (Handle l = layers; l; l = objNext(l)) {
    if (!name.empty() && narrow(objAs<LayerObject>(l)->name) != name) continue;
    for (Handle h : children(l)) out.push_back(h);
  }
  return out;
}

std::string DwgTest::log(const std::string& name) const {
  std::ifstream in(dir / (name + ".LOG"), std::ios::binary);
  // A missing log reads the same as an empty one.
  if (!in) return "";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Handle> children(Handle group) {
  std::vector<Handle> out;
  // Inserting at the front reverses the list: siblings A, B, C come out as C, B, A. The last
  // handle returned is therefore the list's head, from which dump() reaches all its siblings.
  for (Handle h = objRecord(group)->firstChild; h; h = objNext(h)) out.insert(out.begin(), h);
  return out;
}

int32_t elementCount(Handle h) { return objCheckedCount(h); }

// One point more than there are elements: a single line segment gives its start and its end.
std::vector<Point3> points(Handle h) {
  std::vector<Point3> out{objAs<PointObject>(h)->start};
  for (int32_t i = 0; i < objCheckedCount(h); ++i) out.push_back(static_cast<PointElement*>(objGetElement(h, i))->point);
  return out;
}

double sweep(Handle h) {
  double total = 0;
  for (int32_t i = 0; i < objCheckedCount(h); ++i) {
    const auto* e = static_cast<const ArcElement*>(objGetElement(h, i));
    // Adding 720 keeps the dividend positive when an arc crosses zero: 350 to 10 gives 380, hence
    // 20. Equal angles leave 0, which counts as a full turn of 360.
    const double span = std::fmod(e->endAngle - e->startAngle + 720.0, 360.0);
    total += span < 1e-6 ? 360.0 : span;
  }
  return total;
}

// Prints the handle and the siblings after it, last first. To print one object alone, the caller
// must detach its next link for the call, as the corpus test's summary does.
std::string dump(Handle list, int indent) {
  std::ostringstream out;
  std::vector<Handle> items;
  for (Handle h = list; h; h = objNext(h)) items.insert(items.begin(), h);
  for (Handle h : items) {
    const GraphicObject* o = objRecord(h);
    out << std::string(size_t(indent) * 2, ' ') << "kind " << o->kind;
    if (o->kind <= ObjKindPointList || o->kind == ObjKindBezierPath || o->kind == ObjKindEllipse)
      out << " elements " << objCheckedCount(h);
    if (o->kind == ObjKindMesh) out << " vertices " << objAs<MeshObject>(h)->vertexCount << " faces " << objAs<MeshObject>(h)->faceCount;
    out << " fill " << o->fill.kind << "\n";
    if (o->kind == ObjKindGroup || o->kind == ObjKindLayer) out << dump(o->firstChild, indent + 1);
  }
  return out.str();
}

std::u16string plainText(Handle text) {
  std::u16string s;
  int32_t count = 0;
  txtGetPlainText(txtObjectText(text), &s, &count, false);
  return s;
}

}  // namespace dwg_test
