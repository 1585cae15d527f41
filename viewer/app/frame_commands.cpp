// The frame's commands: files (open, close, save, PostScript, page set-up,
// print, the last opened files), the view of the active document and the
// document windows.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/open_document.h"
#include "viewer/app/prefs_folder.h"
#include "viewer/app/resources.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/winpath.h"
#include "viewer/dialog_rules/alert_rules.h"
#include "viewer/dialogs/dialogs.h"
#include "viewer/dialogs/print_view/print_view.h"
#include "viewer/doc/document.h"
#include "viewer/doc/printer_setup.h"
#include "viewer/doc/settings.h"
#include "viewer/docfile/document_file.h"
#include "viewer/export/eps.h"
#include "viewer/port/printer.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"
#include "viewer/requests/view_drawing.h"
#include "viewer/value_entry/dialog_strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCannotWriteString = 10013;
constexpr int kAboutString = 10014;
constexpr int kAllDrawingsString = 10015;
constexpr int kAllFilesString = 10016;
constexpr uint32_t kFitContents = 575, kActualSize = 581;
constexpr uint8_t kDisplayAllHotspots = 0x02;
constexpr int kPathBytes = 32768;  // room for many chosen files

std::vector<std::u16string> gRecent;  // newest first
bool gRecentLoaded = false;

// The last opened files are kept across runs in "Recent Files.txt" of the
// preferences folder, one UTF-8 path a line, newest first.
std::string recentFilesPath() {
  const std::u16string& folder = prefGetFolder();
  return folder.empty() ? std::string() : pathUtf8((folder + u"Recent Files.txt").c_str());
}

std::vector<std::u16string>& recentFiles() {
  if (gRecentLoaded) return gRecent;
  const std::string file = recentFilesPath();
  if (file.empty()) return gRecent;  // no folder yet: nothing to read
  gRecentLoaded = true;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line) && gRecent.size() < static_cast<size_t>(kRecentFiles)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find('\0') != std::string::npos) continue;
    const std::u16string path = pathFromUtf8(line);
    if (std::find(gRecent.begin(), gRecent.end(), path) == gRecent.end()) gRecent.push_back(path);
  }
  return gRecent;
}

void storeRecentFiles() {
  const std::string file = recentFilesPath();
  if (file.empty()) return;
  const std::string part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    for (const std::u16string& path : gRecent) out << pathUtf8(path.c_str()) << '\n';
    if (!out) return;
  }
  std::rename(part.c_str(), file.c_str());
}

// The formats the opener reads, as the Open dialog offers them.
struct FormatFilter {
  const char* name;
  const char* patterns;
};
constexpr FormatFilter kFormats[] = {
    {"DvQuorvel documents (*.dyo)", "*.dyo"},
    {"CGM metafiles (*.cgm)", "*.cgm"},
    {"DXF drawings (*.dxf)", "*.dxf"},
    {"DWG drawings (*.dwg)", "*.dwg"},
    {"TIFF images (*.tif, *.tiff)", "*.tif;*.tiff"},
    {"JPEG images (*.jpg, *.jpeg)", "*.jpg;*.jpeg"},
    {"PNG images (*.png)", "*.png"},
    {"PCX images (*.pcx)", "*.pcx"},
    {"BMP images (*.bmp)", "*.bmp"},
    {"CALS rasters (*.cal, *.ct1)", "*.cal;*.ct1"},
};

std::string text8(int id, const char* fallback) {
  char16_t text[kStringUnits];
  if (vwLoadString(text, id) != resOk || !text[0]) return fallback;
  return pathUtf8(text);
}

std::string openFilter() {
  std::string all;
  for (const FormatFilter& f : kFormats) all += (all.empty() ? "" : ";") + std::string(f.patterns);
  std::string out = text8(kAllDrawingsString, "All drawings");
  out.push_back('\0');
  out += all;
  out.push_back('\0');
  for (const FormatFilter& f : kFormats) {
    out += f.name;
    out.push_back('\0');
    out += f.patterns;
    out.push_back('\0');
  }
  out += text8(kAllFilesString, "All files");
  out.push_back('\0');
  out += "*";
  out.push_back('\0');
  return out;  // the string's own NUL ends the list
}

HWND activeDocument() {
  HWND client = vwGetMdiClient();
  HWND active = client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (active && vwIsDocumentWindow(active)) return active;
  return vwGetFrontDocumentWindow();
}

std::u16string documentName(HWND w) {
  char16_t path[kStreamPathChars] = {};
  docGetFilePath(w, path);
  if (path[0]) return path;
  char title[256] = {};
  GetWindowTextA(w, title, sizeof title);
  return pathFromUtf8(title);
}

void alertCannotWrite(const std::u16string& name, const std::u16string& reason) {
  char16_t format[kDialogStringCapacity];
  if (vwLoadString(format, kCannotWriteString) != resOk || !format[0])
    std::char_traits<char16_t>::copy(format, u"\u201C%ls\u201D cannot be written: %ls.", 40);
  char16_t text[kDialogStringCapacity];
  dlgFillPlaceholders(text, std::size(text), format, {name.c_str(), reason.c_str()});
  dlgAlert(text, nullptr, kAlertOk | kAlertStop | kAlertBeep);
}

// What went wrong, in words, with the code after them.
std::u16string writeReason(Result r) {
  const char* words = "the file cannot be written";
  switch (r) {
    case resWriteError:
    case resCannotCreate: words = "the file cannot be created or written (the folder may be read-only or the disk full)"; break;
    case resBadStream: words = "the name or the folder is not usable"; break;
    case resOutOfMemory: words = "there is not enough memory"; break;
    case resPrinterProblem: words = "the printer cannot be reached"; break;
    case resFontError: words = "a font of the drawing cannot be read"; break;
    default: break;
  }
  return pathFromUtf8(words) + u" (code " + pathFromUtf8(std::to_string(r)) + u")";
}

void alertInWords(const std::string& text) {
  const std::u16string t = pathFromUtf8(text);
  dlgAlert(t.c_str(), nullptr, kAlertOk | kAlertStop | kAlertBeep);
}

// The name of a file to write, or empty when the user cancels.
std::string askSaveName(HWND frame, const char* title, const char* filter, const char* extension,
                        const std::u16string& suggested, DWORD* chosenType = nullptr) {
  std::vector<char> path(kPathBytes, '\0');
  const std::string start = pathUtf8(suggested.c_str());
  if (start.size() < path.size()) std::copy(start.begin(), start.end(), path.begin());
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = frame;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = static_cast<DWORD>(path.size());
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&ofn)) return {};
  if (chosenType) *chosenType = ofn.nFilterIndex;
  return path.data();
}

// The stem of the document's file with another extension, for the save dialogs.
std::u16string suggestedName(HWND w, const char16_t* extension) {
  char16_t name[kStreamPathChars] = {};
  FileStream* stream = nullptr;
  if (!docGetFileStream(w, &stream) || !stream || fsGetFileName(stream, name) != resOk || !name[0]) return {};
  std::u16string n = name;
  const size_t dot = n.find_last_of(u'.');
  return (dot == std::u16string::npos ? n : n.substr(0, dot)) + extension;
}

// Writes into a file next to the target first, so that a failed write leaves
// the target as it was.
template <class Write>
Result writeThroughTemporary(const std::string& target, Write&& write) {
  const std::string part = target + ".part";
  FileStream* stream = nullptr;
  Result r = fsNewStream(&stream, pathFromUtf8(part).c_str());
  if (r == resOk) r = fsOpen(stream, kOpenWrite, true);
  if (r == resOk) {
    r = write(stream);
    fsClose(stream);
  }
  if (stream) fsDisposeStream(stream);
  if (r == resOk && std::rename(part.c_str(), target.c_str()) != 0) r = resWriteError;
  if (r != resOk) std::remove(part.c_str());
  return r;
}

void openFiles(HWND frame) {
  std::vector<char> buffer(kPathBytes, '\0');
  const std::string filter = openFilter();
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = frame;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  // One path, or the folder and then each name.
  std::vector<std::string> parts;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) parts.emplace_back(p);
  std::vector<std::string> paths;
  if (parts.size() == 1) paths = parts;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(parts[0] + "/" + parts[i]);
  for (const std::string& path : paths) {
    const std::u16string path16 = pathFromUtf8(path);
    if (vwOpenNamedFile(path16) == resOk) vwRememberOpenedFile(path16);
  }
}

void saveAs(HWND frame, HWND w) {
  const std::string target = askSaveName(frame, "Save As", "DvQuorvel documents (*.dyo)\0*.dyo\0", "dyo",
                                         suggestedName(w, u".dyo"));
  if (target.empty()) return;
  const Result r = writeThroughTemporary(target, [w](FileStream* s) { return dfileWriteObjectTree(s, w, nullptr); });
  if (r != resOk) {
    alertCannotWrite(pathFromUtf8(target), writeReason(r));
    return;
  }
  // The window now shows the saved file.
  FileStream* saved = nullptr;
  if (fsNewStream(&saved, pathFromUtf8(target).c_str()) == resOk) {
    docSetFileStream(w, saved);  // the document keeps its own copy
    vwTitleDocumentWindow(w, saved);
    vwRememberOpenedFile(pathFromUtf8(target));
    fsDisposeStream(saved);
  }
}

// The name with the extension of the chosen type, where it ends in the other
// type's extension (or in none).
std::string withTypeExtension(std::string name, const char* extension, const char* other) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  auto endsIn = [&](const char* e) { return hasExtension && strcasecmp(name.c_str() + dot + 1, e) == 0; };
  if (endsIn(extension)) return name;
  if (endsIn(other)) name.erase(dot);
  else if (hasExtension) return name;  // a name of the user's own
  return name + "." + extension;
}

void exportPostScript(HWND frame, HWND w) {
  DWORD type = 1;
  std::string target = askSaveName(frame, "Export PostScript",
                                   "Encapsulated PostScript (*.eps)\0*.eps\0PostScript (*.ps)\0*.ps\0", "eps",
                                   suggestedName(w, u".eps"), &type);
  if (target.empty()) return;
  // The type chosen in the dialog decides the file: an EPS of the drawing,
  // or a PostScript document of one page with the drawing on it.
  const bool page = type == 2;
  target = page ? withTypeExtension(target, "ps", "eps") : withTypeExtension(target, "eps", "ps");
  FileStream* record = nullptr;
  docGetFileStream(w, &record);
  const Result r = writeThroughTemporary(target, [&](FileStream* s) {
    return page ? epsExportPostScriptDocument(s, record, w) : epsExportDocument(s, record, w, kEpsFormatCode, 1.0);
  });
  if (r != resOk) alertCannotWrite(pathFromUtf8(target), writeReason(r));
}

// The document's page set-up, from the default printer where it has none yet.
Handle pageSetupOf(HWND w) {
  Handle record = nullptr;
  docGetPrinterRecord(w, &record);
  if (!record && docSetUpPrinter(w) == resOk) docGetPrinterRecord(w, &record);
  return record;
}

// File > Page Setup: the paper and orientation in the page set-up dialog,
// kept in the document's page set-up.
void pageSetup(HWND frame, HWND w) {
  Handle record = pageSetupOf(w);
  if (!record) {
    alertInWords("There is no printer set up, so the page cannot be set up. Add a printer in the system's printer settings.");
    return;
  }
  PrinterRecord& r = *prnRecord(record);
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = frame;
  psd.Flags = PSD_INTHOUSANDTHSOFINCHES;
  // The dialog works on copies; the record takes the answer.
  auto copy = [](HGLOBAL from) -> HGLOBAL {
    if (!from) return nullptr;
    const SIZE_T n = GlobalSize(from);
    HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE, n);
    void* a = GlobalLock(from);
    void* b = to ? GlobalLock(to) : nullptr;
    if (a && b) std::memcpy(b, a, n);
    if (b) GlobalUnlock(to);
    if (a) GlobalUnlock(from);
    return to;
  };
  psd.hDevMode = copy(r.devMode);
  psd.hDevNames = copy(r.devNames);
  if (!PageSetupDlgA(&psd)) {
    if (psd.hDevMode) GlobalFree(psd.hDevMode);
    if (psd.hDevNames) GlobalFree(psd.hDevNames);
    if (CommDlgExtendedError() == PDERR_NODEFAULTPRN)
      alertInWords("There is no printer set up, so the page cannot be set up. Add a printer in the system's printer settings.");
    return;
  }
  if (r.devMode) GlobalFree(r.devMode);
  if (r.devNames) GlobalFree(r.devNames);
  r.devMode = psd.hDevMode;
  r.devNames = psd.hDevNames;
  prnUpdatePageInfo(record);
}

void print(HWND w) {
  Handle printer = nullptr;
  if (prnNewPrinterRecordByDialog(&printer) != resOk || !printer) {
    if (CommDlgExtendedError() == PDERR_NODEFAULTPRN)
      alertInWords("The drawing cannot be printed: there is no printer set up. Add a printer in the system's printer settings, or print to a file.");
    return;  // cancelled
  }
  PrintRequest request{};
  request.view = w;
  request.orientation = 1;
  Handle setup = nullptr;
  PageInfo page{};
  if (docGetPrinterRecord(w, &setup) && setup && prnGetPageInfo(setup, &page) == resOk && page.orientation == 2)
    request.orientation = 2;
  const bool toFile = prnRecord(printer)->outputFile[0] != 0;
  const Result r = prnPrintViewOn(&request, printer);
  const std::u16string output = toFile ? pathFromUtf8(prnRecord(printer)->outputFile) : documentName(w);
  prnDisposePrinterRecord(printer);
  const std::string spooler = gdiLastSpoolError();
  if (r != resOk && !toFile && !spooler.empty()) {
    // The job was made, but no print server took it.
    const std::string name = fs::path(pathUtf8(output.c_str())).filename().string();
    alertInWords(gdiSpoolerPrinters().empty()
                     ? "\u201C" + name + "\u201D was not printed: no printer is set up. Add a printer in the system's printer settings, or print to a file."
                     : "\u201C" + name + "\u201D was not printed. " + spooler);
  } else if (r != resOk) {
    alertCannotWrite(output, writeReason(r));
  }
  rndRefreshViewWindow(w);
}

void toggleDisplay(HWND w, uint8_t bit) {
  DocRenderFlags flags{};
  docGetRenderFlags(w, &flags);
  flags.display ^= bit;
  docSetRenderFlags(w, &flags);
  rndRefreshViewWindow(w);
}

void toggleGlobalView(HWND w) {
  ViewRecord v{};
  if (!docGetViewRect(w, &v)) return;
  v.displayOptions ^= kViewGlobalFlag;
  docSetViewRect(w, &v);
  rndRefreshViewWindow(w);
}

void closeAll() {
  std::vector<HWND> windows;
  for (HWND w = vwFirstWindowOfKind(kWindowDocument); w; w = vwNextWindowOfKind(w, kWindowDocument))
    windows.push_back(w);
  for (HWND w : windows)
    if (IsWindow(w)) SendMessageA(w, WM_CLOSE, 0, 0);
}

// The document windows the Window menu lists, in the order of their creation
// (the first nine; `all` every one, for "More Windows...").
std::vector<HWND> listedDocuments(bool all = false) {
  std::vector<HWND> out;
  for (HWND w = vwFirstWindowOfKind(kWindowDocument); w; w = vwNextWindowOfKind(w, kWindowDocument))
    if (IsWindowVisible(w)) out.push_back(w);
  std::sort(out.begin(), out.end(), [](HWND a, HWND b) {
    return GetWindowLongPtrA(a, GWLP_ID) < GetWindowLongPtrA(b, GWLP_ID);
  });
  if (!all && out.size() > static_cast<size_t>(kWindowMenuDocuments)) out.resize(kWindowMenuDocuments);
  return out;
}

// "More Windows...": every document in a list; the one chosen becomes the active one.
INT_PTR moreWindowsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const std::vector<HWND> documents = listedDocuments(true);
      HWND active = activeDocument();
      for (size_t i = 0; i < documents.size(); ++i) {
        char title[256] = {};
        GetWindowTextA(documents[i], title, sizeof title);
        SendDlgItemMessageA(dialog, kMoreWindowsList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
        if (documents[i] == active) SendDlgItemMessageA(dialog, kMoreWindowsList, LB_SETCURSEL, i, 0);
      }
      SetFocus(GetDlgItem(dialog, kMoreWindowsList));
      return FALSE;
    }
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      if (id == IDOK || (id == kMoreWindowsList && HIWORD(wParam) == LBN_DBLCLK)) {
        const LRESULT chosen = SendDlgItemMessageA(dialog, kMoreWindowsList, LB_GETCURSEL, 0, 0);
        EndDialog(dialog, chosen >= 0 ? chosen + 1 : 0);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void moreWindows(HWND frame) {
  const INT_PTR chosen = DialogBoxParamA(vwGetWindowGlobals()->programInstance, "MoreWindows", frame, moreWindowsProc, 0);
  const std::vector<HWND> documents = listedDocuments(true);
  if (chosen >= 1 && static_cast<size_t>(chosen) <= documents.size())
    if (HWND client = vwGetMdiClient())
      SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(documents[static_cast<size_t>(chosen - 1)]), 0);
}

bool documentCommand(HWND frame, WORD command) {
  HWND w = activeDocument();
  if (!w) return command >= kCmdClose && command <= kCmdRedraw;  // nothing to act on
  switch (command) {
    case kCmdClose: SendMessageA(w, WM_CLOSE, 0, 0); return true;
    case kCmdSaveAs: saveAs(frame, w); return true;
    case kCmdExportPostScript: exportPostScript(frame, w); return true;
    case kCmdPageSetup: pageSetup(frame, w); return true;
    case kCmdPrint: print(w); return true;
    case kCmdZoomIn: vwZoomDocument(w, kZoomStep, 0, nullptr); return true;
    case kCmdZoomOut: vwZoomDocument(w, kZoomStep, 0x200, nullptr); return true;
    case kCmdFitDrawing:
    case kCmdHome: vwZoomDocument(w, kZoomCommand, kFitContents, nullptr); return true;
    case kCmdActualSize: vwZoomDocument(w, kZoomCommand, kActualSize, nullptr); return true;
    case kCmdShowHotspots: toggleDisplay(w, kDisplayAllHotspots); return true;
    case kCmdGlobalView: toggleGlobalView(w); return true;
    case kCmdRedraw: rndRefreshViewWindow(w); return true;
    default: return false;
  }
}

void setItem(HMENU menu, WORD id, bool enabled, bool checked) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Removes the items from `first` on (and the separator before them).
void dropTail(HMENU menu, WORD first, WORD last) {
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id >= first && id <= last) {
      DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
      if (i > 0 && GetMenuItemID(menu, i - 1) == 0) DeleteMenu(menu, static_cast<UINT>(i - 1), MF_BYPOSITION);
    }
  }
}

std::string menuLabel(int n, const std::u16string& text) {
  const std::string digit = n < 10 ? "&" + std::to_string(n) : std::to_string(n);
  std::string t;
  for (char c : pathUtf8(text.c_str())) {
    if (c == '&') t += '&';  // shown, not a mnemonic
    t += c;
  }
  return digit + " " + t;
}

}  // namespace

void vwRememberOpenedFile(const std::u16string& path) {
  if (path.empty() || path.find(u'\n') != std::u16string::npos) return;
  std::vector<std::u16string>& recent = recentFiles();
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > static_cast<size_t>(kRecentFiles)) recent.resize(kRecentFiles);
  storeRecentFiles();
}

void vwUpdateFrameMenu(HWND frame, HMENU popup) {
  HMENU bar = GetMenu(frame);
  if (!bar || !popup) return;
  HWND w = activeDocument();
  if (popup == GetSubMenu(bar, 0)) {
    for (WORD id : {kCmdClose, kCmdSaveAs, kCmdExportPostScript, kCmdPageSetup, kCmdPrint}) setItem(popup, id, w, false);
    // The last opened files stand between the separator after Print and a
    // separator of their own before Exit; the menu is built anew each time.
    for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
      const UINT id = GetMenuItemID(popup, i);
      if (id >= kCmdRecentFirst && id < static_cast<UINT>(kCmdRecentFirst + kRecentFiles))
        DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
    }
    for (int i = GetMenuItemCount(popup) - 1; i > 0; --i)
      if (GetMenuItemID(popup, i) == 0 && GetMenuItemID(popup, i - 1) == 0) DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
    if (!recentFiles().empty()) {
      int exit = GetMenuItemCount(popup) - 1;
      while (exit > 0 && GetMenuItemID(popup, exit) != kCmdExit) --exit;
      UINT at = static_cast<UINT>(exit);
      for (size_t i = 0; i < gRecent.size(); ++i, ++at)
        InsertMenuA(popup, at, MF_BYPOSITION | MF_STRING, kCmdRecentFirst + i,
                    menuLabel(static_cast<int>(i + 1), gRecent[i]).c_str());
      InsertMenuA(popup, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }
  } else if (popup == GetSubMenu(bar, 1)) {
    DocRenderFlags flags{};
    ViewRecord view{};
    if (w) {
      docGetRenderFlags(w, &flags);
      docGetViewRect(w, &view);
    }
    for (WORD id = kCmdZoomIn; id <= kCmdRedraw; ++id) setItem(popup, id, w, false);
    setItem(popup, kCmdShowHotspots, w, flags.display & kDisplayAllHotspots);
    setItem(popup, kCmdGlobalView, w, view.displayOptions & kViewGlobalFlag);
  } else if (popup == GetSubMenu(bar, 2)) {
    dropTail(popup, kCmdWindowFirst, kCmdMoreWindows);
    const std::vector<HWND> documents = listedDocuments();
    setItem(popup, kCmdCloseAll, !documents.empty(), false);
    if (documents.empty()) return;
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < documents.size(); ++i) {
      char title[256] = {};
      GetWindowTextA(documents[i], title, sizeof title);
      AppendMenuA(popup, MF_STRING | (documents[i] == w ? MF_CHECKED : 0), kCmdWindowFirst + i,
                  menuLabel(static_cast<int>(i + 1), pathFromUtf8(title)).c_str());
    }
    if (listedDocuments(true).size() > documents.size()) AppendMenuA(popup, MF_STRING, kCmdMoreWindows, "&More Windows...");
  }
}

bool vwRunFrameCommand(HWND frame, WORD command) {
  HWND client = vwGetMdiClient();
  switch (command) {
    case kCmdExit:
      // The same way as the system close: documents are closed first.
      PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case kCmdCascade:
      if (client) SendMessageA(client, WM_MDICASCADE, 0, 0);
      return true;
    case kCmdTile:
      if (client) SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return true;
    case kCmdArrangeIcons:
      if (client) SendMessageA(client, WM_MDIICONARRANGE, 0, 0);
      return true;
    case kCmdCloseAll:
      closeAll();
      return true;
    case kCmdMoreWindows:
      moreWindows(frame);
      return true;
    case kCmdOpen:
      openFiles(frame);
      return true;
    case kCmdAbout: {
      const std::string text = text8(kAboutString, "DvQuorvel");
      MessageBoxA(frame, text.c_str(), "About DvQuorvel", MB_OK | MB_ICONINFORMATION);
      return true;
    }
    default:
      break;
  }
  if (command >= kCmdRecentFirst && command < kCmdRecentFirst + kRecentFiles) {
    const size_t i = command - kCmdRecentFirst;
    if (i < recentFiles().size()) {
      const std::u16string path = recentFiles()[i];
      if (vwOpenNamedFile(path) == resOk) vwRememberOpenedFile(path);
    }
    return true;
  }
  if (command >= kCmdWindowFirst && command < kCmdWindowFirst + kWindowMenuDocuments) {
    const std::vector<HWND> documents = listedDocuments();
    const size_t i = command - kCmdWindowFirst;
    if (i < documents.size() && client) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(documents[i]), 0);
    return true;
  }
  return documentCommand(frame, command);
}
