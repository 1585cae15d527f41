/*
 * Registers a test class under a category through the plugin registration helpers, reads the
 * outcome back from the component registry and from the class's registry key, then unregisters it.
 * A refused ProgID and the module's resource name are checked too. The tests share one class id
 * and one registry, so the first has to unregister before the second can expect no threading
 * model.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/class_objects.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/registry_access.h"
#include "platform/win32/kernel/kernel.h"
#include "plugins/sdk/plugin_registration.h"

namespace {

// {5E0C7B1A-2D3F-4A6B-8C9D-0E1F2A3B4C5D}
constexpr CLSID kClass = {0x5E0C7B1A, 0x2D3F, 0x4A6B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};
// {6F1D8C2B-3E40-4B7C-9DAE-1F203B4C5D6E}
constexpr CATID kCategory = {0x6F1D8C2B, 0x3E40, 0x4B7C, {0x9D, 0xAE, 0x1F, 0x20, 0x3B, 0x4C, 0x5D, 0x6E}};
// Spells out kClass as text: change one and the other must follow, or threadingModel() looks under
// the wrong key.
constexpr const char* kKey = "CLSID\\{5E0C7B1A-2D3F-4A6B-8C9D-0E1F2A3B4C5D}";

// An unreadable value comes back as an empty text, which the failed registration below relies on.
std::string threadingModel() {
  char value[64] = {0};
  return CRegistry::getValue(HKEY_CLASSES_ROOT, (std::string(kKey) + "\\InprocServer32").c_str(), "ThreadingModel",
                             value, sizeof value)
             ? value
             : "";
}

TEST(Registration, RegistersWithModulePathCategoryAndThreadingModelAndUnregisters) {
  ASSERT_GE(comInit(), 0);
  char path[kModulePathSize];
  ASSERT_EQ(getModulePath(path), S_OK);
  char expected[MAX_PATH];
  // n leaves out the terminating null, so the comparison covers the path's characters alone.
  const DWORD n = GetModuleFileNameA(nullptr, expected, sizeof expected);
  EXPECT_EQ(std::string(path), std::string(expected, n));

  ASSERT_EQ(registerComponent(kClass, "Quorvel.Test.Component.1", "Test Component", 0, 0, 1, kCategory, TRUE), S_OK);
  const std::vector<CLSID> found = comregComponentsOfCategory(kCategory);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], kClass);
  EXPECT_EQ(comInprocServerPath(kClass), std::string(path));
  EXPECT_EQ(threadingModel(), "Both");

  EXPECT_EQ(unregisterComponent(kClass, "Quorvel.Test.Component.1"), S_OK);
  EXPECT_TRUE(comregComponentsOfCategory(kCategory).empty());
  comExit();
}

TEST(Registration, AFailedRegistrationWritesNoThreadingModel) {
  ASSERT_GE(comInit(), 0);
  // A ProgID the component registry refuses.
  EXPECT_EQ(registerComponent(kClass, "bad\\progid", "Test Component", 0, 0, 1, kCategory, TRUE), E_FAIL);
  EXPECT_EQ(threadingModel(), "");
  comExit();
}

TEST(Registration, ResourceModuleNameIsTheBaseName) {
  EXPECT_STREQ(getResourceModulePath(), "plugins_sdk_tests");
}

}  // namespace
