#pragma once
// The plug-in modules of native code that plug-ins see: every component
// registered as a cataloging filter or as an asset store (the component
// registry), as CNativeModule objects of a CNativeModules list. Both are
// counted objects of the model (catalog_model.h).

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/catalog_model.h"

class CAsset;
struct IDataStream;
struct IPack;
namespace qcore {
struct AssetRef;
struct IAssetStore;
struct IParametersDialog;
struct IPlugInModule;
}  // namespace qcore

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

  // The dialogs. Each runs on the calling thread (callers run it on the
  // user-interface thread) and answers 1 when it was shown, with the pack
  // it gave in *output (a reference for the caller; none when the user
  // cancelled or the dialog gives none back), and 0, reported, when it
  // failed or the module has no such dialog ("not supported").
  long showSetupDialog(IPack* input, IPack** output) const;
  // No module here has preferences per format: *has 0 for every format of
  // the module's filter; 0, reported, for an index of none.
  long hasFormatPreferencesDialog(IPack* pack, long formatIndex, long* has) const;
  long showFormatPreferencesDialog(IPack* input, long formatIndex, IPack** output) const;
  // An asset store's parameters dialog (the parameters of its asset action).
  long hasParametersDialog() const;
  long showParametersDialog(IPack* input, IPack** output) const;

  // Browsing: an asset store lets the user choose a folder of its storage
  // (`folder` set); files are not chosen this way. `write` asks for a
  // folder to place files into, which every folder the store offers is.
  long canBrowseForAsset(long folder, long write) const;
  // The chosen folder (its parent this module); success with null when the
  // user cancelled. The prompt is shown in the chooser; the second text is
  // not used.
  long browseForAsset(long folder, long write, const std::string& prompt, const std::string& text, CAsset** out) const;

  // An asset's reference as the module's storage writes it (a new memory
  // stream at its start), and back: the asset of such data, belonging to
  // `parent` when given, else to this module. With `mustExist` set, data
  // naming a file that is not there fails.
  long createAssetReferenceData(const CAsset* asset, IDataStream** stream) const;
  long resolveAssetReferenceData(IDataStream* stream, long mustExist, CAsset* parent, CAsset** out);
  // No module here keeps an asset's metadata in another asset: never, and
  // none.
  long isMetadataAsset(const CAsset* asset, long* result) const;
  long getMetadataAsset(const CAsset* asset, CAsset** out) const;
  // Whether reference data is the module storage's own (*readable), and,
  // with a catalog named (an open catalog of that name, else it fails) and
  // `exclusive` given, whether at most one record of that catalog refers to
  // the same file.
  long validateExclusiveAssetReference(const std::string& catalogName, IDataStream* stream, long* readable,
                                       long* exclusive) const;

  bool equals(const CNativeModule* other) const { return other && other->uid_ == uid_; }

 private:
  qcore::IPlugInModule* startedModule() const;
  qcore::IParametersDialog* parametersDialog() const;
  qcore::IAssetStore* storage(const char* what) const;
  bool ownsReference(const qcore::AssetRef& ref) const;
  bool formatExists(long formatIndex) const;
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
