// The start-up's format table: the viewer recognises what it links readers
// for, by content, and nothing once the table is emptied.

#include <gtest/gtest.h>

#include <string>

#include "viewer/app/global_state.h"
#include "viewer/base/winpath.h"
#include "viewer/docfile/formats.h"
#include "tests/support/corpus.h"

namespace {

int16_t sniff(const std::string& path) {
  FileStream* s = nullptr;
  EXPECT_EQ(fsNewStream(&s, pathFromUtf8(path).c_str()), resOk);
  int16_t code = 0;
  EXPECT_EQ(dfileSniffFile(s, &code), resOk) << path;
  fsDisposeStream(s);
  return code;
}

TEST(StartupFormats, RegisteredFormatsAreRecognisedAndForgottenAtRelease) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  vwRegisterFileFormats();
  const std::string corpus = quorvel::test::corpusDir().string();
  EXPECT_EQ(sniff(corpus + "/cgm/twenzel-CGM/aandl-clipart/1STPRIZE.CGM"), kFormatCgm);
  EXPECT_EQ(sniff(corpus + "/png/pngsuite/PngSuite.png"), kFormatPng);
  EXPECT_EQ(sniff(corpus + "/dxf/qcad/flange.dxf"), kFormatDxf);
  dfileClearFormats();
  EXPECT_EQ(sniff(corpus + "/png/pngsuite/PngSuite.png"), kFormatUnknown);
  EXPECT_EQ(sniff(corpus + "/cgm/twenzel-CGM/aandl-clipart/1STPRIZE.CGM"), kFormatUnknown);
}

}  // namespace
