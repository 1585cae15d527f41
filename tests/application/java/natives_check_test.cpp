// The build's check of the jar against natives.tsv: the shipped pair agrees; a
// native missing from the table and a row missing from Java both fail it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/test_env.h"

namespace {

struct Result {
  int status;
  std::string output;
};

Result check(const std::string& table) {
  const std::string command = std::string("'") + JAVA_PROGRAM + "' -cp '" + NATIVES_CHECK_JAR + "' NativesCheck '" +
                              QUORVEL_JAR + "' '" + table + "' 2>&1";
  Result r{-1, ""};
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

TEST(NativesCheck, TheTableAndTheJarAgreeAndEitherSideMissingARowFails) {
  std::ifstream in(NATIVES_TABLE);
  std::stringstream all;
  all << in.rdbuf();
  const std::string table = all.str();
  const auto dir = quorvel::test::freshDir("natives-check");
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  };
  const std::string packRow = "Pack\tgetIntArray\t(I)[I\t0\n";
  ASSERT_NE(table.find(packRow), std::string::npos);
  std::string withoutRow = table;
  withoutRow.erase(withoutRow.find(packRow), packRow.size());
  struct Case {
    const char* name;
    std::string table;
    int status;
    const char* says;
  } cases[] = {
      {"the shipped table", table, 0, "952"},
      {"a native of the jar not in the table", withoutRow, 1, "native not in the table: Pack getIntArray (I)[I 0"},
      {"a row without its native", table + "Pack\tgetIntArray\t(J)[I\t0\n", 1, "row without its native in Java: Pack getIntArray (J)[I 0"},
      {"a row whose native is static in Java", table + "Pack\tgetIntArray\t(I)[I\t1\n", 1, "row without its native in Java"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = check(write(std::string(c.name).substr(0, 8) + ".tsv", c.table));
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
