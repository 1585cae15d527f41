#pragma once
// COrvikTarget: the base of the client's own COM objects (change notifiers,
// listeners, data streams, loaders). It gives them the command target's one
// reference count and interface map, dynamic creation, and three plain
// functions that their nested interface implementations forward IUnknown to,
// so that every interface of an object shares its count.

#include "platform/mfc/cmd_target.h"

class COrvikTarget : public CCmdTarget {
  DECLARE_DYNCREATE(COrvikTarget)

 public:
  COrvikTarget() = default;
  ~COrvikTarget() override = default;

  // The new count; the object deletes itself when Release brings it to 0.
  static ULONG AddRef(COrvikTarget* target);
  static ULONG Release(COrvikTarget* target);
  // Through the interface map; E_NOINTERFACE (count unchanged) for another IID.
  static HRESULT QueryInterface(COrvikTarget* target, REFIID iid, void** out);
};
