// The COM base of the client's objects.

#include "application/data/orvik_target.h"

IMPLEMENT_DYNCREATE(COrvikTarget, CCmdTarget)

ULONG COrvikTarget::AddRef(COrvikTarget* target) { return target->ExternalAddRef(); }

// Use only the returned count afterwards: when it is 0, the target has already deleted itself and
// the pointer is dead.
ULONG COrvikTarget::Release(COrvikTarget* target) { return target->ExternalRelease(); }

HRESULT COrvikTarget::QueryInterface(COrvikTarget* target, REFIID iid, void** out) {
  return target->ExternalQueryInterface(&iid, out);
}
