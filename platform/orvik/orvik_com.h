#pragma once
// The component framework: comInit/comExit bracket it (they nest), and
// comGetFramework gives its COM object, through which the framework's users
// initialise COM on their threads, create components and pass error information.
//
// Error information of the framework is the calling thread's last framework
// error (error_state.h) wrapped as an IOrvikErrorInfo: GetErrorInfo hands it
// out, SetErrorInfo puts one back as the thread's last error.

#include "platform/com/unknown.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/xstring.h"

// {5B9F5A51-7C0E-4E0B-9A35-6D7E1F2C8A41}
constexpr IID IID_IOrvikErrorInfo = {0x5B9F5A51, 0x7C0E, 0x4E0B, {0x9A, 0x35, 0x6D, 0x7E, 0x1F, 0x2C, 0x8A, 0x41}};

struct IOrvikErrorInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Show() = 0;  // shows the error as a message
  virtual HRESULT STDMETHODCALLTYPE GetText(uisString255* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetError(uerError* error) = 0;

 protected:
  ~IOrvikErrorInfo() = default;
};

class COrvikCOM {
 public:
  // COM on the calling thread (the flags are CoInitializeEx's).
  HRESULT CoInitializeEx(DWORD flags);
  void CoUninitialize();
  // An in-process component by class id and interface id.
  HRESULT CoCreateInstance(REFCLSID clsid, REFIID iid, void** out);
  HRESULT CoCreateGuid(GUID* out);
  // S_FALSE with null when the thread has no error.
  HRESULT GetErrorInfo(IOrvikErrorInfo** out);
  HRESULT SetErrorInfo(IOrvikErrorInfo* info);
};

// Starts the component framework on the calling thread (COM included); a
// negative result is a failure. Every successful comInit needs one comExit.
HRESULT comInit();
void comExit();
bool comIsStarted();
// The framework's object; null before comInit.
COrvikCOM* comGetFramework();
