#include "viewer/app/global_state.h"

#include "platform/win32/gdi/gdi.h"
#include "viewer/app/prefs_folder.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/base/globals.h"
#include "viewer/app/command_line.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/dwg_readers.h"
#include "viewer/app/model_startup.h"
#include "viewer/app/open_document.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/formats.h"
#include "viewer/docfile/opener.h"
#include "viewer/import/cgm/reader.h"
#include "viewer/import/common/conversion_settings.h"
#include "viewer/raster/import/raster_import.h"
#include "viewer/redlining/redlining.h"
#include "viewer/requests/dispatcher.h"
#include "viewer/requests/session.h"
#include "viewer/requests/shared_map.h"

namespace {

// The face name of the default interface font.
void defaultFontName(char16_t name[kFontNameUnits]) {
  name[0] = 0;
  LOGFONTW font{};
  if (HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT); stock && GetObjectW(stock, sizeof font, &font)) {
    int n = 0;
    for (; n < kFontNameUnits - 1 && n < LF_FACESIZE && font.lfFaceName[n]; ++n) name[n] = font.lfFaceName[n];
    name[n] = 0;
  }
}

bool sniffCgm(FileStream* stream) {
  uint16_t format = 0;
  return cgmSniffFormat(stream, &format);
}

// The program's document windows import with the application's options.
Result importCgm(HWND window, FileStream* stream, uint32_t) {
  return cgmImportFile(window, stream, kCgmSetupApplication);
}

// The tag of a TIFF open names the image to take.
Result importTiff(HWND window, FileStream* stream, uint32_t tag) {
  return imgImportTiff(window, stream, static_cast<int32_t>(tag));
}
Result importJpeg(HWND window, FileStream* stream, uint32_t) { return imgImportJpeg(window, stream); }
Result importPng(HWND window, FileStream* stream, uint32_t) { return imgImportPng(window, stream); }
Result importBmp(HWND window, FileStream* stream, uint32_t) { return imgImportBmp(window, stream); }
Result importPcx(HWND window, FileStream* stream, uint32_t) { return imgImportPcx(window, stream); }
Result importCals(HWND window, FileStream* stream, uint32_t) { return imgImportCals(window, stream); }

HWND openerWindow(bool hidden) { return hidden ? rndNewDocumentWindow() : rndOpenDocumentWindow(nullptr); }
void closeOpenerWindow(HWND window) { appCloseDocumentView(window, 2); }

}  // namespace

void vwRegisterFileFormats() {
  dfileClearFormats();
  dfileRegisterNativeReaders();
  dfileRegisterFormat(kFormatCgm, sniffCgm, importCgm);
  dfileRegisterFormat(kFormatTiff, imgSniffTiffFile, importTiff);
  dfileRegisterFormat(kFormatJpeg, imgSniffJpegFile, importJpeg);
  dfileRegisterFormat(kFormatPng, imgSniffPngFile, importPng);
  dfileRegisterFormat(kFormatPcx, imgSniffPcxFile, importPcx);
  dfileRegisterFormat(kFormatBmp, imgSniffBmpFile, importBmp);
  dfileRegisterFormat(kFormatCals, imgSniffCalsFile, importCals);
  dfileRegisterFormat(kFormatDwg, vwSniffDwgFile, vwImportDwgFile);
  dfileRegisterFormat(kFormatDxf, vwSniffDxfFile, vwImportDxfFile);
  OpenerWindows windows;
  windows.openWindow = openerWindow;
  windows.closeWindow = closeOpenerWindow;
  dfileSetOpenerWindows(windows);
  dfileSetMappingTableLoader(cfgLoadMappingTables, cfgFreeMappingTables);
}

HANDLE vwInitViewerState() {
  RGBColor16 highlight{};
  appGetHighlightColour(&highlight);
  char16_t fontName[kFontNameUnits];
  defaultFontName(fontName);
  vwSetViewerStateDefaults(appGetViewerState(), highlight, highlight, fontName);
  return reqCreateSharedMutex(kSharedMutexName);
}

void appInitGlobals() {
  std::u16string folder;
  prefSetFolder(prefLocateFolder(&folder) ? folder : std::u16string());
  cfgSetSettingsFolder(prefGetFolder().c_str());
  redSetStoreFolder(prefGetFolder().c_str());
}

Result vwStartGlobalState() { return appInitGlobalState(); }

void vwReleaseGlobalState() { appFreeGlobalState(); }

void vwInstallCallbacks() {
  AppCallbacks* c = appGetCallbacks();
  c->startUp = vwStartGlobalState;
  c->release = vwReleaseGlobalState;
  c->handleEvent = reqHandleAppEvent;
}
