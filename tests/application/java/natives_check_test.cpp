// The build's check of the jar against natives.tsv: the shipped pair agrees; a
// native missing from the table and a row missing from Java both fail it. The
// table's writer refuses a row whose C++ function is not in the file the row
// names, and a file that is not named after its one class.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// status is the exit code of the command, or -1 when it could not be started or did not exit
// normally.
struct Result {
  int status;
  std::string output;
};

// Reads the output to its end before pclose waits for the exit, so a command with much output
// cannot block on a full pipe.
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

// Runs the checker on the jar and the given table. Standard error is merged into the output, so a
// message is found whichever stream it went to. The quotes allow spaces in the paths.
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
  const std::string packRow = "Pack\tgetIntArray\t(I)[I\t0\tnatives/JPack.cpp\n";
  // The row must be in the table exactly as written, tabs included. Without this check, erase
  // below would be called with npos and throw.
  ASSERT_NE(table.find(packRow), std::string::npos);
  std::string withoutRow = table;
  withoutRow.erase(withoutRow.find(packRow), packRow.size());
  struct Case {
    const char* name;
    std::string table;
    int status;
    const char* says;
  } cases[] = {
      {"the shipped table", table, 0, "954"},
      {"a native of the jar not in the table", withoutRow, 1, "native not in the table: Pack getIntArray (I)[I 0"},
      {"a row without its native", table + "Pack\tgetIntArray\t(J)[I\t0\tnatives/JPack.cpp\n", 1,
       "row without its native in Java: Pack getIntArray (J)[I 0"},
      {"a row whose native is static in Java", table + "Pack\tgetIntArray\t(I)[I\t1\tnatives/JPack.cpp\n", 1,
       "row without its native in Java"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first eight characters of the name make the file name, such as "a native.tsv". Each file
    // is checked right after it is written, so two cases sharing a beginning would not disturb
    // each other.
    const Result r = check(write(std::string(c.name).substr(0, 8) + ".tsv", c.table));
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST(NativesCheck, EveryRowNeedsItsFunctionInTheFileItNames) {
  const auto dir = quorvel::test::freshDir("natives-gen");
  const std::string table = (dir / "natives.tsv").string(), out = (dir / "rows.cpp").string();
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  };
  // The names follow JNI's long form: two underscores, then the argument types. countItems__ takes
  // none, and getInt__I further down takes one int.
  const std::string pack = write("JPack.cpp", "jint Java_com_orvik_quorvel_Pack_countItems__(JNIEnv*, jobject);\n");
  const std::string guid = write("JGUID.cpp", "jint Java_com_orvik_quorvel_GUID_hashCode__(JNIEnv*, jobject);\n");
  // Writes the table anew and runs the generator on it. An empty source list stands for both
  // files, so a case names sources only when they matter. The table starts with a comment line,
  // which the generator has to skip.
  auto gen = [&](const std::string& rows, std::vector<std::string> sources = {}) {
    if (sources.empty()) sources = {pack, guid};
    std::ofstream(table) << "# rows\n" << rows;
    std::string command = std::string("'") + PYTHON_PROGRAM + "' '" + GEN_NATIVES + "' '" + table + "' '" + out + "'";
    for (const std::string& s : sources) command += " '" + s + "'";
    return runCommand(command + " 2>&1");
  };
  const std::string count = "Pack\tcountItems\t()I\t0\tJPack.cpp\n", hash = "GUID\thashCode\t()I\t0\tJGUID.cpp\n";
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::string> sources;
    const char* says;  // null: the table is written
  } cases[] = {
      {"every row in its file", count + hash, {}, nullptr},
      {"a row whose function its file lacks", count + hash + "Pack\tgetInt\t(I)I\t0\tJPack.cpp\n", {},
       "com/orvik/quorvel/Pack.getInt(I)I: not defined in JPack.cpp"},
      {"a row naming another file than its function's", count + "GUID\thashCode\t()I\t0\tJPack.cpp\n", {},
       "com/orvik/quorvel/GUID.hashCode()I: not defined in JPack.cpp (but in JGUID.cpp)"},
      {"a row whose file is not a source", count + hash, {pack},
       "com/orvik/quorvel/GUID.hashCode()I: its file JGUID.cpp is not one of the natives' sources"},
      {"a file not named after its class", "Pack\tcountItems\t()I\t0\tPack.cpp\n", {write("Pack.cpp", "jint Java_com_orvik_quorvel_Pack_countItems__(JNIEnv*, jobject);\n")},
       "its file Pack.cpp is not named after the class (JPack.cpp)"},
      {"a row without its file", "Pack\tcountItems\t()I\t0\n", {}, "4 fields, not 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = gen(c.rows, c.sources);
    if (!c.says) {
      EXPECT_EQ(r.status, 0) << r.output;
      continue;
    }
    // The refused cases ask only for a status other than 0; the message tells them apart.
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // Only the rows at fault are named.
  const Result one = gen(count + hash + "Pack\tgetInt\t(I)I\t0\tJPack.cpp\n");
  // Of the three rows only getInt lacks its function, so the names of the two good rows must not
  // turn up in the output.
  EXPECT_EQ(one.output.find("countItems"), std::string::npos) << one.output;
  EXPECT_EQ(one.output.find("hashCode"), std::string::npos) << one.output;
  // Two classes in one file: the file is named.
  write("JPack.cpp", "jint Java_com_orvik_quorvel_Pack_countItems__(JNIEnv*, jobject);\n"
                     "jint Java_com_orvik_quorvel_GUID_hashCode__(JNIEnv*, jobject);\n");
  // JPack.cpp was rewritten under the same path, so pack now leads to the new content with
  // functions of two classes. The rows alone would be satisfied, as both functions are in the file
  // they name.
  const Result two = gen(count + "GUID\thashCode\t()I\t0\tJPack.cpp\n", {pack});
  EXPECT_NE(two.status, 0);
  EXPECT_NE(two.output.find("JPack.cpp holds the natives of more than one class: GUID, Pack"), std::string::npos) << two.output;

  // Back to one class with two functions, so that the run succeeds and there is output to look at.
  write("JPack.cpp", "jint Java_com_orvik_quorvel_Pack_countItems__(JNIEnv*, jobject);\n"
                     "jint Java_com_orvik_quorvel_Pack_getInt__I(JNIEnv*, jobject, jint);\n");
  const Result both = gen(count + "Pack\tgetInt\t(I)I\t0\tJPack.cpp\n", {pack});
  // The files read below are of use only if this run wrote them, so the test ends here on a
  // failure.
  ASSERT_EQ(both.status, 0) << both.output;
  std::ifstream written(out);
  std::stringstream text;
  text << written.rdbuf();
  // Each row is registered through its counting trampoline.
  EXPECT_NE(text.str().find("counted_1(JNIEnv* env, jobject self, jint a0) { noteNativeCall(1); return "
                            "Java_com_orvik_quorvel_Pack_getInt__I(env, self, a0); }"),
            std::string::npos)
      << text.str();
  // The generator also leaves a listing next to the C++ file. Its first column is the row's index
  // from 0, the same number the trampoline passes on: getInt is the second row, hence counted_1
  // and noteNativeCall(1).
  std::ifstream listing((dir / "rows.txt").string());
  std::stringstream rows;
  rows << listing.rdbuf();
  EXPECT_EQ(rows.str(), "0\tcom/orvik/quorvel/Pack\tcountItems\t()I\n1\tcom/orvik/quorvel/Pack\tgetInt\t(I)I\n");
}

}  // namespace
