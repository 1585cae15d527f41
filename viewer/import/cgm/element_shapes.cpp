#include "viewer/import/cgm/element_shapes.h"

namespace {

struct Entry {
  int16_t cls, id;
  CgmElementShape shape;
};

// Elements without parameters have the empty shape.
constexpr Entry kEntries[] = {
    // Delimiters without parameters, and METAFILE DEFAULTS REPLACEMENT's end.
    {0, 2, {""}}, {0, 4, {""}}, {0, 5, {""}}, {0, 7, {""}}, {0, 8, {""}}, {0, 9, {""}},
    {0, 13, {"I"}}, {0, 14, {""}}, {0, 15, {""}}, {0, 16, {""}}, {0, 17, {""}}, {0, 18, {""}},
    {0, 19, {"PeeN4R2N4"}}, {0, 20, {""}}, {0, 22, {""}}, {0, 23, {""}},
    // Metafile descriptor.
    {1, 1, {"N"}}, {1, 7, {"N"}}, {1, 8, {"N"}}, {1, 9, {"X"}}, {1, 17, {"P2"}}, {1, 19, {"I"}},
    // Picture descriptor.
    {2, 6, {"P2"}}, {2, 7, {"D"}},
    // Control.
    {3, 3, {"C"}}, {3, 5, {"P2"}}, {3, 10, {""}}, {3, 17, {"II"}},
    // Graphical primitives.
    {4, 1, {"L"}}, {4, 2, {"L"}}, {4, 3, {"L"}}, {4, 7, {"L"}}, {4, 11, {"P2"}}, {4, 12, {"PV"}},
    {4, 13, {"P3"}}, {4, 15, {"P3V"}}, {4, 17, {"P3"}}, {4, 18, {"P5"}}, {4, 20, {"P3V"}}, {4, 21, {""}},
    {4, 22, {"P3V4"}}, {4, 23, {"P3"}},
    // Attributes.
    {5, 1, {"I"}}, {5, 3, {"W"}}, {5, 4, {"C"}}, {5, 5, {"I"}}, {5, 6, {"I"}}, {5, 7, {"M"}}, {5, 8, {"C"}},
    {5, 9, {"I"}}, {5, 10, {"I"}}, {5, 12, {"R"}}, {5, 13, {"R"}}, {5, 14, {"C"}}, {5, 15, {"V"}},
    {5, 16, {"V4"}}, {5, 19, {"I"}}, {5, 20, {"I"}}, {5, 21, {"I"}}, {5, 23, {"C"}}, {5, 24, {"I"}},
    {5, 25, {"I", true}}, {5, 26, {"I"}}, {5, 28, {"E"}}, {5, 29, {"C"}}, {5, 31, {"P"}},
    {5, 33, {"S4", true}}, {5, 38, {"I"}}, {5, 39, {"I"}}, {5, 40, {"R"}}, {5, 42, {"I"}}, {5, 45, {"I"}},
    {5, 46, {"I"}}, {5, 47, {"R"}}, {5, 48, {"I"}}, {5, 49, {"C"}}, {5, 51, {"V4"}},
};

constexpr int kClasses = 10;
constexpr int kIds = 64;

struct Table {
  const CgmElementShape* at[kClasses][kIds] = {};
  Table() {
    for (const Entry& e : kEntries) at[e.cls][e.id] = &e.shape;
  }
};

}  // namespace

const CgmElementShape* cgmElementShape(int16_t cls, int16_t id) {
  static const Table table;
  if (cls < 0 || cls >= kClasses || id < 0 || id >= kIds) return nullptr;
  return table.at[cls][id];
}
