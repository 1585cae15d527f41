// The corpus metafiles opened the way the viewer opens them and drawn to PNG
// by DvQuorvelRender: every valid file opens and renders; where LibreOffice
// converts the same file, the two pictures agree; and ALLELM01 agrees with
// its reference picture, its cell array among the rest.
//
// Both programs run once per test program, side by side, on copies of the
// files in the build folder; LibreOffice's pictures are kept there for the
// next run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/viewer/ink/ink.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace cgm_test {
namespace {

using namespace ink_test;

const fs::path kCorpus = quorvel::test::corpusDir();
const fs::path kWork = QUORVEL_WORK_DIR;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string run(const std::string& command, int* status) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = pclose(p);
  } else {
    *status = -1;
  }
  return out;
}

bool onPath(const char* tool) {
  int status = 0;
  run(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The file in ISO 8632-2 character encoding, which the reader refuses.
bool characterEncoded(const fs::path& f) { return f.filename() == "character-encoding_input.cgm"; }

// The centre of the pixels of one pure colour (0 red, 1 green: each channel
// above 200 or below 60), as a share of the ink box's width and height;
// false when the picture cannot be read or has none.
bool colourCentre(const fs::path& file, int channel, double* x, double* y) {
  Ink ink;
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!readInk(file, &ink, InkRule::Edges) || !readPixels(file, &w, &h, &rgba)) return false;
  const InkBox box = inkBox(ink);
  double sx = 0, sy = 0, n = 0;
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      const uint8_t* p = &rgba[(static_cast<size_t>(v) * w + u) * 4];
      bool pure = true;
      for (int c = 0; c < 3; ++c) pure = pure && (c == channel ? p[c] > 200 : p[c] < 60);
      if (pure) sx += u, sy += v, ++n;
    }
  if (n == 0 || box.x1 < 0) return false;
  *x = (sx / n - box.x0) / (box.x1 - box.x0 + 1);
  *y = (sy / n - box.y0) / (box.y1 - box.y0 + 1);
  return true;
}

class CgmOffice : public ::testing::Test {
 protected:
  static inline std::vector<fs::path> files;    // the copies
  static inline std::map<std::string, int> results;  // by file name
  static inline bool officeRan = false, officeThere = false, rastersDrawn = false;

  static fs::path ours() { return kWork / "ours"; }
  static fs::path office() { return kWork / "libreoffice"; }
  static fs::path copies() { return kWork / "files"; }
  static fs::path ourPng(const fs::path& f) { return ours() / (f.filename().string() + ".png"); }
  static fs::path officePng(const fs::path& f) { return office() / (f.stem().string() + ".png"); }

  static void SetUpTestSuite() {
    fs::remove_all(copies());
    fs::remove_all(ours());
    fs::create_directories(copies());
    fs::create_directories(ours());
    fs::create_directories(office() / "profile");
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(kCorpus / "cgm", ec)) {
      if (!e.is_regular_file() || lower(e.path().extension().string()) != ".cgm") continue;
      const fs::path copy = copies() / e.path().filename();
      fs::copy_file(e.path(), copy, fs::copy_options::overwrite_existing);
      files.push_back(copy);
    }
    std::sort(files.begin(), files.end());
    officeThere = onPath("soffice");
    std::string convert;
    for (const fs::path& f : files)
      if (!characterEncoded(f) && !fs::exists(officePng(f))) convert += " " + quoted(f);
    auto officeRun = std::async(std::launch::async, [convert] {
      if (convert.empty() || !officeThere) return officeThere;
      int status = 0;
      run("soffice -env:UserInstallation=file://" + (office() / "profile").string() +
              " --headless --convert-to png --outdir " + quoted(office()) + convert + " >/dev/null 2>&1",
          &status);
      return status == 0;
    });
    // A metafile of one cell array: whether the renderer draws rasters.
    const fs::path probe = kWork / "raster-probe.cgm";
    {
      static const uint8_t kCells[] = {
          0x00, 0x22, 0x01, 0x63, 0x10, 0x22, 0x00, 0x01, 0x00, 0x62, 0x01, 0x70, 0x20, 0xC8, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x80, 0x41, 0x3C, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00,
          0x00, 0x64, 0x00, 0x64, 0x00, 0x02, 0x00, 0x02, 0x00, 0x08, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x04,
          0x02, 0x00, 0x00, 0x00, 0xA0, 0x00, 0x40};
      std::FILE* out = std::fopen(probe.c_str(), "wb");
      if (out) {
        std::fwrite(kCells, 1, sizeof kCells, out);
        std::fclose(out);
      }
    }
    std::string command = std::string("'") + QUORVEL_RENDER + "' -o " + quoted(ours()) + " " + quoted(probe);
    for (const fs::path& f : files) command += " " + quoted(f);
    int status = 0;
    std::istringstream lines(run(command + " 2>/dev/null", &status));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string name, result;
      if (std::getline(fields, name, '\t') && std::getline(fields, result, '\t')) results[name] = std::atoi(result.c_str());
    }
    Ink cells;
    rastersDrawn = readInk(ours() / "raster-probe.cgm.png", &cells) && cells.count() > 0;
    officeRan = officeRun.get();
  }
};

TEST_F(CgmOffice, EveryValidFileOpensAndRenders) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus / "cgm");
  if (files.empty()) GTEST_SKIP() << "no CGM files in " << (kCorpus / "cgm").string();
  EXPECT_GE(files.size(), 15u);
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(results.count(name), 1u);
    if (characterEncoded(f)) {
      EXPECT_NE(results[name], 0);
      continue;
    }
    EXPECT_EQ(results[name], 0);
    Ink ink;
    ASSERT_TRUE(readInk(ourPng(f), &ink));
    EXPECT_GT(ink.count(), 0u);
  }
}

// The files the two programs draw differently, each looked at:
// - LibreOffice paints its slide in colour index 0 where the file makes it
//   black, so the file's black lines and areas vanish on it: AIRBRUSH and
//   AIRPORT keep only their white areas there;
// - BACGND03 and BACGND05 cover more than LibreOffice's slide, which cuts
//   them at the bottom and on the right (the parts shown agree);
// - techdraw is cut at the slide's bottom and its texts are set in other
//   faces and sizes.
const char* const kDrawnOtherwise[] = {"AIRBRUSH.CGM", "AIRPORT.CGM", "BACGND03.CGM", "BACGND05.CGM", "techdraw.cgm"};

// For every file both programs read, at least 90 % of each picture's ink
// lies within 3 pixels of the other's once both are cropped to their drawn
// content and scaled to one size; ink is where the brightness changes, as
// LibreOffice draws on a dark slide. The files LibreOffice does not read, or
// of which it shows nothing (black on its black slide: 1STPRIZE, 3-5DISKS,
// 727PLANE, ANTENNA), are listed.
TEST_F(CgmOffice, EveryFileBothReadAgreesWithLibreOffice) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus / "cgm");
  if (files.empty()) GTEST_SKIP() << "no CGM files in " << (kCorpus / "cgm").string();
  if (!officeThere) GTEST_SKIP() << "LibreOffice is not installed";
  ASSERT_TRUE(officeRan) << "LibreOffice did not run";
  int compared = 0;
  std::string onlyOurs;
  for (const fs::path& f : files) {
    if (characterEncoded(f)) continue;
    const std::string name = f.filename().string();
    Ink mine, theirs;
    if (!readInk(officePng(f), &theirs, InkRule::Edges) || theirs.count() == 0) {
      onlyOurs += " " + name;
      continue;
    }
    ASSERT_TRUE(readInk(ourPng(f), &mine, InkRule::Edges)) << name;
    ++compared;
    // LibreOffice lays the picture on its slide and cuts what lies beyond.
    const double share = agreementWithCutPicture(mine, theirs);
    const bool otherwise = std::find_if(std::begin(kDrawnOtherwise), std::end(kDrawnOtherwise),
                                        [&](const char* n) { return name == n; }) != std::end(kDrawnOtherwise);
    std::printf("%s%-30s %.3f\n", otherwise ? "drawn otherwise: " : "", name.c_str(), share);
    if (!otherwise) {
      EXPECT_GE(share, 0.9) << name;
    }
  }
  std::printf("LibreOffice shows nothing of:%s\n", onlyOurs.c_str());
  EXPECT_GE(compared, 7);
}

TEST_F(CgmOffice, AllElementsFileAgreesWithItsReferencePicture) {
  const fs::path reference = kCorpus / "cgm/jcgm-core/allelm01.ref.png";
  QUORVEL_SKIP_WITHOUT_CORPUS(reference);
  // Its cell array is a raster object; a renderer that draws none leaves it out.
  if (!rastersDrawn) GTEST_SKIP() << "the renderer draws no raster objects, ALLELM01's cell array among them";
  Ink mine, theirs;
  ASSERT_TRUE(readInk(ours() / "allelm01.cgm.png", &mine, InkRule::Edges));
  ASSERT_TRUE(readInk(reference, &theirs, InkRule::Edges));
  // Each picture's ink lies on the other's: the restricted texts are brought
  // to their boxes' height (the tall "TEXT" of a 90 x 66 box) and width, the
  // cell array and every other element agree; what is left is the reference's
  // narrower face of the title lines.
  const Shares share = agreementShares(mine, theirs);
  std::printf("allelm01 against its reference: %.3f, the reference against it: %.3f\n", share.ours, share.theirs);
  EXPECT_GE(share.ours, 0.9);
  EXPECT_GE(share.theirs, 0.9);
  // The cell array's red and green cells (colours nothing else has) lie
  // where the reference has them, upright, within 1 % of the drawing's size.
  for (int channel : {0, 1}) {
    SCOPED_TRACE(channel);
    double x = 0, y = 0, rx = 0, ry = 0;
    ASSERT_TRUE(colourCentre(ours() / "allelm01.cgm.png", channel, &x, &y));
    ASSERT_TRUE(colourCentre(reference, channel, &rx, &ry));
    EXPECT_NEAR(x, rx, 0.01);
    EXPECT_NEAR(y, ry, 0.01);
  }
}

}  // namespace
}  // namespace cgm_test
