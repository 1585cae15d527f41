#include "platform/com/error_info.h"

#include <atomic>
#include <new>
#include <string>

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IErrorInfo) *out = static_cast<IErrorInfo*>(this);
    else if (iid == IID_ICreateErrorInfo) *out = static_cast<ICreateErrorInfo*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = m_guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* s) override { return give(m_source, s); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* s) override { return give(m_description, s); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* s) override { return give(m_helpFile, s); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* c) override {
    if (!c) return E_INVALIDARG;
    *c = m_helpContext;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    m_guid = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPCOLESTR s) override { return take(m_source, s); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCOLESTR s) override { return take(m_description, s); }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPCOLESTR s) override { return take(m_helpFile, s); }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD c) override {
    m_helpContext = c;
    return S_OK;
  }

 private:
  ~ErrorObject() = default;
  static HRESULT give(const std::u16string& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT take(std::u16string& field, LPCOLESTR text) {
    field = text ? text : u"";
    return S_OK;
  }

  std::atomic<ULONG> m_refs{1};
  GUID m_guid = GUID_NULL;
  std::u16string m_source, m_description, m_helpFile;
  DWORD m_helpContext = 0;
};

// The thread's slot; released when the thread ends.
struct Slot {
  IErrorInfo* info = nullptr;
  ~Slot() {
    if (info) info->Release();
  }
};
thread_local Slot tSlot;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  auto* object = new (std::nothrow) ErrorObject;
  *out = object;
  return object ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info) {
  if (info) info->AddRef();
  if (tSlot.info) tSlot.info->Release();
  tSlot.info = info;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = tSlot.info;
  tSlot.info = nullptr;
  return *out ? S_OK : S_FALSE;
}
