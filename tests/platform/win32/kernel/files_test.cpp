#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "tests/platform/win32/kernel/kernel_test_util.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, const std::string& text = "") { std::ofstream(p, std::ios::binary) << text; }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> findAll(const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.insert(data.cFileName);
  while (FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return names;
}

}  // namespace

TEST(Files, FindMatchesWildcards) {
  auto dir = quorvel::test::freshDir("find");
  touch(dir / "a.txt", "12345");
  touch(dir / "b.txt");
  touch(dir / "ab.dat");
  touch(dir / "README");
  fs::create_directory(dir / "sub");
  const std::string d = dir.string();
  using Set = std::set<std::string>;
  EXPECT_EQ(findAll(d + "/*.txt"), (Set{"a.txt", "b.txt"}));
  EXPECT_EQ(findAll(d + "\\?.txt"), (Set{"a.txt", "b.txt"}));
  EXPECT_EQ(findAll(d + "/a*"), (Set{"a.txt", "ab.dat"}));
  EXPECT_EQ(findAll(d + "/*.*"), (Set{".", "..", "a.txt", "b.txt", "ab.dat", "README", "sub"}));
  EXPECT_EQ(findAll(d + "/README"), (Set{"README"}));
  EXPECT_EQ(findAll(d + "/*E*"), (Set{"README"}));
  EXPECT_EQ(findAll(d + "/readme"), (Set{})) << "names compare as the file system does";

  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((d + "/a.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  FindClose(h);
  h = FindFirstFileA((d + "/sub").c_str(), &data);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);

  EXPECT_EQ(FindFirstFileA((d + "/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA((d + "/nofolder/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x40000001)));
}

TEST(Files, AttributesAndReadOnlyFiles) {
  auto dir = quorvel::test::freshDir("attributes");
  const std::string file = (dir / "f").string();
  touch(file);
  EXPECT_EQ(GetFileAttributesA(dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA((dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA((dir / "no/missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_FALSE(DeleteFileA(file.c_str())) << "Windows keeps read-only files";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileA(file.c_str()));
  EXPECT_FALSE(DeleteFileA(file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(dir.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Files, FoldersMoveAndCopy) {
  auto dir = quorvel::test::freshDir("move");
  const std::string d = dir.string();
  EXPECT_TRUE(CreateDirectoryA((d + "\\made").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA((d + "/made").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA((d + "/no/made").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  touch(dir / "made" / "inside");
  EXPECT_FALSE(RemoveDirectoryA((d + "/made").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);

  touch(dir / "one", "first");
  touch(dir / "two", "second");
  EXPECT_FALSE(MoveFileA((d + "/one").c_str(), (d + "/two").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(slurp(dir / "two"), "second") << "never replaced";
  EXPECT_TRUE(MoveFileA((d + "/one").c_str(), (d + "/made/one").c_str()));
  EXPECT_EQ(slurp(dir / "made" / "one"), "first");
  EXPECT_FALSE(MoveFileA((d + "/one").c_str(), (d + "/three").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(CopyFileA((d + "/two").c_str(), (d + "/made/one").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(slurp(dir / "made" / "one"), "first");
  EXPECT_TRUE(CopyFileA((d + "/two").c_str(), (d + "/made/one").c_str(), FALSE));
  EXPECT_EQ(slurp(dir / "made" / "one"), "second");
  EXPECT_FALSE(CopyFileA((d + "/two").c_str(), (d + "/two").c_str(), FALSE));
  EXPECT_EQ(slurp(dir / "two"), "second") << "copying a file onto itself must not empty it";
  EXPECT_FALSE(CopyFileA((d + "/missing").c_str(), (d + "/x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  fs::remove(dir / "made" / "inside");
  fs::remove(dir / "made" / "one");
  EXPECT_TRUE(RemoveDirectoryA((d + "/made").c_str()));

  const std::u16string wide = (dir / "wide").u16string();
  EXPECT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(dir / "wide"));
  const char16_t lone[] = {u'x', 0xD800, 0};
  EXPECT_FALSE(DeleteFileW(lone));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(Files, TempPathAndTempFileNames) {
  char path[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, path);
  EXPECT_EQ(std::string(path), (quorvel::test::testRoot() / "tmp").string() + "/");
  EXPECT_EQ(n, std::strlen(path));
  EXPECT_EQ(GetTempPathA(3, path), n + 1) << "too small: the size needed";

  auto dir = quorvel::test::freshDir("temp");
  char a[MAX_PATH], b[MAX_PATH];
  UINT ua = GetTempFileNameA(dir.c_str(), "DVQX", 0, a);
  UINT ub = GetTempFileNameA(dir.c_str(), "DVQX", 0, b);
  ASSERT_NE(ua, 0u);
  ASSERT_NE(ub, 0u);
  EXPECT_NE(std::string(a), std::string(b));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "DVQ");
  EXPECT_EQ(fs::path(a).extension(), ".TMP");
  EXPECT_EQ(GetTempFileNameA(dir.c_str(), "X", 0x1A2B, a), 0x1A2Bu);
  EXPECT_EQ(std::string(a), (dir / "X1A2B.TMP").string());
  EXPECT_FALSE(fs::exists(a)) << "a given number only forms the name";
  EXPECT_EQ(GetTempFileNameA((dir / "none").c_str(), "X", 0, a), 0u);
  EXPECT_EQ(GetTempFileNameA(nullptr, "X", 0, a), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Files, HandlesReadWriteSeek) {
  auto dir = quorvel::test::freshDir("handles");
  const std::string file = (dir / "data").string();
  HANDLE h = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr)) << "at the end: TRUE with nothing read";
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 6u);
  EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(ReadFile(h, buf, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
  } cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS},     {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},  {OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS},   {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {OPEN_ALWAYS, false, true, ERROR_SUCCESS},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS},      {0, true, false, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    const std::string name = (dir / "case").string();
    fs::remove(name);
    if (c.exists) touch(name, "old");
    HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.exists;
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  EXPECT_EQ(CreateFileA((dir / "no" / "x").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  const std::u16string wide = (dir / "wide").u16string();
  HANDLE w = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(w, buf, 1, &done, nullptr)) << "opened for writing only";
  CloseHandle(w);
}
