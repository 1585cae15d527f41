// The events of catalog windows, as the event manager hands them to Java.

#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_host.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/java/java_event_manager.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/super_collection_object.h"

namespace {

// What the events of a window carry: its collection and its category model.
struct Target {
  // Either pointer may stay null, when the window has no collection or no category pane; the event
  // goes out all the same.
  CJavaSuperCollection* superCollection = nullptr;
  CCategoryWrapper* model = nullptr;
};

// Read anew for each event, so an event carries the category model that is current in the pane
// when it happens.
Target targetOf(CCatalogView* window) {
  Target t;
  if (CSuperCollection* c = window->getCollection()) t.superCollection = c->peekIAssetTagSuperCollection();
  if (CCategoryPane* pane = window->getCategoryPane()) t.model = pane->getCurrentCategoryModel();
  return t;
}

}  // namespace

// An opening is posted, while the closing below is sent, because only there must the window wait
// for the plug-ins.
void CJavaEventManager::catalogOpened(CCatalogView* window, int32_t catalogId) {
  const Target t = targetOf(window);
  postCatalogOpened(t.superCollection, t.model, catalogId);
}

// Has to run while the catalog is still in the window, since the target is read from the window's
// collection.
void CJavaEventManager::catalogClosing(CCatalogView* window, int32_t catalogId) {
  const Target t = targetOf(window);
  sendCatalogClosed(t.superCollection, t.model, catalogId);
}

// A window without a collection has nothing to announce. Otherwise one closing event goes out for
// each catalog, in the collection's order.
void CJavaEventManager::windowClosing(CCatalogView* window) {
  CSuperCollection* c = window->getCollection();
  if (!c) return;
  // The IDs are gathered before the first event is sent, so the walk over the collection is over
  // by the time plug-ins run and does not depend on what they do to it.
  std::vector<int32_t> ids;
  for (long i = 0; i < c->countCatalogs(); ++i)
    if (CCatalogCollection* catalog = c->getIndCatalog(i)) ids.push_back(catalog->getCatalogID());
  for (int32_t id : ids) catalogClosing(window, id);
}

// The kinds exclude each other, so at most one event is posted; an unknown kind posts nothing.
void CJavaEventManager::recordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId) {
  const Target t = targetOf(window);
  if (kind == JE_RECORD_ADDED) postRecordAdded(recordId, catalogId, t.superCollection, t.model);
  if (kind == JE_RECORD_MODIFIED) postRecordModified(recordId, catalogId, t.superCollection, t.model);
  if (kind == JE_RECORD_DELETED) postRecordDeleted(recordId, catalogId, t.superCollection, t.model);
}

long CJavaEventManager::showThumbnail(CCatalogView* window, int32_t recordId, IPixmap* pixmap, IPixmap** replacement) {
  const Target t = targetOf(window);
  return sendShowThumbnail(t.superCollection, t.model, recordId, pixmap, replacement);
}

void CJavaEventManager::recordSelectionChanged(CCatalogView* window) {
  const Target t = targetOf(window);
  postRecordSelectionChanged(t.superCollection, t.model);
}

void CJavaEventManager::categorySelectionChanged(CCatalogView* window) {
  const Target t = targetOf(window);
  postCategorySelectionChanged(t.superCollection, t.model);
}

// Starts from the model instead of a window: its host leads to the collection. If a link of that
// chain is missing, the event still goes out, with a null collection. The model itself must not be
// null.
void CJavaEventManager::categoryEvent(CCategoryWrapper* model, long kind, int32_t categoryId, int32_t catalogId) {
  CCategoryHost* host = model->getHost();
  CSuperCollection* c = host ? host->getCategoryCollection() : nullptr;
  CJavaSuperCollection* sc = c ? c->peekIAssetTagSuperCollection() : nullptr;
  if (kind == JE_CATEGORY_ADDED) postCategoryAdded(categoryId, catalogId, sc, model);
  if (kind == JE_CATEGORY_MODIFIED) postCategoryModified(categoryId, catalogId, sc, model);
  if (kind == JE_CATEGORY_DELETED) postCategoryDeleted(categoryId, catalogId, sc, model);
}
