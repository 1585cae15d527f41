#include "viewer/model/walk.h"

#include "viewer/base/globals.h"
#include "viewer/model/dispose.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"

namespace {

constexpr uint32_t kSelectionWalks = kWalkSelected | kWalkElementsSelected;
int gWalkDepth = 0;

uint32_t kindBitOf(const GraphicObject* o) {
  return (o->kind >= kObjKindFirst && o->kind <= kObjKindLast) ? objKindMask(o->kind) : 0;
}

// After a callback: is the object still where the walk found it? It may
// have been freed, or taken out of its parent's list (unlinking clears the
// parent field, moving it elsewhere sets another).
bool stillInPlace(size_t mark, Handle parent, Handle h) {
  if (objDisposedSince(mark, h)) return false;
  return objRecord(h)->parent == parent;
}

uint8_t descend(Handle h, uint32_t flags, WalkCallback callback, uint32_t kindMask, void* user) {
  if (gWalkDepth >= kMaxTreeDepth) return 1;
  ++gWalkDepth;
  const GraphicObject* o = objRecord(h);
  const uint32_t inner = flags & ~kSelectionWalks;
  uint8_t r = 1;
  Handle child = o->firstChild;
  switch (o->kind) {
    case ObjKindGroup:
      if (child && objKindOf(child) == ObjKindLayer)
        r = objWalkLayers(child, callback, inner, kindMask, user);
      else
        r = objWalkList(h, child, callback, inner, kindMask, user);
      break;
    case ObjKindTextBox:
      r = objWalkList(h, child, callback, inner, kindMask, user);
      break;
    case ObjKindLayer:
      r = objWalkList(h, child, callback, flags, kindMask, user);
      break;
    default:
      if (o->attachments && (flags & kWalkAttachments)) r = objWalkList(h, child, callback, inner, kindMask, user);
      break;
  }
  --gWalkDepth;
  return r;
}

}  // namespace

uint8_t objWalkTree(HWND document, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user) {
  Handle layers = objDocumentLayers(document);
  return layers ? objWalkLayers(layers, callback, flags, kindMask, user) : 1;
}

uint8_t objWalkFrom(Handle list, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user) {
  if (!list) return 1;
  if (objKindOf(list) == ObjKindLayer) return objWalkLayers(list, callback, flags, kindMask, user);
  return objWalkList(nullptr, list, callback, flags, kindMask, user);
}

uint8_t objWalkLayers(Handle layerList, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user) {
  const bool wasWalking = appGetFlags() & kAppFlagWalkInProgress;
  appSetFlagBits(kAppFlagWalkInProgress);
  const bool backwards = flags & kWalkBackwards;
  uint8_t r = 1;
  ChainGuard guard;
  for (Handle h = backwards ? objListLast(layerList) : layerList; h && guard.admit(h);) {
    const GraphicObject* o = objRecord(h);
    Handle following = backwards ? o->previous : o->next;
    bool visit;
    if (o->state == kObjStateDeleted && (flags & kWalkDeletedLayers)) {
      visit = true;
    } else if (o->kind == ObjKindLayer) {
      const auto* layer = objAs<LayerObject>(h);
      visit = (layer->visible || (flags & kWalkHiddenLayers)) && (!layer->locked || (flags & kWalkLockedLayers));
    } else {
      visit = true;
    }
    if (visit) {
      r = objVisit(nullptr, h, callback, flags, kindMask, user);
      if (r == 0) break;
    }
    h = following;
  }
  if (!wasWalking) appClearFlagBits(kAppFlagWalkInProgress);
  return r;
}

uint8_t objWalkList(Handle parent, Handle list, WalkCallback callback, uint32_t flags, uint32_t kindMask,
                    void* user) {
  const bool backwards = flags & kWalkBackwards;
  bool hiddenSeen = false;
  ChainGuard guard;
  for (Handle h = backwards ? objListLast(list) : list; h && guard.admit(h);) {
    const GraphicObject* o = objRecord(h);
    Handle following = backwards ? o->previous : o->next;
    bool visit = false;
    if (o->state == kObjStateDeleted) {
      visit = flags & kWalkDeleted;
    } else if (flags & kWalkApiVisible) {
      visit = mdlNeighbours().reqIsApiVisible(o->requestAttributes);
      if (!visit) hiddenSeen = true;
    } else {
      visit = (flags & kWalkLive) || ((flags & kWalkLocked) && o->lockFlags) ||
              ((flags & kWalkSelected) && (o->selection & kSelSelected)) ||
              ((flags & kWalkElementsSelected) && (o->selection & kSelElements));
    }
    uint8_t r = 1;
    if (visit) {
      r = objVisit(parent, h, callback, flags, kindMask, user);
    } else if (!hiddenSeen && (o->selection & kSelDescendant) && !(flags & kWalkNoDescent) &&
               (flags & kSelectionWalks) && gWalkDepth < kMaxTreeDepth) {
      ++gWalkDepth;
      r = objWalkList(h, o->firstChild, callback, flags, kindMask, user);
      --gWalkDepth;
    }
    if (r == 0) return 0;
    h = following;
  }
  return 1;
}

uint8_t objVisit(Handle parent, Handle h, WalkCallback callback, uint32_t flags, uint32_t kindMask, void* user) {
  if (!h || !objRecord(h)) return 1;
  const uint32_t kindBit = kindBitOf(objRecord(h));
  const bool call = (kindMask & kindBit) && callback;
  if (flags & kWalkPostOrder) {
    uint8_t r = 1;
    if (!(flags & kWalkNoDescent)) {
      r = descend(h, flags, callback, kindMask, user);
      if (r == 0) return 0;
    }
    return call ? callback(h, kindBit, user) : r;
  }
  uint8_t r = 1;
  if (call) {
    const size_t mark = objBeginDisposalLog();
    r = callback(h, kindBit, user);
    const bool inPlace = stillInPlace(mark, parent, h);
    objEndDisposalLog();
    if (r != 0 && !inPlace) return r;
  }
  if ((flags & kWalkNoDescent) || r == 0) return r;
  return descend(h, flags, callback, kindMask, user);
}
