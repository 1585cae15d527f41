// File specs, files, listing, patterns and the file chooser's decisions.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/orvik/widgets/wdg_file_chooser.h"
#include "tests/support/test_env.h"

namespace {

// Checks path specs, file reads and writes, folder operations, name patterns and the chooser
// against a real folder on disk. The fixture takes a folder named after the running test, fills it
// with one subfolder and four small files, and keeps it both as a filesystem path and as a spec.
// The tests act through specs and the chooser, then compare with paths or specs built from that
// root. The file names matter to the later expectations: "b.TIF" and "a.tif" show that case is
// ignored, and ".hidden" has to stay out of the listings.
struct FilesTest : ::testing::Test {
  void SetUp() override {
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "sub");
    for (const char* n : {"b.TIF", "a.tif", "c.txt", ".hidden"}) std::ofstream(dir / n) << "data";
    root = CP_FileSpec(dir.string());
  }
  std::filesystem::path dir;
  CP_FileSpec root;
};

TEST_F(FilesTest, SpecsFilesAndTheFileSystem) {
  CP_FileSpec spec;
  // The path goes in as "sub/../a.tif" and comes out as "a.tif" directly under the root, so the
  // parent below compares equal to root.
  spec.WrapSpec(CXString::fromUTF8((dir / "sub" / ".." / "a.tif").string()));
  EXPECT_EQ(spec.Path(), (dir / "a.tif").string());
  EXPECT_EQ(spec.GetFileName(), CXString("a.tif"));
  EXPECT_EQ(spec.GetExtension(), CXString("tif"));
  EXPECT_EQ(spec.GetParent(), root);
  EXPECT_TRUE(spec.Exists());
  EXPECT_FALSE(spec.IsDirectory());

  CP_File file(root.Child("new.bin"));
  file.WriteAll({9, 8, 7});
  EXPECT_EQ(file.ReadAll(), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(file.GetSize(), 3);
  // Once the write is done no ".part" neighbour may be left beside the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "new.bin.part"));
  EXPECT_TRUE(CP_FileSystem::CopyFile(file.GetSpec(), root.Child("copy.bin")));
  EXPECT_FALSE(CP_FileSystem::CopyFile(file.GetSpec(), root.Child("copy.bin")));  // no overwrite unless asked
  EXPECT_TRUE(CP_FileSystem::CopyFile(file.GetSpec(), root.Child("copy.bin"), true));
  file.Delete();
  file.Delete();  // already gone: no error
  EXPECT_EQ(file.GetSize(), -1);
  EXPECT_THROW(file.ReadAll(), CP_FileError);
  // Neither "x" nor "y" exists yet, so one call has to make both levels.
  EXPECT_TRUE(CP_FileSystem::CreateDirectoryA(root.Child("x").Child("y")));
  EXPECT_FALSE(CP_FileSystem::RemoveDirectoryA(root.Child("x")));  // not empty
  EXPECT_TRUE(CP_FileSystem::RemoveDirectoryA(root.Child("x").Child("y")));
  EXPECT_FALSE(CP_FileSystem::DeleteFileA(root.Child("sub")));  // a folder is not a file
  const CP_FileSpec temp = CP_FileSystem::GetTempFolder_DeleteMe();
  EXPECT_TRUE(temp.IsDirectory());
  EXPECT_TRUE(CP_FileSystem::RemoveDirectoryA(temp));
}

TEST_F(FilesTest, PatternsAndFilters) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {{"a.TIF", "*.tif", true},     {"a.tif", "*.jpg;*.tif", true}, {"a.tiff", "*.tif", false},
               {"report1.txt", "report?.txt", true}, {"x", "", true},       {".hidden", "*", false}};
  for (const Case& c : cases)
    EXPECT_EQ(cpMatchesFilePattern(c.name, cpSplitFilePatterns(c.patterns)), c.match) << c.name << " " << c.patterns;
  // "Dangling" has no pattern after it and is dropped, leaving two filters. The space before
  // "*.jpg" does not spoil the split, and "*.*" becomes an empty pattern list, which matches like
  // the empty pattern in the table above.
  const auto filters = cpParseFileFilters("Images|*.tif; *.jpg|All|*.*|Dangling");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].patterns.size(), 2u);
  EXPECT_TRUE(filters[1].patterns.empty());
}

TEST_F(FilesTest, ChooserListsWalksAndChecksNames) {
  CP_FileChooser chooser;
  ASSERT_TRUE(chooser.SetFolder(root));
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : chooser.Entries()) out.push_back(e.name.getUTF8());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"sub", "a.tif", "b.TIF", "c.txt"}));
  chooser.SetFilters(cpParseFileFilters("Text|*.txt|Images|*.tif"));
  EXPECT_EQ(names(), (std::vector<std::string>{"sub", "c.txt"}));
  chooser.SetFilterIndex(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"sub", "a.tif", "b.TIF"}));
  // "sub" stays in the list, because filters and patterns apply to files and not to folders.
  chooser.SetPattern("b*");
  EXPECT_EQ(names(), (std::vector<std::string>{"sub", "b.TIF"}));
  CP_FileSpec chosen;
  EXPECT_EQ(chooser.Open(1, &chosen), CP_FileChooser::kChoseFile);
  EXPECT_EQ(chosen, root.Child("b.TIF"));
  EXPECT_EQ(chooser.Open(0), CP_FileChooser::kOpenedFolder);
  EXPECT_EQ(chooser.GetFolder(), root.Child("sub"));
  // "sub" is empty, so there is no entry 5; the chooser stays in it, and Up then leads back to the
  // root.
  EXPECT_EQ(chooser.Open(5), CP_FileChooser::kOpenFailed);
  EXPECT_TRUE(chooser.Up());
  EXPECT_EQ(chooser.GetFolder(), root);
  EXPECT_FALSE(chooser.SetFolder(root.Child("missing")));
  EXPECT_EQ(chooser.GetFolder(), root);

  CP_FileSpec out;
  EXPECT_TRUE(chooser.MakeSaveSpec("report", "txt", out));
  EXPECT_EQ(out, root.Child("report.txt"));
  // The default extension is added just where the name has none: "report" becomes "report.txt",
  // while "photo.jpg" is kept.
  EXPECT_TRUE(chooser.MakeSaveSpec("photo.jpg", "txt", out));
  EXPECT_EQ(out, root.Child("photo.jpg"));
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) EXPECT_FALSE(chooser.MakeSaveSpec(bad, "", out)) << bad;
}

}  // namespace
