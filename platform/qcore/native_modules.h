#pragma once
// The plug-in modules of native code that plug-ins see: every component
// registered as a cataloging filter or as an asset store (the component
// registry), as CNativeModule objects of a CNativeModules list. Both are
// counted objects of the model (catalog_model.h).

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/catalog_model.h"

class CNativeModule : public CModelObject {
 public:
  static constexpr char kClass[] = "CNativeModule";
  // What a module does, as supportsType asks it.
  enum Kind : long { kFilterModule = 1, kAssetStoreModule = 2 };
  static CNativeModule* create(CQuorvelSession* session, CModelObject* parent, const GUID& uid, Kind kind,
                               std::string name);

  const GUID& getNativeModuleUID() const { return uid_; }
  // The module's own name in the language when it gives one, else the
  // registry's display name.
  long getName(uint8_t language, std::string* name) const;
  long supportsType(long type) const { return type == kind_; }
  // The module's about box (on the calling thread: callers run it on the
  // user-interface thread); 0 when the module cannot be loaded.
  long showAboutDialog() const;
  long hasSetup() const;
  // Modules here take no parameters.
  long hasParametersDialog() const { return 0; }
  bool equals(const CNativeModule* other) const { return other && other->uid_ == uid_; }

 private:
  CNativeModule(CQuorvelSession* session, CModelObject* parent, const GUID& uid, Kind kind, std::string name);
  GUID uid_;
  Kind kind_;
  std::string name_;
};

class CNativeModules : public CModelObject {
 public:
  static constexpr char kClass[] = "CNativeModules";
  // The modules registered now: the filters, then the asset stores, each in
  // registry order. The text is not used.
  static CNativeModules* create(CQuorvelSession* session, const std::string& text = {});

  long countNativeModules(long* count) const;
  // Success with null for an index or UID that no module has.
  long getNativeModule(long index, CNativeModule** out);
  long getNativeModule(const GUID& uid, CNativeModule** out);

 private:
  struct Entry {
    GUID uid;
    CNativeModule::Kind kind;
    std::string name;
  };
  explicit CNativeModules(CQuorvelSession* session);
  long make(const Entry& e, CNativeModule** out);
  std::vector<Entry> modules_;
};
