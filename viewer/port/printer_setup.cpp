// Printer records: making, duplicating, validating and changing set-ups, and
// the page information they give.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "viewer/port/printer.h"
#include "viewer/base/sysutil.h"

namespace {

PrinterSource& source() {
  static PrinterSource s;
  return s;
}

struct Paper {
  double width, height;  // mm
  int16_t code;
};
constexpr Paper kPapers[] = {
    {420, 594, 66}, {297, 420, 8},       {210, 297, 9},       {148, 210, 11},      {257, 364, 12},
    {176, 250, 13}, {279.4, 431.8, 3},   {215.9, 279.4, 1},   {215.9, 355.6, 5},
};

// A locked global block that unlocks itself.
template <class T>
class Locked {
 public:
  explicit Locked(HGLOBAL h) : h_(h), p_(h ? static_cast<T*>(GlobalLock(h)) : nullptr) {}
  ~Locked() {
    if (p_) GlobalUnlock(h_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  size_t size() const { return h_ ? GlobalSize(h_) : 0; }

 private:
  HGLOBAL h_;
  T* p_;
};

HGLOBAL copyBlock(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GHND, n);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  std::memcpy(p, data, n);
  GlobalUnlock(h);
  return h;
}

// Device names: the header, then driver, device and output names.
HGLOBAL makeDevNames(const char* driver, const char* device, const char* output) {
  const size_t d = std::strlen(driver) + 1, v = std::strlen(device) + 1, o = std::strlen(output) + 1;
  const size_t n = sizeof(DEVNAMES) + d + v + o;
  if (n > 0xFFFF) return nullptr;
  std::vector<char> block(n);
  DEVNAMES head{static_cast<WORD>(sizeof(DEVNAMES)), static_cast<WORD>(sizeof(DEVNAMES) + d),
                static_cast<WORD>(sizeof(DEVNAMES) + d + v), 0};
  std::memcpy(block.data(), &head, sizeof head);
  std::memcpy(block.data() + head.wDriverOffset, driver, d);
  std::memcpy(block.data() + head.wDeviceOffset, device, v);
  std::memcpy(block.data() + head.wOutputOffset, output, o);
  return copyBlock(block.data(), n);
}

// The name at an offset of a device-names block, when it lies inside it and ends there.
const char* nameAt(const Locked<char>& names, WORD offset) {
  const size_t n = names.size();
  if (!names.get() || offset >= n) return nullptr;
  const char* s = names.get() + offset;
  return std::memchr(s, 0, n - offset) ? s : nullptr;
}

// The size of a device mode: its public part and the driver's private data.
size_t devModeBytes(const DEVMODEA* dm, size_t available) {
  size_t n = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  if (dm->dmSize == 0) n = sizeof(DEVMODEA) + dm->dmDriverExtra;
  return std::min(n, available);
}

void freeSetup(PrinterRecord& r) {
  if (r.printerDC) DeleteDC(r.printerDC);
  if (r.devMode) GlobalFree(r.devMode);
  if (r.devNames) GlobalFree(r.devNames);
  r.printerDC = nullptr;
  r.devMode = r.devNames = nullptr;
}

Result takeDefault(PrinterRecord& r) {
  freeSetup(r);
  return prnDefaultPrinter(&r.devMode, &r.devNames, &r.printerDC) ? resOk : resPrinterProblem;
}

// The file the user chose to print into in the last print dialog; taken by the record made from it.
std::string gDialogOutput;

Result newRecord(PrinterRecordHandle* out, bool (*fill)(HGLOBAL*, HGLOBAL*, HDC*)) {
  if (!out) return resOk;
  *out = nullptr;
  Handle h = nullptr;
  if (memNewHandleClear(&h, sizeof(PrinterRecord)) != resOk) return resOutOfMemory;
  PrinterRecord& r = *prnRecord(h);
  gDialogOutput.clear();
  if (!fill || !fill(&r.devMode, &r.devNames, &r.printerDC)) {
    freeSetup(r);
    memDisposeHandle(h);
    return resPrinterProblem;
  }
  if (gDialogOutput.size() < sizeof r.outputFile)
    std::memcpy(r.outputFile, gDialogOutput.c_str(), gDialogOutput.size() + 1);
  gDialogOutput.clear();
  Result res = prnUpdatePageInfo(h);
  if (res != resOk) {
    prnDisposePrinterRecord(h);
    return res;
  }
  *out = h;
  return resOk;
}

// A set-up from the common print dialog; false when there is no printer or the user cancels.
bool fromPrintDialog(DWORD flags, HWND owner, HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = flags;
  pd.nCopies = 1;
  if (!PrintDlgA(&pd)) return false;
  if (pd.hDC && (pd.Flags & PD_PRINTTOFILE)) {
    // Printing to a file: the name typed in the print dialog, else one asked
    // for here; without a name there is no job at all.
    char path[kPrintFileBytes] = {};
    if (const auto* names = pd.hDevNames ? static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames)) : nullptr) {
      const char* output = reinterpret_cast<const char*>(names) + names->wOutputOffset;
      if (names->wOutputOffset && std::strlen(output) < sizeof path) std::strcpy(path, output);
      GlobalUnlock(pd.hDevNames);
    }
    if (path[0]) {
      gDialogOutput = path;
    } else {
      OPENFILENAMEA ofn{};
      ofn.lStructSize = sizeof ofn;
      ofn.hwndOwner = owner;
      ofn.lpstrFilter = "PostScript files (*.ps)\0*.ps\0All files\0*\0";
      ofn.nFilterIndex = 1;
      ofn.lpstrFile = path;
      ofn.nMaxFile = sizeof path;
      ofn.lpstrTitle = "Print to File";
      ofn.lpstrDefExt = "ps";
      ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
      if (!GetSaveFileNameA(&ofn)) {
        DeleteDC(pd.hDC);
        pd.hDC = nullptr;
      } else {
        gDialogOutput = path;
      }
    }
  }
  if (!pd.hDC) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return false;
  }
  *devMode = pd.hDevMode;
  *devNames = pd.hDevNames;
  *dc = pd.hDC;
  return true;
}

bool builtInDefaultPrinter(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) {
  return fromPrintDialog(PD_RETURNDEFAULT | PD_RETURNDC, nullptr, devMode, devNames, dc);
}

// Over the window the user works in, which the dialog disables while it is up.
bool builtInPrintDialog(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) {
  return fromPrintDialog(PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION, GetActiveWindow(), devMode, devNames, dc);
}

int32_t roundHalfAway(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

void prnInstallPrinterSource(const PrinterSource& s) { source() = s; }

bool prnDefaultPrinter(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) {
  *devMode = *devNames = nullptr;
  *dc = nullptr;
  return source().defaultPrinter ? source().defaultPrinter(devMode, devNames, dc)
                                 : builtInDefaultPrinter(devMode, devNames, dc);
}

int prnPassThroughEscape() {
  const uint32_t v = sysGetWindowsVersion();
  if (v == kPlatformWin32s) return 0;
  if (v & 0xFF00) return POSTSCRIPT_DATA;
  return POSTSCRIPT_PASSTHROUGH;
}

int32_t prnPixelsToPoints(int32_t value, int32_t dpi) { return dpi > 0 ? roundHalfAway(value * 72.0 / dpi) : 0; }
int32_t prnPointsToPixels(int32_t value, int32_t dpi) { return roundHalfAway(value * static_cast<double>(dpi) / 72.0); }

Result prnNewPrinterRecord(PrinterRecordHandle* out) { return newRecord(out, prnDefaultPrinter); }
Result prnNewPrinterRecordByDialog(PrinterRecordHandle* out) {
  return newRecord(out, source().printDialog ? source().printDialog : builtInPrintDialog);
}

void prnDisposePrinterRecord(PrinterRecordHandle record) {
  if (!record) return;
  PrinterRecord& r = *prnRecord(record);
  if (r.port) prnEndPagePort(record);
  freeSetup(r);
  memDisposeHandle(record);
}

Result prnOpenPrinterDC(HDC* out, HGLOBAL devMode, HGLOBAL devNames) {
  if (!out) return resPrinterProblem;
  *out = nullptr;
  Locked<DEVMODEA> dm(devMode);
  Locked<char> names(devNames);
  if (!dm.get() || !names.get() || dm.size() < offsetof(DEVMODEA, dmFormName) || names.size() < sizeof(DEVNAMES))
    return resPrinterProblem;
  DEVNAMES head;
  std::memcpy(&head, names.get(), sizeof head);
  const char* driver = nameAt(names, head.wDriverOffset);
  const char* device = nameAt(names, head.wDeviceOffset);
  if (!driver || !device) return resPrinterProblem;
  // The context gets a full-size copy, so that a short block is never read past its end.
  DEVMODEA copy{};
  std::memcpy(&copy, dm.get(), std::min(dm.size(), sizeof copy));
  *out = CreateDCA(driver, device, nullptr, &copy);
  return *out ? resOk : resPrinterProblem;
}

Result prnDuplicatePrinterRecord(PrinterRecordHandle source, PrinterRecordHandle* out) {
  if (!out) return resOk;
  *out = nullptr;
  if (!source) return resPrinterProblem;
  Handle h = nullptr;
  if (memNewHandleClear(&h, sizeof(PrinterRecord)) != resOk) return resOutOfMemory;
  const PrinterRecord& s = *prnRecord(source);
  PrinterRecord& r = *prnRecord(h);
  r.pageInfo = s.pageInfo;
  std::memcpy(r.documentName, s.documentName, sizeof r.documentName);
  {
    Locked<DEVMODEA> dm(s.devMode);
    if (dm.get() && dm.size() >= offsetof(DEVMODEA, dmFields)) r.devMode = copyBlock(dm.get(), devModeBytes(dm.get(), dm.size()));
  }
  {
    Locked<char> names(s.devNames);
    if (names.get() && names.size() >= sizeof(DEVNAMES)) {
      DEVNAMES head;
      std::memcpy(&head, names.get(), sizeof head);
      const char* driver = nameAt(names, head.wDriverOffset);
      const char* device = nameAt(names, head.wDeviceOffset);
      const char* output = nameAt(names, head.wOutputOffset);
      if (driver && device) r.devNames = makeDevNames(driver, device, output ? output : "");
    }
  }
  if (r.devMode && r.devNames) prnOpenPrinterDC(&r.printerDC, r.devMode, r.devNames);
  prnValidatePrinterRecord(h);
  *out = h;
  return resOk;
}

Result prnCreatePrinterDC(PrinterRecordHandle record, PrinterRecordHandle* out) {
  if (!out) return resPrinterProblem;
  *out = nullptr;
  Handle copy = nullptr;
  if (Result r = prnDuplicatePrinterRecord(record, &copy); r != resOk) return r;
  if (!prnRecord(copy)->printerDC) {
    prnDisposePrinterRecord(copy);
    return resPrinterProblem;
  }
  *out = copy;
  return resOk;
}

Result prnSelectPrinter(PrinterRecordHandle record) { return prnValidatePrinterRecord(record); }

Result prnValidatePrinterRecord(PrinterRecordHandle record) {
  if (!record) return resPrinterProblem;
  PrinterRecord& r = *prnRecord(record);
  const PageInfo& info = r.pageInfo;
  auto empty = [](const int32_t rect[4]) { return rect[2] <= rect[0] || rect[3] <= rect[1]; };
  if (r.printerDC && r.devMode && r.devNames) {
    if (!empty(info.page) && !empty(info.paper) && info.scale != 0) return resOk;
    if (prnUpdatePageInfo(record) == resOk) return resOk;
  } else if (!r.printerDC && r.devMode && r.devNames) {
    if (prnOpenPrinterDC(&r.printerDC, r.devMode, r.devNames) == resOk && prnUpdatePageInfo(record) == resOk)
      return resOk;
  }
  Result res = takeDefault(r);
  return res == resOk ? prnUpdatePageInfo(record) : res;
}

Result prnUpdatePageInfo(PrinterRecordHandle record) {
  if (!record) return resPrinterProblem;
  PrinterRecord& r = *prnRecord(record);
  int32_t s = r.pageInfo.scale;
  PageInfo info{};
  Locked<DEVMODEA> dm(r.devMode);
  HDC dc = r.printerDC;
  if (!dm.get() || dm.size() < offsetof(DEVMODEA, dmFormName) || !dc) {
    r.pageInfo = info;
    return resPrinterProblem;
  }
  if (dm->dmOrientation == 1 || dm->dmOrientation == 2) info.orientation = static_cast<uint16_t>(dm->dmOrientation);
  if (s <= 800) {
    if ((dm->dmFields & DM_SCALE) && dm->dmScale > 0) {
      s = dm->dmScale;
      info.scaleFromDevMode = 1;
    }
  }
  if (s <= 0) s = GetDeviceCaps(dc, SCALINGFACTORX);
  if (s <= 0) s = 100;
  info.scale = static_cast<uint16_t>(s);
  const int paperLength = (dm->dmFields & DM_PAPERLENGTH) ? dm->dmPaperLength : 0;
  const int paperWidth = (dm->dmFields & DM_PAPERWIDTH) ? dm->dmPaperWidth : 0;
  const int escape = prnPassThroughEscape();
  info.postScript = escape && Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr) > 0;
  const int capsX = GetDeviceCaps(dc, LOGPIXELSX), capsY = GetDeviceCaps(dc, LOGPIXELSY);
  info.dpiX = capsX;
  info.dpiY = capsY;
  if (info.scaleFromDevMode && s != 100) {
    info.dpiX = MulDiv(capsX, 100, s);
    info.dpiY = MulDiv(capsY, 100, s);
  }
  int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  if (info.orientation == 0) info.orientation = vert <= horz ? 2 : 1;
  int width = GetDeviceCaps(dc, PHYSICALWIDTH), height = GetDeviceCaps(dc, PHYSICALHEIGHT);
  if (!width || !height) {
    if (paperWidth > 0 && paperLength > 0) {
      width = MulDiv(capsX, paperWidth, 254);
      height = MulDiv(capsY, paperLength, 254);
    } else {
      width = horz;
      height = vert;
    }
  }
  if ((info.orientation == 1 && width > height) || (info.orientation == 2 && height > width)) {
    std::swap(width, height);
    std::swap(horz, vert);
  }
  POINT offset{};
  int left, top;
  if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) > 0) {
    left = -offset.x;
    top = -offset.y;
  } else {
    left = (horz - width) / 2;
    top = (vert - height) / 2;
  }
  if (s != 100) {
    left = MulDiv(left, 100, s);
    top = MulDiv(top, 100, s);
    width = MulDiv(width, 100, s);
    height = MulDiv(height, 100, s);
    horz = MulDiv(horz, 100, s);
    vert = MulDiv(vert, 100, s);
  }
  const int32_t paper[4] = {top, left, top + height, left + width};
  const int32_t page[4] = {0, 0, vert, horz};
  for (int i = 0; i < 4; ++i) {
    const int32_t dpi = i % 2 == 0 ? info.dpiY : info.dpiX;
    info.paper[i] = prnPixelsToPoints(paper[i], dpi);
    info.page[i] = prnPixelsToPoints(page[i], dpi);
  }
  r.pageInfo = info;
  return resOk;
}

Result prnGetPageInfo(PrinterRecordHandle record, PageInfo* out) {
  if (!record || !out) return resPrinterProblem;
  *out = prnRecord(record)->pageInfo;
  return resOk;
}

namespace {

Result resetAndUpdate(PrinterRecordHandle record) {
  PrinterRecord& r = *prnRecord(record);
  {
    Locked<DEVMODEA> dm(r.devMode);
    if (!dm.get() || !r.printerDC) return resPrinterProblem;
    DEVMODEA copy{};
    std::memcpy(&copy, dm.get(), std::min(dm.size(), sizeof copy));
    if (!ResetDCA(r.printerDC, &copy)) return resPrinterProblem;
  }
  return prnUpdatePageInfo(record);
}

}  // namespace

Result prnSetOrientation(PrinterRecordHandle record, uint16_t orientation) {
  if (!record) return resPrinterProblem;
  PrinterRecord& r = *prnRecord(record);
  if (orientation == 1 || orientation == 2) {
    r.pageInfo.orientation = orientation;
    Locked<DEVMODEA> dm(r.devMode);
    if (dm.get()) {
      dm->dmOrientation = static_cast<short>(orientation);
      dm->dmFields |= DM_ORIENTATION;
    }
  }
  return resetAndUpdate(record);
}

Result prnSetScale(PrinterRecordHandle record, int32_t scale) {
  if (!record) return resPrinterProblem;
  PrinterRecord& r = *prnRecord(record);
  if (scale <= 0 || scale > 0xFFFF || scale == r.pageInfo.scale) return resOk;
  r.pageInfo.scale = static_cast<uint16_t>(scale);
  bool reset = false;
  {
    Locked<DEVMODEA> dm(r.devMode);
    if (r.pageInfo.scaleFromDevMode && scale < 800 && dm.get() && (dm->dmFields & DM_SCALE)) {
      dm->dmScale = static_cast<short>(scale);
      reset = true;
    }
  }
  return reset ? resetAndUpdate(record) : prnUpdatePageInfo(record);
}

int32_t prnGetScale(PrinterRecordHandle record) { return record ? prnRecord(record)->pageInfo.scale : -1; }

bool prnFindPaper(double widthMm, double heightMm, int16_t* code, uint16_t* orientation) {
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.5; };
  for (const Paper& p : kPapers)
    if (near(widthMm, p.width) && near(heightMm, p.height)) {
      if (code) *code = p.code;
      if (orientation) *orientation = 1;
      return true;
    }
  for (const Paper& p : kPapers)
    if (near(heightMm, p.width) && near(widthMm, p.height)) {
      if (code) *code = p.code;
      if (orientation) *orientation = 2;
      return true;
    }
  if (code) *code = 0;
  if (orientation) *orientation = widthMm <= heightMm ? 1 : 2;
  return false;
}

Result prnSetPaperByDimensions(PrinterRecordHandle record, double widthPt, double heightPt) {
  if (!record) return resPrinterProblem;
  PrinterRecord& r = *prnRecord(record);
  int16_t code = 0;
  uint16_t orientation = 1;
  const bool found = prnFindPaper(widthPt * 25.4 / 72, heightPt * 25.4 / 72, &code, &orientation);
  r.pageInfo.orientation = orientation;
  {
    Locked<DEVMODEA> dm(r.devMode);
    if (dm.get()) {
      if (found) {
        dm->dmPaperSize = code;
        dm->dmFields |= DM_PAPERSIZE;
      }
      dm->dmOrientation = static_cast<short>(orientation);
      dm->dmFields |= DM_ORIENTATION;
    }
  }
  return resetAndUpdate(record);
}
