/*
 * Builds small source trees on disk, runs copyConfigurationTree on them, and checks the returned
 * count against the files that arrive. Together the tests fix which names are copied at each
 * level, that existing destination files are kept, and that a missing source gives zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "application/shell/user_folders.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Parent folders come first because ofstream does not create them. An existing file is truncated,
// which lets a later call replace a copied file.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing copy fails the comparison.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ConfigurationCopy, TakesLog4jAtTheTopAndXmlBelow) {
  const fs::path src = quorvel::test::freshDir("conf-src");
  const fs::path dst = quorvel::test::freshDir("conf-dst") / "conf";
  write(src / "log4j.xml", "<log/>");
  write(src / "other.xml", "<no/>");
  write(src / "notes.txt", "no");
  write(src / "java" / "plugins.xml", "<p/>");
  write(src / "java" / "readme.txt", "no");
  write(src / "java" / "deep" / "more.xml", "<m/>");
  write(src / "java" / "deep" / "log4j.xml.bak", "no");
  fs::create_directories(src / "empty");

  // The 3 are log4j.xml, java/plugins.xml and java/deep/more.xml. The folder "empty" is created
  // too but adds nothing to the count.
  EXPECT_EQ(copyConfigurationTree(src.string(), dst.string()), 3);
  EXPECT_EQ(read(dst / "log4j.xml"), "<log/>");
  EXPECT_EQ(read(dst / "java" / "plugins.xml"), "<p/>");
  EXPECT_EQ(read(dst / "java" / "deep" / "more.xml"), "<m/>");
  EXPECT_TRUE(fs::is_directory(dst / "empty"));
  for (const char* missing : {"other.xml", "notes.txt", "java/readme.txt", "java/deep/log4j.xml.bak"})
    EXPECT_FALSE(fs::exists(dst / missing)) << missing;
}

TEST(ConfigurationCopy, ASecondStartKeepsTheUsersFiles) {
  const fs::path src = quorvel::test::freshDir("conf-src2");
  const fs::path dst = quorvel::test::freshDir("conf-dst2");
  write(src / "log4j.xml", "<shipped/>");
  write(src / "java" / "plugins.xml", "<shipped/>");
  ASSERT_EQ(copyConfigurationTree(src.string(), dst.string()), 2);
  // Source and destination now differ, so an overwrite would bring back the shipped text.
  write(dst / "log4j.xml", "<edited by the user/>");
  write(src / "java" / "new.xml", "<new/>");

  EXPECT_EQ(copyConfigurationTree(src.string(), dst.string()), 1);  // only the new file
  EXPECT_EQ(read(dst / "log4j.xml"), "<edited by the user/>");
  EXPECT_EQ(read(dst / "java" / "plugins.xml"), "<shipped/>");
  EXPECT_EQ(read(dst / "java" / "new.xml"), "<new/>");
}

TEST(ConfigurationCopy, AMissingSourceCopiesNothing) {
  const fs::path dst = quorvel::test::freshDir("conf-dst3") / "conf";
  EXPECT_EQ(copyConfigurationTree((quorvel::test::testRoot() / "no such folder").string(), dst.string()), 0);
}

}  // namespace
