#include "application/java/catalog_events.h"

#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/java/java_event_manager.h"
#include "application/shell/application.h"
#include "application/shell/start_state.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/super_collection_object.h"

namespace {

struct Target {
  CJavaEventManager* manager = nullptr;
  CJavaSuperCollection* superCollection = nullptr;
  CCategoryWrapper* model = nullptr;
};

Target targetOf(CCatalogView* window) {
  Target t;
  CApplication* app = getApplication();
  t.manager = app && window ? app->javaEventManager() : nullptr;
  if (!t.manager) return t;
  if (CSuperCollection* c = window->getCollection()) t.superCollection = c->peekIAssetTagSuperCollection();
  if (CCategoryPane* pane = window->getCategoryPane()) t.model = pane->getCurrentCategoryModel();
  return t;
}

}  // namespace

void javaCatalogOpened(CCatalogView* window, int32_t catalogId) {
  if (Target t = targetOf(window); t.manager) t.manager->postCatalogOpened(t.superCollection, t.model, catalogId);
}

void javaCatalogClosing(CCatalogView* window, int32_t catalogId) {
  if (Target t = targetOf(window); t.manager) t.manager->sendCatalogClosed(t.superCollection, t.model, catalogId);
}

void javaWindowClosing(CCatalogView* window) {
  CSuperCollection* c = window ? window->getCollection() : nullptr;
  if (!c || !targetOf(window).manager) return;
  std::vector<int32_t> ids;
  for (long i = 0; i < c->countCatalogs(); ++i)
    if (CCatalogCollection* catalog = c->getIndCatalog(i)) ids.push_back(catalog->getCatalogID());
  for (int32_t id : ids) javaCatalogClosing(window, id);
}

void javaRecordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId) {
  Target t = targetOf(window);
  if (!t.manager) return;
  if (kind == JE_RECORD_ADDED) t.manager->postRecordAdded(recordId, catalogId, t.superCollection, t.model);
  if (kind == JE_RECORD_MODIFIED) t.manager->postRecordModified(recordId, catalogId, t.superCollection, t.model);
  if (kind == JE_RECORD_DELETED) t.manager->postRecordDeleted(recordId, catalogId, t.superCollection, t.model);
}

void javaRecordSelectionChanged(CCatalogView* window) {
  if (Target t = targetOf(window); t.manager) t.manager->postRecordSelectionChanged(t.superCollection, t.model);
}
