// The preferences folder: created in the application-data folder, or named by prefspath.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_env.h"
#include "viewer/app/prefs_folder.h"

namespace fs = std::filesystem;

namespace {

// An empty path means the lookup failed. The unit-by-unit narrowing is exact for ASCII paths only.
fs::path located() {
  std::u16string path;
  if (!prefLocateFolder(&path)) return {};
  return fs::path(std::string(path.begin(), path.end()));
}

}  // namespace

TEST(PrefsFolder, CreatedInTheApplicationDataFolderAndRedirected) {
  const fs::path own = located();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.string().back(), '/');
  // The trailing slash makes the last component empty: the parent of "x/TAVRO/" is "x/TAVRO",
  // whose filename is compared.
  EXPECT_EQ(own.parent_path().filename(), "TAVRO");
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_EQ(own.string().rfind(quorvel::test::testRoot().string(), 0), 0u);  // below the private XDG folders

  const fs::path elsewhere = quorvel::test::freshDir("shared-prefs");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next lookup; the CR LF must not end up in the path.
  std::ofstream(own / "prefspath.txt") << elsewhere.string() << "\r\n";
  EXPECT_EQ(located(), fs::path(elsewhere.string() + "/"));

  // Reopening truncates the earlier redirection. A named folder that does not exist falls back to
  // the own one.
  std::ofstream(own / "prefspath.txt") << (elsewhere / "missing").string() << "\n";
  EXPECT_EQ(located(), own);
  fs::remove(own / "prefspath.txt");
}
