// The application's catalog windows: the one opening of a new window,
// opening a catalog file into one, finding one by its serial number, and
// where a new one goes.

#include <unistd.h>

#include <algorithm>

#include "application/catalog/catalog_windows.h"

#include "application/base/java_events.h"
#include "application/base/report_status.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/quick_search.h"
#include "application/categories/category_pane.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_packs.h"
#include "platform/qcore/session.h"

namespace {
constexpr long kErrFileReadOnly = 2010;
}  // namespace

CCatalogWindows::CCatalogWindows() { m_windows.reserve(128); }

CCatalogWindows::~CCatalogWindows() { closeAll(); }

CCatalogWindows* CCatalogWindows::ofApplication() {
  CApplicationHost* host = getApplicationHost();
  return host ? &host->catalogWindows() : nullptr;
}

CCatalogView* CCatalogWindows::findBySerial(long serial) {
  CCatalogWindows* windows = ofApplication();
  CCatalogView* window = nullptr;
  return windows && windows->findCatalogWindowBySerial(serial, &window) ? window : nullptr;
}

void CCatalogWindows::closeAll() {
  while (!m_windows.empty()) delete m_windows.back();  // a window leaves the list as it goes
  // The windows' own reference: plug-ins that still hold objects of the
  // session keep it until they let them go.
  if (m_localSession) m_localSession->Release();
  m_localSession = nullptr;
}

CCatalogView* CCatalogWindows::openWindow(CSuperCollection* collection, CServer* server, long serverWindow,
                                          const CCollectionSpec* spec) {
  if (!collection) return nullptr;
  CCatalogView* view = CCatalogView::openCatalogWindow(server ? 1 : serverWindow);
  if (!view) {
    collection->Release();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogWindows", __LINE__);
    return nullptr;
  }
  view->setCollection(collection);
  if (server) view->setServerConnection(server);
  if (!view->buildWindow(spec, 1, 0)) {
    delete view;
    return nullptr;
  }
  return view;
}

long CCatalogWindows::openCatalogFile(const std::u16string& path, CCatalogView* window, CCatalogView** out) {
  if (out) *out = nullptr;
  // The catalog is opened from the pack that describes its file, as it is
  // opened again later.
  std::string file;
  if (!qcore::qcCatalogPathOfPack(qcore::qcMakeCatalogFilePack(CXString(path).getUTF8()), &file)) return 0;
  if (access(file.c_str(), F_OK) == 0 && access(file.c_str(), W_OK) != 0) {
    // A file we may not write: the catalog opens read-only (framework error 2010 tells why).
    if (!uerNoError_func(kErrFileReadOnly, 0, 0, 0, "Application", __LINE__)) return 0;
  }
  if (window) {
    CSuperCollection* collection = window->getCollection();
    int32_t id = 0;
    if (!collection) return 0;
    // Reported through the error state, whose mode the caller chose (adding
    // to a window from a plug-in keeps it quiet).
    if (const qcore::Status added = collection->addDirectCatalog(file, "", "", &id); !added) {
      reportStatus(added, "Application", __LINE__);
      return 0;
    }
    window->reloadLayouts(0, 1);
    // Records the window takes in later are sorted in where it is sorted.
    GUID field{};
    long direction = 0;
    if (collection->getCurrentSort(&field, &direction)) window->sorting().sortByField(field);
    window->setModified(1);
    window->updateCounts();
    if (CCategoryPane* categories = window->getCategoryPane()) categories->getCategoryTabManager().rebuildTrees();
    window->updateTitle();
    rememberLastCatalogs(window);
    javaCatalogOpened(window, id);
    if (out) *out = window;
    return 1;
  }
  auto* collection = new (std::nothrow) CSuperCollection(localSession());
  if (!collection) {
    uerNoError_func(1000, 0, 0, 0, "Application", __LINE__);
    return 0;
  }
  int32_t id = 0;
  const qcore::Status opened = collection->addDirectCatalog(file, "", "", &id);
  if (!opened || !collection->findAllRecords()) {
    // Said, whoever asked: the menu, the command line, another instance's
    // request; the caller's error mode decides whether it is shown.
    if (!opened) reportStatus(opened, "Application", __LINE__);
    else reportText("the records of \"" + file + "\" could not be read", "Application", __LINE__);
    collection->Release();
    return 0;
  }
  CCatalogView* view = openWindow(collection);
  if (!view) return 0;
  javaCatalogOpened(view, id);
  if (out) *out = view;
  return 1;
}

CQuorvelSession* CCatalogWindows::localSession() {
  if (!m_localSession) {
    auto* session = new (std::nothrow) CQuorvelSession;
    if (session && !session->initialize(0, nullptr, nullptr)) {
      delete session;
      session = nullptr;
    }
    m_localSession = session;
  }
  return m_localSession;
}

long CCatalogWindows::findCatalogWindowBySerial(long serial, CCatalogView** out) const {
  if (out) *out = nullptr;
  for (CCatalogView* window : m_windows)
    if (window->getSerial() == serial) {
      if (out) *out = window;
      return 1;
    }
  return 0;
}

void CCatalogWindows::getMDIContentRect(CP_Rect& out) const {
  CP_MDIMainWindow* main = CP_MDIMainWindow::gInstance;
  out = CP_Rect(0, 0, main ? main->GetContentHeight() : 0, main ? main->GetContentWidth() : 0);
}

void CCatalogWindows::nextCatalogWindowPosition(CP_Point& out, const CP_Size& size, CCatalogView* reference) {
  if (!reference) {
    out = CP_Point{0, 0};
    m_lastCascade = out;
    return;
  }
  const CP_Rect saved = reference->GetSavableLocation();
  const CP_Rect frame = reference->GetFrameBounds();
  const long frameWidth = std::max(0L, (frame.right - frame.left) - (saved.right - saved.left)) / 2;
  const long titleHeight = reference->TitleBarHeight();
  CP_Point next{saved.left + frameWidth, saved.top + titleHeight};
  CP_Rect content;
  getMDIContentRect(content);
  const bool fits = next.h + size.width + 2 * frameWidth <= content.right &&
                    next.v + size.height + 2 * titleHeight <= content.bottom;
  out = fits ? next : CP_Point{0, 0};
  m_lastCascade = out;
}

CCatalogView* CCatalogWindows::activeCatalogWindow() const {
  CP_Window* top = CP_Desktop::Instance().GetTopRegularWindow();
  for (CCatalogView* window : m_windows)
    if (window == top) return window;
  return m_windows.empty() ? nullptr : m_windows.back();
}

void CCatalogWindows::enableRecordListDrawingAll(long on, long redraw) {
  for (CCatalogView* window : m_windows) window->setRecordListDrawing(on, redraw);
}
