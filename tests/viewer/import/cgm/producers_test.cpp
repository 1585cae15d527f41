// Files of other programs: the corpus, and what GNU plotutils and gnuplot
// write on this machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/viewer/import/cgm/compare.h"
#include "tests/viewer/import/cgm/listing.h"
#include "viewer/import/cgm/binary.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = quorvel::test::corpusDir("cgm");

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(kCorpus)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && ext == ".cgm") files.push_back(e.path());
  }
  return files;
}

bool characterEncoded(const fs::path& p) { return p.parent_path().filename() == "imagemagick"; }

TEST(CgmCorpus, EveryFileDecodesToItsEnd) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus);
  const std::vector<fs::path> files = corpusFiles();
  ASSERT_GE(files.size(), 15u);
  for (const fs::path& p : files) {
    SCOPED_TRACE(p.string());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(p.string(), &bytes));
    const CgmListing l = cgmListBytes(bytes);
    if (characterEncoded(p)) {
      EXPECT_EQ(l.encoding, 3);
      EXPECT_EQ(l.result, resCgmCharacterEncoded);
      continue;
    }
    EXPECT_TRUE(l.reachedEnd);
    EXPECT_FALSE(l.incomplete);
    EXPECT_EQ(l.result, resOk);
    EXPECT_TRUE(l.protocol.empty()) << l.protocol.front();
    EXPECT_GT(l.elements.size(), 10u);
  }
}

TEST(CgmCorpus, CutFilesEndWithAFaultyElementLine) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus);
  for (const fs::path& p : corpusFiles()) {
    if (characterEncoded(p)) continue;
    SCOPED_TRACE(p.string());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(p.string(), &bytes));
    const CgmListing whole = cgmListBytes(bytes);
    bytes.resize(cgmCutPoint(bytes));
    const CgmListing l = cgmListBytes(bytes);
    EXPECT_FALSE(l.reachedEnd);
    EXPECT_LT(l.elements.size(), whole.elements.size());
    EXPECT_TRUE(l.incomplete);
    {
      ASSERT_FALSE(l.protocol.empty());
      const std::string& last = l.protocol.back();
      EXPECT_EQ(last.rfind("Faulty element (Class, No., Size):", 0), 0u);
      EXPECT_EQ(last.size(), 65u + 13u);
    }
  }
}

// Runs a command; false when it fails.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string tempDir() {
  const char* t = std::getenv("TMPDIR");
  fs::path dir = fs::path(t ? t : "/tmp") / ("cgm-producers-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir.string();
}

CgmListing listFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(cgmReadWholeFile(path, &bytes)) << path;
  return cgmListBytes(bytes);
}

TEST(CgmProducers, PlotutilsBinaryAndClearTextDecodeAlike) {
  const std::string dir = tempDir();
  const std::string data = dir + "/points.txt";
  ASSERT_TRUE(run("printf '0 0\\n1 1\\n2 0.5\\n3 2\\n4 -1\\n' > " + data));
  for (int version = 1; version <= 4; ++version) {
    for (const char* options : {"-L 'Title' -m 3 -S 4", "-C -W 0.01 -g 3 -X 'x axis' -Y 'y axis'"}) {
      SCOPED_TRACE(std::string("version ") + std::to_string(version) + " " + options);
      const std::string base = dir + "/plot" + std::to_string(version);
      for (const char* enc : {"binary", "clear_text"}) {
        ASSERT_TRUE(run(std::string("CGM_ENCODING=") + enc + " CGM_MAX_VERSION=" + std::to_string(version) +
                        " graph -T cgm " + options + " " + data + " > " + base + "." + enc + " 2>/dev/null"));
      }
      const CgmListing binary = listFile(base + ".binary");
      const CgmListing text = listFile(base + ".clear_text");
      EXPECT_EQ(binary.encoding, CgmBinary);
      EXPECT_EQ(text.encoding, CgmClearText);
      EXPECT_TRUE(binary.reachedEnd);
      EXPECT_TRUE(text.reachedEnd);
      EXPECT_TRUE(binary.protocol.empty());
      EXPECT_TRUE(text.protocol.empty());
      // MITRE LIMIT has no clear-text keyword.
      CgmListing b = binary;
      std::erase_if(b.elements, [](const CgmListedElement& e) { return e.cls == 3 && e.id == 19; });
      cgmExpectSameElements(b, text);
    }
  }
  fs::remove_all(dir);
}

TEST(CgmProducers, GnuplotOutputDecodesCompletely) {
  const std::string dir = tempDir();
  const std::string out = dir + "/plot.cgm";
  ASSERT_TRUE(run("gnuplot -e \"set terminal cgm color; set output '" + out +
                  "'; set title 'Waves'; plot sin(x) with lines, cos(x) with points, x*x/50 with impulses\""));
  const CgmListing l = listFile(out);
  EXPECT_EQ(l.encoding, CgmBinary);
  EXPECT_TRUE(l.reachedEnd);
  EXPECT_FALSE(l.incomplete);
  EXPECT_TRUE(l.protocol.empty());
  EXPECT_GT(l.elements.size(), 100u);
  fs::remove_all(dir);
}

}  // namespace
