// Sniffing, encoding detection and the import entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "viewer/base/filestream.h"
#include "viewer/base/lineends.h"
#include "viewer/import/cgm/fonts.h"
#include "viewer/import/cgm/reader.h"
#include "viewer/model/record.h"

namespace fs = std::filesystem;

namespace {

// Takes the size from the string, so zero bytes count as data; callers with embedded zeros must
// build the string with an explicit length. Answers the encoding's number, or -1 when the bytes
// open no metafile.
int detect(const std::string& text) {
  return cgmDetectEncoding(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(CgmSniffing, EncodingOfTheFirstBytes) {
  // A binary element header is a big-endian word: 4 bits class, 7 bits id, 5 bits length. 0x0020
  // is class 0, id 1, length 0 (BEGIN METAFILE); 0x0022 below differs only in its length of 2.
  EXPECT_EQ(detect(std::string("\x00\x20", 2)), CgmBinary);
  EXPECT_EQ(detect(std::string("\x00\x22\x01x", 4)), CgmBinary);
  EXPECT_EQ(detect(std::string("\x00\x40", 2)), -1);  // END METAFILE first
  EXPECT_EQ(detect(std::string("\x10\x20", 2)), -1);  // class 1
  EXPECT_EQ(detect("begmf 'x';"), CgmClearText);
  // Leading white space, underscores and letter case don't matter, but a space inside the keyword,
  // as in BEG MF below, breaks it.
  EXPECT_EQ(detect(" \t\r\n B_EG_MF;"), CgmClearText);
  EXPECT_EQ(detect("BEGMFDEFAULTS;"), CgmClearText);
  EXPECT_EQ(detect("BEG MF;"), -1);
  EXPECT_EQ(detect("BEGM"), -1);
  EXPECT_EQ(detect("BEGMF"), CgmClearText);
  EXPECT_EQ(detect("BEGIN"), -1);
  EXPECT_EQ(detect(""), -1);
  EXPECT_EQ(detect(std::string("\x30\x20", 2) + "x"), 3);
}

struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& bytes, const char* name = "file.cgm") {
    path = fs::temp_directory_path() / ("cgm-reader-" + std::to_string(::getpid()) + "-" + name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before open() can hand it to a reader.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() { fs::remove(path); }
  // The caller owns the stream and must dispose of it. The path is widened byte by byte, which is
  // right only for ASCII paths.
  FileStream* open() const {
    const std::string name = path.string();
    const std::u16string p(name.begin(), name.end());
    FileStream* s = nullptr;
    EXPECT_EQ(fsNewStream(&s, p.c_str()), resOk);
    return s;
  }
};

bool sniff(const std::string& bytes) {
  TempFile f(bytes);
  FileStream* s = f.open();
  uint16_t format = 0;
  EXPECT_EQ(fsOpen(s, 0, false), resOk);
  const bool yes = cgmSniffFormat(s, &format);
  fsClose(s);
  // Checked for refused files too: the format is filled in whatever the answer.
  EXPECT_EQ(format, kFileFormatCgm);
  fsDisposeStream(s);
  return yes;
}

TEST(CgmSniffing, FilesOfEveryKind) {
  EXPECT_TRUE(sniff(std::string("\x00\x20\x00\x40", 4)));
  // A clear-text file far shorter than the 1023 bytes the sniffer reads.
  std::string small = "BEGMF 'small';\nMFVERSION 1;\n";
  while (small.size() < 190) small += "LINE 0,0 10,10;\n";
  small += "ENDMF;\n";
  // 28 bytes of header, eleven 16-byte lines and the 7-byte ending make 211.
  ASSERT_LT(small.size(), 1023u);
  EXPECT_TRUE(sniff(small));
  EXPECT_TRUE(sniff(std::string("\x30\x20", 2) + "character encoded"));
  EXPECT_FALSE(sniff("%!PS-Adobe-3.0\n"));
  EXPECT_FALSE(sniff(""));
  // The keyword must begin within the first 1023 bytes.
  EXPECT_TRUE(sniff(std::string(1018, ' ') + "BEGMF;"));
  // After 1018 spaces the F is byte 1023, the last one read; one more space leaves only BEGM in
  // view.
  EXPECT_FALSE(sniff(std::string(1019, ' ') + "BEGMF;"));
}

// Runs each import under a decimal comma, so number parsing that follows the global separator, or
// an import that fails to put it back, shows up.
struct ImportFixture : ::testing::Test {
  char separator = 0;
  void SetUp() override {
    separator = strGetDecimalSeparator();
    strSetDecimalSeparator(',');
    gLines.clear();
    cgmSetProtocolSink(sink, nullptr);
  }
  void TearDown() override {
    cgmSetProtocolSink(nullptr, nullptr);
    strSetDecimalSeparator(separator);
  }
  static void sink(void*, const char* line) { gLines.push_back(line); }
  // Static because the sink is a plain function registered without a context; SetUp must therefore
  // empty it between tests.
  static inline std::vector<std::string> gLines;
  Result import(const std::string& bytes) {
    TempFile f(bytes, "import.cgm");
    FileStream* s = f.open();
    const Result r = cgmImportFile(nullptr, s, kCgmSetupApplication);
    fsDisposeStream(s);
    EXPECT_EQ(strGetDecimalSeparator(), ',');
    return r;
  }
};

using CgmImport = ImportFixture;

TEST_F(CgmImport, CleanFileSucceeds) {
  // The count runs on across tests, so only its change is compared.
  const uint32_t errors = objNotedErrorCount();
  EXPECT_EQ(import("BEGMF 'x'; LINE 1.5,2 3,4; ENDMF;"), resOk);
  EXPECT_EQ(objNotedErrorCount(), errors);
  EXPECT_TRUE(gLines.empty());
}

TEST_F(CgmImport, FileThatIsNoCgmIsAnError) {
  const uint32_t errors = objNotedErrorCount();
  EXPECT_EQ(import("GIF89a"), resCgmNotCgm);
  EXPECT_EQ(objNotedErrorCount(), errors + 1);
  EXPECT_EQ(objLastNotedError(), resCgmNotCgm);
}

TEST_F(CgmImport, CharacterEncodedFileIsRefusedWithItsMessage) {
  EXPECT_EQ(import(std::string("\x30\x20", 2) + "abc"), resCgmCharacterEncoded);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0], "Character-encoded CGM (ISO 8632-2) is not supported");
}

TEST_F(CgmImport, IncompleteReadKeepsTheDocumentButIsNoted) {
  const uint32_t errors = objNotedErrorCount();
  // 0x4028 announces class 4, id 1 with 8 parameter bytes, but only two follow.
  EXPECT_EQ(import(std::string("\x00\x20\x40\x28\x00\x01", 6)), resOk);  // POLYLINE cut short
  EXPECT_EQ(objNotedErrorCount(), errors + 1);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0].substr(65), "  4   1     2");
}

TEST_F(CgmImport, MissingFileRestoresTheSeparator) {
  FileStream* s = nullptr;
  // Creating a stream doesn't touch the file, so the failure arises inside the import.
  ASSERT_EQ(fsNewStream(&s, u"/nonexistent/dir/file.cgm"), resOk);
  EXPECT_NE(cgmImportFile(nullptr, s, kCgmSetupApplication), resOk);
  EXPECT_EQ(strGetDecimalSeparator(), ',');
  fsDisposeStream(s);
}

TEST(CgmFonts, BuiltInMapAndMeasuring) {
  int n = 0;
  cgmBuiltInFontMap(&n);
  EXPECT_EQ(n, 39);
  cgmInstallDefaultFontMap();
  const char16_t* face = nullptr;
  // Starts at a value no lookup here should give, so the 3 must have been written by the call.
  uint16_t style = 9;
  ASSERT_TRUE(cgmLookupFontMapping("times_bolditalic", &face, &style));
  EXPECT_EQ(std::u16string(face), u"Times New Roman");
  EXPECT_EQ(style, 3);
  ASSERT_TRUE(cgmLookupFontMapping("Hershey/Symbol_Math", &face, &style));
  EXPECT_EQ(std::u16string(face), u"Symbol");
  EXPECT_FALSE(cgmLookupFontMapping("Helvetica Neue", &face, &style));
}

}  // namespace
