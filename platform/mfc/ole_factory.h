#pragma once
// COleObjectFactory: the class factory of one creatable CCmdTarget class. The
// factories of a module (the program or one plug-in: each links its own copy of
// this layer) form one list, in the order they were constructed.
//
// RegisterAll registers every factory as this process's class object
// (CoRegisterClassObject); UpdateRegistryAll calls each factory's UpdateRegistry,
// whose default writes HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (the
// module's path) and the ProgID keys, or removes them. Plug-ins override
// UpdateRegistry to register through the component registry.

#include <string>

#include "platform/mfc/cmd_target.h"

class COleObjectFactory : public CCmdTarget {
  DECLARE_DYNAMIC(COleObjectFactory)

 public:
  COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, const char* progID);
  ~COleObjectFactory() override;

  REFCLSID GetClassID() const { return m_clsid; }
  const char* GetProgID() const { return m_progID.c_str(); }
  BOOL IsRegistered() const { return m_cookie != 0; }
  BOOL Register();
  void Revoke();
  virtual BOOL UpdateRegistry(BOOL bRegister);

  static BOOL RegisterAll();
  static void RevokeAll();
  static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
  // The factory of a class id among this module's, or null.
  static COleObjectFactory* find(REFCLSID clsid);

  // The module's file (the program, or the plug-in holding this code).
  static std::string modulePath();

 protected:
  // Makes the object (the runtime class's CreateObject); null on failure.
  virtual CCmdTarget* OnCreateObject();

  BEGIN_INTERFACE_PART(ClassFactory, IClassFactory)
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
  END_INTERFACE_PART(ClassFactory)
  DECLARE_INTERFACE_MAP()

 private:
  CLSID m_clsid;
  const CRuntimeClass* m_runtimeClass;
  BOOL m_multiInstance;
  std::string m_progID;
  DWORD m_cookie = 0;
  COleObjectFactory* m_next = nullptr;
};

// The class-object lookup and unload test of a module's exports.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT AfxDllCanUnloadNow();
