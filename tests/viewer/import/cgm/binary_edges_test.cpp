// The binary decoders' own bounds, each from both sides: the last value an
// element may carry and the first it may not. Every case is a metafile of
// BEGIN METAFILE, the element and END METAFILE, listed by the reader; the
// case says whether the element was read, skipped or faulty (or the file
// incomplete) and, where a value is cut, what the record kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/listing.h"

namespace {

CgmBuilder opened(const std::string& name = "t") {
  CgmBuilder b;
  b.el(0, 1).s(name).end();
  return b;
}

// What the element loop made of the file: the first protocol line's kind,
// or "incomplete" for a file that ends inside an element, else "read".
std::string outcome(const CgmListing& l) {
  if (l.incomplete) return "incomplete";
  for (const std::string& line : l.protocol) {
    if (line.rfind("Faulty element", 0) == 0) return "faulty";
    if (line.rfind("Skipped element", 0) == 0) return "skipped";
  }
  return "read";
}

// The record of the element at `i` (BEGIN METAFILE is 0).
CgmParameterRecord recordAt(const CgmListing& l, size_t i) {
  return i < l.elements.size() ? l.elements[i].decoded : CgmParameterRecord{};
}

struct Case {
  std::string what;
  std::function<CgmBuilder()> file;  // without END METAFILE
  const char* outcome;
  std::function<bool(const CgmListing&)> check = nullptr;
  bool closed = true;  // END METAFILE follows
};

std::string text(size_t n) { return std::string(n, 'x'); }

// APPLICATION STRUCTURE ATTRIBUTE "a" with an SDR of length `length`
// holding one member of type 18 (8-bit values) of `count` values, three of
// which follow: 10 bytes of parameters, 7 of them after the length.
CgmBuilder sdrFile(int length, int count) {
  CgmBuilder b = opened();
  b.el(9, 1).s("a").raw({length}).ix(18).i(count).raw({1, 2, 3}).end();
  return b;
}

// A PNG TILE whose one bit-stream member claims `n` bytes of the 5 after it,
// in a record of `length` bytes (17 end with the block).
CgmBuilder pngFile(uint32_t n, int length = 17) {
  CgmBuilder b = opened();
  b.el(4, 29).ix(9).i(0).i(8).raw({length}).ix(20).i(1).bits(n, 32).bits(0, 32).raw({1, 2, 3, 4, 5}).end();
  return b;
}

// A TILE of the CGM compression type with an empty method record.
CgmBuilder tileFile(int type) {
  CgmBuilder b = opened();
  b.el(4, 29).ix(type).i(0).i(8).raw({0, 7}).end();
  return b;
}

std::vector<Case> cases() {
  std::vector<Case> v;
  auto add = [&](Case c) { v.push_back(std::move(c)); };
  auto stringKept = [](size_t at, size_t field, size_t n) {
    return [=](const CgmListing& l) { return recordAt(l, at).string(field).size() == n; };
  };

  // The last element id of every class whose last element the reader
  // decodes is read, the next is skipped; classes past 9 are skipped.
  struct Last {
    int cls, id;
    std::function<void(CgmBuilder&)> params;
  };
  const Last lasts[] = {
      {0, 23, [](CgmBuilder&) {}},
      {3, 20, [](CgmBuilder& b) { b.e(1).ci(2); }},
      {4, 29, [](CgmBuilder& b) { b.ix(0).i(0).i(8).raw({0, 7}); }},
      {5, 51, [](CgmBuilder& b) { b.vdc(1).vdc(2).vdc(3).vdc(4); }},
      {6, 1, [](CgmBuilder& b) { b.i(5).s("x"); }},
      {7, 2, [](CgmBuilder& b) { b.i(3284).s("x"); }},
      {8, 7, [](CgmBuilder& b) { b.n(1).i(2); }},
      {9, 1, [](CgmBuilder& b) { b.s("a").raw({0}); }},
  };
  for (const Last& last : lasts) {
    add({"class " + std::to_string(last.cls) + " id " + std::to_string(last.id), [last] {
           CgmBuilder b = opened();
           b.el(last.cls, last.id);
           last.params(b);
           b.end();
           return b;
         },
         "read"});
    add({"class " + std::to_string(last.cls) + " id " + std::to_string(last.id + 1), [last] {
           CgmBuilder b = opened();
           b.el(last.cls, last.id + 1).end();
           return b;
         },
         "skipped"});
  }
  add({"class 10", [] { return opened().el(10, 1).end(); }, "skipped"});

  // BEGIN METAFILE: its name's length within the parameters, and names of
  // 255 characters kept whole, longer ones cut to 255.
  add({"a name as long as the parameters", [] {
         CgmBuilder b;
         b.el(0, 1).raw({5, 'a', 'b', 'c', 'd', 'e'}).end();
         return b;
       },
       "read", stringKept(0, 0, 5)});
  add({"a name a byte longer than the parameters", [] {
         CgmBuilder b;
         b.el(0, 1).raw({6, 'a', 'b', 'c', 'd', 'e'}).end();
         return b;
       },
       "faulty"});
  add({"a name of 255", [] { return opened(text(255)); }, "read", stringKept(0, 0, 255)});
  add({"a name of 256", [] { return opened(text(256)); }, "read", stringKept(0, 0, 255)});
  // METAFILE DESCRIPTION keeps 255 characters, a FONT LIST's names 63 and a
  // CHARACTER SET LIST's 7.
  add({"a description of 255", [] { return opened().el(1, 2).s(text(255)).end(); }, "read", stringKept(1, 0, 255)});
  add({"a description of 256", [] { return opened().el(1, 2).s(text(256)).end(); }, "read", stringKept(1, 0, 255)});
  add({"a font name of 63", [] { return opened().el(1, 13).s(text(63)).end(); }, "read", stringKept(1, 1, 63)});
  add({"a font name of 64", [] { return opened().el(1, 13).s(text(64)).end(); }, "read", stringKept(1, 1, 63)});
  add({"a character set name of 7", [] { return opened().el(1, 14).e(0).s(text(7)).end(); }, "read",
       stringKept(1, 2, 7)});
  add({"a character set name of 8", [] { return opened().el(1, 14).e(0).s(text(8)).end(); }, "read",
       stringKept(1, 2, 7)});
  // A CHARACTER SET LIST ends on a byte too short for another entry's type;
  // two bytes are a type, and the entry then lacks its name.
  add({"a character set list and a byte", [] { return opened().el(1, 14).e(0).s("BC").raw({1}).end(); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).integer(0) == 1; }});
  add({"a character set list and two bytes", [] { return opened().el(1, 14).e(0).s("B").raw({1, 2}).end(); },
       "faulty"});

  // ASPECT SOURCE FLAGS: types up to 17 set their flag, 18 is passed over.
  add({"aspect flag 17", [] { return opened().el(5, 35).e(17).e(1).end(); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).size() == 18 && recordAt(l, 1).integer(17) == 1; }});
  add({"aspect flag 18", [] { return opened().el(5, 35).e(18).e(1).end(); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).size() == 18 && recordAt(l, 1).integer(17) == 0; }});

  // Structured data records: the record's length and a member's count
  // within the parameters.
  add({"an SDR as long as the parameters", [] { return sdrFile(7, 3); }, "read"});
  add({"an SDR a byte longer", [] { return sdrFile(8, 3); }, "faulty"});
  add({"an SDR member of as many values as bytes", [] { return sdrFile(7, 3); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).size() == 2; }});
  add({"an SDR member of a value more", [] { return sdrFile(7, 4); }, "faulty"});

  // TILE: its compression types 0 to 9 but 4 and 8, and a PNG stream's
  // block within the parameters.
  add({"tile compression 0", [] { return tileFile(0); }, "read"});
  add({"tile compression -1", [] { return tileFile(-1); }, "faulty"});
  add({"tile compression 9", [] { return pngFile(5); }, "read"});
  add({"tile compression 10", [] { return tileFile(10); }, "faulty"});
  add({"a PNG block of the bytes left", [] { return pngFile(5); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).data() == std::vector<uint8_t>{1, 2, 3, 4, 5}; }});
  add({"a PNG block a byte longer", [] { return pngFile(6); }, "faulty"});
  // A block running past its record's length ends the record's members
  // (before, the bytes left wrapped round and a member was looked for
  // after it).
  add({"a PNG block a byte past its record", [] { return pngFile(5, 16); }, "read",
       [](const CgmListing& l) { return recordAt(l, 1).data() == std::vector<uint8_t>{1, 2, 3, 4, 5}; }});

  // LINE AND EDGE TYPE DEFINITION takes as many repeat elements as its
  // parameters hold: at 8-bit integers an odd count has the element's pad
  // byte after it, which is no element (before, it was read as a 0).
  for (const int n : {1, 2}) {
    add({"a line type of " + std::to_string(n) + " 8-bit elements", [n] {
           CgmBuilder b = opened();
           b.el(1, 4).i(8).end();
           b.intBits = 8;
           b.el(2, 17).ix(-2).r(10);
           for (int k = 0; k < n; ++k) b.i(k + 3);
           b.end();
           return b;
         },
         "read", [n](const CgmListing& l) { return recordAt(l, 2).size() == size_t(2 + n); }});
  }

  // Parameters and headers against the end of the file: a long-form
  // partition the file holds whole is read, a byte short it is incomplete;
  // a file ending on a header's first byte is incomplete too.
  // (POLYLINE of two points in one partition of 8 bytes.)
  add({"a partition the file holds", [] {
         CgmBuilder b = opened();
         b.out.insert(b.out.end(), {0x40, 0x3F, 0x00, 0x08, 0, 1, 0, 2, 0, 3, 0, 4});
         return b;
       },
       "read", [](const CgmListing& l) { return recordAt(l, 1).integer(0) == 2; }, false});
  add({"a partition a byte past the file", [] {
         CgmBuilder b = opened();
         b.out.insert(b.out.end(), {0x40, 0x3F, 0x00, 0x08, 0, 1, 0, 2, 0, 3, 0});
         return b;
       },
       "incomplete", nullptr, false});
  add({"a file ending on a header's first byte", [] {
         CgmBuilder b = opened();
         b.out.push_back(0x40);
         return b;
       },
       "incomplete", nullptr, false});
  return v;
}

TEST(CgmBinaryEdges, EveryDecoderBoundFromBothSides) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    CgmBuilder b = c.file();
    if (c.closed) b.el(0, 2).end();
    const CgmListing l = cgmListBytes(b.out);
    EXPECT_EQ(outcome(l), c.outcome) << (l.protocol.empty() ? "" : l.protocol[0]);
    EXPECT_EQ(l.reachedEnd, c.closed);
    if (c.check) {
      std::string listed;
      for (const std::string& line : l.lines) listed += line + "\n";
      EXPECT_TRUE(c.check(l)) << listed;
    }
  }
}

}  // namespace
