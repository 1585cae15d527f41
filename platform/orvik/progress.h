#pragma once
// The progress component: long operations report their steps to it and ask it
// whether the user cancelled. It is created by class id through
// COrvikCOM::CoCreateInstance (comInit registers the class). What the user sees
// is the progress presenter's: the user-interface layer installs one that shows
// a progress window and calls cancel() from its button; without one, nothing
// is shown and nothing is cancelled.

#include <functional>

#include "platform/com/unknown.h"
#include "platform/orvik/xstring.h"

// {32047570-5935-11D2-AE53-008048E85C63}
constexpr CLSID CLSID_Progress = {0x32047570, 0x5935, 0x11D2, {0xAE, 0x53, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {99E7A730-3DB8-11D2-8CB2-0000C000CDD3}
constexpr IID IID_IProgress = {0x99E7A730, 0x3DB8, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

struct IProgress : IUnknown {
  // Opens the progress: its title; show at once; offer cancelling.
  virtual HRESULT STDMETHODCALLTYPE start(const CXString& title, LONG showNow, LONG cancellable) = 0;
  virtual HRESULT STDMETHODCALLTYPE setMaximum(LONG steps) = 0;
  virtual HRESULT STDMETHODCALLTYPE setStepText(const CXString& text) = 0;
  virtual HRESULT STDMETHODCALLTYPE setPosition(LONG position) = 0;
  // Moves on by `steps` (never beyond the maximum).
  virtual HRESULT STDMETHODCALLTYPE advance(LONG steps) = 0;
  virtual HRESULT STDMETHODCALLTYPE isCancelled(LONG* cancelled) = 0;
  virtual HRESULT STDMETHODCALLTYPE stop() = 0;
  // The user's cancel (from the presenter).
  virtual HRESULT STDMETHODCALLTYPE cancel() = 0;

 protected:
  ~IProgress() = default;
};

struct ProgressState {
  IProgress* progress;  // lent: the component that changed
  CXString title;
  CXString stepText;
  LONG position = 0;
  LONG maximum = 0;
  bool open = false;
  bool shown = false;
  bool cancellable = false;
  bool cancelled = false;
};

// Called on the changing thread after every change; nullptr removes it.
void progSetPresenter(std::function<void(const ProgressState&)> presenter);

HRESULT progRegisterClass();
void progRevokeClass();
