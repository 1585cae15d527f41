#pragma once
// The asset formats of an asset handling set and the asset storages of the
// process as counted objects for plug-ins. A format stands for its filter and
// its position in that filter's list, a storage for its UID: both follow the
// list they came from (a format moved or switched off is seen at once) and
// fail with NotFound once the list no longer has them. Operations return
// nonzero on success and report a failure on the thread's error state.

#include <memory>
#include <string>

#include "platform/qcore/asset_formats.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog_model.h"

class CAppEnv;
class CAssetFormat;
class CAssetStorage;

class CAssetFormats : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetFormats";
  // The formats of an environment (which the list holds a reference on).
  static CAssetFormats* create(CQuorvelSession* session, CAppEnv* env);
  ~CAssetFormats() override;

  long countAssetFormat(long* count) const;
  // By position, or by the format's name (the first of that name).
  long getAssetFormat(long index, CAssetFormat** out);
  long getAssetFormat(const std::string& name, CAssetFormat** out);
  long moveAssetFormat(long from, long to);
  // The core's list, for the formats of this list.
  qcore::CAssetFormats& formats() const;

 private:
  CAssetFormats(CQuorvelSession* session, CAppEnv* env);
  long give(const qcore::CAssetFormat* format, CAssetFormat** out);
  CAppEnv* env_;
};

class CAssetFormat : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetFormat";
  static CAssetFormat* create(CAssetFormats* list, const GUID& filter, long indexInFilter);

  long getExtension(std::string* text) const;
  long getFileFormat(std::string* text) const;
  long getIsActive(long* flag) const;
  long setIsActive(long flag);
  // The name in a language: the set's one name, whatever the language.
  long getName(uint8_t language, std::string* name) const;
  long getFilterClassUID(GUID* uid) const;
  long getFormatIndexInFilter(long* index) const;

 private:
  CAssetFormat(CAssetFormats* list, const GUID& filter, long indexInFilter);
  // The format in the list now, or null with NotFound reported.
  qcore::CAssetFormat* find() const;
  CAssetFormats* list_;
  GUID filter_;
  long index_;
};

class CAssetStorages : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetStorages";
  // The storages of the component registry as they are now.
  static CAssetStorages* create(CQuorvelSession* session);

  long countAssetStorage(long* count) const;
  long getAssetStorage(long index, CAssetStorage** out);
  long getAssetStorage(const GUID& uid, CAssetStorage** out);
  qcore::CAssetStorages& storages() const { return *storages_; }

 private:
  explicit CAssetStorages(CQuorvelSession* session);
  long give(const qcore::CAssetStorage* storage, CAssetStorage** out);
  std::unique_ptr<qcore::CAssetStorages> storages_;
};

class CAssetStorage : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetStorage";
  static CAssetStorage* create(CAssetStorages* list, const GUID& uid);

  long getActive(long* flag) const;
  long setActive(long flag);
  const GUID& getAssetStorageUID() const { return uid_; }
  long getName(uint8_t language, std::string* name) const;

 private:
  CAssetStorage(CAssetStorages* list, const GUID& uid);
  qcore::CAssetStorage* find() const;
  CAssetStorages* list_;
  GUID uid_;
};
