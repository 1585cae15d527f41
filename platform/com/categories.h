#pragma once
// Component categories in the registry store:
//   HKEY_CLASSES_ROOT\Component Categories\{catid}   value "409": the description
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\Implemented Categories\{catid}
// Results are HRESULTs.

#include <string>
#include <vector>

#include "platform/com/guid_text.h"

HRESULT comcatRegisterCategory(REFGUID catid, const std::string& description);
HRESULT comcatUnregisterCategory(REFGUID catid);
HRESULT comcatRegisterClassImplCategory(REFCLSID clsid, REFGUID catid);
HRESULT comcatUnregisterClassImplCategory(REFCLSID clsid, REFGUID catid);
bool comcatClassImplements(REFCLSID clsid, REFGUID catid);
// Every registered class that implements the category, in registry order.
std::vector<CLSID> comcatClassesOfCategory(REFGUID catid);
// The category's description; empty when it is not registered.
std::string comcatCategoryDescription(REFGUID catid);
