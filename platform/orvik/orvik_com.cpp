#include "platform/orvik/orvik_com.h"

#include <cstring>
#include <mutex>
#include <new>

#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/com/com_init.h"
#include "platform/orvik/components_factory.h"
#include "platform/orvik/progress.h"

namespace {

class ErrorInfo final : public ComObject<ErrorInfo, Implements<IOrvikErrorInfo, IID_IOrvikErrorInfo>> {
 public:
  explicit ErrorInfo(uerError e) : m_error(std::move(e)) {}
  HRESULT STDMETHODCALLTYPE Show() override {
    uerShowErrors({m_error});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(uisString255* text) override {
    if (!text) return E_POINTER;
    m_error.text.getIsoStr(*text);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetError(uerError* error) override {
    if (!error) return E_POINTER;
    *error = m_error;
    return S_OK;
  }

 private:
  friend ComObject;
  ~ErrorInfo() = default;
  uerError m_error;
};

std::mutex gLock;
int gStarts = 0;
COrvikCOM gFramework;

}  // namespace

HRESULT COrvikCOM::CoInitializeEx(DWORD flags) { return ::CoInitializeEx(nullptr, flags); }
void COrvikCOM::CoUninitialize() { ::CoUninitialize(); }

HRESULT COrvikCOM::CoCreateInstance(REFCLSID clsid, REFIID iid, void** out) {
  return ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

HRESULT COrvikCOM::CoCreateGuid(GUID* out) { return ::CoCreateGuid(out); }

HRESULT COrvikCOM::GetErrorInfo(IOrvikErrorInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  uerError e;
  if (!uerGetLastError(e)) return S_FALSE;
  *out = new (std::nothrow) ErrorInfo(std::move(e));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT COrvikCOM::SetErrorInfo(IOrvikErrorInfo* info) {
  if (!info) {
    uerResetError_func();
    return S_OK;
  }
  uerError e;
  HRESULT hr = info->GetError(&e);
  if (FAILED(hr)) return hr;
  uerSetLastErrorForThread(e);
  return S_OK;
}

HRESULT comInit() {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  hr = comfRegisterComponentsFactory();
  if (SUCCEEDED(hr)) {
    hr = progRegisterClass();
    if (FAILED(hr)) comfRevokeComponentsFactory();
  }
  if (FAILED(hr)) {
    ::CoUninitialize();
    return hr;
  }
  std::lock_guard<std::mutex> g(gLock);
  ++gStarts;
  return S_OK;
}

void comExit() {
  {
    std::lock_guard<std::mutex> g(gLock);
    if (gStarts == 0) return;
    --gStarts;
  }
  progRevokeClass();
  comfRevokeComponentsFactory();
  ::CoUninitialize();
}

bool comIsStarted() {
  std::lock_guard<std::mutex> g(gLock);
  return gStarts > 0;
}

COrvikCOM* comGetFramework() { return comIsStarted() ? &gFramework : nullptr; }
