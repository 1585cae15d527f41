#include "platform/orvik/components_factory.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pixmap.h"

namespace {

std::atomic<ComfQueryMaker> g_queryMaker{nullptr};

class ComponentsFactory final
    : public ComObject<ComponentsFactory, Implements<IComponentsFactory, IID_IComponentsFactory>> {
 public:
  // A program without the core library has no queries to give.
  HRESULT STDMETHODCALLTYPE newQuery(IUnknown** query) override {
    if (!query) return E_INVALIDARG;
    *query = nullptr;
    const ComfQueryMaker make = g_queryMaker.load();
    if (!make) return CLASS_E_CLASSNOTAVAILABLE;
    *query = make();
    return *query ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE newPack(IPack** pack) override { return give(pack, COrvikPackage::create()); }
  HRESULT STDMETHODCALLTYPE newPackSDK(IPackSDK** pack) override { return give(pack, COrvikPackage::create()); }
  HRESULT STDMETHODCALLTYPE newListPack(IPack** pack) override {
    return give(pack, COrvikPackage::create(CPack::list()));
  }
  HRESULT STDMETHODCALLTYPE newFileRef(const char*, IUnknown** fileRef) override { return none(fileRef); }
  HRESULT STDMETHODCALLTYPE newFileStream(const char* path, long mode, IDataStream** stream) override {
    if (!path || !stream) return E_INVALIDARG;
    *stream = dstNewFileStream(path, mode);
    return *stream ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE newRangeStream(IDataStream* source, ULONGLONG offset, ULONGLONG size,
                                           IDataStream** stream) override {
    if (!source || !stream) return E_INVALIDARG;
    return give(stream, dstNewRangeStream(source, offset, size));
  }
  HRESULT STDMETHODCALLTYPE newMemoryStream(IDataStream** stream) override { return give(stream, dstNewMemoryStream()); }
  HRESULT STDMETHODCALLTYPE newDataComponentFromPath(const char*, IUnknown** component) override {
    return none(component);
  }
  HRESULT STDMETHODCALLTYPE newPixmap(IUnknown** pixmap) override {
    return give(pixmap, static_cast<IUnknown*>(opmNewEmptyPixmap()));
  }
  HRESULT STDMETHODCALLTYPE newPixmapFromPack(IPack* pack, IUnknown** pixmap) override {
    if (!pixmap) return E_POINTER;
    *pixmap = nullptr;
    if (!pack) return E_INVALIDARG;
    ULONG size = 0;
    if (FAILED(pack->getDataSize(&size))) return E_FAIL;
    std::vector<uint8_t> flat(size);
    CPack read;
    if (FAILED(pack->copyData(flat.data(), &size)) || !read.unflatten(flat.data(), size)) return E_FAIL;
    IPixmap* made = opmPixmapFromPack(read);
    if (!made) return E_FAIL;
    *pixmap = made;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE newLayoutObject(IPack*, IUnknown** object) override { return none(object); }

 private:
  friend ComObject;
  ~ComponentsFactory() = default;
  template <class I, class T>
  static HRESULT give(I** out, T* made) {
    if (!out) {
      if (made) made->Release();
      return E_POINTER;
    }
    *out = made;
    return made ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT none(IUnknown** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
};

// A static object: the counts keep the rules but never delete it.
class FactoryClassObject final : public StaticComObject<Implements<IClassFactory, IID_IClassFactory>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* f = new (std::nothrow) ComponentsFactory;
    if (!f) return E_OUTOFMEMORY;
    HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

FactoryClassObject gClassObject;
std::mutex gLock;
DWORD gCookie = 0;
int gRegistrations = 0;

}  // namespace

void comfSetQueryMaker(ComfQueryMaker make) { g_queryMaker.store(make); }

HRESULT comfRegisterComponentsFactory() {
  std::lock_guard<std::mutex> g(gLock);
  if (gRegistrations++ > 0) return S_OK;
  HRESULT hr = CoRegisterClassObject(CLSID_ComponentsFactory, &gClassObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &gCookie);
  if (FAILED(hr)) gRegistrations = 0;
  return hr;
}

void comfRevokeComponentsFactory() {
  std::lock_guard<std::mutex> g(gLock);
  if (gRegistrations == 0 || --gRegistrations > 0) return;
  CoRevokeClassObject(gCookie);
  gCookie = 0;
}
