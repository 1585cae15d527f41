#pragma once
// The asset storages the process knows: the native file storage, and every
// component registered in the asset store category of the component registry
// (plug-ins such as the native file asset store module register there).

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/win32/types.h"

namespace qcore {

// {AAFF0180-4647-11D2-8F00-0000C0E166DC}
constexpr GUID kAssetStoreCategory = {0xAAFF0180, 0x4647, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {0C512990-5EC8-11D2-8F1F-0000C0E166DC}
constexpr GUID kFilterCategory = {0x0C512990, 0x5EC8, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class CAssetStorage {
 public:
  CAssetStorage(GUID uid, std::string name, std::string progId) : uid_(uid), name_(std::move(name)), progId_(std::move(progId)) {}
  const GUID& getAssetStorageUID() const { return uid_; }
  // Names are the registry's display names, the same in every language.
  const std::string& getName(uint8_t /*language*/ = 0) const { return name_; }
  const std::string& getProgID() const { return progId_; }
  bool getActive() const { return active_; }
  void setActive(bool active) { active_ = active; }
  // The store module's About box and setup, as a format's (0: none).
  long showAboutDialog(HWND parent) const;
  bool hasSetup() const;
  long showSetupDialog() const;

 private:
  GUID uid_;
  std::string name_;
  std::string progId_;
  bool active_ = true;
};

class CAssetStorages {
 public:
  // Reads the storages from the component registry.
  static CAssetStorages fromRegistry();

  long countAssetStorage() const { return static_cast<long>(storages_.size()); }
  CAssetStorage* getAssetStorage(long index);
  CAssetStorage* getAssetStorage(const GUID& uid);

 private:
  std::vector<CAssetStorage> storages_;
};

struct IPlugInModule;
// The plug-in module interface of a registered component (a new reference),
// or null when it cannot be made.
IPlugInModule* qcPlugInModule(const GUID& uid);
// The module's own name in a language when it gives one, else `fallback`.
std::string qcModuleName(const GUID& uid, uint8_t language, const std::string& fallback);

// The filter components registered for cataloging, in registry order.
std::vector<GUID> qcFilterComponents();

}  // namespace qcore
