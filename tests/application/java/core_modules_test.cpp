// The native modules as a plug-in reaches them: a VM of this program's own
// (-Xcheck:jni) with the client's natives, the plug-ins built beside the
// client registered, and a JUnit suite (core/CoreModulesTest) over a catalog
// made here, in which one file is the asset of one record and another of two.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/guid_text.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/user_conversions.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(CoreModulesTest, APlugInWorksWithTheModulesReferenceDataAndTheirMissingDialogs) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-modules");
  const fs::path work = dir / "work";
  fs::create_directories(work / "out");
  fs::create_directories(work / "out2");
  for (const char* name : {"single.txt", "shared.txt", "unused.txt"}) std::ofstream(work / name) << name;
  const std::string catalog = (dir / "modules.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    const qcore::Status st = qcore::Catalog::create(catalog, "Module Refs", &c);
    ASSERT_TRUE(st) << st.message();
    for (const char* name : {"single.txt", "shared.txt", "shared.txt"}) {
      int32_t record = 0;
      ASSERT_TRUE(c->records().create(&record).isOk());
      ASSERT_TRUE(c->assetRefs().set(record, qcore::assetRefForFile((work / name).string())).isOk());
    }
  }
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  javasuite::setProperty("com.orvik.quorvel.test.catalog", catalog);
  javasuite::setProperty("com.orvik.quorvel.test.catalogName", "Module Refs");
  javasuite::setProperty("com.orvik.quorvel.test.work", work.string());
  EXPECT_GE(comregRegisterModules(PLUGIN_DIR), 2) << "TAVRO_Filter and Depotry";
  // The formats the registered filters give, as a plug-in sees them.
  ASSERT_GE(comInit(), 0);
  std::string formats;
  // TAVRO_Filter's filter is made once the viewer it links to answers, which
  // may take a moment on a loaded machine: the list is read until it is in.
  const auto hasViewerFilter = [](qcore::CAssetFormats& list) {
    for (long i = 0; i < list.countAssetFormat(); ++i)
      if (guidToString(list.getAssetFormat(i)->getFilterClassUID()) == "{3A2A1ACC-FD95-4870-80D4-CDE84102BD33}") return true;
    return false;
  };
  qcore::CAssetFormats registered = qcore::CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !hasViewerFilter(registered) && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    registered = qcore::CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
  }
  ASSERT_TRUE(hasViewerFilter(registered)) << "TAVRO_Filter's formats are offered";
  for (long i = 0; i < registered.countAssetFormat(); ++i) {
    const qcore::CAssetFormat* f = registered.getAssetFormat(i);
    formats += (i ? "\n" : "") + f->getName() + "|" + f->getExtension() + "|" + guidToString(f->getFilterClassUID()).substr(1, 36) +
               "|" + std::to_string(f->getFormatIndexInFilter());
  }
  javasuite::setProperty("com.orvik.quorvel.test.formats", formats);
  comExit();
  // The user's conversions: two general ones, one of the catalog.
  const std::vector<UserConversion> general = {{"Place", "{E187FB27-635D-46FE-B601-510C7226ABDB}", "<pack/>"},
                                               {"Copy", "{A5298D50-4643-11D2-8F00-0000C0E166DC}", ""}};
  const std::vector<UserConversion> own = {{"Archive", "{E187FB27-635D-46FE-B601-510C7226ABDB}", "Archiv ä"}};
  ASSERT_TRUE(ucSetConversions("", general));
  ASSERT_TRUE(ucSetConversions("Module Refs", own));
  ASSERT_TRUE(ucSetConversions("Another Catalog", {{"Elsewhere", "{00000000-0000-0000-0000-000000000001}", ""}}));
  for (const auto* list : {&general, &own})
    for (const UserConversion& c : *list)
      javasuite::setProperty("com.orvik.quorvel.test.conversion." + c.name, c.module + "|" + c.parameter);
  std::string vmText;
  const std::string report =
      javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreModulesTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 7 passed 7 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  // A reference the user-interface side held for a dialog may go a moment
  // after the call returned: each count is given until a deadline to reach 0.
  for (const char* kind : {"CAsset", "CAssetReference", "CAssetReferencePart", "CNativeModule", "CNativeModules"}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CModelObject::liveObjects(kind) != 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(CModelObject::liveObjects(kind), 0) << kind << ": every object went with its Java object";
  }
}
