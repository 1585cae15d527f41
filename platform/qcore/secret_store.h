#pragma once
// The per-user secret store: passwords the user asked to remember (server
// logins, catalog passwords). One file, $XDG_CONFIG_HOME/Orvik/secrets (or
// ~/.config/Orvik/secrets), mode 0600 in a 0700 folder, replaced atomically.
// Each line holds a key and its secret, both hex encoded, so that no secret
// ever lands in a catalog, a collection file or a preference.

#include <optional>
#include <string>

#include "platform/qcore/status.h"

namespace qcore {

class SecretStore {
 public:
  // The store of the current user; `path` overrides its place (tests).
  explicit SecretStore(std::string path = defaultPath());

  static std::string defaultPath();

  Status put(const std::string& key, const std::string& secret);
  std::optional<std::string> get(const std::string& key) const;
  Status erase(const std::string& key);

 private:
  std::string path_;
};

}  // namespace qcore
