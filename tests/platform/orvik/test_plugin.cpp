// A plug-in module for the component tests, built as the system's plug-ins
// are: an MFC application object, a command target offering IGreeter through
// its interface map, and a class factory that registers through the
// framework's component registry.
#include <atomic>
#include <string>
#include <thread>

#include "platform/com/class_objects.h"
#include "platform/mfc/mfc.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"
#include "tests/platform/orvik/greeter.h"

namespace {

std::atomic<LONG> gObjects{0};

class CGreeterApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    AfxOleLockApp();
    return comInit() >= 0;
  }
  int ExitInstance() override {
    AfxOleUnlockApp();
    comExit();
    return 0;
  }
};

CGreeterApp theApp;

class CGreeter : public CCmdTarget {
  DECLARE_DYNCREATE(CGreeter)

 public:
  CGreeter() {
    ++gObjects;
    AfxOleLockApp();
  }
  ~CGreeter() override {
    --gObjects;
    AfxOleUnlockApp();
  }

  BEGIN_INTERFACE_PART(Greeter, IGreeter)
    HRESULT STDMETHODCALLTYPE greet(const char16_t* name, BSTR* greeting) override;
    LONG STDMETHODCALLTYPE liveObjects() override;
    LONG STDMETHODCALLTYPE reportOnMainThread(LONG code) override;
  END_INTERFACE_PART(Greeter)
  DECLARE_INTERFACE_MAP()
};

IMPLEMENT_DYNCREATE(CGreeter, CCmdTarget)

BEGIN_INTERFACE_MAP(CGreeter, CCmdTarget)
  INTERFACE_PART(CGreeter, IID_IGreeter, Greeter)
END_INTERFACE_MAP()

IMPLEMENT_FORWARDED_IUNKNOWN(CGreeter, Greeter)

HRESULT STDMETHODCALLTYPE CGreeter::XGreeter::greet(const char16_t* name, BSTR* greeting) {
  if (!name || !greeting) return E_INVALIDARG;
  std::u16string text = u"Hello, " + std::u16string(name) + u"!";
  *greeting = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *greeting ? S_OK : E_OUTOFMEMORY;
}

LONG STDMETHODCALLTYPE CGreeter::XGreeter::liveObjects() { return gObjects; }

class ReportAction : public CThreadAction {
 public:
  explicit ReportAction(LONG code) : CThreadAction(TRUE, FALSE), m_code(code) {}
  long doAction() override {
    uerNoError_func(m_code, 0, 0, 0, "Plugin", 7);
    return static_cast<long>(cthGetCurrentThreadID());
  }

 private:
  LONG m_code;
};

LONG STDMETHODCALLTYPE CGreeter::XGreeter::reportOnMainThread(LONG code) {
  LONG result = 0;
  std::thread worker([&] {
    ReportAction action(code);
    result = action.executeInMainThreadInternal(nullptr, 0);
  });
  worker.join();
  return result;
}

class CGreeterFactory : public COleObjectFactory {
 public:
  CGreeterFactory() : COleObjectFactory(CLSID_TestGreeter, RUNTIME_CLASS(CGreeter), TRUE, kGreeterProgID) {}
  BOOL UpdateRegistry(BOOL bRegister) override {
    IComponentRegistry* registry = com_getComponentRegistryInterface();
    if (!bRegister) return SUCCEEDED(registry->unregisterComponent(GetClassID(), GetProgID()));
    std::string path = modulePath();
    return !path.empty() && SUCCEEDED(registry->registerComponent(path.c_str(), GetClassID(), GetProgID(),
                                                                  kGreeterName, 0, 0, 1, CATID_TestFilters));
  }
};

CGreeterFactory theFactory;

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!AfxDllInitApp()) return E_FAIL;
  return AfxDllGetClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The application's own lock does not count: it is there while the module is.
  return gObjects == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : E_FAIL;
}

STDAPI DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : E_FAIL;
}
