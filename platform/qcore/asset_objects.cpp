/*
 * Serves stored files to plug-ins as COM objects: a reference says where an asset lies, an asset
 * holds such a reference, and an access names, opens or fills the file behind it. Control runs
 * from the store manager to a store, on to a reference or asset, and through GetAccess to a
 * FileAccess built on the file path. References pass between objects as encoded bytes in memory
 * streams, and paths through IWinFileAssetAccess, so neither side has to know the other's class.
 * The manager's table of stores is shared between threads under a mutex and filled from the
 * component registry on demand.
 */
#include "platform/qcore/asset_objects.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/folder_chooser.h"
#include "platform/orvik/media_ref.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_action_interfaces.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/status_hresult.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/utf.h"

namespace qcore {

namespace fs = std::filesystem;

// The C linkage makes this the C library's own variable although it is declared inside qcore.
// ListAction passes it on so that the started program inherits this process's environment.
extern "C" char** environ;

namespace {

// The user selection kind of a folder, chosen with the framework's dialog.
constexpr LONG kSelectFolder = 4;

// Hands a newly made object to the caller together with its first reference. The qcNew functions
// give null when memory runs out, and that null becomes E_OUTOFMEMORY here, so callers need no
// check of their own.
template <typename T>
HRESULT give(T** out, T* object) {
  if (!out) return E_POINTER;
  *out = object;
  return object ? S_OK : E_OUTOFMEMORY;
}

// The way from any access to a file path: it asks for the file interface instead of casting, so
// accesses of other stores work too. An empty result stands for a null access, one that is not a
// file, or a failed path call; callers treat all three as an invalid argument.
std::string pathOfAccess(IAssetAccess* access) {
  if (!access) return {};
  IWinFileAssetAccess* file = nullptr;
  if (FAILED(access->QueryInterface(IID_IWinFileAssetAccess, reinterpret_cast<void**>(&file)))) return {};
  WCHAR* path = nullptr;
  std::string out;
  if (SUCCEEDED(file->GetFilePath(&path))) out = utf16ToUtf8(path);
  uStringDispose(path);
  file->Release();
  return out;
}

// Reads from the stream's current position to its end, not the whole stream: with size 100 and
// position 40 it yields 60 bytes. Whoever has just written the stream must therefore set the
// position back to 0 first. A stream already at its end gives empty bytes and success, without a
// read call.
Status streamBytes(IDataStream* stream, Bytes* out) {
  ULONGLONG size = 0, pos = 0;
  if (!stream || FAILED(stream->getSize(&size)) || FAILED(stream->getPos(&pos)) || pos > size)
    return fail(Error::InvalidArgument, "no readable stream");
  out->resize(static_cast<size_t>(size - pos));
  if (!out->empty() && FAILED(stream->read(out->data(), out->size())))
    return fail(Error::Storage, "the stream could not be read");
  return Status::ok();
}

class FileAccess final : public ComObject<FileAccess, Implements<IAssetAccess, IID_IAssetAccess>,
                                          Implements<IWinFileAssetAccess, IID_IWinFileAssetAccess>> {
 public:
  // `placed`: the access names a copy that PlaceItem made.
  explicit FileAccess(std::string path, bool placed = false) : path_(std::move(path)), placed_(placed) {}

  HRESULT GetName(WCHAR** name) override { return qcGiveString(name, fs::path(path_).filename().string()); }

  // Takes back a placement: the copy PlaceItem made goes, once. Accesses that
  // were not made by a placement touch nothing.
  HRESULT ReleasePlacement() override {
    if (!placed_) return S_OK;
    std::error_code ec;
    fs::remove(path_, ec);
    // Cleared even when the removal failed, so a second call returns S_OK and does not try again.
    placed_ = false;
    return ec ? E_FAIL : S_OK;
  }

  // Copies `source` into this folder under the source's own name.
  HRESULT PlaceItem(GUID kind, LONG, IAssetAccess* source, IAssetAccess** placed) override {
    if (!placed) return E_POINTER;
    *placed = nullptr;
    // Only the file kind is accepted, and the source must be able to name a path; the folder test
    // below applies to this access's own path, which is the destination.
    if (kind != kPlaceFileItem || !source) return E_INVALIDARG;
    std::string from = pathOfAccess(source);
    std::error_code ec;
    if (from.empty() || !fs::is_directory(path_, ec)) return E_INVALIDARG;
    fs::path name = fs::path(from).filename();
    // Only a plain name is placed: no folder parts, no "..".
    if (name.empty() || name == "." || name == ".." || name.has_parent_path()) return E_INVALIDARG;
    fs::path to = fs::path(path_) / name;
    // With copy_options::none an existing file of that name is an error and stays as it was. That
    // case is reported as Win32 error 80, every other copy failure as 5, so a caller can tell a
    // name clash from the rest.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return HRESULT_FROM_WIN32(ec == std::errc::file_exists ? 80 : 5);
    *placed = new FileAccess(to.string(), true);
    return S_OK;
  }

  // Replaces the content of this access's file with that of the source, creating the file when it
  // is absent. The standard library reports an error when both paths are the same file, so filling
  // a file from itself gives E_FAIL.
  HRESULT FillFrom(IAssetAccess* source) override {
    std::string from = pathOfAccess(source);
    std::error_code ec;
    if (from.empty()) return E_INVALIDARG;
    return fs::copy_file(from, path_, fs::copy_options::overwrite_existing, ec) ? S_OK : E_FAIL;
  }

  // Opens the file with the desktop's application for it: xdg-open, started
  // without a shell, the path one argument; S_OK when it opened the file.
  HRESULT ListAction() override {
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(path_.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number directly instead of setting errno, hence the
    // comparison with 0.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return E_FAIL;
    int status = 0;
    // The call blocks until xdg-open exits, which also reaps the child so that no zombie process
    // remains. A wait interrupted by a signal (EINTR) is started again; other wait errors end the
    // call.
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return E_FAIL;
    // Only a normal exit with code 0 counts as opened; an end by a signal or another exit code is
    // E_FAIL.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? S_OK : E_FAIL;
  }

  HRESULT GetExtension(WCHAR** extension) override {
    std::string ext = fs::path(path_).extension().string();
    // The library's extension includes the dot, which is cut off: "photo.png" gives ".png" and
    // then "png". A name without an extension gives an empty string, and so does a name such as
    // ".profile", whose leading dot starts no extension.
    return qcGiveString(extension, ext.empty() ? ext : ext.substr(1));
  }

  // The mode is passed on to the file stream unchanged, so only 0 and 1 are let through.
  HRESULT OpenDataStream(DWORD mode, IDataStream** stream) override {
    if (!stream) return E_POINTER;
    if (mode > 1) return E_INVALIDARG;
    *stream = dstNewFileStream(path_, static_cast<long>(mode));
    return *stream ? S_OK : E_FAIL;
  }

  HRESULT GetAsset(IAsset** asset) override { return give(asset, qcNewAsset(assetRefForFile(path_))); }

  HRESULT GetFilePath(WCHAR** path) override { return qcGiveString(path, path_); }

 private:
  std::string path_;
  bool placed_;
};

std::string latin1ToUtf8(const char* s) { return utfLatin1ToUtf8(s); }

// A reference as plug-ins hold it, around one AssetRef value. FromVersion4Slot can replace that
// value, so answers that depend on it, including whether the file path interface is offered, are
// worked out at each call.
class AssetRefObject final : public ComObject<AssetRefObject, Implements<IAssetRef, IID_IAssetRef>,
                                              Implements<IWinFileAssetRef, IID_IWinFileAssetRef>,
                                              Implements<IQuorvel4ToAssetRef, IID_IQuorvel4ToAssetRef>> {
 public:
  explicit AssetRefObject(AssetRef ref) : ref_(std::move(ref)) {}

  // A reference that names no file does not offer its file path.
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (ppv && iid == IID_IWinFileAssetRef && assetRefFilePath(ref_).empty()) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, ppv);
  }

  HRESULT WriteToStream(IDataStream* stream) override {
    if (!stream) return E_POINTER;
    Bytes b = assetRefEncode(ref_);
    return stream->write(b.data(), b.size());
  }

  // Gives the last part's name and the folder the file lies in: a part named photo.png at
  // /pictures/photo.png yields "photo.png" and "/pictures". When no file path is known, the name
  // serves for both. The caller gets either two strings to dispose of or two nulls, never one
  // alone.
  HRESULT GetDisplayStrings(WCHAR** first, WCHAR** second) override {
    if (!first || !second) return E_POINTER;
    std::string name = ref_.parts.empty() ? std::string() : ref_.parts.back().name;
    std::string where = assetRefFilePath(ref_);
    *first = qcStringNew(name);
    *second = qcStringNew(where.empty() ? name : fs::path(where).parent_path().string());
    if (!*first || !*second) {
      uStringDispose(*first);
      uStringDispose(*second);
      *first = *second = nullptr;
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // A version 4 location that leads to no path is reported as a file not found, since the
  // reference itself is well formed; any other reference without a path is a plain E_FAIL.
  HRESULT GetAccess(LONG, LONG, IAssetAccess** access) override {
    if (!access) return E_POINTER;
    *access = nullptr;
    std::string path = assetRefFilePath(ref_);
    if (path.empty())
      return isVersion4() ? qcHresult(fail(Error::FileNotFound, "the file's volume is not known")) : E_FAIL;
    return give(access, qcNewFileAccess(path));
  }

  HRESULT GetFilePath(WCHAR** path) override { return qcGiveString(path, assetRefFilePath(ref_)); }

  // Builds the reference from one slot of a version 4 media reference: volume, then folders in
  // index order, then file name, each turned from Latin-1 into UTF-8. The single name buffer is
  // reused, so each name is copied out before the next call. The held reference is replaced only
  // at the end, so a failure on the way leaves it unchanged.
  HRESULT FromVersion4Slot(uint8_t** mediaRef, LONG slot) override {
    char name[516];
    Version4Location where;
    long folders = 0;
    if (!umrSlotGetVolumeName(mediaRef, slot, name, sizeof name)) return E_FAIL;
    where.volume = latin1ToUtf8(name);
    if (!umrSlotCountFolders(mediaRef, slot, &folders)) return E_FAIL;
    for (long i = 0; i < folders; ++i) {
      if (!umrSlotGetNthFolderName(mediaRef, slot, i, name, sizeof name)) return E_FAIL;
      where.folders.push_back(latin1ToUtf8(name));
    }
    if (!umrSlotGetFileName(mediaRef, slot, name, sizeof name)) return E_FAIL;
    where.file = latin1ToUtf8(name);
    ref_ = AssetRef{{assetRefPartForVersion4(where)}};
    return S_OK;
  }

 private:
  bool isVersion4() const {
    // The null output asks only whether the part has a version 4 location; one such part is
    // enough.
    for (const AssetRefPart& p : ref_.parts)
      if (assetRefVersion4Location(p, nullptr)) return true;
    return false;
  }
  AssetRef ref_;
};

// An asset is a changeable holder of a reference: it can be read from a stream, extended by
// another reference's parts, or bound to a file. Its accesses are made from the reference held at
// the time of the call, so earlier ones keep their old path.
class AssetObject final : public ComObject<AssetObject, Implements<IAsset, IID_IAsset>> {
 public:
  explicit AssetObject(AssetRef ref) : ref_(std::move(ref)) {}

  HRESULT WriteToStream(IDataStream* stream) override {
    if (!stream) return E_POINTER;
    Bytes b = assetRefEncode(ref_);
    return stream->write(b.data(), b.size());
  }

  HRESULT ReadFromStream(IDataStream* stream) override {
    Bytes b;
    // Decoded into a local first, so a bad stream leaves the asset's present reference in place.
    AssetRef ref;
    if (!streamBytes(stream, &b) || !assetRefDecode(b, &ref)) return E_FAIL;
    ref_ = std::move(ref);
    return S_OK;
  }

  // Takes the parts of another reference after its own.
  HRESULT AddReference(IAssetRef* ref) override {
    if (!ref) return E_POINTER;
    IDataStream* s = dstNewMemoryStream();
    if (!s) return E_OUTOFMEMORY;
    Bytes b;
    AssetRef other;
    // The other reference is read through its written form, which works for any implementation of
    // IAssetRef. Writing leaves the position at the end, so without setPos(0) streamBytes would
    // find nothing to read.
    HRESULT hr = ref->WriteToStream(s);
    if (SUCCEEDED(hr)) hr = s->setPos(0);
    if (SUCCEEDED(hr) && (!streamBytes(s, &b) || !assetRefDecode(b, &other))) hr = E_FAIL;
    s->Release();
    if (FAILED(hr)) return hr;
    // The parts are appended without a search for duplicates: one own part and two added ones make
    // three, and adding the same reference twice repeats its parts. Nothing is appended unless the
    // whole reference was decoded.
    ref_.parts.insert(ref_.parts.end(), other.parts.begin(), other.parts.end());
    return S_OK;
  }

  HRESULT GetAccess(DWORD, IAssetAccess** access) override {
    if (!access) return E_POINTER;
    *access = nullptr;
    std::string path = assetRefFilePath(ref_);
    if (path.empty()) return E_FAIL;
    return give(access, qcNewFileAccess(path));
  }

  // Replaces the whole reference, including parts added earlier, by one for the access's file.
  HRESULT Bind(IAssetAccess* access) override {
    std::string path = pathOfAccess(access);
    if (path.empty()) return E_INVALIDARG;
    ref_ = assetRefForFile(path);
    return S_OK;
  }

 private:
  AssetRef ref_;
};

class NativeStore final : public ComObject<NativeStore, Implements<IAssetStore, IID_IAssetStore>> {
 public:
  HRESULT ReferenceOfAccess(IAssetAccess* access, IAssetRef** ref) override {
    if (!ref) return E_POINTER;
    *ref = nullptr;
    // No access is a valid question here: the answer is an empty reference and success. An access
    // that cannot name a file is refused below.
    if (!access) return give(ref, qcNewAssetRef(AssetRef{}));
    std::string path = pathOfAccess(access);
    if (path.empty()) return E_INVALIDARG;
    return give(ref, qcNewAssetRef(assetRefForFile(path)));
  }
  HRESULT ReferenceFromStream(IDataStream* stream, IAssetRef** ref) override {
    if (!ref) return E_POINTER;
    *ref = nullptr;
    Bytes b;
    AssetRef r;
    if (!streamBytes(stream, &b) || !assetRefDecode(b, &r)) return E_FAIL;
    return give(ref, qcNewAssetRef(r));
  }
  // The store offers one selection: a folder, chosen with the framework's
  // directory dialog on the main thread.
  HRESULT SelectByUser(LONG kind, const WCHAR* prompt, IAssetAccess** picked) override {
    if (!picked) return E_POINTER;
    *picked = nullptr;
    if (kind != kSelectFolder) return E_NOTIMPL;
    std::string folder;
    // E_ABORT tells the caller that the dialog brought no folder, as distinct from E_NOTIMPL for a
    // kind this store does not offer.
    if (!ospChooseFolder(prompt ? CXString(prompt) : CXString(), &folder)) return E_ABORT;
    return give(picked, qcNewFileAccess(folder));
  }
  // S_FALSE is a success code in COM, so callers must compare with S_OK; SUCCEEDED would accept
  // every kind.
  HRESULT SelectionKind(LONG kind) override { return kind == kSelectFolder ? S_OK : S_FALSE; }
};

// Finds stores by component id and forwards reference calls to the native one. The manager owns
// one reference to each store in its map and releases it on replacement, removal and destruction.
// The mutex is not recursive: joinRegisteredStores and GetStore take it themselves and must be
// called without it held.
class StoreMgr final : public ComObject<StoreMgr, Implements<IAssetStoreMgr, IID_IAssetStoreMgr>> {
 public:
  // The native file store; the store components of the registry join at
  // the manager's first use after they were registered.
  StoreMgr() { stores_[kNativeFileStorage] = new NativeStore; }
  ~StoreMgr() {
    for (auto& [id, s] : stores_) s->Release();
  }

  HRESULT GetModule(CLSID component, IUnknown** module) override {
    IAssetStore* s = nullptr;
    HRESULT hr = GetStore(component, &s);
    if (module) *module = s;
    return hr;
  }
  // The path is only checked for being non-empty; a missing file shows up when the access is used.
  HRESULT AccessForPath(const char* path, IAssetAccess** access) override {
    if (!path || !*path) return E_INVALIDARG;
    return give(access, qcNewFileAccess(path));
  }
  HRESULT IsAvailable(CLSID component, LONG* available) override {
    if (!available) return E_POINTER;
    joinRegisteredStores();
    std::lock_guard lock(mutex_);
    *available = stores_.count(component) ? 1 : 0;
    return S_OK;
  }
  HRESULT GetStore(CLSID component, IAssetStore** store) override {
    if (!store) return E_POINTER;
    bool known;
    {
      std::lock_guard lock(mutex_);
      known = stores_.count(component) != 0;
    }
    // Known stores skip the registry scan. The lock was given up in between, so the map is
    // searched again below instead of relying on the first look, and the reference for the caller
    // is added while the lock still keeps the store in the map.
    if (!known) joinRegisteredStores();  // perhaps a store registered since the last look
    std::lock_guard lock(mutex_);
    auto it = stores_.find(component);
    *store = it == stores_.end() ? nullptr : it->second;
    if (!*store) return REGDB_E_CLASSNOTREG;
    (*store)->AddRef();
    return S_OK;
  }
  // Goes through GetStore, so a replacement registered under the native storage's id also serves
  // these calls, and they fail with REGDB_E_CLASSNOTREG once that id is unregistered.
  HRESULT ReferenceOfAccess(IAssetAccess* access, IAssetRef** ref) override {
    IAssetStore* s = nullptr;
    HRESULT hr = GetStore(kNativeFileStorage, &s);
    if (FAILED(hr)) return hr;
    hr = s->ReferenceOfAccess(access, ref);
    s->Release();
    return hr;
  }
  HRESULT ReferenceFromStream(IDataStream* stream, IAssetRef** ref) override {
    IAssetStore* s = nullptr;
    HRESULT hr = GetStore(kNativeFileStorage, &s);
    if (FAILED(hr)) return hr;
    hr = s->ReferenceFromStream(stream, ref);
    s->Release();
    return hr;
  }
  HRESULT AssetForReference(IAssetRef* ref, IAsset** asset) override {
    if (!ref || !asset) return E_POINTER;
    *asset = qcNewAsset(AssetRef{});
    HRESULT hr = (*asset)->AddReference(ref);
    if (FAILED(hr)) {
      (*asset)->Release();
      *asset = nullptr;
    }
    return hr;
  }
  HRESULT RegisterStore(CLSID component, IAssetStore* store) override {
    if (!store) return E_POINTER;
    std::lock_guard lock(mutex_);
    // The new reference is taken before the old one is released: registering the same store again
    // could otherwise destroy it in between.
    store->AddRef();
    if (auto it = stores_.find(component); it != stores_.end()) it->second->Release();
    stores_[component] = store;
    return S_OK;
  }
  HRESULT UnregisterStore(CLSID component) override {
    std::lock_guard lock(mutex_);
    // Noted even when the id is not in the map, where the result is S_FALSE, so unregistering also
    // keeps a component from being joined that has not been made yet.
    tried_.insert(component);  // a registered component does not come back by itself
    auto it = stores_.find(component);
    if (it == stores_.end()) return S_FALSE;
    it->second->Release();
    stores_.erase(it);
    return S_OK;
  }
  HRESULT CountStores(LONG* count) override {
    if (!count) return E_POINTER;
    joinRegisteredStores();
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(stores_.size());
    return S_OK;
  }
  // The index follows the map's order by component id, not the order of registration, so adding or
  // removing a store can shift it. This call does not look at the registry; CountStores does, and
  // is to be called first when walking the stores.
  HRESULT GetStoreID(LONG index, CLSID* component) override {
    if (!component) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= stores_.size()) return E_INVALIDARG;
    *component = std::next(stores_.begin(), index)->first;
    return S_OK;
  }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT Reserved18() override { return E_NOTIMPL; }
  HRESULT Reserved19() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  // A store that keeps versions of the file gives its own access; other
  // accesses are used as they are.
  HRESULT ResolveAccess(IAssetAccess* access, DWORD, IAssetAccess** resolved) override {
    if (!access || !resolved) return E_POINTER;
    *resolved = nullptr;
    // The first store in id order that knows the file wins. The loop still runs to its end after a
    // hit, because each store in the list carries a reference to release.
    for (IVersionedAssetStore* store : versionedStores()) {
      IAssetAccess* own = nullptr;
      if (!*resolved && store->VersionedAccess(access, &own) == S_OK && own) *resolved = own;
      store->Release();
    }
    if (!*resolved) {
      access->AddRef();
      *resolved = access;
    }
    return S_OK;
  }

  // Each store that keeps versions (one reference each).
  std::vector<IVersionedAssetStore*> versionedStores() {
    joinRegisteredStores();
    std::vector<IVersionedAssetStore*> out;
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : stores_) {
      IVersionedAssetStore* v = nullptr;
      if (SUCCEEDED(s->QueryInterface(IID_IVersionedAssetStore, reinterpret_cast<void**>(&v))) && v) out.push_back(v);
    }
    return out;
  }

 private:
  // Makes each store component of the registry not tried yet. One that is
  // no store is not asked again; one that cannot be made on this thread yet
  // (no COM here) is.
  void joinRegisteredStores() {
    for (const CLSID& id : comregComponentsOfCategory(kAssetStoreCategory)) {
      {
        std::lock_guard lock(mutex_);
        if (stores_.count(id) || tried_.count(id)) continue;
      }
      // The component is made without the lock, since its construction runs foreign code that may
      // call the manager, and holding the mutex then would deadlock.
      IAssetStore* store = nullptr;
      const HRESULT hr =
          CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IAssetStore, reinterpret_cast<void**>(&store));
      std::lock_guard lock(mutex_);
      // Another thread may have joined the same id while the lock was open; the store already in
      // the map stays and the one made here is released. On success the map takes over the
      // reference from CoCreateInstance.
      if (SUCCEEDED(hr) && store && !stores_.count(id)) {
        stores_[id] = store;
        continue;
      }
      if (store) store->Release();
      if (hr != CO_E_NOTINITIALIZED) tried_.insert(id);
    }
  }

  std::mutex mutex_;
  std::map<CLSID, IAssetStore*> stores_;
  // Ids that are not to be made from the registry again: creation failed for good, or the store
  // was unregistered. RegisterStore does not consult this set, so an explicit registration still
  // works.
  std::set<CLSID> tried_;
};

// A list of accesses that holds one reference to each item until it is destroyed; GetItem adds
// another for the caller. The same access may be added more than once, and indexes run from 0 to
// count - 1.
class AccessList final : public ComObject<AccessList, Implements<IAssetAccessList, IID_IAssetAccessList>> {
 public:
  ~AccessList() {
    for (IAssetAccess* a : items_) a->Release();
  }
  HRESULT GetCount(LONG* count) override {
    if (!count) return E_POINTER;
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(items_.size());
    return S_OK;
  }
  HRESULT GetItem(LONG index, IAssetAccess** access) override {
    if (!access) return E_POINTER;
    *access = nullptr;
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
    *access = items_[static_cast<size_t>(index)];
    (*access)->AddRef();
    return S_OK;
  }
  HRESULT Add(IAssetAccess* access) override {
    if (!access) return E_POINTER;
    std::lock_guard lock(mutex_);
    access->AddRef();
    items_.push_back(access);
    return S_OK;
  }

 private:
  std::mutex mutex_;
  std::vector<IAssetAccess*> items_;
};

}  // namespace

IAssetAccessList* qcNewAssetAccessList() { return new (std::nothrow) AccessList; }

IAssetAccess* qcNewFileAccess(const std::string& path) { return new (std::nothrow) FileAccess(path); }
IAsset* qcNewAsset(const AssetRef& ref) { return new (std::nothrow) AssetObject(ref); }
IAssetRef* qcNewAssetRef(const AssetRef& ref) { return new (std::nothrow) AssetRefObject(ref); }
IAssetStoreMgr* qcNewAssetStoreMgr() { return new (std::nothrow) StoreMgr; }

// Has each store that keeps versions record the file as checked in. A manager of another class, or
// one without such stores, is a success with nothing kept.
Status qcKeepCheckedInVersion(IAssetStoreMgr* manager, const std::string& path, int64_t time, const std::string& login,
                              const std::string& comment) {
  auto* mgr = dynamic_cast<StoreMgr*>(manager);
  if (!mgr) return Status::ok();
  std::vector<IVersionedAssetStore*> stores = mgr->versionedStores();
  if (stores.empty()) return Status::ok();
  IAssetAccess* file = qcNewFileAccess(path);
  WCHAR* user = qcStringNew(login);
  WCHAR* text = qcStringNew(comment);
  HRESULT hr = file && user && text ? S_OK : E_OUTOFMEMORY;
  // The stores take 32-bit seconds, so the time is clamped instead of wrapped: -5 becomes 0, and
  // 5000000000 becomes 4294967295.
  const ULONG date = time <= 0 ? 0 : time >= int64_t(UINT32_MAX) ? UINT32_MAX : ULONG(time);
  for (IVersionedAssetStore* store : stores) {
    // After the first failure no further store is asked, but the loop goes on to release them all.
    // Versions that earlier stores have already kept are not taken back.
    if (SUCCEEDED(hr)) hr = store->KeepVersion(file, date, user, text);
    store->Release();
  }
  uStringDispose(user);
  uStringDispose(text);
  if (file) file->Release();
  return SUCCEEDED(hr) ? Status::ok() : fail(Error::Storage, "the checked-in version of \"" + path + "\" was not kept");
}

// Gets the reference out of any IAsset by having it write to a memory stream, rewinding and
// decoding, so the asset's class does not matter. The stream is released before the status is
// looked at, so the early return on failure leaks nothing.
Status qcReadAssetRef(IAsset* asset, AssetRef* out) {
  if (!asset) return fail(Error::InvalidArgument, "no asset");
  IDataStream* s = dstNewMemoryStream();
  if (!s) return fail(Error::Storage, "out of memory");
  Bytes b;
  Status st = SUCCEEDED(asset->WriteToStream(s)) && SUCCEEDED(s->setPos(0)) ? streamBytes(s, &b)
                                                                           : fail(Error::Storage, "the asset wrote no reference");
  s->Release();
  QCORE_TRY(st);
  return assetRefDecode(b, out);
}

}  // namespace qcore
