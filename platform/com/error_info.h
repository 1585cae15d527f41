#pragma once
// Error information of a thread: a failing object describes the failure in an
// IErrorInfo and sets it for the thread; the caller takes it with GetErrorInfo,
// which hands over the reference and clears the thread's slot (S_FALSE when
// there is none).

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// {1CF2B120-547D-101B-8E65-08002B2BD119}
constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// {22F03340-547D-101B-8E65-08002B2BD119}
constexpr IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

struct IErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(LPCOLESTR source) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPCOLESTR helpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD helpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

// A new, empty error object (one reference), which also answers IErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** out);
// Replaces the thread's error object (null clears it); keeps its own reference.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** out);
