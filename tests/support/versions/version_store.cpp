#include "tests/support/versions/version_store.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/utf16.h"

namespace quorvel::test {

namespace {

namespace fs = std::filesystem;
using namespace qcore;

constexpr char kProgId[] = "Quorvel.Test.VersionStore.1";

struct Keeper {
  std::mutex lock;
  std::map<std::string, std::vector<KeptVersion>> files;
};
Keeper& keeper() {
  static Keeper k;
  return k;
}

std::string keyOf(const std::string& path) {
  std::error_code ec;
  const fs::path c = fs::weakly_canonical(path, ec);
  return ec ? path : c.string();
}

std::string pathOf(IAssetAccess* access) {
  IWinFileAssetAccess* file = nullptr;
  if (!access || FAILED(access->QueryInterface(IID_IWinFileAssetAccess, reinterpret_cast<void**>(&file)))) return {};
  WCHAR* p = nullptr;
  std::string out;
  if (SUCCEEDED(file->GetFilePath(&p))) out = utf16ToUtf8(p);
  uStringDispose(p);
  file->Release();
  return out;
}

bool readAll(IAssetAccess* access, std::vector<unsigned char>* out) {
  IDataStream* s = nullptr;
  if (FAILED(access->OpenDataStream(0, &s)) || !s) return false;
  ULONGLONG size = 0;
  bool ok = SUCCEEDED(s->getSize(&size));
  if (ok) out->resize(size_t(size));
  if (ok && size) ok = SUCCEEDED(s->read(out->data(), out->size()));
  s->Release();
  return ok;
}

std::vector<KeptVersion> versionsOf(const std::string& key) {
  std::lock_guard g(keeper().lock);
  auto it = keeper().files.find(key);
  return it == keeper().files.end() ? std::vector<KeptVersion>{} : it->second;
}

// The store's access to a file it keeps versions of: the file's own access
// for everything but reading an older version, which comes from the store.
class VersionedAccess final
    : public ComObject<VersionedAccess, Implements<IAssetAccess, IID_IAssetAccess>,
                       Implements<IAssetAccessVersions, IID_IAssetAccessVersions>,
                       Implements<IWinFileAssetAccess, IID_IWinFileAssetAccess>> {
 public:
  VersionedAccess(IAssetAccess* file, std::string key) : file_(file), key_(std::move(key)) {
    file_->AddRef();
    const auto v = versionsOf(key_);
    selected_ = v.empty() ? 0 : v.back().number;
  }

  // An older version has no file of its own.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out && iid == IID_IWinFileAssetAccess && !selectedIsNewest()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, out);
  }

  HRESULT GetName(WCHAR** name) override { return file_->GetName(name); }
  HRESULT ReleasePlacement() override { return file_->ReleasePlacement(); }
  HRESULT PlaceItem(GUID kind, LONG flags, IAssetAccess* source, IAssetAccess** placed) override {
    return file_->PlaceItem(kind, flags, source, placed);
  }
  HRESULT FillFrom(IAssetAccess* source) override { return file_->FillFrom(source); }
  HRESULT ListAction() override { return file_->ListAction(); }
  HRESULT GetExtension(WCHAR** extension) override { return file_->GetExtension(extension); }
  HRESULT OpenDataStream(DWORD mode, IDataStream** stream) override {
    if (!stream) return E_POINTER;
    if (mode != 0 || selectedIsNewest()) return file_->OpenDataStream(mode, stream);
    *stream = nullptr;
    const KeptVersion* v = find(selected_);
    if (!v) return E_FAIL;
    IDataStream* s = dstNewMemoryStream();
    if (!s) return E_OUTOFMEMORY;
    if ((!v->bytes.empty() && FAILED(s->write(v->bytes.data(), v->bytes.size()))) || FAILED(s->setPos(0))) {
      s->Release();
      return E_FAIL;
    }
    *stream = s;
    return S_OK;
  }
  HRESULT GetAsset(IAsset** asset) override { return file_->GetAsset(asset); }

  HRESULT CountVersions(LONG* count) override {
    if (!count) return E_POINTER;
    *count = LONG(snapshot().size());
    return S_OK;
  }
  HRESULT GetVersion(LONG index, LONG* version) override {
    if (!version) return E_POINTER;
    const auto v = snapshot();
    if (index < 0 || size_t(index) >= v.size()) return E_INVALIDARG;
    *version = v[size_t(index)].number;
    return S_OK;
  }
  HRESULT SelectVersion(LONG version) override {
    if (!find(version)) return E_INVALIDARG;
    selected_ = version;
    return S_OK;
  }
  HRESULT GetVersionInfo(LONG version, ULONG* date, WCHAR** user, WCHAR** comment) override {
    if (!date || !user || !comment) return E_POINTER;
    *user = *comment = nullptr;
    const KeptVersion* v = find(version);
    if (!v) return E_INVALIDARG;
    *date = v->date;
    if (FAILED(qcGiveString(user, v->user))) return E_OUTOFMEMORY;
    if (FAILED(qcGiveString(comment, v->comment))) {
      uStringDispose(*user);
      *user = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT GetSelectedVersion(LONG* version) override {
    if (!version) return E_POINTER;
    *version = selected_;
    return S_OK;
  }

  HRESULT GetFilePath(WCHAR** path) override { return qcGiveString(path, key_); }

 private:
  friend ComObject;
  ~VersionedAccess() { file_->Release(); }
  const std::vector<KeptVersion>& snapshot() {
    versions_ = versionsOf(key_);
    return versions_;
  }
  const KeptVersion* find(LONG number) {
    for (const KeptVersion& v : snapshot())
      if (v.number == number) return &v;
    return nullptr;
  }
  bool selectedIsNewest() {
    const auto& v = snapshot();
    return v.empty() || v.back().number == selected_;
  }

  IAssetAccess* file_;
  std::string key_;
  LONG selected_ = 0;
  std::vector<KeptVersion> versions_;
};

class VersionStore final : public ComObject<VersionStore, Implements<IAssetStore, IID_IAssetStore>,
                                            Implements<IVersionedAssetStore, IID_IVersionedAssetStore>> {
 public:
  // It only keeps versions: references and choosing belong to the file store.
  HRESULT ReferenceOfAccess(IAssetAccess*, IAssetRef** ref) override {
    if (ref) *ref = nullptr;
    return E_NOTIMPL;
  }
  HRESULT ReferenceFromStream(IDataStream*, IAssetRef** ref) override {
    if (ref) *ref = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SelectByUser(LONG, const WCHAR*, IAssetAccess** picked) override {
    if (picked) *picked = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SelectionKind(LONG) override { return S_FALSE; }

  HRESULT KeepVersion(IAssetAccess* file, ULONG date, const WCHAR* user, const WCHAR* comment) override {
    const std::string path = pathOf(file);
    if (path.empty()) return E_INVALIDARG;
    std::vector<unsigned char> bytes;
    if (!readAll(file, &bytes)) return E_FAIL;
    keepVersion(path, bytes, date, user ? utf16ToUtf8(user) : "", comment ? utf16ToUtf8(comment) : "");
    return S_OK;
  }
  HRESULT VersionedAccess(IAssetAccess* file, IAssetAccess** own) override {
    if (!own) return E_POINTER;
    *own = nullptr;
    const std::string path = pathOf(file);
    if (path.empty() || versionsOf(keyOf(path)).empty()) return S_FALSE;
    *own = new (std::nothrow) class VersionedAccess(file, keyOf(path));
    return *own ? S_OK : E_OUTOFMEMORY;
  }
};

class Factory final : public StaticComObject<Implements<IClassFactory, IID_IClassFactory>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* store = new (std::nothrow) VersionStore;
    if (!store) return E_OUTOFMEMORY;
    const HRESULT hr = static_cast<IAssetStore*>(store)->QueryInterface(iid, out);
    static_cast<IAssetStore*>(store)->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;
DWORD g_cookie = 0;

}  // namespace

bool registerVersionStore(const std::string& module) {
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  if (!registry || g_cookie) return false;
  if (FAILED(CoRegisterClassObject(kVersionStore, &g_factory, CLSCTX_INPROC_SERVER, 0, &g_cookie))) return false;
  return SUCCEEDED(registry->registerComponent(module.c_str(), kVersionStore, kProgId, "Versions of the tests", 0, 0, 0,
                                               kAssetStoreCategory));
}

void unregisterVersionStore() {
  if (IComponentRegistry* registry = com_getComponentRegistryInterface())
    registry->unregisterComponent(kVersionStore, kProgId);
  if (g_cookie) CoRevokeClassObject(g_cookie);
  g_cookie = 0;
  std::lock_guard g(keeper().lock);
  keeper().files.clear();
}

std::vector<KeptVersion> keptVersions(const std::string& path) { return versionsOf(keyOf(path)); }

void keepVersion(const std::string& path, const std::vector<unsigned char>& bytes, unsigned long date,
                 const std::string& user, const std::string& comment) {
  std::lock_guard g(keeper().lock);
  auto& list = keeper().files[keyOf(path)];
  list.push_back({list.empty() ? 1 : list.back().number + 1, bytes, date, user, comment});
}

}  // namespace quorvel::test
