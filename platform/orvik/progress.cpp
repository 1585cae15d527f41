#include "platform/orvik/progress.h"

#include <mutex>
#include <new>

#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"

namespace {

struct PresenterState {
  std::mutex lock;
  std::function<void(const ProgressState&)> presenter;
};

PresenterState& presenterState();

class Progress final : public ComObject<Progress, Implements<IProgress, IID_IProgress>> {
 public:
  HRESULT STDMETHODCALLTYPE start(const CXString& title, LONG showNow, LONG cancellable) override {
    return change([&](ProgressState& s) {
      s.title = title;
      s.open = true;
      s.shown = showNow != 0;
      s.cancellable = cancellable != 0;
      s.cancelled = false;
      s.position = 0;
    });
  }
  HRESULT STDMETHODCALLTYPE setMaximum(LONG steps) override {
    if (steps < 0) return E_INVALIDARG;
    return change([&](ProgressState& s) {
      s.maximum = steps;
      if (s.position > steps) s.position = steps;
    });
  }
  HRESULT STDMETHODCALLTYPE setStepText(const CXString& text) override {
    return change([&](ProgressState& s) { s.stepText = text; });
  }
  HRESULT STDMETHODCALLTYPE setPosition(LONG position) override {
    if (position < 0) return E_INVALIDARG;
    return change([&](ProgressState& s) { s.position = s.maximum && position > s.maximum ? s.maximum : position; });
  }
  HRESULT STDMETHODCALLTYPE advance(LONG steps) override {
    return change([&](ProgressState& s) {
      long long p = static_cast<long long>(s.position) + steps;
      if (p < 0) p = 0;
      if (s.maximum && p > s.maximum) p = s.maximum;
      s.position = static_cast<LONG>(p);
    });
  }
  HRESULT STDMETHODCALLTYPE isCancelled(LONG* cancelled) override {
    if (!cancelled) return E_POINTER;
    std::lock_guard<std::mutex> g(m_lock);
    *cancelled = m_state.cancelled ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE stop() override {
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (!m_state.open) return S_OK;
    }
    return change([](ProgressState& s) {
      s.open = false;
      s.shown = false;
    });
  }
  HRESULT STDMETHODCALLTYPE cancel() override {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state.cancellable) m_state.cancelled = true;
    return m_state.cancellable ? S_OK : S_FALSE;
  }

 private:
  friend ComObject;
  // A progress whose last holder goes without stopping it is stopped.
  void lastReleased() {
    stop();
    delete this;
  }
  ~Progress() = default;

  template <class F>
  HRESULT change(F&& f) {
    ProgressState copy;
    {
      std::lock_guard<std::mutex> g(m_lock);
      f(m_state);
      m_state.progress = this;
      copy = m_state;
    }
    std::function<void(const ProgressState&)> presenter;
    {
      PresenterState& s = presenterState();
      std::lock_guard<std::mutex> g(s.lock);
      presenter = s.presenter;
    }
    if (presenter) presenter(copy);
    return S_OK;
  }

  std::mutex m_lock;
  ProgressState m_state;
};

class ProgressClass final : public StaticComObject<Implements<IClassFactory, IID_IClassFactory>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* p = new (std::nothrow) Progress;
    if (!p) return E_OUTOFMEMORY;
    HRESULT hr = p->QueryInterface(iid, out);
    p->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

ProgressClass gClass;
std::mutex gLock;
DWORD gCookie = 0;
int gRegistrations = 0;

}  // namespace

namespace {
// The presenter of the process.
PresenterState& presenterState() {
  static PresenterState p;
  return p;
}
}  // namespace

void progSetPresenter(std::function<void(const ProgressState&)> presenter) {
  PresenterState& s = presenterState();
  std::lock_guard<std::mutex> g(s.lock);
  s.presenter = std::move(presenter);
}

HRESULT progRegisterClass() {
  std::lock_guard<std::mutex> g(gLock);
  if (gRegistrations++ > 0) return S_OK;
  HRESULT hr = CoRegisterClassObject(CLSID_Progress, &gClass, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &gCookie);
  if (FAILED(hr)) gRegistrations = 0;
  return hr;
}

void progRevokeClass() {
  std::lock_guard<std::mutex> g(gLock);
  if (gRegistrations == 0 || --gRegistrations > 0) return;
  CoRevokeClassObject(gCookie);
  gCookie = 0;
}
