// A kept query restores whatever the interface language was when it was kept,
// headless: the stored rows carry the labels the user saw, and a window in
// another language takes the connector and operator labels of every language
// the program's strings files offer. The strings of a German client stand
// beside the English ones: the German file as the default with the English one
// as language 9, as a German installation has them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/find/find_condition.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// The English strings file with some texts put in another language.
void writeStrings(const fs::path& to, const std::map<long, std::string>& replaced) {
  std::ifstream in(fs::path(CLIENT_RESOURCES) / "Strings.strings");
  std::ofstream out(to);
  for (std::string line; std::getline(in, line);) out << line << '\n';
  for (const auto& [number, text] : replaced) out << number << ' ' << text << '\n';  // a later line wins
}

const std::map<long, std::string> kGerman = {
    {45200, "enthält"}, {45207, "ist mindestens"}, {45213, "hat keinen Wert"}, {45350, "oder"}, {45351, "und"}};

TEST(StoredQueryLanguageTest, AQueryKeptInOneInterfaceLanguageRestoresInAnother) {
  setenv("QUORVEL_HEADLESS", "1", 1);
  unsetenv("DISPLAY");
  const fs::path dir = quorvel::test::freshDir("find_stored_language");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const std::string file = (dir / "languages.ccf").string();
  findtest::FieldIds ids;
  ASSERT_EQ(findtest::makeFindCatalog(file, 50, &ids), "");
  // The English client offers German as language 7.
  fs::create_directories(dir / "english");
  writeStrings(dir / "english" / "Strings.7.strings", kGerman);
  ursAddStringsFolder(CLIENT_RESOURCES);
  ursAddStringsFolder((dir / "english").string());
  uilAddLayoutFolder(CLIENT_RESOURCES);
  ursFlushStringsCache();

  auto app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app->initialize() && app->Initialize());
  CCatalogView* w = nullptr;
  auto openFind = [&] {
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &w), 1);
    w->DoMenuCommand(kFindCmdRecordFind);
    return static_cast<CFindWindow*>(w->getFindWindow(0));
  };
  CFindWindow* find = openFind();
  ASSERT_NE(find, nullptr);
  // Each case: rows kept in one language, what they are, and how the
  // window keeps them again in its own.
  struct Rows {
    long op0, connector1, op1;
  };
  auto check = [&](const std::string& kept, const Rows& want, const std::string& again) {
    std::string error;
    ASSERT_TRUE(find->loadQueryText(kept, &error)) << kept << ": " << error;
    ASSERT_EQ(find->rows().size(), 2u);
    EXPECT_EQ(find->rows()[0]->getOperator(), want.op0) << kept;
    EXPECT_EQ(find->rows()[1]->getConnector(), want.connector1) << kept;
    EXPECT_EQ(find->rows()[1]->getOperator(), want.op1) << kept;
    EXPECT_EQ(find->rows()[0]->valueEdit()->GetText().getUTF8(), "set 1");
    EXPECT_EQ(find->buildQueryText(false), again);
  };
  const std::string english = "\tName\tcontains\tset 1\ror\tNote\thas no value\t";
  const std::string german = "\tName\tenthält\tset 1\roder\tNote\that keinen Wert\t";
  // Kept by a German client, restored by the English one.
  ASSERT_TRUE(find->loadQueryText(english));
  const long contains = find->rows()[0]->getOperator();
  check(german, {contains, 1, 11}, english);
  // A named query kept in English.
  ASSERT_TRUE(find->loadQueryText(english));
  ASSERT_TRUE(find->saveNamedQuery("Either", false)) << find->lastError();
  app->catalogWindows().closeAll();
  app.reset();

  // The German client: German is its default, English language 9.
  fs::create_directories(dir / "german");
  writeStrings(dir / "german" / "Strings.9.strings", {});
  writeStrings(dir / "german" / "Strings.strings", kGerman);
  ursAddStringsFolder((dir / "german").string());
  ursFlushStringsCache();
  app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app->initialize() && app->Initialize());
  find = openFind();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->loadNamedQuery("Either")) << find->lastError();
  ASSERT_EQ(find->rows().size(), 2u);
  EXPECT_EQ(find->rows()[0]->getOperator(), contains);
  EXPECT_EQ(find->rows()[1]->getConnector(), 1);
  EXPECT_EQ(find->rows()[1]->getOperator(), 11);
  EXPECT_EQ(find->buildQueryText(false), german);
  // The German labels themselves still read, and the English ones too.
  check(german, {contains, 1, 11}, german);
  check(english, {contains, 1, 11}, german);
  // A label no language has is refused.
  std::string error;
  EXPECT_FALSE(find->loadQueryText("\tName\tcontient\tset 1", &error));
  EXPECT_NE(error.find("contient"), std::string::npos) << error;
  app->catalogWindows().closeAll();
}

}  // namespace
