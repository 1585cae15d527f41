// Object ids and the model's error hook.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/model/dispose.h"
#include "viewer/model/identity.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"

namespace {

Result gLastError = resOk;
uint32_t gErrorCount = 0;

HWND resolveDocument(HWND document) {
  return document ? document : mdlNeighbours().vwFirstWindowOfKind(1);
}

// The smallest id from 1 upward that no object of the tree carries.
uint32_t smallestFreeId(Handle layers) {
  std::vector<uint32_t> ids;
  objForEachInTree(layers, [&](Handle h) {
    ids.push_back(objRecord(h)->id);
    return true;
  });
  std::sort(ids.begin(), ids.end());
  uint32_t candidate = 1;
  for (uint32_t id : ids) {
    if (id == candidate) ++candidate;
    else if (id > candidate) break;
  }
  return candidate;
}

void giveNewId(HWND document, Handle h) {
  GraphicObject* o = objRecord(h);
  o->id = objNextObjectId(document);
  objRenewAutoId(o->identity, o->id);
}

}  // namespace

Handle objDocumentLayers(HWND document) {
  HWND doc = resolveDocument(document);
  return doc ? mdlNeighbours().docGetLayerList(doc) : nullptr;
}

uint32_t objNextObjectId(HWND document) {
  if (appGetFlags() & kAppFlagSuspendIds) return 0;
  uint32_t counter = appGetNextObjectId();
  if (counter == 0) {
    const uint32_t top = objMaxIdInTree(objDocumentLayers(document), 0);
    counter = top == kNoObjectId ? kNoObjectId : top + 1;
    appSetNextObjectId(counter);
  }
  if (counter == kNoObjectId) return smallestFreeId(objDocumentLayers(document));
  appSetNextObjectId(counter + 1);
  return counter;
}

void objResetIdCounter() { appSetNextObjectId(0); }

uint32_t objMaxIdInTree(Handle list, uint32_t start) {
  uint32_t top = start;
  objForEachInTree(list, [&](Handle h) {
    top = std::max(top, objRecord(h)->id);
    return true;
  });
  return top;
}

Handle objFindById(Handle list, uint32_t id) {
  Handle found = nullptr;
  objForEachInTree(list, [&](Handle h) {
    if (objRecord(h)->id != id) return true;
    found = h;
    return false;
  });
  return found;
}

Handle objListFindById(Handle list, uint32_t id) {
  ChainGuard guard;
  for (Handle h = list; h && guard.admit(h); h = objNext(h))
    if (objRecord(h)->id == id) return h;
  return nullptr;
}

Handle objNextInTree(Handle h) {
  const GraphicObject* o = objRecord(h);
  if (!o) return nullptr;
  if (o->firstChild) return o->firstChild;
  for (int depth = 0; o && depth <= kMaxTreeDepth; ++depth) {
    if (o->next) return o->next;
    o = objRecord(o->parent);
  }
  return nullptr;
}

void objRenumberDuplicateIds(HWND document, Handle h) {
  std::vector<Handle> order;
  ChainGuard guard;
  for (Handle at = h; at && guard.admit(at); at = objNextInTree(at)) order.push_back(at);
  std::unordered_map<uint32_t, uint32_t> remaining;
  for (Handle at : order) {
    GraphicObject* o = objRecord(at);
    if (o->id == kNoObjectId) o->id = 0;
    ++remaining[o->id];
  }
  for (Handle at : order) {
    const uint32_t id = objRecord(at)->id;
    if (--remaining[id] > 0) giveNewId(document, at);
  }
}

void objAssignMissingLayerIds(HWND document) {
  ChainGuard guard;
  for (Handle h = objDocumentLayers(document); h && guard.admit(h); h = objNext(h)) {
    const uint32_t id = objRecord(h)->id;
    if (id == 0 || id == kNoObjectId) giveNewId(document, h);
  }
}

void objRenumberTree(HWND document, Handle list) {
  objForEachInTree(list, [&](Handle h) {
    giveNewId(document, h);
    return true;
  });
}

void objAssignMissingIds(HWND document, Handle list) {
  objForEachInTree(list, [&](Handle h) {
    if (objRecord(h)->id == 0) objRecord(h)->id = objNextObjectId(document);
    return true;
  });
}

bool objNoteError(Result code, const char*) {
  if (code == resOk) return true;
  gLastError = code;
  ++gErrorCount;
  return false;
}

void objNoteNegativeError(Result code, const char* context) {
  if (code < 0) objNoteError(code, context);
}

Result objLastNotedError() { return gLastError; }
uint32_t objNotedErrorCount() { return gErrorCount; }
