#pragma once
// Dispatch maps: the members a CCmdTarget offers to automation by name.
//
//   DECLARE_DISPATCH_MAP()                       in the class
//   BEGIN_DISPATCH_MAP(theClass, baseClass)
//     DISP_FUNCTION(theClass, "Name", Member, VT_BSTR, VTS_BSTR VTS_BSTR)
//     DISP_PROPERTY_EX(theClass, "Name", GetMember, SetNotSupported, VT_BSTR)
//   END_DISPATCH_MAP()
//
// The arguments and result convert from the member's own signature: LONG (and
// BOOL), SHORT, double, BSTR or const char16_t* texts, IDispatch*; results of
// those kinds or void. A BSTR result passes to the caller. The VT_/VTS_ words
// are kept for the reader; the signature decides.

#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/mfc/cmd_target.h"

#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_NONE ""

namespace afxdisp {

inline bool get(const VARIANT& v, LONG& out) {
  switch (v.vt) {
    case VT_I4: case VT_INT: out = v.lVal; return true;
    case VT_I2: out = v.iVal; return true;
    case VT_UI1: out = v.bVal; return true;
    case VT_BOOL: out = v.boolVal ? 1 : 0; return true;
    default: return false;
  }
}
inline bool get(const VARIANT& v, SHORT& out) {
  LONG l;
  if (!get(v, l) || l < -32768 || l > 32767) return false;
  out = static_cast<SHORT>(l);
  return true;
}
inline bool get(const VARIANT& v, double& out) {
  if (v.vt == VT_R8) { out = v.dblVal; return true; }
  if (v.vt == VT_R4) { out = v.fltVal; return true; }
  LONG l;
  if (!get(v, l)) return false;
  out = l;
  return true;
}
inline bool get(const VARIANT& v, const char16_t*& out) {
  if (v.vt != VT_BSTR) return false;
  out = v.bstrVal ? v.bstrVal : u"";
  return true;
}
inline bool get(const VARIANT& v, BSTR& out) {
  if (v.vt != VT_BSTR) return false;
  out = v.bstrVal;
  return true;
}
inline bool get(const VARIANT& v, IDispatch*& out) {
  if (v.vt != VT_DISPATCH) return false;
  out = v.pdispVal;
  return true;
}

inline void put(VARIANT* r, LONG v) { r->vt = VT_I4; r->lVal = v; }
inline void put(VARIANT* r, SHORT v) { r->vt = VT_I2; r->iVal = v; }
inline void put(VARIANT* r, double v) { r->vt = VT_R8; r->dblVal = v; }
inline void put(VARIANT* r, BSTR v) { r->vt = VT_BSTR; r->bstrVal = v; }
inline void put(VARIANT* r, IDispatch* v) { r->vt = VT_DISPATCH; r->pdispVal = v; }

// Arguments stand last first in DISPPARAMS.
template <class... Args, size_t... I>
bool unpack(DISPPARAMS* p, std::tuple<Args...>& values, std::index_sequence<I...>) {
  return (get(p->rgvarg[p->cArgs - 1 - I], std::get<I>(values)) && ...);
}

// Converts the arguments, runs `invoke` with them and stores its result.
template <class R, class... Args, class F>
HRESULT callWith(DISPPARAMS* p, VARIANT* result, F&& invoke) {
  if (p->cArgs != sizeof...(Args)) return DISP_E_BADPARAMCOUNT;
  std::tuple<std::decay_t<Args>...> values;
  if (!unpack(p, values, std::index_sequence_for<Args...>{})) return DISP_E_TYPEMISMATCH;
  if constexpr (std::is_void_v<R>) {
    std::apply(invoke, values);
  } else {
    R r = std::apply(invoke, values);
    if (result) put(result, r);
    else if constexpr (std::is_same_v<R, BSTR>) SysFreeString(r);
  }
  return S_OK;
}

template <class C, class R, class... Args>
HRESULT call(CCmdTarget* target, R (C::*member)(Args...), DISPPARAMS* p, VARIANT* result) {
  C* self = static_cast<C*>(target);
  return callWith<R, Args...>(p, result, [&](auto&... a) { return (self->*member)(a...); });
}

template <class C, class R, class... Args>
HRESULT call(CCmdTarget* target, R (C::*member)(Args...) const, DISPPARAMS* p, VARIANT* result) {
  const C* self = static_cast<const C*>(target);
  return callWith<R, Args...>(p, result, [&](auto&... a) { return (self->*member)(a...); });
}

template <auto Member>
HRESULT method(CCmdTarget* target, WORD flags, DISPPARAMS* p, VARIANT* result) {
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  return call(target, Member, p, result);
}

template <auto Getter, auto Setter>
HRESULT property(CCmdTarget* target, WORD flags, DISPPARAMS* p, VARIANT* result) {
  if (flags & DISPATCH_PROPERTYGET) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return call(target, Getter, p->cArgs ? p : &none, result);
  }
  if constexpr (std::is_same_v<decltype(Setter), void (CCmdTarget::*)()>) {
    return DISP_E_MEMBERNOTFOUND;  // read-only
  } else {
    return call(target, Setter, p, nullptr);
  }
}

}  // namespace afxdisp

#define DECLARE_DISPATCH_MAP()                                  \
 protected:                                                     \
  static const AFX_DISPMAP_ENTRY _dispatchEntries[];            \
  static const AFX_DISPMAP dispatchMap;                         \
  static const AFX_DISPMAP* _GetBaseDispatchMap();              \
  const AFX_DISPMAP* GetDispatchMap() const override { return &dispatchMap; }

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                                           \
  const AFX_DISPMAP* theClass::_GetBaseDispatchMap() { return &baseClass::dispatchMap; }                 \
  const AFX_DISPMAP theClass::dispatchMap = {&theClass::_GetBaseDispatchMap, &theClass::_dispatchEntries[0]}; \
  const AFX_DISPMAP_ENTRY theClass::_dispatchEntries[] = {

#define DISP_FUNCTION(theClass, name, member, vtResult, vtsParams) \
  {name, DISPATCH_METHOD, &afxdisp::method<&theClass::member>},

#define DISP_PROPERTY_EX(theClass, name, getter, setter, vtType)                                     \
  {name, static_cast<WORD>(DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT),                             \
   &afxdisp::property<&theClass::getter, &theClass::setter>},

#define END_DISPATCH_MAP() \
  {nullptr, 0, nullptr}    \
  }                        \
  ;
