// The build's check of the jar against natives.tsv: the shipped pair agrees; a
// native missing from the table and a row missing from Java both fail it. The
// table's writer refuses a row whose C++ function no source spells.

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

Result runCommand(const std::string& command) {
  Result r{-1, ""};
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

Result check(const std::string& table) {
  return runCommand(std::string("'") + JAVA_PROGRAM + "' -cp '" + NATIVES_CHECK_JAR + "' NativesCheck '" + QUORVEL_JAR +
                    "' '" + table + "' 2>&1");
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

TEST(NativesCheck, EveryRowOfTheTableNeedsItsFunction) {
  const auto dir = quorvel::test::freshDir("natives-gen");
  const std::string table = (dir / "natives.tsv").string(), source = (dir / "natives.cpp").string(),
                    out = (dir / "rows.cpp").string();
  std::ofstream(table) << "# two rows\nPack\tcountItems\t()I\t0\nPack\tgetInt\t(I)I\t0\n";
  const std::string gen = std::string("'") + PYTHON_PROGRAM + "' '" + GEN_NATIVES + "' '" + table + "' '" + out + "' '" +
                          source + "' 2>&1";
  std::ofstream(source) << "jint Java_com_orvik_quorvel_Pack_countItems__(JNIEnv*, jobject);\n";
  const Result one = runCommand(gen);
  EXPECT_NE(one.status, 0) << one.output;
  EXPECT_NE(one.output.find("com/orvik/quorvel/Pack.getInt(I)I"), std::string::npos) << one.output;
  EXPECT_EQ(one.output.find("countItems"), std::string::npos) << "only the row without its function: " << one.output;

  std::ofstream(source, std::ios::app) << "jint Java_com_orvik_quorvel_Pack_getInt__I(JNIEnv*, jobject, jint);\n";
  const Result both = runCommand(gen);
  ASSERT_EQ(both.status, 0) << both.output;
  std::ifstream written(out);
  std::stringstream text;
  text << written.rdbuf();
  // Each row is registered through its counting trampoline.
  EXPECT_NE(text.str().find("counted_1(JNIEnv* env, jobject self, jint a0) { noteNativeCall(1); return "
                            "Java_com_orvik_quorvel_Pack_getInt__I(env, self, a0); }"),
            std::string::npos)
      << text.str();
  std::ifstream listing((dir / "rows.txt").string());
  std::stringstream rows;
  rows << listing.rdbuf();
  EXPECT_EQ(rows.str(), "0\tcom/orvik/quorvel/Pack\tcountItems\t()I\n1\tcom/orvik/quorvel/Pack\tgetInt\t(I)I\n");
}

}  // namespace
