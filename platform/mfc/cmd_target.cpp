/*
 * Gives objects a shared reference count, interface lookup and automation by name, driven by
 * static tables. GetInterface walks the chain of interface maps from the most derived class to its
 * bases, and dispatchIdOf and dispatchInvoke walk the dispatch maps the same way. The nested
 * XDispatch forwards counting, name lookup and invocation to its owner, so it has no count of its
 * own.
 */
#include "platform/mfc/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_INTERFACEMAP_ENTRY CCmdTarget::_interfaceEntries[] = {{nullptr, 0}};
const AFX_INTERFACEMAP CCmdTarget::interfaceMap = {&CCmdTarget::_GetBaseInterfaceMap, &CCmdTarget::_interfaceEntries[0]};
const AFX_DISPMAP_ENTRY CCmdTarget::_dispatchEntries[] = {{nullptr, 0, nullptr}};
// The null base function ends the chain, which is why the walks test the pointer before calling
// it.
const AFX_DISPMAP CCmdTarget::dispatchMap = {nullptr, &CCmdTarget::_dispatchEntries[0]};

DWORD CCmdTarget::ExternalAddRef() { return ++m_dwRef; }

DWORD CCmdTarget::ExternalRelease() {
  // The new count is kept in a local because OnFinalRelease may delete this object, after which
  // m_dwRef cannot be read.
  DWORD left = --m_dwRef;
  if (left == 0) OnFinalRelease();
  return left;
}

void CCmdTarget::OnFinalRelease() { delete this; }

IUnknown* CCmdTarget::GetInterface(const void* iid) {
  const IID& wanted = *static_cast<const IID*>(iid);
  if (wanted == IID_IDispatch && m_automation && GetDispatchMap()) return &m_xDispatch;
  bool anyInterface = wanted == IID_IUnknown;
  for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    // nOffset is counted from the start of the derived class but added to this base pointer, so
    // CCmdTarget has to lie at the very start of the object.
    for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntry; e && e->piid; ++e)
      if (anyInterface || *e->piid == wanted)
        return reinterpret_cast<IUnknown*>(reinterpret_cast<BYTE*>(this) + e->nOffset);
  }
  return nullptr;
}

HRESULT CCmdTarget::ExternalQueryInterface(const void* iid, void** out) {
  if (!out) return E_POINTER;
  if (!iid) return E_INVALIDARG;
  IUnknown* found = GetInterface(iid);
  *out = found;
  if (!found) return E_NOINTERFACE;
  ExternalAddRef();
  return S_OK;
}

IDispatch* CCmdTarget::GetIDispatch(BOOL addRef) {
  if (!m_automation || !GetDispatchMap()) return nullptr;
  if (addRef) ExternalAddRef();
  return &m_xDispatch;
}

namespace {

// Ignores the case of ASCII letters. Both texts must end together, so "Play" matches "PLAY" but
// not "Playing".
bool sameName(const char* ascii, const char16_t* name) {
  for (; *ascii && *name; ++ascii, ++name) {
    char16_t a = static_cast<unsigned char>(*ascii), b = *name;
    if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return *ascii == 0 && *name == 0;
}

}  // namespace

// The counter runs on across maps: when the class has three members, the first one of its base
// gets id 4. Adding a member therefore shifts the ids after it, and dispatchInvoke must count in
// the same order.
HRESULT CCmdTarget::dispatchIdOf(const char16_t* name, DISPID* id) const {
  if (!name || !id) return E_INVALIDARG;
  DISPID next = 1;
  for (const AFX_DISPMAP* map = GetDispatchMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e, ++next)
      if (sameName(e->lpszName, name)) {
        *id = next;
        return S_OK;
      }
  *id = -1;
  return DISP_E_UNKNOWNNAME;
}

HRESULT CCmdTarget::dispatchInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  DISPID next = 1;
  for (const AFX_DISPMAP* map = GetDispatchMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e, ++next)
      if (next == id) {
        if (!(flags & e->wKinds)) return DISP_E_MEMBERNOTFOUND;
        // VariantInit marks the result empty without freeing what it held, so a caller that reuses
        // a variant clears it beforehand.
        if (result) VariantInit(result);
        return e->pfnInvoke(this, flags, params, result);
      }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE CCmdTarget::XDispatch::QueryInterface(REFIID iid, void** out) {
  return m_owner->ExternalQueryInterface(&iid, out);
}
ULONG STDMETHODCALLTYPE CCmdTarget::XDispatch::AddRef() { return m_owner->ExternalAddRef(); }
ULONG STDMETHODCALLTYPE CCmdTarget::XDispatch::Release() { return m_owner->ExternalRelease(); }

HRESULT STDMETHODCALLTYPE CCmdTarget::XDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CCmdTarget::XDispatch::GetTypeInfo(UINT, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CCmdTarget::XDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                              DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // names[0] is the member and gets its id even when further names make the call fail.
  HRESULT hr = m_owner->dispatchIdOf(names[0], &ids[0]);
  for (UINT i = 1; i < count; ++i) {  // named arguments are not offered
    ids[i] = -1;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT STDMETHODCALLTYPE CCmdTarget::XDispatch::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                       VARIANT* result, EXCEPINFO*, UINT*) {
  // A property put by convention names its value argument, so named arguments are let through for
  // puts alone.
  if (params && params->cNamedArgs > 0 && !(flags & DISPATCH_PROPERTYPUT)) return DISP_E_BADPARAMCOUNT;
  return m_owner->dispatchInvoke(member, flags, params, result);
}
