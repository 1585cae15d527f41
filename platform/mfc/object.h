#pragma once
// CObject and run-time classes: a class that declares itself dynamic can be
// named by its CRuntimeClass record, tested with IsKindOf and, when it is
// dynamically creatable, made from the record with CreateObject.

#include <cstddef>

#include "platform/win32/types.h"

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();  // null: not creatable
  const CRuntimeClass* (*m_pfnGetBaseClass)();

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  const CRuntimeClass* baseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  virtual ~CObject() = default;
  BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)                        \
 public:                                                 \
  static const CRuntimeClass class##theClass;            \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
  DECLARE_DYNAMIC(theClass)         \
  static CObject* CreateObject();

#define QUORVEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                          \
  const CRuntimeClass theClass::class##theClass = {#theClass, static_cast<int>(sizeof(theClass)), create,   \
                                                   []() -> const CRuntimeClass* { return RUNTIME_CLASS(baseClass); }}; \
  const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) QUORVEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                     \
  CObject* theClass::CreateObject() { return new theClass; }         \
  QUORVEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, theClass::CreateObject)
