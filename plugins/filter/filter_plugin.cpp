// The TAVRO_Filter module: its application object, the class factory of the
// filter object, and the module's exports.
#include "platform/mfc/mfc.h"
#include "plugins/filter/filter_module.h"
#include "plugins/sdk/plugin_app.h"
#include "plugins/sdk/plugin_exports.h"
#include "plugins/sdk/plugin_registration.h"

namespace {

COrvikApp theApp;

class CFilterFactory : public COleObjectFactory {
 public:
  CFilterFactory() : COleObjectFactory(CLSID_DyoDrawFilter, RUNTIME_CLASS(CDyoDraw_Filter), FALSE, kFilterProgID) {}

  BOOL UpdateRegistry(BOOL bRegister) override {
    if (!bRegister) return SUCCEEDED(unregisterComponent(CLSID_DyoDrawFilter, kFilterProgID));
    return SUCCEEDED(registerComponent(CLSID_DyoDrawFilter, kFilterProgID, kFilterDisplayName, 0, 0, 1,
                                       CATID_Filters, TRUE));
  }
};

CFilterFactory theFactory;

}  // namespace

STDAPI DllCanUnloadNow() { return orvikDllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) { return orvikDllGetClassObject(clsid, iid, out); }
STDAPI DllRegisterServer() { return orvikDllRegisterServer(); }
STDAPI DllUnregisterServer() { return orvikDllUnregisterServer(); }
