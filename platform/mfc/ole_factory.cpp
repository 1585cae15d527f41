#include "platform/mfc/ole_factory.h"

#include <mutex>
#include <vector>

#include "platform/com/class_objects.h"
#include "platform/com/guid_text.h"
#include "platform/mfc/ole_app.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/registry/registry.h"

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

BEGIN_INTERFACE_MAP(COleObjectFactory, CCmdTarget)
  INTERFACE_PART(COleObjectFactory, IID_IClassFactory, ClassFactory)
END_INTERFACE_MAP()

IMPLEMENT_FORWARDED_IUNKNOWN(COleObjectFactory, ClassFactory)

namespace {

std::mutex gListLock;
COleObjectFactory* gFirst = nullptr;

COleObjectFactory*& head() { return gFirst; }

void setDefault(const std::string& path, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

bool hasDefault(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  bool ok = RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

void deleteKey(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char name[256];
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, size);
  }
  RegCloseKey(key);
  for (const auto& c : children) deleteKey(path + "\\" + c);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

}  // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                                     const char* progID)
    : m_clsid(clsid), m_runtimeClass(runtimeClass), m_multiInstance(multiInstance), m_progID(progID ? progID : "") {
  std::lock_guard<std::mutex> g(gListLock);
  COleObjectFactory** tail = &head();
  while (*tail) tail = &(*tail)->m_next;
  *tail = this;
}

COleObjectFactory::~COleObjectFactory() {
  Revoke();
  std::lock_guard<std::mutex> g(gListLock);
  for (COleObjectFactory** p = &head(); *p; p = &(*p)->m_next)
    if (*p == this) {
      *p = m_next;
      break;
    }
}

std::string COleObjectFactory::modulePath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(krnModuleFromAddress(reinterpret_cast<const void*>(&COleObjectFactory::modulePath)),
                               path, sizeof path);
  return n && n < sizeof path ? std::string(path, n) : std::string();
}

BOOL COleObjectFactory::Register() {
  if (m_cookie) return TRUE;
  return SUCCEEDED(CoRegisterClassObject(m_clsid, &m_xClassFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                         &m_cookie));
}

void COleObjectFactory::Revoke() {
  if (!m_cookie) return;
  CoRevokeClassObject(m_cookie);
  m_cookie = 0;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
  const std::string classKey = "CLSID\\" + guidToString(m_clsid);
  if (!bRegister) {
    deleteKey(classKey);
    if (!m_progID.empty() && m_progID.find('\\') == std::string::npos) deleteKey(m_progID);
    return TRUE;
  }
  std::string path = modulePath();
  if (path.empty()) return FALSE;
  setDefault(classKey, m_progID);
  setDefault(classKey + "\\InprocServer32", path);
  if (!m_progID.empty() && m_progID.find('\\') == std::string::npos) {
    setDefault(classKey + "\\ProgID", m_progID);
    setDefault(m_progID, m_progID);
    setDefault(m_progID + "\\CLSID", guidToString(m_clsid));
  }
  return hasDefault(classKey + "\\InprocServer32");
}

BOOL COleObjectFactory::RegisterAll() {
  std::lock_guard<std::mutex> g(gListLock);
  BOOL ok = TRUE;
  for (COleObjectFactory* f = head(); f; f = f->m_next)
    if (!f->Register()) ok = FALSE;
  return ok;
}

void COleObjectFactory::RevokeAll() {
  std::lock_guard<std::mutex> g(gListLock);
  for (COleObjectFactory* f = head(); f; f = f->m_next) f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
  std::lock_guard<std::mutex> g(gListLock);
  BOOL ok = TRUE;
  for (COleObjectFactory* f = head(); f; f = f->m_next)
    if (!f->UpdateRegistry(bRegister)) ok = FALSE;
  return ok;
}

COleObjectFactory* COleObjectFactory::find(REFCLSID clsid) {
  std::lock_guard<std::mutex> g(gListLock);
  for (COleObjectFactory* f = head(); f; f = f->m_next)
    if (f->m_clsid == clsid) return f;
  return nullptr;
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
  if (!m_runtimeClass) return nullptr;
  CObject* made = m_runtimeClass->CreateObject();
  if (!made) return nullptr;
  if (!made->IsKindOf(RUNTIME_CLASS(CCmdTarget))) {
    delete made;
    return nullptr;
  }
  return static_cast<CCmdTarget*>(made);
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  METHOD_PROLOGUE(COleObjectFactory, ClassFactory)
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  CCmdTarget* object = pThis->OnCreateObject();
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->ExternalQueryInterface(&iid, out);
  object->ExternalRelease();  // the creator's reference; the interface keeps its own
  return hr;
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::XClassFactory::LockServer(BOOL lock) {
  if (lock) AfxOleLockApp();
  else AfxOleUnlockApp();
  return S_OK;
}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  COleObjectFactory* f = COleObjectFactory::find(clsid);
  if (!f) return CLASS_E_CLASSNOTAVAILABLE;
  return f->ExternalQueryInterface(&iid, out);
}

HRESULT AfxDllCanUnloadNow() { return AfxOleCanExitApp() ? S_OK : S_FALSE; }
