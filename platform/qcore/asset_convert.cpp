// Converting an asset through a module's asset action, and redirecting it.
#include <string>

#include "platform/com/guid_text.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack_xml.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_action_interfaces.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/session.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "AssetConvert";
constexpr DWORD kKeyDestination = fourCC("WPrm");
constexpr DWORD kKeyPath = fourCC("Path");

long failed(Error code, const std::string& text) { return qcReportStatus(fail(code, text), kSource, __LINE__); }

// The asset action of a module, started with the session's asset store
// manager; null when the module has none.
IAssetAction* assetActionOf(CQuorvelSession* session, const GUID& module) {
  IPlugInModule* plugIn = qcPlugInModule(module);
  if (!plugIn) return nullptr;
  CAppEnv* env = nullptr;
  IUnknown* manager = session && session->getAppEnv("", &env, 0) ? env->getAssetStoreMgr() : nullptr;
  IAssetAction* action = nullptr;
  if (plugIn->Init(manager, nullptr) >= 0) plugIn->QueryInterface(IID_IAssetAction, reinterpret_cast<void**>(&action));
  if (env) env->Release();
  plugIn->Release();
  return action;
}

std::string pathOfAccess(IAssetAccess* access) {
  CInterfacePtr<IWinFileAssetAccess> file;
  if (!access || access->QueryInterface(IID_IWinFileAssetAccess, file.putVoid()) < 0) return {};
  WCHAR* path = nullptr;
  std::string out;
  if (file->GetFilePath(&path) >= 0 && path) out = utf16ToUtf8(path);
  uStringDispose(path);
  return out;
}

}  // namespace

long CAsset::convert(const CAsset* target, const std::string& parameters, const GUID& module, CAsset** out) const {
  *out = nullptr;
  const std::string source = assetRefFilePath(reference());
  if (source.empty()) return failed(Error::InvalidArgument, "only files of the native file storage are converted");
  CPack pack = CPack::record();
  if (!parameters.empty() && !packFromXML(parameters, pack))
    return failed(Error::InvalidArgument, "the conversion's parameters are not a pack's XML text");
  if (target) {
    const std::string folder = assetRefFilePath(target->reference());
    if (folder.empty()) return failed(Error::InvalidArgument, "the target is not a folder of the native file storage");
    CPack destination = CPack::record();
    destination.putUString(kKeyPath, CXString::fromUTF8(folder).str16());
    pack.putPack(kKeyDestination, destination);
  }
  CInterfacePtr<IAssetAction> action;
  action.attach(assetActionOf(getQuorvelSession(), module));
  if (!action) return failed(Error::NotFound, "the module " + guidToString(module) + " does not convert assets");
  COrvikPackage* given = COrvikPackage::create(pack);
  CInterfacePtr<IAssetAccessList> assets, results;
  assets.attach(qcNewAssetAccessList());
  results.attach(qcNewAssetAccessList());
  CInterfacePtr<IAssetAccess> access;
  access.attach(qcNewFileAccess(source));
  if (!given || !assets || !results || !access || assets->Add(access.get()) < 0) {
    if (given) given->Release();
    return failed(Error::Storage, "no room for the conversion");
  }
  const HRESULT hr = action->DoAssetAction(assets.get(), given, 0, results.get());
  given->Release();
  LONG made = 0;
  CInterfacePtr<IAssetAccess> first;
  if (hr < 0 || results->GetCount(&made) < 0 || made < 1 || results->GetItem(0, first.put()) < 0)
    return failed(Error::Storage, "the module " + guidToString(module) + " could not convert " + source);
  const std::string path = pathOfAccess(first.get());
  if (path.empty()) return failed(Error::Storage, "the converted asset of " + source + " is no file");
  *out = CAsset::create(getQuorvelSession(), const_cast<CAsset*>(target), assetRefForFile(path));
  return *out ? 1 : failed(Error::Storage, "no more asset objects can be made");
}

long CAsset::redirect(const std::string&, const GUID& storage, CAsset** out) const {
  *out = nullptr;
  CAssetStorages storages = CAssetStorages::fromRegistry();
  const CAssetStorage* to = storages.getAssetStorage(storage);
  if (!to) return failed(Error::NotFound, "no asset storage " + guidToString(storage) + " is registered");
  return failed(Error::InvalidArgument, "the asset storage " + to->getName() +
                                            " cannot take a redirected asset: its files stay where they are stored");
}
