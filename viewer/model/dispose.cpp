// Disposal of objects and lists, deferred deletion, selected points and the
// purge of empty groups.
#include "viewer/model/dispose.h"

#include <vector>

#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/model/bounds.h"
#include "viewer/model/identity.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"

namespace {

int gDisposeDepth = 0;
int gLogUsers = 0;
std::vector<Handle> gDisposalLog;

void deselect(Handle h) { mdlNeighbours().rndSetSelection(nullptr, h, 0, false); }

void freeHandle(Handle* h) {
  if (*h) memDisposeHandle(*h);
  *h = nullptr;
}

void releaseMesh(MeshObject* m) {
  for (Handle& h : m->unnamed) freeHandle(&h);
  freeHandle(&m->faces);
  freeHandle(&m->vertices);
  freeHandle(&m->further);
  if (m->blocks8) {
    auto* entries = static_cast<MeshEntry8*>(m->blocks8);
    const size_t held = memGetPtrSize(m->blocks8) / sizeof(MeshEntry8);
    for (size_t i = 0; i < held && i < static_cast<size_t>(m->blocks8Count > 0 ? m->blocks8Count : 0); ++i)
      freeHandle(&entries[i].handle);
    memDisposePtr(m->blocks8);
    m->blocks8 = nullptr;
  }
  if (m->handles12) {
    auto* entries = memHandleAs<MeshEntry12>(m->handles12);
    const size_t held = memGetHandleSize(m->handles12) / sizeof(MeshEntry12);
    for (size_t i = 0; i < held && i < static_cast<size_t>(m->handles12Count > 0 ? m->handles12Count : 0); ++i) {
      freeHandle(&entries[i].handle);
      entries[i] = {};
    }
    freeHandle(&m->handles12);
  }
  if (m->blocks284) {
    auto* entries = memHandleAs<MeshEntry284>(m->blocks284);
    const size_t held = memGetHandleSize(m->blocks284) / sizeof(MeshEntry284);
    for (size_t i = 0; i < held && i < static_cast<size_t>(m->blocks284Count > 0 ? m->blocks284Count : 0); ++i) {
      memDisposePtr(entries[i].block);
      entries[i].block = nullptr;
    }
    freeHandle(&m->blocks284);
  }
  m->blocks8Count = m->handles12Count = m->blocks284Count = 0;
}

void disposePixMap(Handle* pixMap) {
  if (*pixMap) mdlNeighbours().imgDisposePixMap(*pixMap);
  *pixMap = nullptr;
}

void deleteList(Handle* list, bool selectedOnly, bool markOnly) {
  if (!list || gDisposeDepth > kMaxTreeDepth) return;
  ++gDisposeDepth;
  ChainGuard guard;
  for (Handle h = *list; h && guard.admit(h);) {
    GraphicObject* o = objRecord(h);
    Handle next = o->next;
    if (!selectedOnly || (o->selection & kSelSelected)) {
      Handle victim = h;
      objDisposeObject(&victim, list, markOnly);
    } else if (o->selection & kSelDescendant) {
      deleteList(&o->firstChild, true, markOnly);
    }
    h = next;
  }
  --gDisposeDepth;
}

// The layer that holds h, or null when the top of its parent chain is none.
Handle layerAbove(Handle h) {
  Handle at = objRecord(h)->parent;
  for (int depth = 0; at && depth <= kMaxTreeDepth; ++depth) {
    if (objKindOf(at) == ObjKindLayer) return at;
    at = objRecord(at)->parent;
  }
  return nullptr;
}

void purgeList(Handle* list, int depth) {
  if (!list || depth > kMaxTreeDepth) return;
  ChainGuard guard;
  for (Handle h = *list; h && guard.admit(h);) {
    GraphicObject* o = objRecord(h);
    Handle next = o->next;
    if (o->kind != ObjKindTextBox) purgeList(&o->firstChild, depth + 1);
    if (o->kind == ObjKindGroup && !o->firstChild) {
      Handle victim = h;
      objDisposeObject(&victim, list, false);
    }
    h = next;
  }
}

}  // namespace

void objReleaseKindData(Handle h) {
  GraphicObject* o = objRecord(h);
  if (!o) return;
  switch (o->kind) {
    case ObjKindMesh:
      releaseMesh(objAs<MeshObject>(h));
      break;
    case ObjKindText: {
      auto* t = objAs<TextObject>(h);
      if (t->text) mdlNeighbours().txtDisposeTextNodes(t->text);
      t->text = nullptr;
      break;
    }
    case ObjKindPlacedDocument: {
      auto* p = objAs<PlacedDocumentObject>(h);
      disposePixMap(&p->preview);
      if (p->source) {
        if (p->sourceKind == 1)
          fsDisposeStream(static_cast<FileStream*>(p->source));
        else
          mdlNeighbours().docRelease(p->source);
      }
      p->source = nullptr;
      break;
    }
    case ObjKindRaster: {
      auto* r = objAs<RasterObject>(h);
      disposePixMap(&r->pixMap);
      disposePixMap(&r->secondPixMap);
      break;
    }
    default:
      break;
  }
}

void objDisposeObject(Handle* h, Handle* listHead, bool markOnly) {
  if (!h || !*h) return;
  Handle object = *h;
  *h = nullptr;
  GraphicObject* o = objRecord(object);
  if (markOnly) {
    deselect(object);
    o->state = kObjStateDeleted;
    return;
  }
  if (gLogUsers) gDisposalLog.push_back(object);
  objListUnlink(object, listHead);
  objDelete(&o->firstChild, false, false, false);
  deselect(object);
  objReleaseKindData(object);
  o = objRecord(object);
  objFreeIdentity(o->identity);
  o->identity = nullptr;
  if (o->requestAttributes) mdlNeighbours().reqFreeApiAttributes(o->requestAttributes);
  memDisposeHandle(object);
}

void objDelete(Handle* list, bool selectedOnly, bool keepFlag, bool markOnly) {
  const uint32_t saved = appGetFlags();
  appClearFlagBits(kAppFlagDeletingList);
  if (!keepFlag) appSetFlagBits(kAppFlagDeletingList);
  deleteList(list, selectedOnly, markOnly);
  appSetFlags(saved);
}

void layDeleteContents(Handle layer, bool selectedOnly, bool keepFlag, bool markOnly) {
  if (objKindOf(layer) != ObjKindLayer) return;
  objDelete(&objRecord(layer)->firstChild, selectedOnly, keepFlag, markOnly);
}

Result objDeleteSelectedPoints(HWND document, Handle* h, Handle* listHead, int16_t) {
  if (!h || !*h) return resBadArgument;
  GraphicObject* o = objRecord(*h);
  if (o->kind == ObjKindGroup || o->kind == ObjKindTextBox || !(o->selection & kSelElements)) return resOk;
  mdlNeighbours().docAddElementSelectedCount(document, -1);
  o->selection &= ~kSelElements;
  if (o->attachments) objReleaseAttachments(document, *h);
  Handle parent = objRecord(*h)->parent;
  const int32_t count = objCheckedCount(*h);
  Handle pieces = nullptr;
  for (int32_t i = count - 1; i >= 0 && *h; --i) {
    if (*static_cast<const uint32_t*>(objGetElement(*h, i)) == 0) continue;
    Handle piece = nullptr;
    const Result r = objCutElements(h, listHead, i, 1, &piece);
    if (piece) objListPushFront(piece, &pieces);
    if (r != resOk) {
      objDelete(&pieces, false, false, false);
      return r;
    }
  }
  if (pieces) {
    Handle* head = listHead ? listHead : (parent ? &objRecord(parent)->firstChild : nullptr);
    if (head)
      objListInsert(pieces, head, parent, true);
    else
      objDelete(&pieces, false, false, false);
  }
  return resOk;
}

void objReleaseAttachments(HWND document, Handle h) {
  GraphicObject* o = objRecord(h);
  if (!o || !o->firstChild || o->kind == ObjKindGroup || o->kind == ObjKindLayer || o->kind == ObjKindTextBox)
    return;
  Handle layer = layerAbove(h);
  if (!layer) return;
  mdlNeighbours().rndInvalidateObject(document, h);
  Handle moved = o->firstChild;
  o->firstChild = nullptr;
  o->attachments = 0;
  objListInsertChildren(moved, layer, true);
  mdlNeighbours().rndUpdateWindow(document, moved);
  objUpdateBounds(layer);
  mdlNeighbours().docSetImportFlag(document, 1);
}

void objPurgeEmptyGroups(HWND document) {
  ChainGuard guard;
  for (Handle layer = objDocumentLayers(document); layer && guard.admit(layer); layer = objNext(layer))
    objPurgeEmptyGroupsInList(&objRecord(layer)->firstChild);
}

void objPurgeEmptyGroupsInList(Handle* list) { purgeList(list, 0); }

size_t objBeginDisposalLog() {
  ++gLogUsers;
  return gDisposalLog.size();
}

bool objDisposedSince(size_t mark, Handle h) {
  for (size_t i = mark; i < gDisposalLog.size(); ++i)
    if (gDisposalLog[i] == h) return true;
  return false;
}

void objEndDisposalLog() {
  if (--gLogUsers <= 0) {
    gLogUsers = 0;
    gDisposalLog.clear();
  }
}

bool docCloseCurrent(HWND window, int16_t closeCode) {
  if (!window) window = appGetCurrentDocument();
  if (!window) window = mdlNeighbours().vwFirstWindowOfKind(6);
  if (!window) return true;
  return mdlNeighbours().appCloseDocumentView(window, closeCode);
}
