// The import frame and the dispatch: sniffers, failed opens, the log, the
// class mask and the thickness option.

#include <cstring>
#include <fstream>

#include "platform/opendwg/kit.h"
#include "tests/viewer/import/dwg/dwg_fixture.h"
#include "viewer/base/filestream.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/import/common/conversion_settings.h"

namespace dwg_test {
namespace {

class Sniffers : public DwgTest {
 protected:
  FileStream* open(const std::string& text) {
    std::ofstream(dir / "sniff", std::ios::binary) << text;
    FileStream* s = nullptr;
    EXPECT_EQ(fsNewStream(&s, (dir / "sniff").u16string().c_str()), resOk);
    EXPECT_EQ(fsOpen(s, kOpenRead, false), resOk);
    opened.push_back(s);
    return s;
  }
  void TearDown() override {
    for (FileStream* s : opened) {
      fsClose(s);
      fsDisposeStream(s);
    }
    DwgTest::TearDown();
  }
  std::vector<FileStream*> opened;
};

TEST_F(Sniffers, DxfAcceptsCommentsBeforeTheFirstSectionAndRefusesOtherStarts) {
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {"0\nSECTION\n2\nHEADER\n", true},
      {"999\nwritten by hand\n999\nagain\n  0\r\nSECTION\r\n", true},
      {"0\nsection\n", false},   // the value's case matters
      {"2\nSECTION\n", false},   // any other group refuses
      {"0\n", false},            // ends early
      {"", false},
      {std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0", 31), true},  // the binary sentinel
      {std::string("AutoCAD Binary DXF\r\n\x1a", 21), false},               // cut before its 0
      {std::string("AutoCAD Binary DXF\n\x1a\0", 21), false},
  };
  for (const auto& c : cases) {
    int16_t format = 0;
    EXPECT_EQ(dwgSniffDxf(open(c.text), &format), c.accepted) << c.text.c_str();
    EXPECT_EQ(format, kFormatDxf);
  }
}

TEST_F(Sniffers, DwgAcceptsTheKnownAndLaterVersionsInAnyCase) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"AC1015rest", true}, {"ac1015", true},  {"AC1002", true}, {"AC1500", true},
               {"AC1018", true},     {"AC1021", true},  {"AC1024", true}, {"ac1027", true},
               {"AC1032", true},     {"AC1016", false}, {"AC1001", false}, {"AC101", false},
               // Later versions go to the kit, which answers with its version message.
               {"AC1033", true},     {"AC1499", true},  {"AC1501", false}, {"AC103X", false}};
  for (const auto& c : cases) {
    int16_t format = 0;
    EXPECT_EQ(dwgSniffDwg(open(c.text), &format), c.accepted) << c.text;
    EXPECT_EQ(format, c.accepted ? kFormatDwg : 0) << c.text;
  }
}

TEST_F(DwgTest, ADrawingTheKitCannotOpenGivesItsErrorAndALogLine) {
  const Result r = import("this is no drawing\n", "bad.dxf");
  EXPECT_NE(r, resOk);
  EXPECT_NE(log("bad.dxf").find("File not imported; errorcode is"), std::string::npos) << log("bad.dxf");
  EXPECT_EQ(docGetImportFlag(doc), 1);  // the document is completed all the same
  EXPECT_TRUE(objects().empty());
}

// A drawing the kit reads with faults keeps what it read: an entity with a
// malformed value is left out with "Bad data found", a file cut before its
// end with "Fileread error"; the import succeeds with the rest.
TEST(DwgKitErrors, EachKitErrorGivesOneViewerResult) {
  struct Case {
    int kitError;
    bool stopped;
    int unnamed;
    Result result;
  } cases[] = {
      {kitErrNone, false, kitErrCannotOpen, kitErrCannotOpen},   // a failure without a number
      {kitErrNone, false, kitErrNotStarted, kitErrNotStarted},
      {kitErrCannotOpen, false, kitErrNotStarted, kitErrCannotOpen},
      {kitErrNotDxf, false, kitErrCannotOpen, kitErrNotDxf},
      {kitErrDwg, false, kitErrCannotOpen, kitErrDwg},
      {kitErrTruncated, false, kitErrCannotOpen, kitErrTruncated},
      {kitErrMemory, false, kitErrCannotOpen, kitErrMemory},
      {kitErrBadData, false, kitErrCannotOpen, kitErrBadData},
      {kitErrBadFileName, false, kitErrCannotOpen, kitErrBadFileName},
      {292, false, kitErrCannotOpen, 292},                        // a handle error the retry did not mend
      {kitErrStopped, false, kitErrCannotOpen, resCancelled},     // the kit's own stop
      {kitErrBadData, true, kitErrCannotOpen, resCancelled},      // the poll stopped the reading
      {kitErrNone, true, kitErrCannotOpen, resCancelled},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dwgResultOfKitError(c.kitError, c.stopped, c.unnamed), c.result)
        << c.kitError << (c.stopped ? " stopped" : "");
}

TEST_F(DwgTest, ADamagedDrawingKeepsWhatWasReadAndLogsTheFault) {
  const std::string good = entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  Drawing d;
  d.entities = entity("LINE", {{10, "zero"}, {20, "0"}, {11, "1"}, {21, "0"}}) + good;
  ASSERT_EQ(import(d.text(), "bad.dxf"), resOk);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_NE(log("bad.dxf").find("Bad data found"), std::string::npos) << log("bad.dxf");

  d.entities = good + good;
  std::string text = d.text();
  text.resize(text.rfind(pairs({{0, "ENDSEC"}})));  // cut after the second line
  ASSERT_EQ(import(text, "cut.dxf"), resOk);
  EXPECT_EQ(objects().size(), 3u);
  EXPECT_NE(log("cut.dxf").find("Fileread error"), std::string::npos) << log("cut.dxf");
  const size_t notes = [&] {
    size_t n = 0;
    for (size_t at = log("cut.dxf").find("Fileread error"); at != std::string::npos; at = log("cut.dxf").find("Fileread error", at + 1)) ++n;
    return n;
  }();
  EXPECT_EQ(notes, 1u) << log("cut.dxf");

  // Cut, or garbled, before its first entity: nothing to open, and the import
  // fails with the kit's read error instead of giving an empty drawing.
  const size_t before = objects().size();
  text = d.text();
  text.resize(text.find(pairs({{0, "LINE"}})) + 3);
  EXPECT_EQ(import(text, "early.dxf"), kitErrTruncated);
  EXPECT_NE(log("early.dxf").find("File not imported; errorcode is13"), std::string::npos) << log("early.dxf");
  EXPECT_EQ(import("0\nSECTION\n2\nENTITIES\n\x01\x7f\x02garble\n0\n", "garbled.dxf"), kitErrBadData);
  EXPECT_NE(log("garbled.dxf").find("File not imported"), std::string::npos) << log("garbled.dxf");
  EXPECT_EQ(objects().size(), before);
}

TEST_F(DwgTest, AnEmptyDrawingImportsWithoutALog) {
  Drawing d;
  EXPECT_EQ(import(d.text()), resOk);
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(log(), "");
  EXPECT_EQ(docGetImportFlag(doc), 1);
}

TEST_F(DwgTest, ACleanDrawingLeavesNoLogAndAnUnconvertedEntityWritesItsLine) {
  Drawing d;
  d.entities = entity("LINE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}});
  ASSERT_EQ(import(d.text()), resOk);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(log(), "");

  d.entities += entity("REGION", {}) + entity("SEQEND", {});
  ASSERT_EQ(import(d.text(), "second.dxf"), resOk);
  const std::string text = log("second.dxf");
  EXPECT_NE(text.find("Unknown element, name: Region, Nr. 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Unknown element, name: Seqend, Nr. 3"), std::string::npos) << text;
}

TEST_F(DwgTest, TheClassMaskSkipsLinesButNotPoints) {
  settings("DXF_EntityMask: 67108862\n");  // every class but slot 0
  Drawing d;
  d.entities = entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
               entity("POINT", {{10, "0"}, {20, "0"}, {39, "2"}});
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(points(objects()[0]).size(), 2u);  // the point with its thickness
  EXPECT_EQ(log(), "");
}

TEST_F(DwgTest, TheUnitAndScaleOfTheSettingsGiveMillimetres) {
  settings("DXF_Unit: 2\nDXF_Scale: 2\n");  // inches, doubled
  Drawing d;
  d.entities = entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_FLOAT_EQ(points(objects()[0])[1].x, 50.8f);
}

// The import settings are records among the application's defaults, set up
// with the defaults at start-up; the settings file renews the record of its
// format, and the import copies it.
TEST_F(DwgTest, TheImportCopiesTheSettingsRecordOfTheDefaults) {
  DwgImportSettings record;
  std::memset(&record, 0x5A, sizeof record);
  dwgInitEntityAttributes(&record);
  EXPECT_EQ(record.codePageMode, 0);
  EXPECT_FLOAT_EQ(record.scale, 1.0f);
  EXPECT_EQ(record.unit, 1);
  EXPECT_EQ(record.optionBytes[0] | record.optionBytes[1], 0);
  EXPECT_EQ(record.optionWords[0] | record.optionWords[1], 0);
  EXPECT_EQ(record.entityMask, 0x3FFFFFFu);
  EXPECT_EQ(record.lastWord, 0);
  for (const DwgImportSettings* r : {&appGetDefaultTables()->dxfImport, &appGetDefaultTables()->dwgImport}) {
    EXPECT_EQ(r->entityMask, 0x3FFFFFFu);
    EXPECT_FLOAT_EQ(r->scale, 1.0f);
    EXPECT_EQ(r->unit, 1);
  }

  settings("DXF_Unit: 3\n");  // feet
  Drawing d;
  d.entities = entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  ASSERT_EQ(import(d.text()), resOk);
  EXPECT_EQ(appGetDefaultTables()->dxfImport.unit, 3);
  EXPECT_EQ(appGetDefaultTables()->dwgImport.unit, 1);  // the other format's record stays
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_FLOAT_EQ(points(objects()[0])[1].x, 304.8f);
}

TEST_F(DwgTest, TheFlatteningOptionDropsThickness) {
  const std::string line = entity("LINE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {39, "5"}});
  Drawing d;
  d.entities = line;
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(points(objects()[0]).size(), 5u);
  settings("DXF_OptionWords: 0 1\n");
  doc = openDocument(2);
  ASSERT_EQ(import(d.text(), "flat.dxf"), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(points(objects()[0]).size(), 2u);
}

TEST_F(DwgTest, EntitiesOnAnOffLayerAreSkippedAndAFrozenLayerIsHidden) {
  Drawing d;
  d.layer("OFF", -3);
  d.layer("FROZEN", 2, 1);
  d.entities = entity("LINE", {{8, "OFF"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
               entity("LINE", {{8, "FROZEN"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  ASSERT_EQ(import(d.text()), resOk);
  ASSERT_NE(layer("OFF"), nullptr);
  EXPECT_TRUE(objects("OFF").empty());
  ASSERT_NE(layer("FROZEN"), nullptr);
  EXPECT_EQ(objects("FROZEN").size(), 1u);
  EXPECT_EQ(objAs<LayerObject>(layer("FROZEN"))->visible, 0);
  EXPECT_EQ(objAs<LayerObject>(layer("0"))->visible, 1);
}

}  // namespace
}  // namespace dwg_test
