#pragma once
// A session: one user's work with the core classes. It gives the user's
// preferences, the application environments of the asset handling sets, the
// user context (who the user is in each catalog, and what they may do), and
// keeps window options. Catalogs with users need a login before a session's
// collections may use them.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/orvik/pack.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/status.h"
#include "platform/qcore/user_store.h"

class CServer;
class CQuorvelSession;
class CSuperCollection;
class CCatalogCollection;

class CUserContext {
 public:
  // The context lives as long as its session: its references are the session's.
  CQuorvelSession* getQuorvelSession() const { return session_; }
  long AddRef();
  long Release();
  const std::string& getLoginName() const { return login_; }
  // Nonzero when the user holds the permission in the catalog; with catalog 0,
  // in every catalog the user works with.
  long hasPermission(const char* name, int32_t catalogId = 0) const;
  long isGuest() const;
  // The context of the user in one catalog; null when the catalog is not
  // open in this session.
  const qcore::UserContext* contextIn(int32_t catalogId) const;

 private:
  friend class CQuorvelSession;
  CQuorvelSession* session_ = nullptr;
  std::string login_;
  mutable std::mutex lock_;
  std::map<int32_t, qcore::UserContext> contexts_;
};

class CQuorvelSession {
 public:
  CQuorvelSession();
  ~CQuorvelSession();
  CQuorvelSession(const CQuorvelSession&) = delete;
  CQuorvelSession& operator=(const CQuorvelSession&) = delete;

  // Starts the session for the login name (null: the system user), on a
  // server or (null) on local catalogs. Nonzero on success.
  long initialize(long flags, CServer* server, const char* login);

  CPreferences* getPreferences() { return preferences_.get(); }
  CUserContext* getUserContext() { return &user_; }
  const std::string& getLoginName() const { return user_.login_; }
  CServer* getServer() const { return server_; }
  // Puts the session on a server (held with a reference) when it is on none; 0 else.
  long attachServer(CServer* server);
  // The session a server keeps of its own: it names the server without a
  // reference (the server holds the session), and the server takes itself
  // back with serverGone before it goes.
  long initializeOwnedBy(CServer* server, const char* login);
  void serverGone() { server_ = nullptr; }

  // The environment of an asset handling set ("" or null: the default set)
  // with a reference for the caller in *out; 0 for an unknown set.
  long getAppEnv(const char* setName, CAppEnv** out, long flags);
  // The environment a catalog uses: the set its settings name, else the default.
  long getDefaultAppEnvByICatalog(int32_t catalogId, CAppEnv** out, long flags = 0, long reserved = 0);
  long getDefaultAppEnvByCatalogName(const char* name, CAppEnv** out);

  // Asset handling sets: the standard set always exists.
  long AH_GetCount() const;
  long AH_GetIndSet(long index, std::string* name) const;
  long AH_SetExists(const char* name) const;
  long AH_GetDefaultSet(long flags, std::string* name) const;
  long AH_SetDefaultSet(const char* name);
  long AH_AddSet(const char* name, const AssetHandlingOptions& options);
  // Whether each catalog has a set of its own (*on nonzero); the set of a
  // catalog is kept by catalog name ("" for all catalogs).
  long AH_GetState(long* on) const;
  long AH_SetState(long on);
  // Whether the user is asked for the set when cataloging into the catalog of
  // a name (*ask nonzero); by default not.
  long AH_GetAskState(const char* catalogName, long* ask) const;
  long AH_SetAskState(const char* catalogName, long ask);

  // Logs the user into a catalog of this session (a catalog without users
  // needs none). A wrong login or password fails with AccessDenied.
  qcore::Status loginToCatalog(int32_t catalogId, const std::string& login, std::string_view password);
  // Whether the session may use the catalog (logged in, or no users there).
  bool mayUse(int32_t catalogId) const;
  void leaveCatalog(int32_t catalogId);
  // The context of a user the session's server logged in: an administrator
  // owns the catalog; another user is the catalog's user of the same login
  // (AccessDenied when the catalog has users and none of that name).
  qcore::Status grantServerContext(int32_t catalogId, const std::string& login, bool isAdmin);

  // Window options by name, kept per user.
  long getOptionsPack(const char* name, CPack* out) const;
  long saveOptionsPack(const char* name, const CPack& options);

  // A new empty collection of this session (the caller releases it).
  CSuperCollection* newCatalogCollection();
  // The catalog file at the path opened in a new collection of its own, with
  // all its records as rows: its catalog collection, one reference for the
  // caller (catalog_collection.cpp).
  long newCatalogCollection(const std::string& path, CCatalogCollection** out);

  // Counted for those that share the session (the object model, Java): a new
  // session has one reference, its creator's, and the last Release deletes
  // it. A session that its creator owns otherwise is never released.
  long AddRef();
  long Release();

 private:
  void checkRightsOfUser();
  std::unique_ptr<CPreferences> preferences_;
  CUserContext user_;
  CServer* server_ = nullptr;
  bool serverCounted_ = true;
  std::mutex envLock_;
  std::map<std::string, CAppEnv*> envs_;
  std::atomic<long> refs_{1};
};
