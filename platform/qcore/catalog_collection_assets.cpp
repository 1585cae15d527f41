// Cataloging into a catalog collection from the object model, and finding
// the records of an asset or of a list of IDs: the run's notifier and the
// collection's progress sink hear every asset; the records made or updated
// become rows.
#include <algorithm>
#include <new>

#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/cataloging_progress.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

// Handed with __LINE__ to each status report of this code, so that a report names its source and
// line.
constexpr const char* kSource = "CatalogCollection";

// The sink a run reports to: the run's notifier, then the collection's sink
// (whose answers the run does not wait on), and the records it touched.
class RunSink final : public ICatalogingProgress {
 public:
  RunSink(CCatalogCollection::CatalogingNotifier notify, void* context, ICatalogingProgress* forward)
      : notify_(notify), context_(context), forward_(forward) {
    // A reference of its own: catalogAssets gives up the one it took as soon as this sink is made.
    // A null forward is allowed, and the run then has the notifier alone.
    if (forward_) forward_->AddRef();
  }
  ~RunSink() {
    if (forward_) forward_->Release();
  }
  // Lives on the stack of the run: the counts are not the owner's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_ICatalogingProgress) return E_NOINTERFACE;
    *out = static_cast<ICatalogingProgress*>(this);
    return S_OK;
  }
  // Constant counts: a Release by the cataloger can never destroy an object on the stack. In
  // return nobody may keep the pointer once catalogAssets has returned.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE AssetAdded(const WCHAR* name, LONG record) override {
    // The record is noted before anyone is told, and the forward sink's answer becomes this
    // method's own; without such a sink the answer is S_OK.
    touched_.push_back(record);
    tell(1, name, record, nullptr);
    return forward_ ? forward_->AssetAdded(name, record) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE AssetUpdated(const WCHAR* name, LONG record) override {
    touched_.push_back(record);
    tell(2, name, record, nullptr);
    return forward_ ? forward_->AssetUpdated(name, record) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE AssetSkipped(const WCHAR* name) override {
    // A skipped asset gives the notifier record number 0 and leaves touched_ as it is, so it makes
    // no row. A failed one is treated the same way.
    tell(3, name, 0, nullptr);
    return forward_ ? forward_->AssetSkipped(name) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE AssetFailed(const WCHAR* name, const WCHAR* error) override {
    tell(4, name, 0, error);
    return forward_ ? forward_->AssetFailed(name, error) : S_OK;
  }

  const std::vector<int32_t>& touched() const { return touched_; }

 private:
  static std::string utf8(const WCHAR* text) {
    // Null text becomes an empty string. Other text must end in a zero unit, and the cast relies
    // on WCHAR being 16 bits wide.
    return text ? utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text))) : std::string();
  }
  // The kinds are 1 added, 2 updated, 3 skipped and 4 failed; only the last carries a message.
  // Nothing is converted to UTF-8 when there is no notifier.
  void tell(long kind, const WCHAR* name, long number, const WCHAR* message) {
    if (notify_) notify_(kind, utf8(name), number, utf8(message), context_);
  }

  CCatalogCollection::CatalogingNotifier notify_;
  void* context_;
  ICatalogingProgress* forward_;
  // In the order of the reports, and with repeats: an asset added and later updated in one run is
  // here twice.
  std::vector<int32_t> touched_;
};

}  // namespace

// Swaps the sink under the rows' lock. A closed collection refuses a new sink but still takes
// null, so an owner can let go of its sink at any time.
long CCatalogCollection::setCatalogingProgress(ICatalogingProgress* sink) {
  ICatalogingProgress* old = nullptr;
  {
    std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
    if (sink && closed_)
      return qcReportStatus(fail(Error::NotFound, "the catalog of the collection closed"), kSource, __LINE__);
    // Taken before the old sink is released: setting the same sink again must not drop its last
    // reference in between.
    if (sink) sink->AddRef();
    old = progress_;
    progress_ = sink;
  }
  // Outside the lock: a sink that goes may call back into its owner.
  if (old) old->Release();
  return 1;
}

long CCatalogCollection::catalogAssets(const std::vector<std::string>& paths, const std::string& handlingSet,
                                       CatalogingNotifier notify, void* context) {
  CQuorvelSession* session = getQuorvelSession();
  ICatalogingProgress* forward = nullptr;
  {
    std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
    if (!checkOpen(kSource, __LINE__)) return 0;
    forward = progress_;
    // The reference is taken under the lock, since setCatalogingProgress may release the sink on
    // another thread during the run. Each return before the RunSink exists has to give it back.
    if (forward) forward->AddRef();
  }
  CAppEnv* env = nullptr;
  long found = 0;
  // Without a session found stays 0 and ends in the same report as an unknown set. An empty name
  // asks for the default set of this catalog.
  if (!session)
    found = 0;
  else if (handlingSet.empty())
    found = session->getDefaultAppEnvByICatalog(catalogId_, &env);
  else
    found = session->getAppEnv(handlingSet.c_str(), &env, 0);
  if (!found || !env) {
    if (forward) forward->Release();
    return qcReportStatus(fail(Error::NotFound, "no asset handling set \"" + handlingSet + "\""), kSource, __LINE__);
  }
  CCataloger cataloger(env, catalogId_);
  env->Release();
  CCatalogCollection* prepared = nullptr;
  if (!cataloger.PrepareCatalogAssets(session, this, &prepared)) {
    if (forward) forward->Release();
    return qcReportStatus(fail(Error::AccessDenied, "the user may not add records to the catalog"), kSource, __LINE__);
  }
  RunSink sink(notify, context, forward);
  if (forward) forward->Release();
  CCatalogingProgress progress;
  progress.setProgressSink(&sink);
  // Runs without the rows' lock, so the notifier and the sinks are not called under it by this
  // method.
  cataloger.CatalogAssets(prepared, paths, nullptr, nullptr, -1, 0, &progress);
  progress.setProgressSink(nullptr);
  {
    std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
    // The collection may have closed while the run went on without the lock; then no rows are
    // made, but the run's status is still returned. The position is asked for each record anew:
    // touched numbers 5, 7, 5 give one row for 5, as the second finds the first.
    if (!closed_)
      for (int32_t id : sink.touched())
        if (owner_->getAssetTagPosition(catalogId_, id) < 0) owner_->addAssetTagByID(catalogId_, id);
  }
  // The rows are made before the status is looked at, so records made before a run failed are
  // shown as well.
  return qcReportStatus(cataloger.getStatus(), kSource, __LINE__);
}

long CCatalogCollection::findAsset(const std::string& path) {
  // The catalog's lock comes first and the rows' lock second, as in findMatchingRecords; taking
  // them in the opposite order elsewhere could deadlock.
  CatalogLock catalogLock(catalogId_);
  std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (path.empty()) return qcReportStatus(fail(Error::InvalidArgument, "the asset is no file"), kSource, __LINE__);
  const std::vector<int32_t> ids = getCatalog()->assetRefs().findByFile(path);
  std::vector<RecordKey> old;
  // The old rows are gathered before they are removed, so the list is not changed while it is
  // walked. An asset without records leaves the collection empty and still counts as success.
  for (int32_t id : recordIDs()) old.push_back({catalogId_, id});
  owner_->removeAssetTags(old);
  for (int32_t id : ids) owner_->addAssetTagByID(catalogId_, id);
  return 1;
}

// Mode 0 replaces the rows, 1 adds to them and 2 narrows them. With rows 1, 2, 3 and the IDs 3, 4,
// 4, all of them in the catalog, mode 0 leaves 3 and 4 (count 2), mode 1 leaves 1, 2, 3, 4 (count
// 4) and mode 2 leaves 3 (count 1). The count is 0 when the call fails.
long CCatalogCollection::findMatchingRecords(const std::vector<int32_t>& ids, long mode, long* count) {
  *count = 0;
  CatalogLock catalogLock(catalogId_);
  std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (mode < 0 || mode > 2)
    return qcReportStatus(fail(Error::InvalidArgument, "no find mode " + std::to_string(mode)), kSource, __LINE__);
  Catalog* catalog = getCatalog();
  std::vector<int32_t> wanted;
  // IDs without a record are dropped silently and repeats are taken once, in the order of their
  // first place in the list.
  for (int32_t id : ids)
    if (catalog->records().exists(id) && std::find(wanted.begin(), wanted.end(), id) == wanted.end()) wanted.push_back(id);
  std::vector<RecordKey> drop;
  for (int32_t id : recordIDs())
    if (mode == 0 || (mode == 2 && std::find(wanted.begin(), wanted.end(), id) == wanted.end()))
      drop.push_back({catalogId_, id});
  owner_->removeAssetTags(drop);
  if (mode != 2)
    for (int32_t id : wanted)
      if (owner_->getAssetTagPosition(catalogId_, id) < 0) owner_->addAssetTagByID(catalogId_, id);
  *count = static_cast<long>(recordIDs().size());
  return 1;
}
