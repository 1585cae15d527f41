#pragma once
// The user's conversions: named ways to convert an asset, each the module that
// performs it (its class ID as text) and the parameter text it is given. They
// are kept in the user's preferences as pack lists: the general ones, and
// those of a catalog (by its name). The conversions offered in a catalog are
// the catalog's own, then the general ones.
//
// The operations return a long: nonzero on success; a failure is reported on
// the thread's error state (catalog_model.h).

#include <cstdint>
#include <string>
#include <vector>

class CUserContext;

struct UserConversion {
  std::string name;
  std::string module;
  std::string parameter;
  bool operator==(const UserConversion&) const = default;
};

// The conversions in a catalog (0: the general ones only).
std::vector<UserConversion> ucConversions(int32_t catalogId);
long ucCountConversions(const CUserContext* user, int32_t catalogId, long* count);
// NotFound for an index outside the list; each out may be null.
long ucGetIndConversion(const CUserContext* user, long index, std::string* name, std::string* module,
                        std::string* parameter, int32_t catalogId);
// Replaces the kept list: the general one for an empty catalog name.
long ucSetConversions(const std::string& catalogName, const std::vector<UserConversion>& conversions);
