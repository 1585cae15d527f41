/*
 * Gives plug-ins counted objects for two lists: the asset formats of an environment and the asset
 * storages of the registry. A list object hands out item objects that keep only a key, which is a
 * filter UID with an index or a storage UID. An item looks up its core entry through its list
 * again whenever an operation needs it. Formats stay in the environment, on which the list holds a
 * reference, while a storage list owns what it read from the registry when it was made. Failures
 * go through failWith, whose zero the operations return.
 */
#include "platform/qcore/asset_list_model.h"

#include <cstring>

#include "platform/com/guid_text.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/status.h"

namespace {

constexpr const char* kSource = "AssetLists";

long failWith(qcore::Error code, const std::string& message, long line) {
  return qcReportStatus(qcore::fail(code, message), kSource, line);
}

// Takes the first eight bytes of the GUID as a number. memcpy is used because a GUID need not be
// aligned for an int64_t and a pointer cast would break the aliasing rules.
int64_t guidKey(const GUID& uid) {
  int64_t key = 0;
  std::memcpy(&key, &uid, sizeof key);
  return key;
}

// Takes the other eight bytes, so that the two keys together cover the whole GUID.
int64_t guidKey2(const GUID& uid) {
  int64_t key = 0;
  std::memcpy(&key, reinterpret_cast<const char*>(&uid) + sizeof key, sizeof key);
  return key;
}

}  // namespace

// ---- CAssetFormats

CAssetFormats::CAssetFormats(CQuorvelSession* session, CAppEnv* env)
    : CModelObject(kClass, session, 0, nullptr, nullptr, reinterpret_cast<intptr_t>(env), 0), env_(env) {
  // Needs a non-null environment, which create checks before it constructs. The destructor gives
  // this reference back.
  env_->AddRef();
}

CAssetFormats::~CAssetFormats() { env_->Release(); }

CAssetFormats* CAssetFormats::create(CQuorvelSession* session, CAppEnv* env) {
  return env ? admit(new CAssetFormats(session, env)) : nullptr;
}

// Asks the environment on each use and keeps no pointer to the core's list, so callers work on the
// list as it stands.
qcore::CAssetFormats& CAssetFormats::formats() const { return env_->getAssetFormats(); }

long CAssetFormats::countAssetFormat(long* count) const {
  *count = formats().countAssetFormat();
  return 1;
}

// The new object gets the format's filter and index, not its position in this list, so a later
// move does not make it stand for another format. A null format ends as a Storage failure.
long CAssetFormats::give(const qcore::CAssetFormat* format, CAssetFormat** out) {
  *out = format ? CAssetFormat::create(this, format->getFilterClassUID(), format->getFormatIndexInFilter()) : nullptr;
  return *out ? 1 : failWith(qcore::Error::Storage, "no more asset format objects", __LINE__);
}

long CAssetFormats::getAssetFormat(long index, CAssetFormat** out) {
  *out = nullptr;
  // The range check is left to the core's list, which answers null for a position it does not
  // have.
  const qcore::CAssetFormat* format = formats().getAssetFormat(index);
  if (!format) return failWith(qcore::Error::InvalidArgument, "no asset format at position " + std::to_string(index), __LINE__);
  return give(format, out);
}

long CAssetFormats::getAssetFormat(const std::string& name, CAssetFormat** out) {
  *out = nullptr;
  qcore::CAssetFormats& all = formats();
  for (long i = 0; i < all.countAssetFormat(); ++i)
    if (all.getAssetFormat(i)->getName() == name) return give(all.getAssetFormat(i), out);
  return failWith(qcore::Error::NotFound, "no asset format \"" + name + "\"", __LINE__);
}

// Objects already handed out survive a move. One made for index 2 of a filter at position 0 is
// found at position 3 after a move from 0 to 3.
long CAssetFormats::moveAssetFormat(long from, long to) {
  if (formats().moveAssetFormat(from, to)) return 1;
  return failWith(qcore::Error::InvalidArgument,
                  "cannot move an asset format from " + std::to_string(from) + " to " + std::to_string(to), __LINE__);
}

// ---- CAssetFormat

CAssetFormat::CAssetFormat(CAssetFormats* list, const GUID& filter, long indexInFilter)
    : CModelObject(kClass, list->getQuorvelSession(), 0, list, nullptr, guidKey(filter) ^ indexInFilter, guidKey2(filter)),
      list_(list),
      filter_(filter),
      index_(indexInFilter) {}

// The constructor reads the session from the list, so a null list has to be turned away before it
// runs.
CAssetFormat* CAssetFormat::create(CAssetFormats* list, const GUID& filter, long indexInFilter) {
  return list ? admit(new CAssetFormat(list, filter, indexInFilter)) : nullptr;
}

// Searches the whole list on each call, since a move may have changed the position. Both values
// must match, because one filter can have several formats. The error is reported here, so callers
// just return 0.
qcore::CAssetFormat* CAssetFormat::find() const {
  qcore::CAssetFormats& all = list_->formats();
  for (long i = 0; i < all.countAssetFormat(); ++i) {
    qcore::CAssetFormat* f = all.getAssetFormat(i);
    if (f->getFilterClassUID() == filter_ && f->getFormatIndexInFilter() == index_) return f;
  }
  failWith(qcore::Error::NotFound, "the asset format is no longer in its list", __LINE__);
  return nullptr;
}

// Expands to a declaration and a return, so it belongs at the top of a function body that returns
// a number, not under an unbraced if. Outputs stay untouched when the format is gone.
#define WITH_FORMAT(f)              \
  qcore::CAssetFormat* f = find(); \
  if (!f) return 0;

long CAssetFormat::getExtension(std::string* text) const {
  WITH_FORMAT(f);
  *text = f->getExtension();
  return 1;
}

long CAssetFormat::getFileFormat(std::string* text) const {
  WITH_FORMAT(f);
  *text = f->getFileFormat();
  return 1;
}

long CAssetFormat::getIsActive(long* flag) const {
  WITH_FORMAT(f);
  *flag = f->getIsActive() ? 1 : 0;
  return 1;
}

long CAssetFormat::setIsActive(long flag) {
  WITH_FORMAT(f);
  // Changes the core's own entry, so other objects for this format in the same environment read
  // the new state too.
  f->setIsActive(flag != 0);
  return 1;
}

long CAssetFormat::getName(uint8_t, std::string* name) const {
  WITH_FORMAT(f);
  *name = f->getName();
  return 1;
}

long CAssetFormat::getFilterClassUID(GUID* uid) const {
  WITH_FORMAT(f);
  *uid = f->getFilterClassUID();
  return 1;
}

long CAssetFormat::getFormatIndexInFilter(long* index) const {
  WITH_FORMAT(f);
  *index = f->getFormatIndexInFilter();
  return 1;
}

// ---- CAssetStorages

CAssetStorages::CAssetStorages(CQuorvelSession* session)
    : CModelObject(kClass, session, 0, nullptr, nullptr, 0, 0),
      storages_(std::make_unique<qcore::CAssetStorages>(qcore::CAssetStorages::fromRegistry())) {}

// Each call reads the registry into a new list. A list made earlier keeps the entries it read.
CAssetStorages* CAssetStorages::create(CQuorvelSession* session) { return admit(new CAssetStorages(session)); }

long CAssetStorages::countAssetStorage(long* count) const {
  *count = storages_->countAssetStorage();
  return 1;
}

// Uses the storage without a null test, so both getAssetStorage methods must reject null before
// they call it.
long CAssetStorages::give(const qcore::CAssetStorage* storage, CAssetStorage** out) {
  *out = CAssetStorage::create(this, storage->getAssetStorageUID());
  return *out ? 1 : failWith(qcore::Error::Storage, "no more asset storage objects", __LINE__);
}

long CAssetStorages::getAssetStorage(long index, CAssetStorage** out) {
  *out = nullptr;
  const qcore::CAssetStorage* storage = storages_->getAssetStorage(index);
  if (!storage) return failWith(qcore::Error::InvalidArgument, "no asset storage at position " + std::to_string(index), __LINE__);
  return give(storage, out);
}

long CAssetStorages::getAssetStorage(const GUID& uid, CAssetStorage** out) {
  *out = nullptr;
  const qcore::CAssetStorage* storage = storages_->getAssetStorage(uid);
  if (!storage) return failWith(qcore::Error::NotFound, "no asset storage " + guidToString(uid), __LINE__);
  return give(storage, out);
}

// ---- CAssetStorage

CAssetStorage::CAssetStorage(CAssetStorages* list, const GUID& uid)
    : CModelObject(kClass, list->getQuorvelSession(), 0, list, nullptr, guidKey(uid), guidKey2(uid)), list_(list), uid_(uid) {}

CAssetStorage* CAssetStorage::create(CAssetStorages* list, const GUID& uid) {
  return list ? admit(new CAssetStorage(list, uid)) : nullptr;
}

qcore::CAssetStorage* CAssetStorage::find() const {
  // Looks in the copy owned by the parent list, not in the registry, so the UID has to be known to
  // that particular list.
  qcore::CAssetStorage* s = list_->storages().getAssetStorage(uid_);
  if (!s) failWith(qcore::Error::NotFound, "no asset storage " + guidToString(uid_), __LINE__);
  return s;
}

long CAssetStorage::getActive(long* flag) const {
  qcore::CAssetStorage* s = find();
  if (!s) return 0;
  *flag = s->getActive() ? 1 : 0;
  return 1;
}

long CAssetStorage::setActive(long flag) {
  qcore::CAssetStorage* s = find();
  if (!s) return 0;
  s->setActive(flag != 0);
  return 1;
}

long CAssetStorage::getName(uint8_t language, std::string* name) const {
  qcore::CAssetStorage* s = find();
  if (!s) return 0;
  *name = s->getName(language);
  return 1;
}
