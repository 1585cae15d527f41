// The slide-show window, the slide list of a catalog window's selection, and
// the export and mail of the movie.

#include "application/slideshow/slideshow_view.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "application/base/mail_attachment.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/preview/quicktime_view.h"
#include "application/slideshow/slideshow_dialogs.h"
#include "application/slideshow/slideshow_movie.h"
#include "application/slideshow/slideshow_prefs.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/file_names.h"
#include "platform/orvik/ui/ui_presenters.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/picture_ops.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"

namespace {

using namespace qcore;

constexpr long kStrSaveMoviePrompt = 530;
constexpr long kStrSlideShowTitle = 535;
constexpr long kErrMovie = 1007;

enum : long {
  kCmdClose = 41, kCmdSlideShow = 287, kCmdSaveMovie = 288, kCmdMailMovie = 289, kCmdFullScreen = 297, kCmdLoop = 298
};

std::vector<CSlideShowView*>& windows() {
  static std::vector<CSlideShowView*> list;
  return list;
}

CXString text(long number, const char* fallback) {
  CXString s;
  if (!s.loadRsrc(getStringsResourceName(), number, 0)) s = CXString(fallback);
  return s;
}

GUID guidOf(const uint8_t bytes[16]) {
  GUID g;
  std::memcpy(&g, bytes, sizeof g);
  return g;
}

// A field value as caption text.
std::string captionText(const Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const int32_t* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", *d);
    return buffer;
  }
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "Yes" : "No";
  return {};
}

bool valueOf(Catalog* c, int32_t recordId, const GUID& uid, Value* out) {
  const FieldDef* f = c->fields().byUid(TableKind::Records, uid);
  return f && c->records().getValue(TableKind::Records, recordId, f->shortId, out).isOk();
}

// The picture of a file, upright as its EXIF orientation says it is seen.
bool decodeInto(const std::vector<uint8_t>& bytes, SlideImage* out) {
  DecodedPicture picture;
  std::string error;
  if (bytes.empty() || !decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) return false;
  Picture upright{picture.width, picture.height, pictureRGB(picture)};
  if (upright.pixels.empty()) return false;
  upright = qcOrientPicture(upright, qcPictureOrientation(bytes.data(), bytes.size()));
  out->width = static_cast<int>(upright.width);
  out->height = static_cast<int>(upright.height);
  out->pixels = std::move(upright.pixels);
  return true;
}

class CatalogSlideSource : public SlideSource {
 public:
  CatalogSlideSource(std::vector<RecordKey> keys, CSlideShowPrefs* prefs) : m_keys(std::move(keys)) {
    uint8_t id[16];
    prefs->getCaptionField(id);
    m_captionField = guidOf(id);
    prefs->getSoundField(id);
    m_soundField = guidOf(id);
    m_captions = prefs->getShowCaption() != 0;
    m_sounds = prefs->getSoundFromField() != 0;
  }
  long count() override { return static_cast<long>(m_keys.size()); }
  bool load(long index, SlideInput* out) override {
    if (index < 0 || index >= count()) {
      uerNoError_func(kErrConversion, 0, 0, 0, "SlideShow", __LINE__);
      return false;
    }
    const RecordKey& k = m_keys[static_cast<size_t>(index)];
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) return false;
    std::string path;
    std::vector<uint8_t> thumbnail;
    {
      CatalogLock lock(k.catalogId);
      Value v;
      if (valueOf(c, k.recordId, kFieldRecordName, &v)) out->name = captionText(v);
      if (m_captions && valueOf(c, k.recordId, m_captionField, &v)) {
        out->caption = captionText(v);
        out->hasCaption = true;
      }
      if (m_sounds && valueOf(c, k.recordId, m_soundField, &v))
        if (const Bytes* b = std::get_if<Bytes>(&v)) out->sound = *b;
      if (valueOf(c, k.recordId, kPropertyRotation, &v))
        if (const int32_t* r = std::get_if<int32_t>(&v)) out->rotation = *r;
      if (valueOf(c, k.recordId, kFieldThumbnail, &v))
        if (const Bytes* b = std::get_if<Bytes>(&v)) thumbnail = *b;
      AssetRef ref;
      if (c->assetRefs().get(k.recordId, &ref).isOk()) path = assetRefFilePath(ref);
    }
    // The asset's picture; the thumbnail (already upright) when it cannot be had.
    std::vector<uint8_t> bytes;
    if (!path.empty()) {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!decodeInto(bytes, &out->image)) {
      out->image = SlideImage{};
      if (decodeInto(thumbnail, &out->image)) out->rotation = 0;
      else out->image = SlideImage{};
    }
    return true;
  }

 private:
  std::vector<RecordKey> m_keys;
  GUID m_captionField{}, m_soundField{};
  bool m_captions = true, m_sounds = true;
};

}  // namespace

std::unique_ptr<SlideSource> openSlideList(CCatalogView* catalogView, CSlideShowPrefs* prefs) {
  if (!catalogView || !catalogView->getCollection() || !catalogView->getRecordList() || !prefs) return nullptr;
  const std::vector<long> rows = catalogView->getRecordList()->GetSelectedRows();
  if (rows.empty()) return nullptr;
  CSuperCollection* collection = catalogView->getCollection();
  CSelectionHelper helper(collection->peekQuorvelSession(), collection, &rows, 1);
  std::vector<RecordKey> keys;
  helper.CreateWorkingList(&keys);
  return std::make_unique<CatalogSlideSource>(std::move(keys), prefs);
}

const std::vector<CSlideShowView*>& slideShowWindows() { return windows(); }

CSlideShowView::CSlideShowView(CCatalogView* catalogView, CP_M_Commander* super, const CP_S_WindowProperty& property)
    : CP_Window(super, property, CXString("NO-TITLE-HERE"), 1, nullptr, 0), m_catalogView(catalogView) {
  windows().push_back(this);
}

CSlideShowView::~CSlideShowView() {
  std::erase(windows(), this);
  delete m_prefs;
  if (m_movieView) {
    m_movieView->disposeMovie();
    delete m_movieView;  // ends its full-screen window with it
    m_movieView = nullptr;
  }
  if (!m_movieFile.empty()) ::unlink(m_movieFile.c_str());
}

bool CSlideShowView::catalogWindowOpen() const {
  CCatalogWindows* open = CCatalogWindows::ofApplication();
  return open && std::find(open->list().begin(), open->list().end(), m_catalogView) != open->list().end();
}

long CSlideShowView::buildShow(CSlideShowPrefs* prefs, long bringToTop) {
  Hide();
  if (!catalogWindowOpen()) return 0;
  std::unique_ptr<SlideSource> slides = openSlideList(m_catalogView, prefs);
  if (!slides) return 0;
  m_catalogView->updateTitle();
  const std::string title = m_catalogView->GetTitle().getUTF8();
  SlideShowResult result;
  // The build blocks this thread: between slides the progress window draws
  // and takes its Cancel.
  const auto pumpProgress = [] {
    cpPumpProgressWindows();
    return false;
  };
  if (!buildSlideShowMovie(prefs, *slides, title, pumpProgress, &result)) return 0;
  if (!result.failed.empty()) {
    std::string names;
    for (const std::string& n : result.failed) names += (names.empty() ? "" : ", ") + n;
    uerNoModuleErr_func(kErrConversion, getStringsResourceName(), ("These slides could not be added: " + names).c_str(), 0,
                        0, getProductName(), "SlideShow", __LINE__);
  }
  const CP_Size movie(result.width, result.height);
  // The window takes the movie's size with room for the controller bar
  // before the movie view is made in it; the view, bound to all four sides,
  // starts as large as the window's content (a maximised window's too) and
  // follows it.
  m_margin = CP_Size(0, CQuickTimeView::kBarHeight);
  setContentSize(CP_Size(movie.width + m_margin.width, movie.height + m_margin.height));
  if (!m_movieView) {
    const CP_Size content = GetFrameSize();
    CP_S_PaneInfo info;
    info.left = 0, info.top = 0, info.width = content.width, info.height = content.height;
    m_movieView = new (std::nothrow) CQuickTimeView(this, this, info);
    if (!m_movieView) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "SlideShowView", __LINE__);
      ::unlink(result.moviePath.c_str());
      return 0;
    }
    m_movieView->SetBindings(true, true, true, true);
    m_movieView->attachPort();
  } else {
    m_movieView->disposeMovie();
    if (!m_movieFile.empty()) ::unlink(m_movieFile.c_str());
    m_movieFile.clear();
  }
  m_movieFile = result.moviePath;
  m_title = title;
  if (!m_movieView->setMovie(m_movieFile)) {
    uerNoModuleErr_func(kErrMovie, getStringsResourceName(), nullptr, 0, 0, getProductName(), "SlideShow", __LINE__);
    return 0;
  }
  m_movieView->setLooping(prefs->getLoop());
  CXString windowTitle = text(kStrSlideShowTitle, "Slide Show");
  windowTitle.append(CXString("  -  ")).append(CXString::fromUTF8(m_title));
  SetTitle(windowTitle);
  SlideShowRGB bg;
  prefs->getBackgroundColor(&bg);
  m_movieView->SetBackgroundColor(CP_RGBColor(bg.red, bg.green, bg.blue));
  Show();
  if (bringToTop) BringToTop();
  m_movieView->SetTargetSelf();  // keys reach the movie
  if (prefs->getSizeMode() == 1 && !m_movieView->fullScreenWindow()) toggleFullScreen();
  m_movieView->play();  // a show plays as soon as it is shown
  m_prefs = prefs;
  return 1;
}

void CSlideShowView::setContentSize(const CP_Size& size) {
  HWND window = GetFrameWindow();
  if (!window || !IsWindowMaximized()) {
    SetSize(size);
    return;
  }
  // Maximised (a document window opened among maximised ones is): the size
  // is the one it comes back to when it is restored.
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!GetWindowPlacement(window, &place)) return;
  RECT frame{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  place.rcNormalPosition.right = place.rcNormalPosition.left + (frame.right - frame.left);
  place.rcNormalPosition.bottom = place.rcNormalPosition.top + (frame.bottom - frame.top);
  place.showCmd = IsWindowVisible(window) ? SW_SHOWMAXIMIZED : SW_HIDE;
  SetWindowPlacement(window, &place);
}

long CSlideShowView::editProperties() {
  if (!m_prefs || !catalogWindowOpen()) return 0;
  if (runSlideShowProperties(this, m_prefs, m_catalogView) != 1) return 0;
  CSlideShowPrefs* prefs = m_prefs;
  m_prefs = nullptr;  // taken back by buildShow on success
  const long built = buildShow(prefs, IsWindowMaximized() ? 1 : 0);
  if (!built) m_prefs = prefs;
  return built;
}

long CSlideShowView::exportMovie() {
  if (m_movieFile.empty()) return 0;
  const CXString name = ufiSubstituteSecureName(CXString::fromUTF8(m_title.empty() ? "SlideShow" : m_title)).append(CXString(".mov"));
  CP_FileSaveAs_Dialog dialog;
  if (!dialog.AskForFileName(text(kStrSaveMoviePrompt, "Save the slide show as:"), name, nullptr, CXString("mov"))) return 0;
  // Written beside the target, then renamed over it: a failed write leaves an existing file as it was.
  if (!slsExportMovie(m_movieFile, dialog.GetFileSpec().Path())) {
    uerNoModuleErr_func(kErrMovie, getStringsResourceName(), nullptr, 0, 0, getProductName(), "SlideShow", __LINE__);
    return 0;
  }
  return 1;
}

long CSlideShowView::mailMovie() {
  if (m_movieFile.empty()) return 0;
  std::string copy;
  if (!slsMakeTempFile(m_title.empty() ? "SlideShow" : m_title, "mov", &copy)) return 0;
  if (!slsExportMovie(m_movieFile, copy)) {
    ::unlink(copy.c_str());
    return 0;
  }
  std::string program;
  if (!mailAttachment(copy, &m_title, &program)) {
    uerNoModuleErr_func(kErrComponent, getStringsResourceName(),
                        ("The mail program \"" + program + "\" could not be started.").c_str(), 0, 0,
                        getProductName(), "SlideShow", __LINE__);
    return 0;
  }
  return 1;
}

void CSlideShowView::toggleFullScreen() {
  if (m_movieView) m_movieView->toggleFullScreen();
}

long CSlideShowView::DoMenuCommand(long command) {
  // Every command is the Java plug-ins' first.
  if (CApplicationHost* host = getApplicationHost(); host && host->dispatchJavaCommand(command)) return 0;
  if (!m_movieView) return CP_Window::DoMenuCommand(command);
  switch (command) {
    case kCmdClose: DoClose(); return 0;  // the window may be gone now
    case kCmdSlideShow: editProperties(); return 0;
    case kCmdSaveMovie: exportMovie(); return 0;
    case kCmdMailMovie: mailMovie(); return 0;
    case kCmdFullScreen: toggleFullScreen(); return 0;
    case kCmdLoop: m_movieView->setLooping(!m_movieView->isLooping()); return 0;
    default: return CP_Window::DoMenuCommand(command);
  }
}

void CSlideShowView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  switch (command) {
    case kCmdClose: case kCmdSaveMovie: case kCmdMailMovie: case kCmdFullScreen:
      if (m_movieView) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdSlideShow:
      if (m_movieView && catalogWindowOpen()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdLoop:
      if (m_movieView) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      enabler->MarkItem(command, kCP_MarkCheck, m_movieView && m_movieView->isLooping());
      return;
    default: CP_Window::UpdateMenuStatus(command, enabler);
  }
}

void runSlideShow(CCatalogView* catalogView) {
  CApplicationHost* app = getApplicationHost();
  if (!app || !app->quickTimeAvailable() || !catalogView) return;
  CSlideShowPrefs* prefs = new (std::nothrow) CSlideShowPrefs();
  if (!prefs) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "SlideShowView", __LINE__);
    return;
  }
  if (!prefs->load()) {
    delete prefs;
    return;
  }
  if (runSlideShowProperties(catalogView, prefs, catalogView) != 1) {
    delete prefs;  // cancelled: nothing saved, no window
    return;
  }
  CP_S_PaneInfo pane;
  pane.left = 100, pane.top = 100, pane.width = 100, pane.height = 100;
  CP_S_WindowProperty property(pane, kCP_WindowDocument);
  CSlideShowView* view = new (std::nothrow) CSlideShowView(catalogView, app->commander(), property);
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "SlideShowView", __LINE__);
    delete prefs;
    return;
  }
  if (!view->buildShow(prefs, 1)) {
    delete view;
    delete prefs;
  }
}
