#pragma once
// Disposing objects and lists, deferred deletion by marking, deleting the
// selected points of an object, and purging empty groups.

#include "platform/win32/types.h"
#include "viewer/model/object.h"

void objDisposeObject(Handle* h, Handle* listHead, bool markOnly);
void objDelete(Handle* list, bool selectedOnly, bool keepFlag, bool markOnly);
void objReleaseKindData(Handle h);
void layDeleteContents(Handle layer, bool selectedOnly, bool keepFlag, bool markOnly);
Result objDeleteSelectedPoints(HWND document, Handle* h, Handle* listHead, int16_t flag);
void objReleaseAttachments(HWND document, Handle h);
void objPurgeEmptyGroups(HWND document);
void objPurgeEmptyGroupsInList(Handle* list);
// Closes the document of the window, of the current document window or of
// the first window of kind 6; true when there is none.
bool docCloseCurrent(HWND window, int16_t closeCode);
// The owner of a document's object tree: the head of its layer list.
Handle objDocumentLayers(HWND document);

// While a walk hands an object to a callback it asks whether the callback
// freed it: the disposals between a mark and its end are logged.
size_t objBeginDisposalLog();
bool objDisposedSince(size_t mark, Handle h);
void objEndDisposalLog();
