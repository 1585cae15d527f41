/*
 * Keeps one user's identity, rights, preferences and asset handling environments for a session.
 * Logins store one UserContext per catalog in the user context, and permission checks read those
 * contexts back against the users of catalogs open in CatalogHub. Preferences hold the named sets,
 * from which getAppEnv builds environments that are cached by set name and counted by reference.
 * Two mutexes guard the shared maps: lock_ for the contexts, envLock_ for the environments.
 * Catalog data is read under a CatalogLock, which the login functions give up before they take
 * lock_.
 */
#include "platform/qcore/session.h"

#include <unistd.h>
#include <pwd.h>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/server.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {

// The catalog setting that names the asset handling set of a catalog.
constexpr char kSettingAssetHandlingSet[] = "asset-handling-set";

std::string systemUser() {
  // An account without a passwd entry gives null here, and the name becomes "user".
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  return "user";
}

}  // namespace

// ---- CUserContext

const UserContext* CUserContext::contextIn(int32_t catalogId) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = contexts_.find(catalogId);
  // The pointer leads into the map: entries for other catalogs can come and go without moving it,
  // but leaveCatalog for this catalog ends its life.
  return it == contexts_.end() ? nullptr : &it->second;
}

long CUserContext::hasPermission(const char* name, int32_t catalogId) const {
  if (!name) return 0;
  std::map<int32_t, UserContext> contexts;
  {
    // Works on a copy so that lock_ is free again before holds() takes a CatalogLock; the two
    // locks are never held together here.
    std::lock_guard<std::mutex> g(lock_);
    contexts = contexts_;
  }
  auto holds = [&](int32_t id, const UserContext& user) {
    Catalog* c = CatalogHub::instance().catalog(id);
    // For a catalog asked for by id, a closed one means no. The loop for catalog 0 skips closed
    // ones before it gets here.
    if (!c) return false;
    CatalogLock lock(id);
    return c->users().hasPermission(user, name);
  };
  if (catalogId) {
    auto it = contexts.find(catalogId);
    return it != contexts.end() && holds(catalogId, it->second) ? 1 : 0;
  }
  // Without a catalog: the right in every open catalog the user logged into
  // (a catalog closed since then neither grants nor refuses).
  for (const auto& [id, user] : contexts)
    if (CatalogHub::instance().catalog(id) && !holds(id, user)) return 0;
  // A user with no contexts also ends here, since there was nothing to refuse: before the first
  // login the answer for catalog 0 is 1.
  return 1;
}

// One context that is not a guest's decides: a guest in catalog 3 who is a full user in catalog 5
// gives 0. No contexts also give 0.
long CUserContext::isGuest() const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& [id, user] : contexts_)
    if (!user.isGuest) return 0;
  return contexts_.empty() ? 0 : 1;
}

// ---- CQuorvelSession

long CUserContext::AddRef() { return session_->AddRef(); }
long CUserContext::Release() { return session_->Release(); }

CQuorvelSession::CQuorvelSession() : preferences_(std::make_unique<CPreferences>()) {
  user_.session_ = this;
  checkRightsOfUser();
}

// Named sets meet the user's rights through the session's preferences.
void CQuorvelSession::checkRightsOfUser() {
  // The check belongs to this preferences object, so it must be set again whenever preferences_ is
  // replaced. It reads user_ at the time of each question, so later logins count without another
  // call.
  preferences_->setRights([this](const char* right) { return user_.hasPermission(right, 0) != 0; });
}

CQuorvelSession::~CQuorvelSession() {
  // Gives back the cache's own reference; an environment still held by a caller lives on.
  for (auto& [name, env] : envs_) env->Release();
  if (server_ && serverCounted_) server_->Release();
}

long CQuorvelSession::initializeOwnedBy(CServer* server, const char* login) {
  if (!server || server_) return 0;
  server_ = server;
  // No reference was taken, so the destructor and initialize must not release this server.
  serverCounted_ = false;
  user_.login_ = login && *login ? login : systemUser();
  preferences_ = std::make_unique<CPreferences>(user_.login_);
  checkRightsOfUser();
  return 1;
}

// Unlike initialize, this keeps the login name and the preferences object.
long CQuorvelSession::attachServer(CServer* server) {
  if (!server || server_) return 0;
  server->AddRef();
  server_ = server;
  return 1;
}

long CQuorvelSession::initialize(long /*flags*/, CServer* server, const char* login) {
  // Taken before the old server is released, so that passing the same server again cannot drop its
  // last reference in between.
  if (server) server->AddRef();
  if (server_ && serverCounted_) server_->Release();
  server_ = server;
  serverCounted_ = true;
  user_.login_ = login && *login ? login : systemUser();
  // Destroys the previous preferences; pointers got earlier from getPreferences() are dead after
  // this.
  preferences_ = std::make_unique<CPreferences>(user_.login_);
  checkRightsOfUser();
  return 1;
}

long CQuorvelSession::AH_GetCount() const {
  CNamedSets sets = preferences_->getAssetHandlingSets();
  // The standard set counts even when it is not stored: two stored sets without it give 3, three
  // stored sets including it also give 3.
  return sets.count() + (sets.exists(kStandardAssetHandlingSet) ? 0 : 1);
}

long CQuorvelSession::AH_GetIndSet(long index, std::string* name) const {
  if (!name || index < 0) return 0;
  CNamedSets sets = preferences_->getAssetHandlingSets();
  if (!sets.exists(kStandardAssetHandlingSet)) {
    if (index == 0) {
      *name = kStandardAssetHandlingSet;
      return 1;
    }
    // The unstored standard set took index 0, so index 2 means stored set 1. This must stay in
    // step with AH_GetCount.
    --index;
  }
  return sets.getNameAt(index, name);
}

long CQuorvelSession::AH_SetExists(const char* name) const {
  if (!name) return 0;
  return std::string(name) == kStandardAssetHandlingSet || preferences_->getAssetHandlingSets().exists(name) ? 1 : 0;
}

long CQuorvelSession::AH_GetDefaultSet(long /*flags*/, std::string* name) const {
  if (!name) return 0;
  // The stored default may name a set that no longer exists; the standard set then takes its
  // place.
  std::string set = prefGetText("/AHST/default", kStandardAssetHandlingSet);
  *name = AH_SetExists(set.c_str()) ? set : kStandardAssetHandlingSet;
  return 1;
}

long CQuorvelSession::AH_SetDefaultSet(const char* name) {
  if (!AH_SetExists(name)) return 0;
  return prefSetText("/AHST/default", name);
}

long CQuorvelSession::AH_AddSet(const char* name, const AssetHandlingOptions& options) {
  if (!name || !*name) return 0;
  long ok = preferences_->getAssetHandlingSets().add(name, false, options.toPack());
  if (ok) {
    std::lock_guard<std::mutex> g(envLock_);
    // Drops the cached environment so that the next getAppEnv builds one from the new options.
    // Callers holding the old one keep the old options.
    if (auto it = envs_.find(name); it != envs_.end()) {
      it->second->Release();
      envs_.erase(it);
    }
  }
  return ok;
}

long CQuorvelSession::AH_GetState(long* on) const {
  if (!on) return 0;
  *on = prefGetInt("/AHST/state", 0);
  return 1;
}

long CQuorvelSession::AH_SetState(long on) { return prefSetInt("/AHST/state", on ? 1 : 0); }

long CQuorvelSession::AH_GetAskState(const char* catalogName, long* ask) const {
  if (!ask) return 0;
  *ask = prefGetInt(std::string("/AHST/ask/") + (catalogName ? catalogName : ""), 0);
  return 1;
}

long CQuorvelSession::AH_SetAskState(const char* catalogName, long ask) {
  return prefSetInt(std::string("/AHST/ask/") + (catalogName ? catalogName : ""), ask ? 1 : 0);
}

long CQuorvelSession::getAppEnv(const char* setName, CAppEnv** out, long /*flags*/) {
  if (!out) return 0;
  *out = nullptr;
  std::string name;
  if (!setName || !*setName) AH_GetDefaultSet(0, &name);
  else name = setName;
  if (!AH_SetExists(name.c_str())) return 0;
  // Held until the caller's reference is added; otherwise AH_AddSet could release the environment
  // between the lookup and AddRef.
  std::lock_guard<std::mutex> g(envLock_);
  auto it = envs_.find(name);
  if (it == envs_.end()) {
    CPack settings = CPack::record();
    preferences_->getAssetHandlingSets().getByName(name, &settings);
    // The map keeps the reference the new object starts with. Options and language are those of
    // this moment and stay with the cached environment.
    it = envs_.emplace(name, new CAppEnv(name, AssetHandlingOptions::fromPack(settings), CQuorvel::g_LanguageID)).first;
  }
  it->second->AddRef();
  *out = it->second;
  return 1;
}

long CQuorvelSession::getDefaultAppEnvByICatalog(int32_t catalogId, CAppEnv** out, long flags, long /*reserved*/) {
  std::string set;
  if (Catalog* c = CatalogHub::instance().catalog(catalogId)) {
    CatalogLock lock(catalogId);
    set = c->setting(kSettingAssetHandlingSet).value_or("");
  }
  // A set name the session does not know falls through to the default, as does a catalog that is
  // closed or names no set.
  if (!set.empty() && getAppEnv(set.c_str(), out, flags)) return 1;
  return getAppEnv("", out, flags);
}

long CQuorvelSession::getDefaultAppEnvByCatalogName(const char* name, CAppEnv** out) {
  if (!name) return 0;
  for (int32_t id : CatalogHub::instance().openIds()) {
    Catalog* c = CatalogHub::instance().catalog(id);
    // The ids were listed earlier, so a catalog may have closed since.
    if (!c) continue;
    CatalogLock lock(id);
    if (c->name() == name) return getDefaultAppEnvByICatalog(id, out);
  }
  return getAppEnv("", out, 0);
}

Status CQuorvelSession::loginToCatalog(int32_t catalogId, const std::string& login, std::string_view password) {
  Catalog* c = CatalogHub::instance().catalog(catalogId);
  if (!c) return fail(Error::NotFound, "no open catalog " + std::to_string(catalogId));
  UserContext context;
  {
    CatalogLock lock(catalogId);
    // A catalog without users ignores the login and password and makes the session its owner.
    if (!c->users().hasUsers()) {
      context = c->users().ownerContext();
    } else {
      Status st = c->users().login(login, password, &context);
      if (!st) return fail(Error::AccessDenied, "wrong login name or password for the catalog \"" + c->name() + "\"");
      // An administrator gets in even without the open permission.
      if (!c->users().hasPermission(context, kPermissionOpenCatalog) && !context.isAdmin)
        return fail(Error::AccessDenied, "\"" + login + "\" may not open the catalog \"" + c->name() + "\"");
    }
  }
  // Reached only on success, so a failed login leaves an earlier context for this catalog as it
  // was.
  std::lock_guard<std::mutex> g(user_.lock_);
  user_.contexts_[catalogId] = context;
  return Status::ok();
}

// Checks no password: the caller must have had the server verify the login first.
Status CQuorvelSession::grantServerContext(int32_t catalogId, const std::string& login, bool isAdmin) {
  Catalog* c = CatalogHub::instance().catalog(catalogId);
  if (!c) return fail(Error::NotFound, "no open catalog " + std::to_string(catalogId));
  UserContext context;
  {
    CatalogLock lock(catalogId);
    if (isAdmin || !c->users().hasUsers()) {
      context = c->users().ownerContext();
      // The owner's rights, but under the name used on the server.
      context.login = login;
    } else {
      bool found = false;
      for (const UserInfo& u : c->users().users())
        if (u.login == login) {
          context = {u.id, u.login, u.isAdmin, u.isGuest, false};
          found = true;
        }
      if (!found) return fail(Error::AccessDenied, "\"" + login + "\" is not a user of the catalog \"" + c->name() + "\"");
    }
  }
  std::lock_guard<std::mutex> g(user_.lock_);
  user_.contexts_[catalogId] = context;
  return Status::ok();
}

bool CQuorvelSession::mayUse(int32_t catalogId) const {
  // A stored context is enough by itself; without one, only an open catalog that has no users may
  // be used.
  if (user_.contextIn(catalogId)) return true;
  Catalog* c = CatalogHub::instance().catalog(catalogId);
  if (!c) return false;
  CatalogLock lock(catalogId);
  return !c->users().hasUsers();
}

void CQuorvelSession::leaveCatalog(int32_t catalogId) {
  std::lock_guard<std::mutex> g(user_.lock_);
  user_.contexts_.erase(catalogId);
}

long CQuorvelSession::getOptionsPack(const char* name, CPack* out) const {
  if (!name || !*name || !out) return 0;
  // The login is part of the key: "anna" and "browser" give "/USRS/anna/window/browser".
  // saveOptionsPack must build the same key.
  return prefGetPack("/USRS/" + user_.login_ + "/window/" + name, out) ? 1 : 0;
}

long CQuorvelSession::saveOptionsPack(const char* name, const CPack& options) {
  if (!name || !*name) return 0;
  return prefSetPack("/USRS/" + user_.login_ + "/window/" + name, options);
}

CSuperCollection* CQuorvelSession::newCatalogCollection() { return new CSuperCollection(this); }
