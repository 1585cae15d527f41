// The kit against ezdxf over every DXF file of the corpus: table names and
// entity counts per type of model space, paper space and every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/opendwg/kit.h"
#include "tests/platform/opendwg/corpus_files.h"
#include "tests/platform/opendwg/kit_summary.h"

namespace {

namespace fs = std::filesystem;

std::string runEzdxf(const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 '" + std::string(EZDXF_SUMMARY) + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  command += " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ezdxf adds its arrow blocks to the R13 and R14 drawings it upgrades.
Lines ezdxfArrowBlocks() {
  static const char* const kBlocks[][4] = {
      {"_ARCHTICK", "LWPOLYLINE", nullptr}, {"_BOXBLANK", "LINE", "LWPOLYLINE", nullptr},
      {"_BOXFILLED", "LINE", "SOLID", nullptr}, {"_CLOSED", "LINE", "LWPOLYLINE", nullptr},
      {"_CLOSEDBLANK", "LWPOLYLINE", nullptr}, {"_CLOSEDFILLED", "SOLID", nullptr},
      {"_DATUMBLANK", "LWPOLYLINE", nullptr}, {"_DATUMFILLED", "SOLID", nullptr},
      {"_DOT", "LINE", "LWPOLYLINE", nullptr}, {"_DOTBLANK", "CIRCLE", "LINE", nullptr},
      {"_DOTSMALL", "LWPOLYLINE", nullptr}, {"_INTEGRAL", "ARC", nullptr}, {"_NONE", nullptr},
      {"_OBLIQUE", "LINE", nullptr}, {"_OPEN", "LINE", "LWPOLYLINE", nullptr},
      {"_OPEN30", "LINE", "LWPOLYLINE", nullptr}, {"_OPEN90", "LINE", "LWPOLYLINE", nullptr},
      {"_ORIGIN", "CIRCLE", "LINE", nullptr}, {"_ORIGIN2", "CIRCLE", "LINE", nullptr},
      {"_SMALL", "CIRCLE", nullptr}};
  Lines out;
  for (const auto& block : kBlocks) {
    out.push_back(std::string("block only in ezdxf: ") + block[0]);
    for (int i = 1; i < 4 && block[i]; ++i) {
      const bool two = std::string(block[0]).rfind("_INTEGRAL", 0) == 0 ||
                       (std::string(block[0]) == "_ORIGIN2" && std::string(block[i]) == "CIRCLE");
      out.push_back(std::string(block[0]) + " " + block[i] + ": kit 0, ezdxf " + (two ? "2" : "1"));
    }
  }
  return out;
}

// R12 files of later drawings hold blocks "$MODEL_SPACE" and "$PAPER_SPACE":
// ezdxf takes them for the spaces, the kit keeps them as blocks and makes the
// spaces from the entities' paper-space flag.
const Lines kDollarSpaces = {"block only in the kit: $MODEL_SPACE", "block only in the kit: $PAPER_SPACE"};
// A text style entry without a name (a shape file of the line types): ezdxf drops it.
const Lines kNamelessStyle = {"text style only in the kit: "};

// Where the kit and ezdxf differ, and why (file name -> difference lines).
const std::map<std::string, Lines> kKnownDifferences = {
    {"sample_AC1009_ascii.dxf", kDollarSpaces + kNamelessStyle},
    {"blocks2.dxf", kDollarSpaces},
    {"integration_tests__data__ASCII_R12.dxf", kDollarSpaces},
    {"example_r12.dxf", kDollarSpaces},
    {"r11__Constraints_12.dxf", kDollarSpaces},
    {"integration_tests__data__issue_1359_1.dxf", kNamelessStyle},
    {"2000__Leader.dxf", kNamelessStyle},
    {"2000__entities-2d.dxf", kNamelessStyle},
    {"2010__Leader.dxf", kNamelessStyle},
    {"r11__entities-3d.dxf", kNamelessStyle},
    // ezdxf does not know the R10 entity 3DLINE.
    {"r10__entities.dxf", Lines{"*msp 3DLINE: kit 1, ezdxf 0"} + kNamelessStyle},
    // ezdxf removes splines whose knot or control point counts do not fit
    // their degree; the kit gives them (the importer draws them through
    // their fit points).
    {"arcs-as-splines.dxf", {"*msp SPLINE: kit 3, ezdxf 0"}},
    // ezdxf joins the MTEXT entities of a text in columns into one.
    {"examples_dxf__columns_R2007.dxf", {"*msp MTEXT: kit 39, ezdxf 22", "A$C3E43AE2E MTEXT: kit 4, ezdxf 2"}},
    {"examples_dxf__mtext_columns_R2007.dxf", {"*msp MTEXT: kit 9, ezdxf 3"}},
    // ezdxf drops a paper-space layout block that no layout object names.
    {"integration_tests__data__cc_dxflib.dxf", {"block only in the kit: *PAPER_SPACE0"}},
    // ezdxf drops the LWPOLYLINE that an MTEXT names as its text frame in
    // its extended data, which the kit does not read.
    {"integration_tests__data__mtext_text_frame.dxf", {"*msp LWPOLYLINE: kit 1, ezdxf 0"}},
    // ezdxf deletes leaders without vertices.
    {"dim_sample.dxf", {"*msp LEADER: kit 2, ezdxf 0"}},
    // ezdxf deletes dimensions whose geometry block is missing.
    {"localfile.dxf", {"*msp DIMENSION: kit 1, ezdxf 0"}},
    {"flange.dxf", {"*msp DIMENSION: kit 6, ezdxf 0"}},
    // ezdxf also deletes the second entity of a handle that repeats.
    {"integration_tests__data__duplicate_handles.dxf",
     Lines{"*msp DIMENSION: kit 7, ezdxf 0", "*msp LINE: kit 111, ezdxf 109", "*msp TEXT: kit 19, ezdxf 15"} +
         ezdxfArrowBlocks()},
    {"example_r14.dxf", ezdxfArrowBlocks()},
    {"r13__v.dxf", ezdxfArrowBlocks()},
    {"integration_tests__data__bin_dxf_r13.dxf", ezdxfArrowBlocks()},
};

TEST(KitCorpus, AgreesWithEzdxf) {
  const std::vector<std::string> files = corpusDxfFiles(false);
  if (files.empty()) GTEST_SKIP() << "no DXF files in " << quorvel::test::corpusDir("dxf").string();
  const auto ezdxf = parseEzdxfSummaries(runEzdxf(files));
  ASSERT_EQ(ezdxf.size(), files.size()) << "ezdxf gave no summary for some files";
  ASSERT_TRUE(kitStart("Adinit.dat"));
  int compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const DrawingSummary& theirs = ezdxf.at(file);
    KitDrawing* d = kitLoadDrawing(file.c_str());
    if (!theirs.read) {
      // Files ezdxf cannot read (sheets__A2_1_draw: a "\U+" escape in a
      // handle; r2000_blocks_with_no_name_and_no_block_record,
      // layout_broken_links, layout_missing_block_record: broken links)
      // are only required to end cleanly.
      kitCloseDrawing(d);
      continue;
    }
    ASSERT_NE(d, nullptr) << kitLastErrorText();
    std::vector<std::string> diff = summaryDifferences(summarizeKit(d), theirs);
    kitCloseDrawing(d);
    const std::string name = fs::path(file).filename().string();
    auto known = kKnownDifferences.find(name);
    Lines expected = known == kKnownDifferences.end() ? Lines{} : known->second;
    std::sort(expected.begin(), expected.end());
    std::sort(diff.begin(), diff.end());
    EXPECT_EQ(diff, expected) << name;
    if (diff != expected) {
      std::string all;
      for (const std::string& line : diff) all += "      \"" + line + "\",\n";
      std::printf("DIFF {\"%s\", {\n%s}},\n", name.c_str(), all.c_str());
    }
    ++compared;
  }
  kitEnd();
  EXPECT_GT(compared, 100);
}

}  // namespace
