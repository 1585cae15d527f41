/*
 * Staged editing of one catalog record: setters put field values, category changes and an asset
 * reference into the object's memory, and getters lay them over what the catalog stores, so a
 * caller sees its own edits before they are saved. Save sends the staged state through one catalog
 * batch and Revert forgets it. Typed getters go through get and read, typed setters through write,
 * which checks the field and the value type first. The three interfaces share one object, so a
 * Save through one of them also writes what was staged through the others.
 */
#include "platform/qcore/record_object.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/com/com_object.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/status_hresult.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

// Holds the catalog's lock, when the object has one, for a scope.
class Hold {
 public:
  // A null lock makes the whole scope a no-op. The mutex has to be recursive because scopes nest:
  // HasProperty holds it while HasValue calls read, which takes it again.
  explicit Hold(std::recursive_mutex* lock) : lock_(lock) {
    if (lock_) lock_->lock();
  }
  ~Hold() {
    if (lock_) lock_->unlock();
  }
  // A copy would unlock the same mutex a second time.
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  std::recursive_mutex* lock_;
};

class RecordObject final : public ComObject<RecordObject, Implements<IAssetTag, IID_IAssetTag>,
                                            Implements<IAssetInformation, IID_IAssetInformation>,
                                            Implements<IAssetTagCategories, IID_IAssetTagCategories>> {
 public:
  RecordObject(Catalog& catalog, int32_t id, std::recursive_mutex* lock) : catalog_(catalog), id_(id), lock_(lock) {}

  // IAssetTag
  HRESULT GetRecordID(LONG* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }

  HRESULT Save() override {
    Hold hold(lock_);
    // The lock is held across the whole batch. QCORE_TRY leaves the lambda with the first failing
    // status, so later steps are not run. An empty Value among the assignments stands for a
    // deleted field.
    Status st = catalog_.batch([&]() -> Status {
      std::vector<FieldAssignment> values(pending_.begin(), pending_.end());
      QCORE_TRY(catalog_.records().setValues(TableKind::Records, id_, values));
      // Only this object's own assignments and removals: categories that
      // others gave or took since stay as they are.
      auto stored = catalog_.categories().categoriesOf(id_);
      // The check against the stored list matters: a category added and then removed before saving
      // sits in removed_ although the record never had it, and one already stored may sit in
      // added_.
      for (int32_t c : removed_)
        if (std::count(stored.begin(), stored.end(), c)) QCORE_TRY(catalog_.categories().unassign(id_, c));
      for (int32_t c : added_)
        if (!std::count(stored.begin(), stored.end(), c)) QCORE_TRY(catalog_.categories().assign(id_, c));
      if (assetChanged_) QCORE_TRY(catalog_.assetRefs().set(id_, asset_));
      return Status::ok();
    });
    // Returning before the clears keeps everything staged after a failure, so the caller can try
    // Save again or call Revert.
    if (!st) return qcHresult(st);
    pending_.clear();
    assetChanged_ = false;
    added_.clear();
    removed_.clear();
    return S_OK;
  }

  HRESULT Revert() override {
    Hold hold(lock_);
    pending_.clear();
    assetChanged_ = false;
    added_.clear();
    removed_.clear();
    return S_OK;
  }

  HRESULT IsModified(LONG* modified) override {
    if (!modified) return E_POINTER;
    Hold hold(lock_);
    *modified = !pending_.empty() || assetChanged_ || !added_.empty() || !removed_.empty();
    return S_OK;
  }

  HRESULT GetAsset(IAssetStoreMgr*, IAsset** asset) override {
    if (!asset) return E_POINTER;
    *asset = nullptr;
    // A staged reference wins over the stored one. A record without an asset gives S_FALSE and a
    // null pointer, which SUCCEEDED alone does not tell apart from a result.
    AssetRef ref = asset_;
    if (!assetChanged_) {
      Hold hold(lock_);
      Status st = catalog_.assetRefs().get(id_, &ref);
      if (!st) return qcHresult(st);
    }
    if (ref.empty()) return S_FALSE;
    *asset = qcNewAsset(ref);
    return *asset ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT SetAsset(IAsset* asset) override {
    // Only the reference read from the asset is kept, not the object. A null asset stages a
    // default AssetRef, still marked as a change so that Save writes it.
    AssetRef ref;
    if (asset && !qcReadAssetRef(asset, &ref)) return E_INVALIDARG;
    asset_ = ref;
    assetChanged_ = true;
    return S_OK;
  }

  // IAssetInformation
  HRESULT HasValue(REFGUID field, LONG* has) override {
    if (!has) return E_POINTER;
    Value v;
    HRESULT hr = read(field, &v);
    if (FAILED(hr)) return hr;
    *has = qcore::hasValue(v) ? 1 : 0;
    return S_OK;
  }
  HRESULT DeleteValue(REFGUID field) override { return write(field, Value{}); }
  // Any nonzero number becomes true, so setting 5 reads back as 1. The comparison also makes the
  // value a bool, the alternative GetBoolean looks for.
  HRESULT SetBoolean(REFGUID f, LONG v) override { return write(f, v != 0); }
  HRESULT SetInteger(REFGUID f, LONG v) override { return write(f, int32_t{v}); }
  HRESULT SetListEntry(REFGUID f, LONG v) override { return write(f, ListEntry{v}); }
  HRESULT SetReal(REFGUID f, double v) override { return write(f, v); }
  HRESULT SetDate(REFGUID f, DWORD v) override { return write(f, DateValue{v}); }
  HRESULT SetString(REFGUID f, const WCHAR* text) override {
    if (!text) return E_POINTER;
    return write(f, utf16ToUtf8(text));
  }
  HRESULT SetBinary(REFGUID f, const void* data, ULONGLONG size) override {
    if (!data && size) return E_POINTER;
    const auto* p = static_cast<const uint8_t*>(data);
    return write(f, Bytes(p, p + size));
  }
  HRESULT SetPixmapData(REFGUID f, const void* data, ULONGLONG size) override { return SetBinary(f, data, size); }

  HRESULT GetBoolean(REFGUID f, LONG* v) override { return get<bool>(f, v, [](bool b) { return LONG{b}; }); }
  HRESULT GetListEntry(REFGUID f, LONG* v) override { return get<ListEntry>(f, v, [](ListEntry e) { return LONG{e.id}; }); }
  HRESULT GetInteger(REFGUID f, LONG* v) override { return get<int32_t>(f, v, [](int32_t i) { return LONG{i}; }); }
  HRESULT GetReal(REFGUID f, double* v) override { return get<double>(f, v, [](double d) { return d; }); }
  HRESULT GetDate(REFGUID f, DWORD* v) override { return get<DateValue>(f, v, [](DateValue d) { return DWORD{d.seconds}; }); }
  HRESULT GetString(REFGUID f, WCHAR** text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    std::string s;
    HRESULT hr = get<std::string>(f, &s, [](const std::string& x) { return x; });
    if (FAILED(hr)) return hr;
    *text = qcStringNew(s);
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDataSize(REFGUID f, ULONGLONG* size) override {
    return get<Bytes>(f, size, [](const Bytes& b) { return ULONGLONG{b.size()}; });
  }
  HRESULT GetData(REFGUID f, void* buffer, ULONGLONG size) override {
    if (!buffer && size) return E_POINTER;
    Bytes b;
    HRESULT hr = get<Bytes>(f, &b, [](const Bytes& x) { return x; });
    if (FAILED(hr)) return hr;
    // Copies the smaller of the two sizes and does not report it: with 10 bytes stored and a size
    // of 4, the first 4 are copied and the result is S_OK. Callers that need the whole value ask
    // GetDataSize first.
    if (!b.empty()) std::memcpy(buffer, b.data(), std::min<size_t>(b.size(), size));
    return S_OK;
  }
  // A stored picture (PNG bytes) as a framework pixmap.
  HRESULT GetPixmap(REFGUID f, IUnknown** pixmap) override {
    if (!pixmap) return E_POINTER;
    *pixmap = nullptr;
    Bytes b;
    HRESULT hr = get<Bytes>(f, &b, [](const Bytes& x) { return x; });
    if (FAILED(hr)) return hr;
    if (b.empty()) return E_FAIL;
    IPixmap* made = opmPixmapFromPNG(b.data(), b.size());
    if (!made) return E_FAIL;
    *pixmap = made;
    return S_OK;
  }
  HRESULT HasProperty(REFGUID property, LONG* has) override {
    if (!has) return E_POINTER;
    Hold hold(lock_);
    const FieldDef* def = catalog_.fields().byUid(TableKind::Records, property);
    *has = 0;
    // An unknown property, or a field of another type, answers 0 with S_OK here, whereas HasValue
    // fails for an unknown UID.
    if (!def || def->type != FieldType::Integer) return S_OK;
    return HasValue(property, has);
  }
  HRESULT GetIntegerProperty(REFGUID property, LONG* value) override { return GetInteger(property, value); }
  HRESULT SetIntegerProperty(REFGUID property, LONG value) override { return SetInteger(property, value); }

  // IAssetTagCategories
  HRESULT Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(categories().size());
    return S_OK;
  }
  HRESULT GetID(LONG index, LONG* id) override {
    if (!id) return E_POINTER;
    // The index counts in ascending ID order over a set built anew on each call. With 3, 7 and 9
    // stored, 7 removed and 5 added, the set is 3, 5, 9 and index 1 gives 5. Adding or removing
    // during a loop shifts the later indexes.
    const std::set<int32_t> now = categories();
    if (index < 0 || static_cast<size_t>(index) >= now.size()) return E_INVALIDARG;
    *id = *std::next(now.begin(), index);
    return S_OK;
  }
  HRESULT Contains(LONG id, LONG* has) override {
    if (!has) return E_POINTER;
    *has = categories().count(id) ? 1 : 0;
    return S_OK;
  }
  HRESULT Add(LONG id) override {
    Hold hold(lock_);
    Category c;
    if (!catalog_.categories().get(id, &c)) return E_INVALIDARG;
    // A Related category with an origin is replaced by that origin: adding 12 whose origin is 5
    // stages 5, and it is 5 that Contains then reports.
    const int32_t given = c.kind == CategoryKind::Related && c.origin ? c.origin : id;
    // Add and Remove each erase the ID from the opposite set, so no ID is in both and the last
    // call decides.
    removed_.erase(given);
    added_.insert(given);
    return S_OK;
  }
  HRESULT Remove(LONG id) override {
    if (!categories().count(id)) return S_FALSE;
    added_.erase(id);
    removed_.insert(id);
    return S_OK;
  }

 private:
  const FieldDef* field(REFGUID uid) const { return catalog_.fields().byUid(TableKind::Records, uid); }

  // The record's categories as stored now, with this object's own changes.
  std::set<int32_t> categories() {
    Hold hold(lock_);
    auto stored = catalog_.categories().categoriesOf(id_);
    std::set<int32_t> now(stored.begin(), stored.end());
    for (int32_t c : removed_) now.erase(c);
    now.insert(added_.begin(), added_.end());
    return now;
  }

  HRESULT read(REFGUID uid, Value* out) {
    Hold hold(lock_);
    const FieldDef* def = field(uid);
    if (!def) return E_INVALIDARG;
    // A staged empty value counts as found, so a deleted field reads as empty even while the
    // catalog still stores its old value.
    if (auto it = pending_.find(def->shortId); it != pending_.end()) {
      *out = it->second;
      return S_OK;
    }
    return qcHresult(catalog_.records().getValue(TableKind::Records, id_, def->shortId, out));
  }

  HRESULT write(REFGUID uid, Value v) {
    Hold hold(lock_);
    const FieldDef* def = field(uid);
    if (!def) return E_INVALIDARG;
    // Empty values skip the type check, which lets DeleteValue work on a field of any type.
    if (qcore::hasValue(v) && !valueFits(def->type, v)) return E_INVALIDARG;
    // A catalog that cannot be written is reported at the setter, before anything is staged.
    if (Status st = catalog_.checkWritable(); !st) return qcHresult(st);
    pending_[def->shortId] = std::move(v);
    return S_OK;
  }

  // T must be exactly the alternative held in the Value; nothing is converted between types. An
  // empty value gives E_FAIL and a value of another type E_INVALIDARG, so GetInteger on a field
  // holding a ListEntry gives E_INVALIDARG. *out is written only on success.
  template <typename T, typename Out, typename Convert>
  HRESULT get(REFGUID uid, Out* out, Convert convert) {
    if (!out) return E_POINTER;
    Value v;
    HRESULT hr = read(uid, &v);
    if (FAILED(hr)) return hr;
    const T* x = std::get_if<T>(&v);
    if (!x) return qcore::hasValue(v) ? E_INVALIDARG : E_FAIL;
    *out = convert(*x);
    return S_OK;
  }

  // Held by reference, as the lock is by plain pointer, so both must outlive the object.
  Catalog& catalog_;
  int32_t id_;
  std::recursive_mutex* lock_;
  // Keyed by the field's short ID, so a later write to the same field replaces the earlier one.
  std::map<int32_t, Value> pending_;
  // The categories this object gave the record and took from it, until saved.
  std::set<int32_t> added_, removed_;
  AssetRef asset_;
  // Needed beside asset_ because a staged empty reference would otherwise look like no change at
  // all.
  bool assetChanged_ = false;
};

}  // namespace

// Returns null both when the record does not exist and when memory runs out. The existence check
// holds only for this moment, as the lock is released on return.
IAssetTag* qcNewAssetTag(Catalog& catalog, int32_t record, std::recursive_mutex* lock) {
  Hold hold(lock);
  if (!catalog.records().exists(record)) return nullptr;
  return new (std::nothrow) RecordObject(catalog, record, lock);
}

}  // namespace qcore
