// Other programs' files imported into documents: the corpus, files cut
// short, and what GNU plotutils and gnuplot write on this machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/viewer/import/cgm/import_fixture.h"
#include "tests/viewer/import/cgm/listing.h"
#include "viewer/model/model.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace cgm_test {
namespace {

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(quorvel::test::corpusDir("cgm"))) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The ImageMagick file is character-encoded, which the reader refuses.
    if (e.is_regular_file() && ext == ".cgm" && e.path().parent_path().filename() != "imagemagick")
      files.push_back(e.path());
  }
  return files;
}

size_t objectCount(const std::string& dump) {
  size_t n = 0;
  for (size_t at = dump.find("kind "); at != std::string::npos; at = dump.find("kind ", at + 1))
    if (dump.compare(at, 7, "kind 14") != 0) ++n;
  return n;
}

std::string tempDir() {
  const char* t = std::getenv("TMPDIR");
  fs::path dir = fs::path(t ? t : "/tmp") / ("cgm-import-producers-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir.string();
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

using CgmImportProducers = CgmImportTest;

TEST_F(CgmImportProducers, EveryCorpusFileImportsWithObjectsOnLayers) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("cgm"));
  const std::vector<fs::path> files = corpusFiles();
  ASSERT_GE(files.size(), 14u);
  for (const fs::path& p : files) {
    SCOPED_TRACE(p.string());
    const HWND w = newDocument();
    const uint32_t errors = objNotedErrorCount();
    ASSERT_EQ(importFile(w, p.string()), resOk);
    EXPECT_EQ(objNotedErrorCount(), errors);
    const std::string dump = cgmDumpTree(w);
    EXPECT_EQ(dump.rfind("kind 14 layer", 0), 0u) << dump;
    // Files with line primitives or closed shapes show them (the others
    // hold only text and cell arrays, which this reader does not make yet).
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(p.string(), &bytes));
    bool lines = false;
    for (const CgmListedElement& e : cgmListBytes(bytes).elements) lines |= cgmDrawsShapes(e.cls, e.id);
    EXPECT_EQ(objectCount(dump) > 0, lines) << dump;
  }
}

TEST_F(CgmImportProducers, CutFilesKeepWhatWasReadAndSayWhereTheyStopped) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("cgm"));
  for (const fs::path& p : corpusFiles()) {
    SCOPED_TRACE(p.string());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cgmReadWholeFile(p.string(), &bytes));
    const HWND whole = newDocument();
    ASSERT_EQ(importBytes(whole, bytes), resOk);
    // An odd size ends a binary file inside an element's word.
    bytes.resize(bytes.size() * 3 / 4 | 1);
    const HWND cut = newDocument();
    const uint32_t errors = objNotedErrorCount();
    EXPECT_EQ(importBytes(cut, bytes), resOk);
    EXPECT_EQ(objNotedErrorCount(), errors + 1);
    EXPECT_EQ(objLastNotedError(), resEndOfFile);
    const size_t n = objectCount(cgmDumpTree(cut));
    EXPECT_LE(n, objectCount(cgmDumpTree(whole)));
    if (p.filename() == "plot2cgm_d08b196.cgm" || p.filename() == "techdraw.cgm") {
      EXPECT_GT(n, 0u);
    }
    if (n > 0) {
      EXPECT_EQ(cgmDumpTree(cut).rfind("kind 14 layer", 0), 0u);
    }
  }
}

TEST_F(CgmImportProducers, PlotutilsEncodingsImportToTheSameTree) {
  const std::string dir = tempDir();
  const std::string data = dir + "/points.txt";
  ASSERT_TRUE(run("printf '0 0\\n1 1\\n2 0.5\\n3 2\\n4 -1\\n' > " + data));
  for (const char* options : {"-m 3 -S 4", "-C -W 0.01 -g 3 -L 'Title'", "-m -2 -S 2 0.1"}) {
    SCOPED_TRACE(options);
    for (const char* enc : {"binary", "clear_text"})
      ASSERT_TRUE(run(std::string("CGM_ENCODING=") + enc + " graph -T cgm " + options + " " + data + " > " + dir +
                      "/plot." + enc + " 2>/dev/null"));
    const HWND binary = newDocument(), text = newDocument();
    ASSERT_EQ(importFile(binary, dir + "/plot.binary"), resOk);
    ASSERT_EQ(importFile(text, dir + "/plot.clear_text"), resOk);
    const std::string dump = cgmDumpTree(binary);
    // The clear text gives the metric scale factor to 8 digits, the binary
    // file as a 32-bit real: coordinates agree to a micrometre.
    std::string where;
    EXPECT_TRUE(cgmSameTree(dump, cgmDumpTree(text), 0.0011, &where)) << where;
    EXPECT_GT(objectCount(dump), 5u) << dump;
  }
  fs::remove_all(dir);
}

TEST_F(CgmImportProducers, GnuplotPlotImportsItsLinesAndMarkers) {
  const std::string dir = tempDir();
  const std::string out = dir + "/plot.cgm";
  ASSERT_TRUE(run("gnuplot -e \"set terminal cgm color; set output '" + out +
                  "'; plot sin(x) with lines, cos(x) with points\""));
  const HWND w = newDocument();
  ASSERT_EQ(importFile(w, out), resOk);
  const std::string dump = cgmDumpTree(w);
  EXPECT_GT(objectCount(dump), 100u);
  EXPECT_NE(dump.find("kind 1 fill 0"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cgm_test
