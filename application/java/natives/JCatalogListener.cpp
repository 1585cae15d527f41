// JCatalogListener: the catalog listener of a Java MultiCatalogCollection.
// A catalog of the collection that closes becomes one event on the Java VM
// thread, which calls "fireCatalogClosed" with the catalog's ID there.
#include <new>

#include "application/java/natives/java_listener.h"
#include "platform/orvik/error_state.h"

namespace corenatives {

namespace {

class JCatalogListener final : public INotifyClosingSC, public CJavaListener {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_INotifyClosingSC) return E_NOINTERFACE;
    *out = static_cast<INotifyClosingSC*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  ULONG retain() override { return AddRef(); }
  ULONG release() override { return Release(); }

  HRESULT STDMETHODCALLTYPE catalogClosing(LONG catalogId) override {
    return post("fireCatalogClosed", "(I)V", catalogId, -1, "JCatalogListener");
  }

 private:
  ~JCatalogListener() override = default;
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

INotifyClosingSC* newCatalogListener(JNIEnv* env, jobject collection) {
  auto* listener = new (std::nothrow) JCatalogListener;
  if (!listener) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JMultiCatalogCollection", __LINE__), nullptr;
  if (!listener->initialize(env, collection)) {
    listener->Release();
    return nullptr;
  }
  return listener;
}

}  // namespace corenatives
