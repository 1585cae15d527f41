// Query files and the turning of kept condition rows into query language.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "application/find/find_text.h"
#include "application/find/query_store.h"
#include "platform/orvik/strings_file.h"
#include "tests/support/test_env.h"

namespace {

class QueryStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ursAddStringsFolder(CLIENT_RESOURCES); }
};

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(QueryStoreTest, AQueryFileIsWrittenWholeAndReadWithItsKind) {
  const std::filesystem::path dir = quorvel::test::freshDir("query_store_files");
  const std::string path = (dir / "big ones.cqe").string();
  ASSERT_TRUE(writeQueryFile(path, "(Count > 5)"));
  std::string text, name;
  bool complex = false;
  ASSERT_TRUE(readQueryFile(path, &text, &complex, &name));
  EXPECT_EQ(text, "(Count > 5)");
  EXPECT_TRUE(complex);
  EXPECT_EQ(name, "big ones.cqe");
  ASSERT_TRUE(writeQueryFile(path, "\tName\tcontains\tx\rand\tCount\tis\t5"));
  ASSERT_TRUE(readQueryFile(path, &text, &complex, nullptr));
  EXPECT_FALSE(complex);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(QueryStoreTest, AWriteThatCannotTakeTheNameLeavesNoTemporaryFileBehind) {
  const std::filesystem::path dir = quorvel::test::freshDir("query_store_taken");
  // A folder of that name, with something in it, cannot be replaced by a file.
  std::filesystem::create_directories(dir / "taken.cqe");
  { std::ofstream(dir / "taken.cqe" / "inside") << "kept"; }
  const qcore::Status st = writeQueryFile((dir / "taken.cqe").string(), "(Count > 6)");
  EXPECT_FALSE(st);
  EXPECT_NE(st.message().find("taken.cqe"), std::string::npos) << st.message();
  EXPECT_EQ(contents(dir / "taken.cqe" / "inside"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// The write fails midway, as a full disk fails it: a file size limit below
// the new text (it holds for root too; the signal it raises is ignored, so
// the write gets EFBIG). And, where the user is not root, a folder that takes
// no new file. Either way the old file stays as it was, with nothing beside it.
TEST_F(QueryStoreTest, AFailedWriteKeepsTheOldFile) {
  const std::filesystem::path dir = quorvel::test::freshDir("query_store_kept");
  const std::string path = (dir / "kept.cqe").string();
  ASSERT_TRUE(writeQueryFile(path, "(Count > 5)"));
  const std::string longer = "(Count > 6) or (Count < 2)";
  {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 8;  // the old text is 11 bytes, the new one 26
    void (*signalBefore)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const qcore::Status st = writeQueryFile(path, longer);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signalBefore);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("kept.cqe"), std::string::npos) << st.message();
    EXPECT_EQ(contents(path), "(Count > 5)");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left";
  }
  if (::geteuid() != 0) {
    ::chmod(dir.c_str(), 0500);
    const qcore::Status st = writeQueryFile(path, longer);
    ::chmod(dir.c_str(), 0700);
    EXPECT_FALSE(st);
    EXPECT_EQ(contents(path), "(Count > 5)");
  }
  // With room again the new text is written.
  ASSERT_TRUE(writeQueryFile(path, longer));
  EXPECT_EQ(contents(path), longer);
}

TEST_F(QueryStoreTest, QueryFilesAreReadUpToTheirLimitAndNotBeyond) {
  const std::filesystem::path dir = quorvel::test::freshDir("query_store_limit");
  const std::string atLimit = (dir / "at.cqe").string(), over = (dir / "over.cqe").string();
  { std::ofstream(atLimit, std::ios::binary) << std::string(kMaxQueryFileBytes, 'a'); }
  { std::ofstream(over, std::ios::binary) << std::string(kMaxQueryFileBytes + 1, 'a'); }
  std::string text;
  bool complex = false;
  EXPECT_TRUE(readQueryFile(atLimit, &text, &complex, nullptr));
  EXPECT_EQ(text.size(), kMaxQueryFileBytes);
  EXPECT_FALSE(readQueryFile(over, &text, &complex, nullptr));
  EXPECT_FALSE(readQueryFile((dir / "missing.cqe").string(), &text, &complex, nullptr));
  { std::ofstream(dir / "binary.cqe", std::ios::binary) << std::string("a\0b", 3); }
  EXPECT_FALSE(readQueryFile((dir / "binary.cqe").string(), &text, &complex, nullptr));
}

TEST_F(QueryStoreTest, StoredRowsBecomeQueryLanguage) {
  const struct {
    std::string kept;
    std::string language;
  } cases[] = {
      {"(Count > 5)", "(Count > 5)"},
      {"\tName\tcontains\tset 1", "(Name ? \"set 1\")"},
      {"\tName\tcontains\tx\rand\tCount\tis at least\t5\ror\tNote\thas no value\t",
       "(Name ? x) && (Count >= 5) || (Note !*)"},
      {"\tTaken\tis before\t2024-01-02\r\nor\tTaken\tis after\t2024-01-02 10:00:00",
       "(Taken < 2024-01-02) || (Taken > \"2024-01-02 10:00:00\")"},
      {"\tNa\\tme\tis\ta \\\\ \"b\"", "(\"Na\tme\" == \"a \\\\ \\\"b\\\"\")"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(keptQueryToQueryLanguage(c.kept, &out)) << c.kept;
    EXPECT_EQ(out, c.language);
  }
  std::string out;
  const qcore::Status st = keptQueryToQueryLanguage("\tName\tis\tx\rbut\tName\tis\ty", &out);
  EXPECT_FALSE(st);
  EXPECT_NE(st.message().find("row 2"), std::string::npos) << st.message();
  EXPECT_FALSE(keptQueryToQueryLanguage("\tName\tis\tx\rand\tName", &out));
}

}  // namespace
