// The asset of a record: check-out, check-in, and copies and moves of its
// file. The record's history keeps every check-out, undo and check-in.
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "RecordAssets";

long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

std::string loginOf(const CModelObject* o) {
  CQuorvelSession* s = o->getQuorvelSession();
  return s ? s->getLoginName() : std::string();
}

using catalog_model_detail::allowed;

// The path a file of that name gets in a folder asset; fails for a folder
// that is none or a name that is taken there.
long placeIn(const CAsset* folder, const std::string& file, fs::path* out) {
  if (!folder) return failWith(Error::InvalidArgument, "no folder given", __LINE__);
  std::string where;
  if (!folder->getFilePath(&where)) return 0;
  std::error_code ec;
  if (!fs::is_directory(where, ec)) return failWith(Error::InvalidArgument, "\"" + where + "\" is not a folder", __LINE__);
  *out = fs::path(where) / fs::path(file).filename();
  if (fs::exists(*out, ec)) return failWith(Error::FileExists, "\"" + out->string() + "\" exists already", __LINE__);
  return 1;
}

}  // namespace

long CRecord::getAsset(CAsset** out) {
  *out = nullptr;
  AssetRef ref;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    if (!qcReportStatus(c->assetRefs().get(id_, &ref), kSource, __LINE__)) return 0;
  }
  if (ref.empty()) return failWith(Error::NotFound, "record " + std::to_string(id_) + " names no asset", __LINE__);
  *out = CAsset::create(getQuorvelSession(), this, ref);
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

long CRecord::getAssetReference(CAssetReference** out) {
  *out = nullptr;
  AssetRef ref;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    if (!qcReportStatus(c->assetRefs().get(id_, &ref), kSource, __LINE__)) return 0;
  }
  if (ref.empty()) return 1;
  *out = CAssetReference::create(getQuorvelSession(), this, std::move(ref));
  return *out ? 1 : failWith(Error::Storage, "no more asset references can be made", __LINE__);
}

long CRecord::setAssetReference(const CAssetReference* ref) {
  if (!ref) return failWith(Error::InvalidArgument, "no asset reference given", __LINE__);
  if (!allowed(this, "$ModifyRecords")) return failWith(Error::AccessDenied, "the user may not change records", __LINE__);
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  if (!qcReportStatus(CheckOuts(*c).mayChange(id_, loginOf(this)), kSource, __LINE__)) return 0;
  return qcReportStatus(c->assetRefs().set(id_, ref->reference()), kSource, __LINE__);
}

long CRecord::updateAssetReference() {
  if (!allowed(this, "$ModifyRecords")) return failWith(Error::AccessDenied, "the user may not change records", __LINE__);
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  AssetRef ref;
  if (!qcReportStatus(c->assetRefs().get(id_, &ref), kSource, __LINE__)) return 0;
  const std::string path = assetRefFilePath(ref);
  if (path.empty()) return failWith(Error::NotFound, "record " + std::to_string(id_) + " names no file", __LINE__);
  Version4Location old;
  const bool byVolume = assetRefVersion4Location(ref.parts.back(), &old);
  std::error_code ec;
  const fs::path canonical = fs::canonical(path, ec);
  if (ec) return failWith(Error::FileNotFound, "\"" + path + "\" is gone: " + ec.message(), __LINE__);
  // A place by volume stays one: the volume table resolves it.
  if (byVolume || canonical.string() == path) return 1;
  return qcReportStatus(c->assetRefs().set(id_, assetRefForFile(canonical.string())), kSource, __LINE__);
}

long CRecord::copyAssetTo(const CAsset* folder, CAsset** out) {
  *out = nullptr;
  CAsset* mine = nullptr;
  if (!getAsset(&mine)) return 0;
  std::string from;
  fs::path to;
  long ok = mine->getFilePath(&from) && placeIn(folder, from, &to);
  std::error_code ec;
  if (ok && !fs::copy_file(from, to, ec))
    ok = failWith(Error::Storage, "\"" + from + "\" could not be copied: " + ec.message(), __LINE__);
  mine->Release();
  if (!ok) return 0;
  *out = CAsset::create(getQuorvelSession(), nullptr, assetRefForFile(to.string()));
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}

long CRecord::moveAssetTo(const CAsset* folder, CAsset** out) {
  *out = nullptr;
  if (!allowed(this, "$MoveAssets")) return failWith(Error::AccessDenied, "the user may not move assets", __LINE__);
  CAsset* mine = nullptr;
  if (!getAsset(&mine)) return 0;
  std::string from;
  fs::path to;
  const long placed = mine->getFilePath(&from) && placeIn(folder, from, &to);
  mine->Release();
  if (!placed) return 0;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    if (!qcReportStatus(CheckOuts(*c).mayChange(id_, loginOf(this)), kSource, __LINE__)) return 0;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return failWith(Error::Storage, "\"" + from + "\" could not be moved: " + ec.message(), __LINE__);
    if (const Status st = c->assetRefs().set(id_, assetRefForFile(to.string())); !st) {
      fs::rename(to, from, ec);  // the record keeps pointing at its file
      return qcReportStatus(st, kSource, __LINE__);
    }
  }
  return getAsset(out);
}

long CRecord::checkOut(const CAsset* folder, CAsset** out) {
  *out = nullptr;
  if (!allowed(this, "$CheckoutAssets")) return failWith(Error::AccessDenied, "the user may not check assets out", __LINE__);
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    std::optional<CheckOut> held;
    if (!qcReportStatus(CheckOuts(*c).holder(id_, &held), kSource, __LINE__)) return 0;
    if (held)
      return failWith(Error::AlreadyExists, "record " + std::to_string(id_) + " is checked out by " + held->login, __LINE__);
  }
  // The copy first: a check-out without its copy does not happen.
  CAsset* result = nullptr;
  if (!(folder ? copyAssetTo(folder, &result) : getAsset(&result))) return 0;
  Catalog* c = catalog(kSource);
  long ok = c != nullptr;
  if (ok) {
    CatalogLock lock(catalogID());
    ok = qcReportStatus(CheckOuts(*c).checkOut(id_, loginOf(this), std::time(nullptr)), kSource, __LINE__);
  }
  if (!ok) {
    std::string made;
    if (folder && result->getFilePath(&made)) {
      std::error_code ec;
      fs::remove(made, ec);
    }
    result->Release();
    return 0;
  }
  *out = result;
  return 1;
}

long CRecord::undoCheckOut() {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  return qcReportStatus(CheckOuts(*c).undoCheckOut(id_, loginOf(this), std::time(nullptr)), kSource, __LINE__);
}

long CRecord::checkIn(const std::string& fromFile, const std::string& comment, const std::string& handlingSet) {
  const std::string login = loginOf(this);
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    std::optional<CheckOut> held;
    if (!qcReportStatus(CheckOuts(*c).holder(id_, &held), kSource, __LINE__)) return 0;
    if (!held) return failWith(Error::NotFound, "record " + std::to_string(id_) + " is not checked out", __LINE__);
    if (held->login != login)
      return failWith(Error::AccessDenied, "record " + std::to_string(id_) + " is checked out by " + held->login, __LINE__);
  }
  CAsset* mine = nullptr;
  if (!getAsset(&mine)) return 0;
  std::string path;
  long ok = mine->getFilePath(&path);
  if (ok && !fromFile.empty()) {
    CAsset* from = CAsset::create(getQuorvelSession(), nullptr, assetRefForFile(fromFile));
    ok = from && mine->copyFrom(from);
    if (from) from->Release();
  }
  mine->Release();
  if (!ok) return 0;
  // The record takes what its file holds now; only then is it released.
  CAppEnv* env = nullptr;
  if (!readFileAgain(path, handlingSet, &env)) return 0;
  const int64_t now = std::time(nullptr);
  long done = 0;
  {
    Catalog* c = catalog(kSource);
    CatalogLock lock(catalogID());
    done = c && qcReportStatus(CheckOuts(*c).checkIn(id_, login, now), kSource, __LINE__);
  }
  // A store that keeps versions keeps the checked-in content, with the comment.
  if (done) done = qcReportStatus(qcKeepCheckedInVersion(env->getAssetStoreMgr(), path, now, login, comment), kSource, __LINE__);
  env->Release();
  return done;
}

long CRecord::readFileAgain(const std::string& path, const std::string& handlingSet, CAppEnv** kept) {
  CQuorvelSession* session = getQuorvelSession();
  CAppEnv* env = nullptr;
  const long found = !session ? 0
                     : handlingSet.empty() ? session->getDefaultAppEnvByICatalog(catalogID(), &env)
                                           : session->getAppEnv(handlingSet.c_str(), &env, 0);
  if (!found || !env) return failWith(Error::NotFound, "no asset handling set \"" + handlingSet + "\"", __LINE__);
  CCataloger cataloger(env, catalogID());
  cataloger.CatalogAssets(nullptr, {path}, nullptr, nullptr, -1, 0, nullptr);
  const long done = cataloger.getErrors().empty()
                        ? qcReportStatus(cataloger.getStatus(), kSource, __LINE__)
                        : failWith(Error::FileNotFound, cataloger.getErrors().front().text.getUTF8(), __LINE__);
  if (done && kept) {
    *kept = env;  // the caller's count
    return 1;
  }
  env->Release();
  return done;
}

namespace {

template <class Each>
long eachRecord(CRecords* records, Each&& each) {
  long count = 0;
  if (!records->countRecord(&count)) return 0;
  for (long i = 0; i < count; ++i) {
    CRecord* r = nullptr;
    if (!records->getRecord(i, &r)) return 0;
    if (!r) continue;
    CAsset* done = nullptr;
    const long ok = each(r, &done);
    if (done) done->Release();
    r->Release();
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace

long CRecords::copyAssetsTo(const CAsset* folder) {
  return eachRecord(this, [&](CRecord* r, CAsset** out) { return r->copyAssetTo(folder, out); });
}

long CRecords::moveAssetsTo(const CAsset* folder) {
  return eachRecord(this, [&](CRecord* r, CAsset** out) { return r->moveAssetTo(folder, out); });
}
