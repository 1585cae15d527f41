#pragma once
// What a catalog window tells the Java plug-ins: one call per event, each a
// no-op when the application has no Java event manager.

#include <cstdint>

class CCatalogView;

void javaCatalogOpened(CCatalogView* window, int32_t catalogId);
// Before the catalog leaves the window; the window waits for the plug-ins.
void javaCatalogClosing(CCatalogView* window, int32_t catalogId);
// Before the window goes: every catalog of it, as javaCatalogClosing.
void javaWindowClosing(CCatalogView* window);
// kind: JE_RECORD_ADDED, JE_RECORD_MODIFIED or JE_RECORD_DELETED.
void javaRecordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId);
void javaRecordSelectionChanged(CCatalogView* window);
