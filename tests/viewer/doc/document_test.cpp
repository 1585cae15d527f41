#include <cmath>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/port/printer.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/view_state.h"

namespace doc_test {
namespace {

class DocumentTest : public DocTest {};

TEST_F(DocumentTest, NewDocumentHasDefaultSettingsAndTables) {
  HWND w = openDocument();
  DocumentSettings s;
  ASSERT_EQ(docGetSettings(w, &s), 1);
  EXPECT_EQ(s.grid.gridSpacing, 20.0f);
  EXPECT_EQ(s.grid.pickTolerance, 5u);
  EXPECT_EQ(s.view.pageWidth, 594.0f);
  EXPECT_EQ(s.view.pageHeight, 420.0f);
  EXPECT_EQ(s.view.originX, 0.0f);
  EXPECT_EQ(s.view.originY, 0.0f);
  EXPECT_FLOAT_EQ(s.view.scale, static_cast<float>(geoGetDeviceScale()));
  EXPECT_EQ(s.dashMinLength, 1.0f);
  EXPECT_EQ(s.dashLengthFactor, 3.0f);
  uint16_t ends[4];
  ASSERT_EQ(docGetLineEndDefaults(w, ends), 1);
  EXPECT_EQ(ends[0], 1);
  EXPECT_EQ(ends[2], 4);

  const AttributeTableSet* t = tables(w);
  EXPECT_EQ(tblEntryCount<PenEntry>(t->pens), 4u);
  EXPECT_EQ(tblEntryCount<LineStyleEntry>(t->lineStyles), 16u);
  EXPECT_EQ(tblEntryCount<DashEntry>(t->dashes), 4u);
  EXPECT_EQ(tblEntryCount<ColourEntry>(t->colours), 15u);
  EXPECT_EQ(tblEntryCount<NamedEntry>(t->namedEntries), 1u);
  EXPECT_EQ(tblEntryCount<PatternEntry>(t->patterns), 1u);
  EXPECT_EQ(t->currentPen, 1);
  EXPECT_EQ(t->currentLineStyle, 1);
  EXPECT_EQ(t->currentDash, -256);
  EXPECT_EQ(t->currentFill.kind, kFillNone);
  // The tables are the document's own copies.
  EXPECT_NE(t->pens, appGetDefaultTables()->pens);

  ProjectionPair pair;
  ASSERT_EQ(docGetProjectionPair(w, &pair), 1);
  EXPECT_EQ(tblCountProjections(pair.list), 2);
  EXPECT_EQ(pair.currentId, 1);  // the last option of the default grid settings
}

TEST_F(DocumentTest, BuiltInRowsCarryTheirValues) {
  HWND w = openDocument();
  const AttributeTableSet* t = tables(w);
  PenEntry pen;
  tblCopyPen(t, &pen, 4);
  EXPECT_EQ(std::u16string(pen.name), u"Center line");
  EXPECT_FLOAT_EQ(pen.width, 0.13f);
  EXPECT_EQ(pen.lineStyleId, 5);
  EXPECT_EQ(pen.dashId, 4);
  EXPECT_EQ(pen.replacementPenId, 1);
  EXPECT_EQ(pen.displayColour.red, 136);
  EXPECT_EQ(pen.colour.model, 2);
  LineStyleEntry style;
  tblCopyLineStyle(t, &style, 14);
  EXPECT_EQ(std::u16string(style.name), u"Phantom line");
  const float phantom[6] = {10, 2, 3, 1, 3, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(style.lengths[i], phantom[i]);
  tblCopyLineStyle(t, &style, 4);
  EXPECT_EQ(style.lengths[0], -256.0f);
  EXPECT_EQ(style.factor, 0.0f);
  DashEntry dash;
  tblCopyDash(t, &dash, 4);
  EXPECT_EQ(dash.width, 2.0f);
  EXPECT_EQ(dash.modeA, 3u);
  EXPECT_EQ(dash.colour.model, 1);
}

TEST_F(DocumentTest, AccessorsWithoutDocumentAnswerZeroAndWriteNothing) {
  for (HWND w : {HWND(nullptr), window(9)}) {
    Handle h = reinterpret_cast<Handle>(uintptr_t{1});
    EXPECT_EQ(docGetHeader(w, &h), 0);
    EXPECT_EQ(h, reinterpret_cast<Handle>(uintptr_t{1}));
    EXPECT_EQ(docSetLayerList(w, nullptr), 0);
    DocumentSettings s{};
    s.grid.gridSpacing = 7.0f;
    EXPECT_EQ(docGetSettings(w, &s), 0);
    EXPECT_EQ(s.grid.gridSpacing, 7.0f);
    char16_t path[kStreamPathChars] = u"x";
    EXPECT_EQ(docGetFilePath(w, path), 0);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(docGetSelectedCount(w), 0);
    EXPECT_EQ(docAddSelectedCount(w, 1), 0);
    EXPECT_EQ(docGetDisplayOptions(w), 0);
    EXPECT_EQ(docGetFormatVariant(w), 0);
    ProjectionRecord p{};
    EXPECT_EQ(docGetCurrentProjection(w, &p), 0);
    docApplyViewToState(w);  // nothing to do
    EXPECT_EQ(docShowFills(w), 0);
  }
  EXPECT_EQ(docCurrentFormatVariant(), 0);
}

TEST_F(DocumentTest, SelectionCountsNeverGoBelowZero) {
  HWND w = openDocument();
  EXPECT_EQ(docSetSelectedCount(w, -3), 1);
  EXPECT_EQ(docGetSelectedCount(w), 0);
  docAddSelectedCount(w, -1);
  EXPECT_EQ(docGetSelectedCount(w), 0);
  docAddSelectedCount(w, 2);
  docAddSelectedCount(w, -1);
  EXPECT_EQ(docGetSelectedCount(w), 1);
  docSetElementSelectedCount(w, 2);
  docAddElementSelectedCount(w, -5);
  EXPECT_EQ(docGetElementSelectedCount(w), 0);
}

TEST_F(DocumentTest, ShowingFillsKeepsTheOtherRenderFlags) {
  HWND w = openDocument();
  const DocRenderFlags before{6, 1, 1, 1};
  docSetRenderFlags(w, &before);
  EXPECT_EQ(docShowFills(w), 1);
  DocRenderFlags after{};
  docGetRenderFlags(w, &after);
  EXPECT_EQ(after.display, 6 | kDisplayFills);
  EXPECT_EQ(after.hideMarked, 1);
  EXPECT_EQ(after.noWidthJoins, 1);
  EXPECT_EQ(after.threeD, 1);
}

TEST_F(DocumentTest, DisplayOptionsToggleTwiceRestores) {
  HWND w = openDocument();
  docSetDisplayOptions(w, 6);
  docSetDisplayOptions(w, kToggleDisplayWidths);
  EXPECT_EQ(docGetDisplayOptions(w), 7);
  docSetDisplayOptions(w, kToggleDisplayWidths);
  EXPECT_EQ(docGetDisplayOptions(w), 6);
}

TEST_F(DocumentTest, FileStreamIsCopiedIntoTheDocument) {
  HWND w = openDocument();
  FileStream* given = nullptr;
  ASSERT_EQ(fsNewStream(&given, u"/tmp/drawing.dyo"), resOk);
  EXPECT_EQ(docSetFileStream(w, given), 1);
  fsDisposeStream(given);
  char16_t path[kStreamPathChars];
  ASSERT_EQ(docGetFilePath(w, path), 1);
  EXPECT_EQ(std::u16string(path), u"/tmp/drawing.dyo");
}

TEST_F(DocumentTest, ApplyingTheViewLoadsTheGlobals) {
  HWND w = openDocument();
  ViewRecord v;
  docGetViewRect(w, &v);
  v.originX = 12.0f;
  v.scale = 4.0f;
  v.unitFactor = 25.4f;
  v.measureUnit = 2;
  docSetViewRect(w, &v);
  docApplyViewToState(w);
  EXPECT_EQ(appGetCurrentDocument(), w);
  EXPECT_DOUBLE_EQ(appGetViewScale(), 5.0 / 4.0);  // 5 pixels of tolerance at 4 pixels per mm
  double ox, oy, scale;
  geoGetMapping(&ox, &oy, &scale);
  EXPECT_EQ(ox, 12.0);
  EXPECT_EQ(scale, 4.0);
  EXPECT_DOUBLE_EQ(appGetMeasureScale(), 25.4f);
  EXPECT_EQ(appGetMeasureUnit(), 2);
  EXPECT_EQ(std::u16string(appCurrentProjection()->name), u"Isometric");
  // A view set on the current document reaches the global mapping at once.
  v.pageWidth = 100.0f;
  docSetViewRect(w, &v);
  ViewRecord global;
  appGetViewMapping(&global);
  EXPECT_EQ(global.pageWidth, 100.0f);
}

TEST_F(DocumentTest, ReleasingFreesLayersUnderTheApiRootOnce) {
  HWND w = openDocument();
  Handle layer = makeLayer({makeLine(1), makeLine(2)});
  docSetLayerList(w, layer);
  Handle root = objNewGroup();
  objRecord(root)->firstChild = layer;  // the request interface's "$ROOT"
  docSetApiRoot(w, root);
  Handle d = docFromHandle(w);
  docAttachToWindow(w, nullptr);
  docRelease(d);  // a double free shows under the sanitizers
  EXPECT_EQ(docFromHandle(w), nullptr);
}

TEST_F(DocumentTest, PrinterSetUpWithoutPrinter) {
  PrinterSource none;
  none.defaultPrinter = [](HGLOBAL*, HGLOBAL*, HDC*) { return false; };
  prnInstallPrinterSource(none);
  EXPECT_EQ(docInitPrinterSetup(), resOk);
  EXPECT_EQ(appGetPrinterRecord()->record, nullptr);
  HWND w = openDocument();
  EXPECT_NE(docSetUpPrinter(w), resOk);  // the failure of the printer record is the answer
  Handle pageSetUp = reinterpret_cast<Handle>(uintptr_t{1});
  docGetPrinterRecord(w, &pageSetUp);
  EXPECT_EQ(pageSetUp, nullptr);
  docFreePrinterRecord();
  prnInstallPrinterSource(PrinterSource{});
}

TEST_F(DocumentTest, VersionTag) {
  char tag[kVersionTagSize];
  tblDocumentVersionTag(tag);
  EXPECT_STREQ(tag, "6.0-US");
}

TEST_F(DocumentTest, DocumentsFolderEndsWithOneSeparator) {
  char16_t out[kStreamPathChars];
  for (const char16_t* folder : {u"C:\\Program\\", u"C:\\Program"}) {
    tblBuildDocumentsFolder(folder, out);
    EXPECT_EQ(std::u16string(out), u"C:\\Program\\Documents\\");
  }
}

TEST_F(DocumentTest, ModelReachesTheDocumentThroughItsNeighbours) {
  HWND w = openDocument();
  Handle layer = layNew(w, u"Front");
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  EXPECT_EQ(layers, layer);
  AttributeTableSet* t = tables(w);
  EXPECT_DOUBLE_EQ(mdlNeighbours().tblPenWidth(t, 2), 0.2f);
  EXPECT_EQ(mdlNeighbours().tblPenWidth(t, -256), 0.0);
}

}  // namespace
}  // namespace doc_test
