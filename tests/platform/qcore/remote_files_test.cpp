// A server's files as its chooser lists them: the asset folders by label,
// then their entries, folders first; a path that names no folder, steps
// out with "..", or follows a link out of its folder is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/qcore/remote_files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

TEST(RemoteFiles, ListsTheAssetFoldersAndRefusesPathsThatLeaveThem) {
  const fs::path dir = quorvel::test::freshDir("remote-files");
  fs::create_directories(dir / "photos/2024");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "photos/b.jpg") << "12345";
  std::ofstream(dir / "photos/2024/a.jpg") << "1";
  std::ofstream(dir / "outside/secret.txt") << "no";
  fs::create_directory_symlink(dir / "outside", dir / "photos/away");
  fs::create_directory_symlink(dir / "photos/2024", dir / "photos/inner");
  IRemoteFileManager* files = nullptr;
  ASSERT_TRUE(newFolderFileManager({{"Photos", (dir / "photos").string()}, {"Gone", (dir / "gone").string()}}, &files));

  std::vector<RemoteFileEntry> list;
  ASSERT_TRUE(files->list("", &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Photos");
  EXPECT_TRUE(list[0].isFolder);
  ASSERT_TRUE(files->list("Photos", &list));
  std::vector<std::string> names;
  for (const RemoteFileEntry& e : list) names.push_back(e.name + (e.isFolder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"2024/", "away/", "inner/", "b.jpg"}));
  EXPECT_EQ(list[3].size, 5u);
  EXPECT_TRUE(files->list("Photos/inner", &list)) << "a link that stays inside opens";
  EXPECT_TRUE(files->isFile("Photos/2024/a.jpg"));
  EXPECT_FALSE(files->isFile("Photos/2024"));

  const struct {
    const char* path;
    qcore::Error error;
  } refused[] = {
      {"Nope", qcore::Error::NotFound},
      {"Gone", qcore::Error::NotFound},
      {"Photos/..", qcore::Error::InvalidArgument},
      {"Photos/2024/../../outside", qcore::Error::InvalidArgument},
      {"Photos/./2024", qcore::Error::InvalidArgument},
      {"Photos/away", qcore::Error::AccessDenied},
      {"Photos/b.jpg", qcore::Error::NotFound},  // a file is no folder to list
  };
  for (const auto& r : refused) {
    const qcore::Status st = files->list(r.path, &list);
    EXPECT_EQ(st.code(), r.error) << r.path << ": " << st.message();
  }
  EXPECT_FALSE(files->isFile("Photos/away/secret.txt"));
  files->Release();
}

}  // namespace
