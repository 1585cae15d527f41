#include "platform/qcore/model_catalog.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
using namespace catalog_model_detail;

namespace {

// The catalog settings behind the flags and numbers of a catalog object.
constexpr char kSettingAllowSharing[] = "allow-sharing";
constexpr char kSettingPublishToWWW[] = "publish-to-www";
constexpr char kSettingWriteMetadata[] = "write-metadata-to-assets";
constexpr char kSettingCentralUsage[] = "central-asset-location-usage";
// The size the cataloger and the thumbnail optimiser use when none is set.
constexpr uint32_t kDefaultThumbnailSize = 128;

// The keys of the properties pack.
struct PropertyKey {
  DWORD key;
  const char* setting;
  bool isFlag;
};
constexpr PropertyKey kPropertyKeys[] = {
    {fourCC("Shar"), kSettingAllowSharing, true},      {fourCC("WWW "), kSettingPublishToWWW, true},
    {fourCC("Uniq"), kSettingUniqueCategoryNames, true}, {fourCC("Keep"), kSettingKeepDeleted, true},
    {fourCC("Thmb"), kSettingThumbnailSize, false},    {fourCC("Meta"), kSettingWriteMetadata, false},
    {fourCC("CALU"), kSettingCentralUsage, false},
};
constexpr DWORD kPropertyName = fourCC("Name");

}  // namespace

CCatalog::CCatalog(CQuorvelSession* session, int32_t catalogId)
    : CModelObject(kClass, session, catalogId, nullptr, nullptr, 0, 0) {}

CCatalog* CCatalog::create(CQuorvelSession* session, int32_t catalogId) {
  if (!CatalogHub::instance().catalog(catalogId)) return nullptr;
  return admit(new CCatalog(session, catalogId));
}

long CCatalog::getID(long* id) const {
  *id = catalogID();
  return 1;
}

long CCatalog::getName(std::string* name) const {
  WITH_CATALOG(c);
  *name = c->name();
  return 1;
}

long CCatalog::setName(const std::string& name) {
  WITH_CATALOG(c);
  if (name.empty()) return failWith(Error::InvalidArgument, "a catalog needs a name", __LINE__);
  return qcReportStatus(c->setSetting(kSettingName, name), kSource, __LINE__);
}

long CCatalog::getFullName(std::string* path) const {
  WITH_CATALOG(c);
  *path = c->path();
  return 1;
}

long CCatalog::getIsReadOnly(long* flag) const {
  WITH_CATALOG(c);
  *flag = c->isReadOnly() ? 1 : 0;
  return 1;
}

long CCatalog::getIsRemoteCatalog(long* flag) const {
  WITH_CATALOG(c);
  (void)c;
  CServer* server = nullptr;
  int32_t number = 0;
  *flag = serverPlace(&server, &number) ? 1 : 0;
  return 1;
}

long CCatalog::getCatalogServer(std::string* name) const {
  WITH_CATALOG(c);
  (void)c;
  CServer* server = nullptr;
  int32_t number = 0;
  *name = serverPlace(&server, &number) ? server->getName() : std::string();
  return 1;
}

long CCatalog::flag(const char* key, long* out) const {
  WITH_CATALOG(c);
  *out = c->setting(key).value_or("0") == "1" ? 1 : 0;
  return 1;
}

long CCatalog::setFlag(const char* key, long value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->setSetting(key, value ? "1" : "0"), kSource, __LINE__);
}

long CCatalog::number(const char* key, uint32_t fallback, uint32_t* out) const {
  WITH_CATALOG(c);
  const auto text = c->setting(key);
  *out = fallback;
  if (text) {
    try {
      *out = static_cast<uint32_t>(std::stoul(*text));
    } catch (...) {
      *out = fallback;
    }
  }
  return 1;
}

long CCatalog::setNumber(const char* key, uint32_t value) {
  WITH_CATALOG(c);
  return qcReportStatus(c->setSetting(key, std::to_string(value)), kSource, __LINE__);
}

long CCatalog::getKeepCategoryNamesUnique(long* f) const { return flag(kSettingUniqueCategoryNames, f); }
long CCatalog::setKeepCategoryNamesUnique(long f) { return setFlag(kSettingUniqueCategoryNames, f); }
long CCatalog::getKeepDeleted(long* f) const { return flag(kSettingKeepDeleted, f); }
long CCatalog::setKeepDeleted(long f) { return setFlag(kSettingKeepDeleted, f); }
long CCatalog::getAllowSharing(long* f) const { return flag(kSettingAllowSharing, f); }
long CCatalog::setAllowSharing(long f) { return setFlag(kSettingAllowSharing, f); }
long CCatalog::getPublishToWWW(long* f) const { return flag(kSettingPublishToWWW, f); }
long CCatalog::setPublishToWWW(long f) { return setFlag(kSettingPublishToWWW, f); }
long CCatalog::getNativeThumbnailSize(uint32_t* v) const { return number(kSettingThumbnailSize, kDefaultThumbnailSize, v); }
long CCatalog::setNativeThumbnailSize(uint32_t v) {
  if (v == 0) return failWith(Error::InvalidArgument, "a thumbnail needs a size", __LINE__);
  return setNumber(kSettingThumbnailSize, v);
}
long CCatalog::getWriteMetadataToAssets(uint32_t* v) const { return number(kSettingWriteMetadata, 0, v); }
long CCatalog::setWriteMetadataToAssets(uint32_t v) { return setNumber(kSettingWriteMetadata, v); }
long CCatalog::getCentralAssetLocationUsage(uint32_t* v) const { return number(kSettingCentralUsage, 0, v); }
long CCatalog::setCentralAssetLocationUsage(uint32_t v) { return setNumber(kSettingCentralUsage, v); }

long CCatalog::backup(const std::string& path) {
  WITH_CATALOG(c);
  if (path.empty()) return failWith(Error::InvalidArgument, "a backup needs a path", __LINE__);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return failWith(Error::FileExists, "a backup does not overwrite " + path, __LINE__);
  return qcReportStatus(catBackup(*c, path), kSource, __LINE__);
}

long CCatalog::compress() {
  WITH_CATALOG(c);
  if (Status st = c->checkWritable(); !st) return qcReportStatus(st, kSource, __LINE__);
  return qcReportStatus(c->db().exec("VACUUM"), kSource, __LINE__);
}

long CCatalog::rebuild() {
  WITH_CATALOG(c);
  MaintenanceReport report;
  return qcReportStatus(catRebuildDerived(*c, &report), kSource, __LINE__);
}

long CCatalog::getProperties(CPack* out) const {
  WITH_CATALOG(c);
  CPack pack = CPack::record();
  const std::string name = c->name();
  pack.putIsoString(kPropertyName, name);
  for (const PropertyKey& k : kPropertyKeys) {
    const auto text = c->setting(k.setting);
    if (k.isFlag) {
      pack.putBool(k.key, text.value_or("0") == "1");
    } else if (text) {
      try {
        pack.putInt32(k.key, static_cast<int32_t>(std::stoul(*text)));
      } catch (...) {
      }
    }
  }
  *out = std::move(pack);
  return 1;
}

long CCatalog::setProperties(const CPack& properties) {
  WITH_CATALOG(c);
  // Every item is checked before anything is written: all or nothing.
  std::vector<std::pair<std::string, std::string>> writes;
  for (const PackItem& item : properties.items()) {
    if (item.key == kPropertyName) {
      std::string name;
      if (!properties.getIsoString(item.key, name) || name.empty())
        return failWith(Error::InvalidArgument, "the catalog's name must be a text that is not empty", __LINE__);
      writes.emplace_back(kSettingName, name);
      continue;
    }
    const PropertyKey* k = nullptr;
    for (const PropertyKey& candidate : kPropertyKeys)
      if (candidate.key == item.key) k = &candidate;
    if (!k) return failWith(Error::InvalidArgument, "no catalog property '" + packCodeText(item.key) + "'", __LINE__);
    int32_t value = 0;
    bool flagValue = false;
    if (k->isFlag ? !properties.getBool(item.key, flagValue) : !properties.getInt32(item.key, value))
      return failWith(Error::TypeMismatch, "the catalog property '" + packCodeText(item.key) + "' has another type",
                      __LINE__);
    writes.emplace_back(k->setting, k->isFlag ? (flagValue ? "1" : "0") : std::to_string(static_cast<uint32_t>(value)));
  }
  return qcReportStatus(c->batch([&]() -> Status {
    for (const auto& [key, text] : writes) QCORE_TRY(c->setSetting(key, text));
    return Status::ok();
  }),
                        kSource, __LINE__);
}

long CCatalog::getRecordFieldDefinitions(CFieldDefinitions** out) {
  *out = CFieldDefinitions::create(this, false);
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

long CCatalog::getCategoryFieldDefinitions(CFieldDefinitions** out) {
  *out = CFieldDefinitions::create(this, true);
  return *out ? 1 : failWith(Error::Storage, "no more field definition objects", __LINE__);
}

long CCatalog::getRecordLayout(CLayout** out) {
  *out = CLayout::create(this, false);
  return *out ? 1 : failWith(Error::Storage, "no more layout objects", __LINE__);
}

long CCatalog::getCategoryLayout(CLayout** out) {
  *out = CLayout::create(this, true);
  return *out ? 1 : failWith(Error::Storage, "no more layout objects", __LINE__);
}
