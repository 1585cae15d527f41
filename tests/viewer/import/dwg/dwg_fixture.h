#pragma once
// The importer's tests: drawings written as DXF text into a fresh folder,
// imported into a document of the document layer's test fixture, and the
// resulting objects read back per layer in file order.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/import/dwg/dwg_import.h"
#include "viewer/model/object.h"

namespace dwg_test {

using Pairs = std::vector<std::pair<int, std::string>>;

// DXF text of a drawing: its tables, blocks and entities as group pairs.
struct Drawing {
  std::string header;  // pairs of the HEADER section
  std::string layers, lineTypes, styles, blocks, entities;
  void layer(const std::string& name, int colour, int flags = 0, const std::string& lineType = "CONTINUOUS",
             int lineweight = -3, int trueColour = -1);
  void lineType(const std::string& name, std::initializer_list<double> elements);
  // A text style with its font file and fixed height (0: none).
  void style(const std::string& name, const std::string& font, double height = 0);
  // A block of the given entities (each made with entity()).
  void block(const std::string& name, const std::string& body, double bx = 0, double by = 0);
  std::string text() const;
};
std::string pairs(const Pairs& p);
std::string entity(const std::string& type, const Pairs& p);

class DwgTest : public doc_test::DocTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the text into the test's folder and imports it; the result code.
  Result import(const std::string& text, const std::string& name = "drawing.dxf");
  Result importFile(const std::filesystem::path& path);
  // Writes the conversion settings file with these key lines after its header.
  void settings(const std::string& lines);
  // The objects of a layer (by name; "" for all layers) in file order.
  std::vector<Handle> objects(const std::string& layer = "") const;
  Handle layer(const std::string& name) const;
  // The conversion log's text; "" when there is none.
  std::string log(const std::string& name = "drawing.dxf") const;

  std::filesystem::path dir;
  HWND doc = nullptr;
  FileStream* stream = nullptr;
};

// Children of a group in file order.
std::vector<Handle> children(Handle group);
std::vector<Point3> points(Handle polyline);  // start, then every element's point
int32_t elementCount(Handle h);
// The sweep of an ellipse object in degrees (its arc element's span).
double sweep(Handle ellipse);
// An indented dump of an object tree: kinds, counts, strokes, fills.
std::string dump(Handle list, int indent = 0);
// The characters of a text object.
std::u16string plainText(Handle text);

}  // namespace dwg_test
