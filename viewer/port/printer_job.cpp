// The print job of a printer record: its page port, the document and page
// calls, and raw PostScript pass-through.

#include <cstring>
#include <vector>

#include "viewer/base/codepages.h"
#include "viewer/port/port.h"
#include "viewer/port/printer.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"

namespace {

constexpr size_t kStackPassThrough = 1024;
constexpr size_t kPassThroughChunk = 0xFFFF;  // the count word's limit
constexpr size_t kDocumentNameBytes = 256;

PrinterRecord* withDC(PrinterRecordHandle record) {
  PrinterRecord* r = record ? prnRecord(record) : nullptr;
  return r && r->printerDC ? r : nullptr;
}

Result answer(int windowsResult) { return windowsResult > 0 ? resOk : resPrinterProblem; }

// One pass-through buffer: a u16 count, then the bytes.
Result sendChunk(HDC dc, int escape, const char* data, size_t n) {
  uint8_t stack[kStackPassThrough + 2];
  std::vector<uint8_t> heap;
  uint8_t* buffer = stack;
  if (n >= kStackPassThrough) {
    try {
      heap.resize(n + 3);
    } catch (const std::bad_alloc&) {
      return resOutOfMemory;
    }
    buffer = heap.data();
  }
  const uint16_t count = static_cast<uint16_t>(n);
  std::memcpy(buffer, &count, 2);
  std::memcpy(buffer + 2, data, n);
  return answer(ExtEscape(dc, escape, static_cast<int>(n + 2), reinterpret_cast<LPCSTR>(buffer), 0, nullptr));
}

}  // namespace

Result prnBeginPagePort(PrinterRecordHandle record) {
  PrinterRecord* r = withDC(record);
  if (!r) return resPrinterProblem;
  const PageInfo& info = r->pageInfo;
  const DeviceRect bounds{prnPointsToPixels(info.page[0], info.dpiY), prnPointsToPixels(info.page[1], info.dpiX),
                          prnPointsToPixels(info.page[2], info.dpiY), prnPointsToPixels(info.page[3], info.dpiX)};
  GraphicsPort port = nullptr;
  if (gpNewPortForDC(&port, &bounds, r->printerDC) != resOk) return resPrinterProblem;
  gpSetPort(port);
  r->port = port;
  return resOk;
}

void prnEndPagePort(PrinterRecordHandle record) {
  if (!record) return;
  PrinterRecord& r = *prnRecord(record);
  if (r.port) {
    if (gpGetPort() == r.port) gpReleasePort(r.port);
    gpDisposePort(r.port);
    r.port = nullptr;
  }
  if (r.printerDC) DeleteDC(r.printerDC);
  r.printerDC = nullptr;
}

Result prnStartDocument(PrinterRecordHandle record) {
  PrinterRecord* r = withDC(record);
  if (!r) return resPrinterProblem;
  char16_t name[kDocumentNameLength + 16] = {};
  if (r->documentName[0]) {
    wstrCopyMax(r->documentName, name, kDocumentNameLength - 1);
  } else {
    sysGetProductName(name);
    wstrCopyMax(u" Document", name + wstrLength(name), 16);
  }
  char name8[kDocumentNameBytes + 1] = {};
  wstrToAnsi(name, name8, sizeof name8);
  DOCINFOA info{sizeof(DOCINFOA), name8, r->outputFile[0] ? r->outputFile : nullptr, nullptr, 0};
  return answer(StartDocA(r->printerDC, &info));
}

Result prnStartPage(PrinterRecordHandle record) {
  PrinterRecord* r = withDC(record);
  return r ? answer(StartPage(r->printerDC)) : resPrinterProblem;
}

Result prnEndPage(PrinterRecordHandle record) {
  PrinterRecord* r = withDC(record);
  return r ? answer(EndPage(r->printerDC)) : resPrinterProblem;
}

Result prnEndDocument(PrinterRecordHandle record) {
  PrinterRecord* r = withDC(record);
  return r ? answer(EndDoc(r->printerDC)) : resPrinterProblem;
}

Result prnPassThrough(PrinterRecordHandle record, const char* data, int32_t length) {
  PrinterRecord* r = withDC(record);
  if (!r || !data) return resPrinterProblem;
  const int escape = prnPassThroughEscape();
  if (!escape) return resPrinterProblem;
  size_t n = length < 1 ? std::strlen(data) : static_cast<size_t>(length);
  // Data longer than the count word can say goes out in several buffers,
  // split after a line end or a space where there is one, so that no
  // PostScript token is cut.
  do {
    size_t chunk = n < kPassThroughChunk ? n : kPassThroughChunk;
    if (chunk < n) {
      size_t cut = chunk;
      while (cut > 0 && data[cut - 1] != '\n' && data[cut - 1] != '\r' && data[cut - 1] != ' ') --cut;
      if (cut > 0) chunk = cut;
    }
    Result res = sendChunk(r->printerDC, escape, data, chunk);
    if (res != resOk) return res;
    data += chunk;
    n -= chunk;
  } while (n > 0);
  return resOk;
}
