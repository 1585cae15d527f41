#include "viewer/app/link_follow.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/user/user.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/open_document.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/globals.h"
#include "viewer/base/winpath.h"
#include "viewer/dialog_rules/alert_rules.h"
#include "viewer/dialogs/dialogs.h"
#include "viewer/doc/document.h"
#include "viewer/links/link_request.h"
#include "viewer/links/links.h"
#include "viewer/links/view_links.h"
#include "viewer/model/bounds.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/render/hotspots.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"

namespace {

using Text = std::u16string;

constexpr uint32_t kPlaceholderRecord = 412;
constexpr int16_t kCloseReplaced = 2;

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The text after `word` in `text` (searched without case), or false.
bool afterNoCase(const Text& text, const char* word, Text* rest) {
  const size_t n = std::strlen(word);
  for (size_t at = 0; at + n <= text.size(); ++at) {
    size_t i = 0;
    while (i < n && fold(text[at + i]) == fold(static_cast<char16_t>(word[i]))) ++i;
    if (i == n) {
      *rest = text.substr(at + n);
      return true;
    }
  }
  return false;
}

void putRect(uint8_t* record, float left, float top, float right, float bottom) {
  const float r[4] = {left, top, right, bottom};
  std::memcpy(record + kViewRectOffset, r, sizeof r);
}

Text linkTextOf(const NamedAttribute* entry) {
  if (!objAttrHoldsHandle(entry->type) || !entry->value.handle) return {};
  const size_t units = memGetHandleSize(entry->value.handle) / sizeof(char16_t);
  const auto* p = memHandleAs<char16_t>(entry->value.handle);
  size_t n = 0;
  while (n < units && p[n]) ++n;
  return Text(p, n);
}

Text documentPath(HWND window) {
  char16_t path[kStreamPathChars] = {};
  docGetFilePath(window, path);
  return path;
}

}  // namespace

bool linkActivateIfOpen(const char16_t* path, HWND* window) {
  FileStream* wanted = nullptr;
  if (!path || fsNewStream(&wanted, path) != resOk) return false;
  bool found = false;
  for (HWND w = vwFirstWindowOfKind(kWindowDocument); w && !found; w = vwNextWindowOfKind(w, kWindowDocument)) {
    FileStream* shown = nullptr;
    if (docGetFileStream(w, &shown) && shown && shown->path[0] && fsSameFile(shown, wanted)) {
      vwActivateWindow(w);
      if (window) *window = w;
      found = true;
    }
  }
  fsDisposeStream(wanted);
  return found;
}

bool linkBuildPlaceholderView(HWND window, const char16_t* viewName, uint8_t* record) {
  if (!viewName || !viewName[0] || !record) return false;
  const Text name(viewName);
  Handle layers = nullptr;
  docGetLayerList(window, &layers);
  std::memset(record, 0, kPlaceholderRecord);
  std::memcpy(record, &kPlaceholderRecord, 4);
  Text rest;
  if (afterNoCase(name, "$EXTENT", &rest)) {
    Box3 box{};
    objGetDocumentBoundingBox(layers, &box, 4);
    if (!(box.xMin < box.xMax || box.yMin < box.yMax)) return false;
    putRect(record, box.xMin, box.yMax, box.xMax, box.yMin);
    return true;
  }
  Handle object = nullptr;
  if (afterNoCase(name, "$_ELTID_", &rest)) {
    uint64_t id = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9' && id <= 0xFFFFFFFFu)
      id = id * 10 + (rest[digits++] - u'0');
    if (!digits || id > 0xFFFFFFFFu) return false;
    object = objFindById(layers, static_cast<uint32_t>(id));
  } else if (afterNoCase(name, "$OBJ_", &rest) || afterNoCase(name, "$ID_", &rest)) {
    object = objFindByIdString(layers, rest.c_str(), nullptr);
  } else if (afterNoCase(name, "$NAME_", &rest)) {
    object = objFindByNameString(layers, rest.c_str(), nullptr);
  }
  if (!object) return false;
  objUpdateBounds(object);
  const Box3& b = objRecord(object)->bounds;
  putRect(record, b.xMin, b.yMax, b.xMax, b.yMin);
  return true;
}

void linkApplyView(HWND window, const uint8_t* record) {
  if (!window || !record) return;
  float r[4];
  std::memcpy(r, record + kViewRectOffset, sizeof r);
  const float left = std::min(r[0], r[2]), right = std::max(r[0], r[2]);
  const float bottom = std::min(r[1], r[3]), top = std::max(r[1], r[3]);
  DeviceRect client{};
  const ViewerState* s = appGetViewerState();
  if (s->currentRequest) {
    uint32_t words[4];
    std::memcpy(words, s->currentRequest + 4, sizeof words);
    client = DeviceRect{static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]), static_cast<int32_t>(words[2]),
                        static_cast<int32_t>(words[3])};
  }
  if (client.bottom <= client.top || client.right <= client.left) rndGetViewClientRect(window, false, &client);
  const double width = client.right - client.left, height = client.bottom - client.top;
  if (width > 0 && height > 0 && right > left && top > bottom) {
    const double scale = std::min(width / (right - left), height / (top - bottom));
    const WorldPoint centre{(left + right) / 2, (top + bottom) / 2};
    rndZoomToRect(window, kZoomGiven, 0, &centre, scale, &client);
  }
  uint32_t layerCount = 0;
  std::memcpy(&layerCount, record + kViewLayerCountOffset, 4);
  uint32_t length = 0;
  std::memcpy(&length, record, 4);
  Handle layers = nullptr;
  docGetLayerList(window, &layers);
  for (uint32_t i = 0; i < layerCount && kViewRecordFixed + (i + 1) * kViewLayerEntry <= length; ++i) {
    const uint8_t* e = record + kViewRecordFixed + i * kViewLayerEntry;
    char16_t name[kViewNameUnits];
    std::memcpy(name, e, sizeof name);
    name[kViewNameUnits - 1] = 0;
    uint32_t bits = 0;
    std::memcpy(&bits, e + sizeof name, 4);
    Handle layer = layFindByName(layers, name);
    if (!layer) continue;
    laySetVisible(window, layer, (bits & 4) ? 1 : 0);
    laySetLocked(window, layer, (bits & 8) ? 1 : 0);
    if (bits & 2) laySetCurrent(window, layer);
  }
  if (!(appGetFlags() & 0x10000)) rndRefreshViewWindow(window);
}

HWND linkExpandPlaceholders(const char16_t* path, const char16_t* viewName, HWND currentWindow, int32_t openMode) {
  HWND target = nullptr;
  bool opened = false;
  if (!path || !path[0]) {
    target = vwGetFrontDocumentWindow();
  } else {
    if (openMode >= 2 || !linkActivateIfOpen(path, &target)) {
      FileStream* stream = nullptr;
      if (fsNewStream(&stream, path) != resOk) return nullptr;
      Result r = fsCheckReadableFile(stream);
      if (r == resOk) r = appOpenDocumentFile(stream, 0);
      fsDisposeStream(stream);
      if (r != resOk) {
        objNoteError(r, "linkExpandPlaceholders");
        return nullptr;
      }
      target = vwGetFrontDocumentWindow();
      opened = true;
    }
  }
  if (!target) return nullptr;
  Handle views = nullptr;
  docGetNamedViews(target, &views);
  const uint8_t* view = linkFindNamedView(views, viewName);
  if (!view) view = linkFindViewById(views, viewName);
  // A named-view link may carry the view's automatic id without its prefix.
  if (!view && viewName && viewName[0]) view = linkFindViewById(views, (u"dyovp_" + Text(viewName)).c_str());
  uint8_t placeholder[kPlaceholderRecord];
  if (!view && linkBuildPlaceholderView(target, viewName, placeholder)) view = placeholder;
  if (!view && opened && linkBuildPlaceholderView(target, u"$EXTENT", placeholder)) view = placeholder;
  if (view) linkApplyView(target, view);
  if (currentWindow && currentWindow != target && vwIsDocumentWindow(currentWindow))
    appCloseDocumentView(currentWindow, kCloseReplaced);
  return target;
}

namespace {

std::mutex gUnopenedLock;
std::vector<std::string> gUnopened;  // "address\nreason", from the opener's waiters

void sayNotFollowed(const std::string& address, const std::string& why) {
  // The alert holds 255 characters: a long address is cut.
  const std::string shown = address.size() > 120 ? address.substr(0, 117) + "..." : address;
  const std::u16string text = pathFromUtf8("The link \u201C" + shown + "\u201D cannot be followed: " + why + ".");
  dlgAlert(text.c_str(), nullptr, kAlertOk | kAlertCaution | kAlertBeep);
}

}  // namespace

bool linkOpenUrl(const std::u16string& url, std::string* why) {
  // Web and mail addresses only, and nothing the opener could take for an
  // option or that would change what it is handed.
  static const char* const schemes[] = {"http://", "https://", "ftp://", "mailto:"};
  std::string text = pathUtf8(url.c_str());
  std::string lower = text;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (std::none_of(std::begin(schemes), std::end(schemes), [&](const char* s) { return lower.rfind(s, 0) == 0; })) {
    if (why) *why = "only web and mail addresses (http, https, ftp, mailto) are opened";
    return false;
  }
  if (std::any_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; })) {
    if (why) *why = "the address holds control characters";
    return false;
  }
  extern char** environ;
  char program[] = "xdg-open";
  char* argv[] = {program, text.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    if (why) *why = "the desktop's opener (xdg-open) is not installed";
    return false;
  }
  // The opener returns at once; one that fails is told to the user through the frame.
  std::thread([pid, text] {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
    const std::string reason = WIFEXITED(status)
        ? "no program of the desktop opens it (xdg-open ended with code " + std::to_string(WEXITSTATUS(status)) + ")"
        : "the desktop's opener (xdg-open) was stopped";
    {
      std::lock_guard<std::mutex> g(gUnopenedLock);
      gUnopened.push_back(text + "\n" + reason);
    }
    if (HWND frame = vwGetFrameWindow()) PostMessageA(frame, kLinkNotOpenedMessage, 0, 0);
  }).detach();
  return true;
}

void linkSayUnopenedAddresses() {
  std::vector<std::string> pending;
  {
    std::lock_guard<std::mutex> g(gUnopenedLock);
    pending.swap(gUnopened);
  }
  for (const std::string& p : pending) {
    const size_t cut = p.find('\n');
    sayNotFollowed(p.substr(0, cut), p.substr(cut + 1));
  }
}

HWND linkFollowHotspotLink(HWND documentWindow, const NamedAttribute* entry) {
  if (!documentWindow || !entry) return nullptr;
  const Text text = linkTextOf(entry);
  const Text title = documentPath(documentWindow);
  ViewLinkTarget parsed;
  linkParseViewLink(text.c_str(), &parsed);
  Text address, fileName;
  auto resolve = [&]() -> bool {
    if (!parsed.address[0]) {
      address.clear();  // the document that holds the link
      return true;
    }
    linkBuildTargetAddress(parsed.address, title.c_str(), &address, &fileName);
    if (!linkIsUrl(address.c_str())) return true;
    // A web address goes to the desktop's browser; one that cannot is said why.
    if (std::string why; !linkOpenUrl(address, &why)) sayNotFollowed(pathUtf8(address.c_str()), why);
    return false;
  };
  switch (parsed.kind) {
    case kViewLinkView: {
      if (!resolve()) return nullptr;
      return linkExpandPlaceholders(address.c_str(), parsed.name, nullptr, 0);
    }
    case kViewLinkObject: {
      if (!resolve()) return nullptr;
      LinkRequest r;  // whether the fragment names the object by id or by name
      linkParseAddress(text.c_str(), &r);
      const Text view = r.objectId[0] ? u"$ID_" + Text(r.objectId) : u"$NAME_" + Text(r.objectName);
      if (parsed.behaviour == 1) return linkExpandPlaceholders(address.c_str(), view.c_str(), nullptr, 0);
      if (parsed.behaviour == 2 || parsed.behaviour == 3)
        return linkExpandPlaceholders(address.c_str(), u"$EXTENT", nullptr, 0);
      return nullptr;
    }
    case kViewLinkAddress: {
      if (!resolve()) return nullptr;
      return linkExpandPlaceholders(address.c_str(), u"$EXTENT", nullptr, parsed.behaviour);
    }
    default: return nullptr;
  }
}

void linkInstallFollower() { rndSetHotspotLinkFollower(linkFollowHotspotLink); }
