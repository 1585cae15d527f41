#include "platform/qcore/app_env.h"

#include "platform/qcore/asset_objects.h"

namespace {
constexpr DWORD kKeyThumbnails = fourCC("Thmb");
constexpr DWORD kKeyFolders = fourCC("FCat");
constexpr DWORD kKeyUpdate = fourCC("Updt");
constexpr DWORD kKeySubfolders = fourCC("Recu");
constexpr DWORD kKeyUnknown = fourCC("Unkn");

void read(const CPack& p, DWORD key, bool& value) {
  bool v;
  if (p.getBool(key, v)) value = v;
}
}  // namespace

AssetHandlingOptions AssetHandlingOptions::fromPack(const CPack& settings) {
  AssetHandlingOptions o;
  read(settings, kKeyThumbnails, o.thumbnails);
  read(settings, kKeyFolders, o.folderCategories);
  read(settings, kKeyUpdate, o.updateExisting);
  read(settings, kKeySubfolders, o.subfolders);
  read(settings, kKeyUnknown, o.unknownFormats);
  return o;
}

CPack AssetHandlingOptions::toPack() const {
  CPack p = CPack::record();
  p.putBool(kKeyThumbnails, thumbnails);
  p.putBool(kKeyFolders, folderCategories);
  p.putBool(kKeyUpdate, updateExisting);
  p.putBool(kKeySubfolders, subfolders);
  p.putBool(kKeyUnknown, unknownFormats);
  return p;
}

CAppEnv::CAppEnv(std::string setName, const AssetHandlingOptions& options, uint8_t language)
    : setName_(std::move(setName)), options_(options), formats_(qcore::CAssetFormats::fromRegistry(language)),
      storeMgr_(qcore::qcNewAssetStoreMgr()) {}

CAppEnv::~CAppEnv() {
  if (storeMgr_) storeMgr_->Release();
}

qcore::IAssetAccess* CAppEnv::newAccessForPath(const std::string& path) const {
  qcore::IAssetAccess* access = nullptr;
  if (storeMgr_ && storeMgr_->AccessForPath(path.c_str(), &access) >= 0 && access) return access;
  return qcore::qcNewFileAccess(path);
}
