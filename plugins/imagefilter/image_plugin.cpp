// The Quorvel_ImageFilter module: the class object of the image filter and
// the module's four exports; registering puts the filter in the component
// registry's filter category, where the cataloger finds it.
#include <atomic>

#include "platform/com/com_object.h"
#include "platform/qcore/asset_storages.h"
#include "plugins/imagefilter/image_filter.h"
#include "plugins/sdk/plugin_registration.h"

using imagefilter::CImageFilter;
using imagefilter::CLSID_ImageFilter;

namespace {

// Locks taken through LockServer; together with the count of living filters it holds the module in
// memory.
std::atomic<long> g_locks{0};

class CImageFilterFactory final : public StaticComObject<Implements<IClassFactory, IID_IClassFactory>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CImageFilter* filter = CImageFilter::create();
    if (!filter) return E_OUTOFMEMORY;
    const HRESULT hr = filter->QueryInterface(iid, out);
    // Drops the reference create gave. After a successful query the caller's own reference
    // remains; after a failed one this destroys the filter.
    filter->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // Callers must pair each TRUE with a FALSE, since the count is not checked against going below
    // zero.
    lock ? ++g_locks : --g_locks;
    return S_OK;
  }
};

CImageFilterFactory g_factory;

}  // namespace

// Both counts must be zero, because code of a living filter would otherwise be unmapped under its
// users.
STDAPI DllCanUnloadNow() { return CImageFilter::liveCount() == 0 && g_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // This module serves a single class, so any other identifier is refused before the factory is
  // asked.
  if (clsid != CLSID_ImageFilter) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

STDAPI DllRegisterServer() {
  return registerComponent(CLSID_ImageFilter, imagefilter::kImageFilterProgID, imagefilter::kImageFilterName, 0, 0, 1,
                           qcore::kFilterCategory, TRUE);
}

// Takes the same class and program identifiers as registration, so change them in both places
// together.
STDAPI DllUnregisterServer() { return unregisterComponent(CLSID_ImageFilter, imagefilter::kImageFilterProgID); }
