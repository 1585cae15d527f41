#include "platform/qcore/catalog_object.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "platform/com/com_object.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/orvik/progress.h"
#include "platform/qcore/status_hresult.h"
#include "platform/qcore/catalog_schema.h"
#include "platform/qcore/categories_object.h"
#include "platform/qcore/layout_object.h"
#include "platform/qcore/password_hash.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

std::string hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

std::vector<uint8_t> unhex(const std::string& s) {
  std::vector<uint8_t> b;
  auto v = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8_t>(v(s[i]) * 16 + v(s[i + 1])));
  return b;
}

long settingLong(const Catalog& c, const std::string& key, long fallback) {
  auto v = c.setting(key);
  if (!v) return fallback;
  try {
    return std::stol(*v);
  } catch (...) {
    return fallback;
  }
}

class PropertiesObject final : public ComObject<PropertiesObject, Implements<ICatalogProperties, IID_ICatalogProperties>> {
 public:
  explicit PropertiesObject(Catalog& c) : c_(c) {}

  HRESULT GetUpdateOnOpen(LONG* v) override { return get("update-on-open", 0, v); }
  HRESULT SetUpdateOnOpen(LONG v) override { return set("update-on-open", v); }
  HRESULT IsReadOnly(LONG* v) override {
    if (!v) return E_POINTER;
    *v = c_.isReadOnly() ? 1 : 0;
    return S_OK;
  }
  HRESULT GetUniqueCategoryNames(LONG* v) override { return get(kSettingUniqueCategoryNames, 0, v); }
  HRESULT SetUniqueCategoryNames(LONG v) override { return set(kSettingUniqueCategoryNames, v ? 1 : 0); }
  // The password itself is never stored: a salted, iterated hash stands for it.
  HRESULT SetWritePassword(const WCHAR* password) override {
    std::string p = qcText(password);
    Status st = c_.batch([&]() -> Status {
      if (p.empty()) {
        QCORE_TRY(put(kSettingWritePasswordHash, ""));
        return put(kSettingWritePasswordSalt, "");
      }
      PasswordHash h;
      QCORE_TRY(pwdHash(p, &h));
      QCORE_TRY(put(kSettingWritePasswordSalt, hex(h.salt)));
      QCORE_TRY(put(kSettingWritePasswordIterations, std::to_string(h.iterations)));
      return put(kSettingWritePasswordHash, hex(h.hash));
    });
    return qcHresult(st);
  }
  // S_OK for the right password or when none is set; E_ACCESSDENIED otherwise.
  HRESULT CheckWritePassword(const WCHAR* password) override {
    std::string stored = c_.setting(kSettingWritePasswordHash).value_or("");
    if (stored.empty()) return S_OK;
    PasswordHash h{unhex(c_.setting(kSettingWritePasswordSalt).value_or("")), unhex(stored),
                   static_cast<uint32_t>(settingLong(c_, kSettingWritePasswordIterations, 0))};
    return pwdVerify(qcText(password), h) ? S_OK : E_ACCESSDENIED;
  }
  HRESULT GetKeepDeleted(LONG* v) override { return get(kSettingKeepDeleted, 0, v); }
  HRESULT SetKeepDeleted(LONG v) override { return set(kSettingKeepDeleted, v ? 1 : 0); }
  HRESULT GetName(WCHAR** name) override { return qcGiveString(name, c_.name()); }
  HRESULT SetName(const WCHAR* name) override {
    if (!name || !*name) return E_INVALIDARG;
    return qcHresult(put(kSettingName, qcText(name)));
  }
  HRESULT SetRecoverValue(LONG v) override { return set("recover", v); }
  HRESULT GetThumbnailSize(LONG* v) override { return get(kSettingThumbnailSize, 128, v); }
  HRESULT SetThumbnailSize(LONG v) override {
    if (v <= 0 || v > 4096) return E_INVALIDARG;
    return set(kSettingThumbnailSize, v);
  }
  HRESULT GetUnknownKeywords(LONG* v) override { return get("unknown-keywords", 0, v); }
  HRESULT SetUnknownKeywords(LONG v) override { return set("unknown-keywords", v); }
  HRESULT GetCatalogingFolderMode(LONG* v) override { return get("cataloging-folder-mode", 0, v); }
  HRESULT SetCatalogingFolderMode(LONG v) override {
    if (v < 0 || v > 2) return E_INVALIDARG;
    return set("cataloging-folder-mode", v);
  }
  HRESULT GetCatalogingFolder(IAsset** folder) override {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    std::string path = c_.setting("cataloging-folder").value_or("");
    if (path.empty()) return S_FALSE;
    *folder = qcNewAsset(assetRefForFile(path));
    return *folder ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetCatalogingFolder(IAsset* folder) override {
    AssetRef ref;
    if (folder && !qcReadAssetRef(folder, &ref)) return E_INVALIDARG;
    return qcHresult(put("cataloging-folder", assetRefFilePath(ref)));
  }
  HRESULT GetReadOnly(LONG* v) override { return get(kSettingReadOnly, 0, v); }
  HRESULT SetReadOnly(LONG v) override { return qcHresult(put(kSettingReadOnly, v ? "1" : "0")); }
  // Every property is written when it is set. Revert puts back the values
  // they had when this object was made or last stored; Store keeps them.
  HRESULT Revert() override {
    Status st = c_.batch([&]() -> Status {
      for (const auto& [key, value] : before_) QCORE_TRY(c_.setSetting(key, value));
      return Status::ok();
    });
    if (st) before_.clear();
    return qcHresult(st);
  }
  HRESULT Store() override {
    before_.clear();
    return S_OK;
  }

 private:
  HRESULT get(const std::string& key, long fallback, LONG* v) {
    if (!v) return E_POINTER;
    *v = static_cast<LONG>(settingLong(c_, key, fallback));
    return S_OK;
  }
  HRESULT set(const std::string& key, LONG v) { return qcHresult(put(key, std::to_string(v))); }
  Status put(const std::string& key, const std::string& value) {
    std::optional<std::string> old = c_.setting(key);
    QCORE_TRY(c_.setSetting(key, value));
    before_.try_emplace(key, old.value_or(""));
    return Status::ok();
  }

  Catalog& c_;
  std::map<std::string, std::string> before_;  // the first value of each key changed since the last Store
};

std::mutex& serverNumbersLock() {
  static std::mutex m;
  return m;
}
std::map<int32_t, int32_t>& serverNumbers() {
  static auto* numbers = new std::map<int32_t, int32_t>;
  return *numbers;
}

class DatabaseObject final
    : public ComObject<DatabaseObject, Implements<IDatabase, IID_IDatabase>, Implements<IRemoteDatabase, IID_IRemoteDatabase>> {
 public:
  DatabaseObject(Catalog& c, int32_t id) : c_(c), id_(id) {}

  // IRemoteDatabase only for a catalog from a server.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    int32_t number = 0;
    if (iid == IID_IRemoteDatabase && !qcServerCatalogNumber(id_, &number)) {
      if (out) *out = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, out);
  }

  // ---- IRemoteDatabase ----
  HRESULT GetCatalogNumber(LONG* number) override {
    int32_t n = 0;
    if (!number) return E_POINTER;
    if (!qcServerCatalogNumber(id_, &n)) return E_FAIL;
    *number = n;
    return S_OK;
  }
  HRESULT IsAvailable(LONG* v) override { return answer(v, !closed_ && CatalogHub::instance().catalog(id_) != nullptr); }
  HRESULT Prepare(LONG, LONG) override {
    if (closed_ || !CatalogHub::instance().catalog(id_)) return qcHresult(fail(Error::NotFound, "the catalog is closed"));
    CatalogLock lock(id_);
    return qcHresult(c_.db().exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  }

  HRESULT IsReadOnly(LONG* v) override { return answer(v, c_.isReadOnly()); }
  HRESULT GetState(LONG* v) override { return answer(v, 0); }
  HRESULT GetConnectionState(LONG* v) override { return answer(v, closed_ ? 0 : 1); }
  HRESULT IsWriteProtected(LONG* v) override { return answer(v, c_.openedReadOnly()); }
  HRESULT IsFlagged(LONG* v) override { return answer(v, 0); }
  // 0 compacts the file, 1 checks every page, table and index of it.
  HRESULT Maintain(LONG operation) override {
    if (operation == 0) return Compress();
    if (operation != 1) return E_INVALIDARG;
    return c_.checkIntegrity() ? S_OK : E_FAIL;
  }
  HRESULT GetPath(WCHAR** path) override { return qcGiveString(path, c_.path()); }
  HRESULT GetName(WCHAR** name) override { return qcGiveString(name, c_.name()); }
  // A consistent copy of the catalog in a new file (of a server catalog too);
  // an existing file stays.
  HRESULT Backup(const char* path) override {
    if (!path || !*path) return E_INVALIDARG;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return HRESULT_FROM_WIN32(80);
    if (!c_.db().raw()) {  // a server catalog: its rows are copied into a new file
      CatalogLock lock(id_);
      return qcHresult(pgCopyCatalogToFile(c_, c_.name(), path));
    }
    return qcHresult(catBackup(c_, path));
  }
  HRESULT Compress() override {
    if (Status st = c_.checkWritable(); !st) return qcHresult(st);
    return qcHresult(c_.db().exec("VACUUM"));
  }
  HRESULT GetSchemaVersion(LONG* v) override { return answer(v, kCatalogSchemaVersion); }
  HRESULT GetSize(ULONGLONG* bytes) override {
    if (!bytes) return E_POINTER;
    std::error_code ec;
    *bytes = std::filesystem::file_size(c_.path(), ec);
    return ec ? E_FAIL : S_OK;
  }
  HRESULT HasPreferences(LONG* v) override { return answer(v, 0); }
  HRESULT ShowPreferences(LONG) override { return E_NOTIMPL; }
  HRESULT ServerOperation18() override { return E_NOTIMPL; }
  HRESULT ServerOperation19() override { return E_NOTIMPL; }
  HRESULT ServerOperation20() override { return E_NOTIMPL; }
  HRESULT ServerOperation21() override { return E_NOTIMPL; }
  HRESULT ServerOperation22() override { return E_NOTIMPL; }
  HRESULT ServerOperation23() override { return E_NOTIMPL; }
  HRESULT ServerOperation24() override { return E_NOTIMPL; }
  HRESULT ServerOperation25() override { return E_NOTIMPL; }
  HRESULT ServerOperation26() override { return E_NOTIMPL; }
  HRESULT ServerOperation27() override { return E_NOTIMPL; }
  HRESULT ServerOperation28() override { return E_NOTIMPL; }
  HRESULT ServerOperation29() override { return E_NOTIMPL; }
  HRESULT ServerOperation30() override { return E_NOTIMPL; }
  HRESULT ServerOperation31() override { return E_NOTIMPL; }
  HRESULT ServerOperation32() override { return E_NOTIMPL; }
  HRESULT ServerOperation33() override { return E_NOTIMPL; }
  HRESULT ServerOperation34() override { return E_NOTIMPL; }
  HRESULT ServerOperation35() override { return E_NOTIMPL; }
  HRESULT ServerOperation36() override { return E_NOTIMPL; }
  HRESULT ServerOperation37() override { return E_NOTIMPL; }
  HRESULT ServerOperation38() override { return E_NOTIMPL; }
  HRESULT ServerOperation39() override { return E_NOTIMPL; }
  HRESULT ServerOperation40() override { return E_NOTIMPL; }
  HRESULT Close() override {
    closed_ = true;
    return S_OK;
  }

 private:
  static HRESULT answer(LONG* out, long v) {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(v);
    return S_OK;
  }

  Catalog& c_;
  int32_t id_;
  bool closed_ = false;
};

class CatalogObject final : public ComObject<CatalogObject, Implements<ICatalog, IID_ICatalog>> {
 public:
  CatalogObject(Catalog& c, int32_t id) : c_(c), id_(id) {}

  HRESULT Open() override {
    open_ = true;
    return S_OK;
  }
  HRESULT GetName(WCHAR** name) override { return qcGiveString(name, c_.name()); }
  HRESULT GetID(LONG* id) override { return answer(id, id_); }
  HRESULT GetRecordLayout(ITableLayout** layout) override {
    return give(layout, qcNewTableLayout(c_, TableKind::Records));
  }
  HRESULT NewRecord(LONG* recordId) override {
    if (!recordId) return E_POINTER;
    int32_t id = 0;
    Status st = c_.records().create(&id);
    if (st) *recordId = id;
    return qcHresult(st);
  }
  HRESULT DeleteRecord(LONG recordId) override { return qcHresult(c_.records().remove(recordId)); }
  HRESULT CountRecords(LONG* count) override { return answer(count, static_cast<long>(c_.records().count())); }
  HRESULT HasValue(LONG rec, REFGUID field, LONG* has) override {
    if (!has) return E_POINTER;
    Value v;
    HRESULT hr = read(rec, field, &v);
    if (SUCCEEDED(hr)) *has = qcore::hasValue(v) ? 1 : 0;
    return hr;
  }
  HRESULT DeleteValue(LONG rec, REFGUID field) override { return write(rec, field, Value{}); }
  HRESULT GetInteger(LONG rec, REFGUID field, LONG* value) override {
    return get<int32_t>(rec, field, value, [](int32_t i) { return LONG{i}; });
  }
  HRESULT SetInteger(LONG rec, REFGUID field, LONG value) override { return write(rec, field, int32_t{value}); }
  HRESULT GetReal(LONG rec, REFGUID field, double* value) override {
    return get<double>(rec, field, value, [](double d) { return d; });
  }
  HRESULT SetReal(LONG rec, REFGUID field, double value) override { return write(rec, field, value); }
  HRESULT GetString(LONG rec, REFGUID field, WCHAR** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string s;
    HRESULT hr = get<std::string>(rec, field, &s, [](const std::string& x) { return x; });
    return FAILED(hr) ? hr : qcGiveString(out, s);
  }
  HRESULT SetString(LONG rec, REFGUID field, const WCHAR* value) override {
    if (!value) return E_POINTER;
    return write(rec, field, qcText(value));
  }
  // Counts what a query finds; collections (the next layer) keep the records.
  HRESULT Find(IQuery* query, LONG, LONG* count) override {
    const Query* q = qcQueryOf(query);
    if (!q || !count) return E_INVALIDARG;
    std::vector<int32_t> ids;
    if (Status st = qcRunQuery(c_, *q, &ids); !st) return qcHresult(st);
    *count = static_cast<LONG>(ids.size());
    return S_OK;
  }
  // User lists travel as framework pack lists; the user store is reached
  // through the catalog's users() in this library.
  HRESULT GetUserList(IUnknown** list) override {
    if (list) *list = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetUserList(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetCategories(ICategories** categories) override { return give(categories, qcNewCategories(c_)); }
  HRESULT GetCategoryLayout(ITableLayout** layout) override {
    return give(layout, qcNewTableLayout(c_, TableKind::Categories));
  }
  HRESULT CountUsers(LONG* count) override { return answer(count, static_cast<long>(c_.users().users().size())); }
  HRESULT GetProperties(ICatalogProperties** properties) override {
    return give(properties, static_cast<ICatalogProperties*>(new (std::nothrow) PropertiesObject(c_)));
  }
  HRESULT GetOptionWord(DWORD* options) override {
    if (!options) return E_POINTER;
    // Bit 0x8000: the catalog's indexes and derived data may be rebuilt
    // (kMaintainRebuild); a setting may say otherwise.
    *options = static_cast<DWORD>(settingLong(c_, "option-word", 0x8000));
    return S_OK;
  }
  HRESULT GetOption(LONG which, LONG* value) override {
    // Options 1 to 3: the catalog offers the rebuild, the check and repair and
    // the clean-up of catalog_maintenance.h (on unless a setting turns one off).
    const long offered = which >= 1 && which <= 3 ? 1 : 0;
    return answer(value, settingLong(c_, "option-" + std::to_string(which), offered));
  }
  HRESULT GetCounter(LONG* counter) override { return answer(counter, static_cast<long>(c_.records().count())); }
  HRESULT IsAdministrable(LONG* yes) override {
    return answer(yes, !c_.isReadOnly() && (!c_.users().hasUsers()));
  }
  HRESULT IsServerCatalog(LONG* yes) override { return answer(yes, 0); }
  // 4 rebuilds what is derived, 5 checks and repairs, 6 removes what nothing
  // uses (catalog_maintenance.h), each reporting to the progress component;
  // any other operation is the database's.
  HRESULT Maintain(LONG operation, IUnknown* progress) override {
    if (operation >= kMaintainRebuild && operation <= kMaintainRemoveUnused) {
      repairs_.clear();
      IProgress* p = nullptr;
      if (progress && FAILED(progress->QueryInterface(IID_IProgress, reinterpret_cast<void**>(&p)))) p = nullptr;
      MaintenanceStep step = [p](long done, long total) {
        if (!p) return true;
        p->setMaximum(total);
        p->setPosition(done);
        LONG stop = 0;
        return !(SUCCEEDED(p->isCancelled(&stop)) && stop);
      };
      MaintenanceReport report;
      Status st = operation == kMaintainRebuild   ? catRebuildDerived(c_, &report, step)
                  : operation == kMaintainCheck ? catCheckAndRepair(c_, &report, step)
                                                  : catRemoveUnused(c_, &report, step);
      if (p) p->Release();
      repairs_ = std::move(report.repairs);
      return qcHresult(st);
    }
    IDatabase* db = nullptr;
    HRESULT hr = GetDatabase(&db);
    if (FAILED(hr)) return hr;
    hr = db->Maintain(operation);
    db->Release();
    return hr;
  }
  HRESULT GetState(LONG* state) override { return answer(state, open_ ? 1 : 0); }
  // A local catalog keeps its connection for as long as it is open; the
  // state is re-established when its file is still in place and answers.
  HRESULT Reestablish() override {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(c_.path(), ec))
      return qcHresult(fail(Error::FileNotFound, "the catalog file \"" + c_.path() + "\" is gone"));
    if (Status st = c_.db().exec("SELECT count(*) FROM sqlite_schema"); !st) return qcHresult(st);
    open_ = true;
    return S_OK;
  }
  HRESULT Close() override {
    open_ = false;
    return S_OK;
  }
  HRESULT GetFlag(LONG* flag) override { return answer(flag, settingLong(c_, "flag", 0)); }
  HRESULT GetFileName(WCHAR** path) override { return qcGiveString(path, c_.path()); }
  HRESULT GetDatabase(IDatabase** database) override {
    return give(database, static_cast<IDatabase*>(new (std::nothrow) DatabaseObject(c_, id_)));
  }
  HRESULT GetFlags(DWORD* flags) override {
    if (!flags) return E_POINTER;
    *flags = static_cast<DWORD>(settingLong(c_, "flags", 0));
    return S_OK;
  }

 private:
  template <typename T>
  static HRESULT give(T** out, T* object) {
    if (!out) return E_POINTER;
    *out = object;
    return object ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT answer(LONG* out, long v) {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(v);
    return S_OK;
  }
  const FieldDef* field(REFGUID uid) const { return c_.fields().byUid(TableKind::Records, uid); }
  HRESULT read(LONG rec, REFGUID uid, Value* v) {
    const FieldDef* f = field(uid);
    if (!f) return E_INVALIDARG;
    return qcHresult(c_.records().getValue(TableKind::Records, rec, f->shortId, v));
  }
  HRESULT write(LONG rec, REFGUID uid, const Value& v) {
    const FieldDef* f = field(uid);
    if (!f) return E_INVALIDARG;
    return qcHresult(c_.records().setValue(TableKind::Records, rec, f->shortId, v));
  }
  template <typename T, typename Out, typename Convert>
  HRESULT get(LONG rec, REFGUID uid, Out* out, Convert convert) {
    if (!out) return E_POINTER;
    Value v;
    HRESULT hr = read(rec, uid, &v);
    if (FAILED(hr)) return hr;
    const T* x = std::get_if<T>(&v);
    if (!x) return qcore::hasValue(v) ? E_INVALIDARG : E_FAIL;
    *out = convert(*x);
    return S_OK;
  }

  Catalog& c_;
  int32_t id_;
  bool open_ = false;

 public:
  std::vector<std::string> repairs_;  // of the last maintenance operation
};

}  // namespace

ICatalog* qcNewCatalogObject(Catalog& catalog, int32_t id) { return new (std::nothrow) CatalogObject(catalog, id); }

void qcSetServerCatalogNumber(int32_t catalogId, int32_t number) {
  std::lock_guard g(serverNumbersLock());
  serverNumbers()[catalogId] = number;
}

bool qcServerCatalogNumber(int32_t catalogId, int32_t* number) {
  std::lock_guard g(serverNumbersLock());
  auto it = serverNumbers().find(catalogId);
  if (it == serverNumbers().end()) return false;
  if (number) *number = it->second;
  return true;
}

std::vector<std::string> qcMaintenanceRepairs(ICatalog* catalog) {
  auto* object = dynamic_cast<CatalogObject*>(catalog);
  return object ? object->repairs_ : std::vector<std::string>{};
}

}  // namespace qcore
