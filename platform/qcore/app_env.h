#pragma once
// The application environment of an asset handling set: how assets are
// cataloged (the set's options), the asset formats the filters know, and the
// asset store manager that makes accesses to files.

#include <atomic>
#include <string>

#include "platform/orvik/pack.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/content_provider.h"

// The options of an asset handling set, as its settings pack holds them.
struct AssetHandlingOptions {
  bool thumbnails = true;        // ask the filters for thumbnails
  bool folderCategories = true;  // assign each record the category of its folder
  bool updateExisting = true;    // a file cataloged before updates its record
  bool subfolders = true;        // catalog the files of subfolders too
  bool unknownFormats = true;    // catalog files no filter knows, with their file information

  static AssetHandlingOptions fromPack(const CPack& settings);
  CPack toPack() const;
};

// The name of the set every user has.
inline constexpr char kStandardAssetHandlingSet[] = "Standard";

class CAppEnv {
 public:
  CAppEnv(std::string setName, const AssetHandlingOptions& options, uint8_t language);
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }

  const std::string& getSetName() const { return setName_; }
  const AssetHandlingOptions& getOptions() const { return options_; }
  qcore::CAssetFormats& getAssetFormats() { return formats_; }
  // Lent; lives as long as the environment.
  qcore::IAssetStoreMgr* getAssetStoreMgr() const { return storeMgr_; }
  // The content provider (slot 16): the assets' pictures. Lent.
  qcore::IContentProvider* getContentProvider() const { return qcore::qcContentProvider(); }
  // A new access to a file (the caller releases it); null when there is none.
  qcore::IAssetAccess* newAccessForPath(const std::string& path) const;

 private:
  ~CAppEnv();
  std::atomic<long> refs_{1};
  std::string setName_;
  AssetHandlingOptions options_;
  qcore::CAssetFormats formats_;
  qcore::IAssetStoreMgr* storeMgr_ = nullptr;
};
