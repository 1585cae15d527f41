/*
 * Keeps one process-wide pointer to the receiver of events and forwards reports to it on the
 * calling thread. Each forwarder loads the pointer once, so its test and its call use the same
 * object even when setJavaEvents changes it in between. The pointer is borrowed: nothing here
 * deletes the receiver.
 */
#include "application/base/java_events.h"

#include <atomic>

namespace {
// Read by cataloging threads while the main thread registers.
std::atomic<CJavaEvents*> g_events{nullptr};
}  // namespace

CJavaEvents* javaEvents() { return g_events.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in javaEvents: a thread that sees the pointer also
// sees what was written to the object before it was registered. Null unregisters.
void setJavaEvents(CJavaEvents* events) { g_events.store(events, std::memory_order_release); }

void javaCatalogOpened(CCatalogView* window, int32_t catalogId) {
  if (CJavaEvents* events = javaEvents(); events && window) events->catalogOpened(window, catalogId);
}

void javaCatalogClosing(CCatalogView* window, int32_t catalogId) {
  if (CJavaEvents* events = javaEvents(); events && window) events->catalogClosing(window, catalogId);
}

void javaWindowClosing(CCatalogView* window) {
  if (CJavaEvents* events = javaEvents(); events && window) events->windowClosing(window);
}

void javaRecordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId) {
  if (CJavaEvents* events = javaEvents(); events && window) events->recordEvent(window, kind, recordId, catalogId);
}

void javaRecordSelectionChanged(CCatalogView* window) {
  if (CJavaEvents* events = javaEvents(); events && window) events->recordSelectionChanged(window);
}

void javaCategorySelectionChanged(CCatalogView* window) {
  if (CJavaEvents* events = javaEvents(); events && window) events->categorySelectionChanged(window);
}

void javaCategoryEvent(CCategoryWrapper* model, long kind, int32_t categoryId, int32_t catalogId) {
  if (CJavaEvents* events = javaEvents(); events && model) events->categoryEvent(model, kind, categoryId, catalogId);
}
