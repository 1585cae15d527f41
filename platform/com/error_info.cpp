#include "platform/com/error_info.h"

#include <new>
#include <string>

#include "platform/com/com_object.h"

namespace {

class ErrorObject final : public ComObject<ErrorObject, Implements<IErrorInfo, IID_IErrorInfo>,
                                           Implements<ICreateErrorInfo, IID_ICreateErrorInfo>> {
 public:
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
  friend ComObject;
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
