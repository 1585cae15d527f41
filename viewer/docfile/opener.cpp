#include "viewer/docfile/opener.h"

#include <string>

#include "viewer/base/strings16.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/doc/settings.h"
#include "viewer/docfile/formats.h"
#include "viewer/docfile/repair.h"
#include "viewer/model/record.h"
#include "viewer/port/port.h"

namespace {

OpenerWindows gWindows;


}  // namespace

void dfileSetOpenerWindows(const OpenerWindows& windows) { gWindows = windows; }
const OpenerWindows& dfileOpenerWindows() { return gWindows; }

Result dfileOpenFile(FileStream* stream, bool attach, uint32_t tag, HWND* opened, bool hidden) {
  if (opened) *opened = nullptr;
  if (!stream) return resBadArgument;
  char16_t name[kStreamPathChars]{};
  fsGetFileName(stream, name);
  int16_t code = kFormatUnknown;
  Result r = dfileSniffFile(stream, &code);
  if (r == resOk && code == kFormatUnknown) r = resNoFormat;
  HWND window = nullptr;
  if (r == resOk) {
    window = gWindows.openWindow ? gWindows.openWindow(hidden) : nullptr;
    if (!window) r = resOutOfMemory;
  }
  if (r == resOk) {
    // Texts are laid out as they are read, and measuring them needs a
    // device: the new window's own, whatever port the caller has current
    // (none when a file is opened from a menu or by the render program).
    gpSetPortOfWindow(window);
    r = dfileImportByFormat(window, stream, code, tag);
    gpEndPortOfWindow(window);
  }
  if (r == resOk) {
    if (!docGetFormatVariant(window)) dfileCleanUpImport(window);
    // A drawing of another format is shown with its line weights, as it
    // prints: its invisible construction lines (runs without a pen) stay
    // hidden. A native document keeps the view it was saved with.
    if (code > kFormatNativeOld) docSetDisplayOptions(window, docGetDisplayOptions(window) | kDisplayTrueWidths);
    if (attach) {
      docSetFileStream(window, stream);
      docSetOpenTag(window, tag);
    }
    if (opened) *opened = window;
    return resOk;
  }
  if (window && gWindows.closeWindow) gWindows.closeWindow(window);
  if (r != resCancelled) objNoteError(r, pathUtf8(name).c_str());
  return r;
}
