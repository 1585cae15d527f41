#include "platform/qcore/user_conversions.h"

#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/preferences.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "UserConversions";
constexpr char kPath[] = "/CONV";
constexpr DWORD kKeyName = fourCC("Name");
constexpr DWORD kKeyModule = fourCC("Modl");
constexpr DWORD kKeyParameter = fourCC("Parm");

std::string pathOf(const std::string& catalogName) {
  return catalogName.empty() ? std::string(kPath) : std::string(kPath) + "/" + catalogName;
}

void appendKept(const std::string& catalogName, std::vector<UserConversion>* out) {
  CPack list;
  if (!prefGetPack(pathOf(catalogName), &list)) return;
  for (const PackItem& item : list.items()) {
    if (!item.pack) continue;
    std::u16string name, module, parameter;
    if (!item.pack->getUString(kKeyName, name) || !item.pack->getUString(kKeyModule, module)) continue;
    item.pack->getUString(kKeyParameter, parameter);
    out->push_back({CXString(name).getUTF8(), CXString(module).getUTF8(), CXString(parameter).getUTF8()});
  }
}

}  // namespace

std::vector<UserConversion> ucConversions(int32_t catalogId) {
  std::vector<UserConversion> all;
  if (catalogId) {
    CatalogHub& hub = CatalogHub::instance();
    if (Catalog* c = hub.catalog(catalogId)) {
      std::string name;
      {
        CatalogLock lock(catalogId);
        name = c->name();
      }
      if (!name.empty()) appendKept(name, &all);
    }
  }
  appendKept("", &all);
  return all;
}

long ucCountConversions(const CUserContext*, int32_t catalogId, long* count) {
  *count = static_cast<long>(ucConversions(catalogId).size());
  return 1;
}

long ucGetIndConversion(const CUserContext*, long index, std::string* name, std::string* module, std::string* parameter,
                        int32_t catalogId) {
  const std::vector<UserConversion> all = ucConversions(catalogId);
  if (index < 0 || static_cast<size_t>(index) >= all.size())
    return qcReportStatus(fail(Error::NotFound, "no conversion " + std::to_string(index) + " (the user has " +
                                                    std::to_string(all.size()) + ")"),
                          kSource, __LINE__);
  const UserConversion& c = all[static_cast<size_t>(index)];
  if (name) *name = c.name;
  if (module) *module = c.module;
  if (parameter) *parameter = c.parameter;
  return 1;
}

long ucSetConversions(const std::string& catalogName, const std::vector<UserConversion>& conversions) {
  CPack list = CPack::list();
  for (const UserConversion& c : conversions) {
    CPack entry = CPack::record();
    entry.putUString(kKeyName, CXString::fromUTF8(c.name).str16());
    entry.putUString(kKeyModule, CXString::fromUTF8(c.module).str16());
    entry.putUString(kKeyParameter, CXString::fromUTF8(c.parameter).str16());
    list.appendPack(entry);
  }
  return prefSetPack(pathOf(catalogName), list);
}
