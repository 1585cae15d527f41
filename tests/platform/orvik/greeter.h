#pragma once
// The interface of the test plug-in: the host calls it after creating the
// component by category.

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

// {6A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}
constexpr IID IID_IGreeter = {0x6A1B2C3D, 0x4E5F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// {1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101}
constexpr CLSID CLSID_TestGreeter = {0x1E2D3C4B, 0x5A69, 0x4788, {0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1, 0x01}};
// {0C512990-5EC8-11D2-8F1F-0000C0E166DC}: the filter category of the host
constexpr GUID CATID_TestFilters = {0x0C512990, 0x5EC8, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr const char* kGreeterProgID = "Orvik.TestGreeter.1";
constexpr const char* kGreeterName = "Orvik Test Greeter";

struct IGreeter : IUnknown {
  // "Hello, <name>!" as a new BSTR.
  virtual HRESULT STDMETHODCALLTYPE greet(const char16_t* name, BSTR* greeting) = 0;
  // How many greeter objects live in the plug-in.
  virtual LONG STDMETHODCALLTYPE liveObjects() = 0;
  // From a thread of the plug-in's own, hands an action to the main thread that
  // reports framework error `code` there, waits for it and returns its result
  // (the main thread's id).
  virtual LONG STDMETHODCALLTYPE reportOnMainThread(LONG code) = 0;

 protected:
  ~IGreeter() = default;
};
