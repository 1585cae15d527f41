// The application's catalog windows: opening a catalog file into one,
// finding one by its serial number, and where a new one goes.

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "application/catalog/catalog_view.h"
#include "application/catalog/quick_search.h"
#include "application/categories/category_pane.h"
#include "application/java/catalog_events.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog_packs.h"
#include "platform/qcore/session.h"

namespace {
constexpr long kErrFileReadOnly = 2010;
}  // namespace

long CApplication::openCatalogFile(const std::u16string& path, CCatalogView* window, CCatalogView** out) {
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
    if (!collection || !collection->addDirectCatalog(file, "", "", &id)) return 0;
    window->reloadLayouts(0, 1);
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
    std::fprintf(stderr, "Quorvel: %s could not be opened: %s\n", file.c_str(), opened.message().c_str());
    collection->Release();
    return 0;
  }
  CCatalogView* view = CCatalogView::openCatalogWindow(0);
  if (!view) {
    collection->Release();
    return 0;
  }
  view->setCollection(collection);
  if (!view->buildWindow(nullptr, 1, 0)) {
    delete view;
    return 0;
  }
  javaCatalogOpened(view, id);
  if (out) *out = view;
  return 1;
}

CQuorvelSession* CApplication::localSession() {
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

long CApplication::findCatalogWindowBySerial(long serial, CCatalogView** out) const {
  if (out) *out = nullptr;
  for (CCatalogView* window : m_catalogWindows)
    if (window->getSerial() == serial) {
      if (out) *out = window;
      return 1;
    }
  return 0;
}

void CApplication::getMDIContentRect(CP_Rect& out) const {
  CP_MDIMainWindow* main = CP_MDIMainWindow::gInstance;
  out = CP_Rect(0, 0, main ? main->GetContentHeight() : 0, main ? main->GetContentWidth() : 0);
}

void CApplication::nextCatalogWindowPosition(CP_Point& out, const CP_Size& size, CCatalogView* reference) {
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
