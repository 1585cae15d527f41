#include "viewer/app/model_startup.h"

#include <cstdio>

#include "viewer/app/command_line.h"
#include "viewer/app/global_state.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/open_document.h"
#include "viewer/app/prefs_file.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/base/globals.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/hatch_library.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/point_buffer.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/docfile/formats.h"
#include "viewer/docfile/insert.h"
#include "viewer/docfile/opener.h"
#include "viewer/import/cgm/reader.h"
#include "viewer/model/object_context.h"
#include "viewer/model/record.h"
#include "viewer/model/snap.h"
#include "viewer/redlining/redlining.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"
#include "viewer/model/transform_operation.h"
#include "viewer/requests/session.h"
#include "viewer/text/text_styles.h"

namespace {

Result gHatchLibrary = resOk;

// The hatch library opens like any document, into a hidden window.
Result openLibraryDocument(const char16_t* path, HWND* window) {
  *window = nullptr;
  FileStream* stream = nullptr;
  if (Result r = fsNewStream(&stream, path); r != resOk) return r;
  const Result r = dfileOpenFile(stream, false, 0, window, true);
  fsDisposeStream(stream);
  return r;
}

void closeLibraryDocument(HWND window) {
  const OpenerWindows& w = dfileOpenerWindows();
  if (w.closeWindow) w.closeWindow(window);
}

}  // namespace

Result docInitModelTables() {
  if (Result r = txtInstallStyleLookup(); r != resOk) return r;
  appResetInsertState();
  if (Result r = objInitObjectTable(); r != resOk) return r;
  docInitPrinterSetup();
  if (Result r = tblInitPatternGlobals(); r != resOk) return r;
  appBuildSinCosTable();
  rndInitDrawState(appGetDrawTransform());
  objResetSnapBounds();
  // A missing or incomplete hatch library is no reason not to start: the
  // viewer says why and goes on without the hatches it lacks.
  docHooks().dfileOpenLibraryDocument = openLibraryDocument;
  docHooks().appCloseDocumentWindow = closeLibraryDocument;
  gHatchLibrary = tblLoadHatchLibrary();
  if (gHatchLibrary == resOk) gHatchLibrary = tblCheckHatchLibrary();
  if (gHatchLibrary != resOk) {
    objNoteError(gHatchLibrary, "DefaultHatchings.dyo");
    std::fprintf(stderr, "DvQuorvel: the hatch library %s is %s (code %d); hatches 1-19 are not available.\n",
                 "DefaultHatchings.dyo", gHatchLibrary == kResHatchLibraryIncomplete ? "incomplete" : "missing",
                 static_cast<int>(gHatchLibrary));
  }
  appInitDrawOptions();
  reqResetSession(true);
  return resOk;
}

Result docInitModel() { return docInitModelTables(); }

Result appInitGlobalState() {
  appClearGlobals();
  if (!rndViewBuffer()) {
    objNoteError(resOutOfMemory, "appInitGlobalState");
    return resOutOfMemory;
  }
  appResetLinkState();
  vwRegisterFileFormats();
  vwSetFileArgOpener([](const std::u16string& name) {
    if (vwOpenNamedFile(name) == resOk) vwRememberOpenedFile(name);
  });
  docInitPrintSettings(appGetPrintSettings());
  Result r = tblInitDefaultTables();
  cgmInitAttributeState(&cgmApplicationOptions());
  vwInitViewerState();
  // Preferences name entries of the default tables: without them there is
  // nothing to apply them to.
  if (r == resOk) prefLoadAtStartup();
  rndInitDrawParams(appGetRenderContext());
  if (r == resOk) r = docInitModel();
  if (r == resOk) redResetIndex();
  objNoteError(r, "appInitGlobalState");
  return r;
}

void appFreeGlobalState() {
  appSetCurrentDocument(nullptr);
  rndFreeViewBuffer();
  appFreeInsertState();
  redFreeIndex();
  objFreeObjectTable();
  docFreePrinterRecord();
  tblFreePatternGlobals();
  tblFreeDefaultTables();
  vwSetFileArgOpener(nullptr);
  dfileClearFormats();
}

Result appHatchLibraryResult() { return gHatchLibrary; }
