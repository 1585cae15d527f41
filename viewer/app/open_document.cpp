#include "viewer/app/open_document.h"

#include "platform/win32/user/user.h"
#include "viewer/app/command_line.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/opener.h"
#include "viewer/links/link_request.h"
#include "viewer/render/render.h"
#include "viewer/app/document_windows.h"
#include "viewer/dialog_rules/alert_rules.h"
#include "viewer/model/record.h"
#include "viewer/render/views.h"

namespace {

constexpr uint32_t kFitContents = 575;

}  // namespace

void vwShowWholeDrawing(HWND window) {
  DeviceRect client;
  rndGetViewClientRect(window, false, &client);
  rndZoomToRect(window, kZoomCommand, kFitContents, nullptr, 0, &client);
  vwNoteViewLaidOut(window);
  rndRefreshViewWindow(window);
}

void vwTitleDocumentWindow(HWND window, const FileStream* stream) {
  char16_t name[kStreamPathChars] = {};
  if (!window || !stream || fsGetFileName(stream, name) != resOk || !name[0]) return;
  SetWindowTextW(window, reinterpret_cast<LPCWSTR>(name));
  if (window == vwGetFrontDocumentWindow()) vwTitleFrame(window);
}

Result appOpenDocumentFile(FileStream* stream, uint32_t tag) {
  if (!stream || !fsFileExists(stream)) return resOk;
  HWND window = nullptr;
  const Result r = dfileOpenFile(stream, true, tag, &window);
  if (r == resOk && window) {
    // Files keep the names of their views; the ids links name them by are given here.
    Handle views = nullptr;
    if (docGetNamedViews(window, &views) && views) linkNameUnnamedViews(views);
    vwTitleDocumentWindow(window, stream);
    // Areas show their fills, as they print and as the render program and
    // the request interface show them.
    docShowFills(window);
    vwShowWholeDrawing(window);
  }
  return r;
}

std::u16string vwOpenFailureReason(Result r) {
  switch (r) {
    case resNoFormat: return u"its format is not recognised";
    case resHeaderMismatch: return u"it is a version that cannot be read";
    case resOutOfMemory: return u"there is not enough memory";
    case resReadError: return u"it is damaged or cut short";
    case resEndOfFile: return u"it ends early";
    case resUnknownTag: return u"it holds an unknown record";
    case resFileMissing: return u"it does not exist";
    case resBadStream: return u"the name is not a usable path";
    case resNotAFile: return u"it is a folder, pipe or device, not a file";
    default: return u"it cannot be read (code " + pathFromUtf8(std::to_string(r)) + u")";
  }
}

Result vwOpenNamedFile(const std::u16string& path) {
  FileStream* stream = nullptr;
  const uint32_t noted = objNotedErrorCount();
  Result r = fsNewStream(&stream, path.c_str());
  if (r == resOk) r = fsCheckReadableFile(stream);
  if (r == resOk) r = appOpenDocumentFile(stream, 0);
  if (stream) fsDisposeStream(stream);
  if (r != resOk && r != resCancelled) vwReportCannotOpen(path, vwOpenFailureReason(r));
  // A file cut short opens with what it holds; the user is told once.
  if (r == resOk && objNotedErrorCount() > noted && objLastNotedError() == resEndOfFile) {
    std::u16string name = path.substr(path.find_last_of(u'/') == std::u16string::npos ? 0 : path.find_last_of(u'/') + 1);
    if (name.size() > 120) name = name.substr(0, 117) + u"...";
    const std::u16string text = u"\u201C" + name + u"\u201D ends early: what it holds up to there is shown.";
    vwAlertWhenFree(text, kAlertOk | kAlertCaution | kAlertBeep);
  }
  return r;
}
