#pragma once
// CCmdTarget: the base of objects that offer COM interfaces through an
// interface map. One reference count serves all interfaces of an object; it
// starts at 1 (the creator's reference). When ExternalRelease brings it to 0,
// OnFinalRelease runs, which deletes the object unless a class overrides it.
//
// Interfaces are nested member objects declared with BEGIN_INTERFACE_PART /
// END_INTERFACE_PART and listed with INTERFACE_PART between BEGIN_INTERFACE_MAP
// and END_INTERFACE_MAP; a nested object finds its outer object with
// METHOD_PROLOGUE. Maps of base classes are searched after the class's own.
// IID_IUnknown gives the first interface of the most derived map that has one.

#include <atomic>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/mfc/object.h"

class CCmdTarget;

// A dispatch map (dispatch.h): the members an automation object offers by name.
struct AFX_DISPMAP_ENTRY {
  const char* lpszName;  // null ends the map
  WORD wKinds;           // DISPATCH_METHOD, or DISPATCH_PROPERTYGET with or without DISPATCH_PROPERTYPUT
  HRESULT (*pfnInvoke)(CCmdTarget* target, WORD flags, DISPPARAMS* params, VARIANT* result);
};

struct AFX_DISPMAP {
  const AFX_DISPMAP* (*pfnGetBaseMap)();
  const AFX_DISPMAP_ENTRY* lpEntries;
};

struct AFX_INTERFACEMAP_ENTRY {
  const IID* piid;  // null ends the map
  size_t nOffset;   // of the nested interface object in the class
};

struct AFX_INTERFACEMAP {
  const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
  const AFX_INTERFACEMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  DWORD ExternalAddRef();
  DWORD ExternalRelease();
  HRESULT ExternalQueryInterface(const void* iid, void** out);
  DWORD InternalAddRef() { return ExternalAddRef(); }
  DWORD InternalRelease() { return ExternalRelease(); }
  HRESULT InternalQueryInterface(const void* iid, void** out) { return ExternalQueryInterface(iid, out); }
  // The interface of an IID without a new reference, or null.
  IUnknown* GetInterface(const void* iid);
  DWORD referenceCount() const { return m_dwRef; }

  virtual void OnFinalRelease();
  // Automation and connection points are switched on by the classes that offer
  // them; the flags are kept for those classes.
  void EnableAutomation() { m_automation = true; }
  void EnableConnections() { m_connections = true; }
  bool automationEnabled() const { return m_automation; }
  // The object's IDispatch (automation must be on); with addRef a new reference.
  IDispatch* GetIDispatch(BOOL addRef);
  // The setter of a read-only property in a dispatch map.
  void SetNotSupported() {}

  // Dispatch ids count from 1 in map order, the class's own members first.
  HRESULT dispatchIdOf(const char16_t* name, DISPID* id) const;
  HRESULT dispatchInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 protected:
  virtual const AFX_INTERFACEMAP* GetInterfaceMap() const { return &interfaceMap; }
  static const AFX_INTERFACEMAP* _GetBaseInterfaceMap() { return nullptr; }
  static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[];
  static const AFX_INTERFACEMAP interfaceMap;
  // Classes without a dispatch map of their own offer no IDispatch; the empty
  // map below ends the chain of those that have one.
  virtual const AFX_DISPMAP* GetDispatchMap() const { return nullptr; }
  static const AFX_DISPMAP_ENTRY _dispatchEntries[];
  static const AFX_DISPMAP dispatchMap;

 private:
  class XDispatch final : public IDispatch {
   public:
    explicit XDispatch(CCmdTarget* owner) : m_owner(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

   private:
    CCmdTarget* m_owner;
  };
  XDispatch m_xDispatch{this};

  std::atomic<DWORD> m_dwRef{1};
  bool m_automation = false;
  bool m_connections = false;
};

#define DECLARE_INTERFACE_MAP()                                          \
 protected:                                                              \
  static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[];               \
  static const AFX_INTERFACEMAP interfaceMap;                            \
  static const AFX_INTERFACEMAP* _GetBaseInterfaceMap();                 \
  const AFX_INTERFACEMAP* GetInterfaceMap() const override { return &interfaceMap; }

#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                                        \
  const AFX_INTERFACEMAP* theClass::_GetBaseInterfaceMap() { return &baseClass::interfaceMap; }         \
  const AFX_INTERFACEMAP theClass::interfaceMap = {&theClass::_GetBaseInterfaceMap, &theClass::_interfaceEntries[0]}; \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")               \
  const AFX_INTERFACEMAP_ENTRY theClass::_interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass) {&(iid), offsetof(theClass, m_x##localClass)},

#define END_INTERFACE_MAP() \
  {nullptr, 0}              \
  }                         \
  ;                         \
  _Pragma("GCC diagnostic pop")

// A nested interface object; its IUnknown operations go to the outer object.
#define BEGIN_INTERFACE_PART(localClass, baseInterface)                                \
  class X##localClass : public baseInterface {                                         \
   public:                                                                             \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;        \
    ULONG STDMETHODCALLTYPE AddRef() override;                                         \
    ULONG STDMETHODCALLTYPE Release() override;

#define END_INTERFACE_PART(localClass) \
  }                                    \
  m_x##localClass;                     \
  friend class X##localClass;

// In a method of a nested interface object: pThis is the outer object.
#define METHOD_PROLOGUE(theClass, localClass)                                                         \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")             \
  theClass* pThis = reinterpret_cast<theClass*>(reinterpret_cast<BYTE*>(this) -                       \
                                                offsetof(theClass, m_x##localClass));                 \
  _Pragma("GCC diagnostic pop")(void) pThis;

// The three IUnknown operations of a nested interface object, forwarded.
#define IMPLEMENT_FORWARDED_IUNKNOWN(theClass, localClass)                                          \
  HRESULT STDMETHODCALLTYPE theClass::X##localClass::QueryInterface(REFIID iid, void** out) {      \
    METHOD_PROLOGUE(theClass, localClass)                                                           \
    return pThis->ExternalQueryInterface(&iid, out);                                                \
  }                                                                                                 \
  ULONG STDMETHODCALLTYPE theClass::X##localClass::AddRef() {                                       \
    METHOD_PROLOGUE(theClass, localClass)                                                           \
    return pThis->ExternalAddRef();                                                                 \
  }                                                                                                 \
  ULONG STDMETHODCALLTYPE theClass::X##localClass::Release() {                                      \
    METHOD_PROLOGUE(theClass, localClass)                                                           \
    return pThis->ExternalRelease();                                                                \
  }
