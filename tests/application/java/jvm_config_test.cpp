// "JVMConfig.xml" read as a table of cases (namespaces, variables, versions,
// empty lists, repeated elements), the options in their order, and the search
// for a runtime in a made-up JVM folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "application/java/jvm_config.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Wraps the body in a root whose default namespace is kJavaConfigNamespace, so unprefixed elements
// in the body belong to it. The body goes in unescaped and must be well-formed by itself; the two
// namespace cases of the table write out their own root instead.
std::string doc(const std::string& body) {
  return std::string("<JVMConfig xmlns=\"") + kJavaConfigNamespace + "\">" + body + "</JVMConfig>";
}

// One row of the table. When ok is false the loop stops after the return value, so the fields
// after it are never compared. startClass has a default, so a row that expects no class can end at
// its options.
struct ConfigCase {
  const char* name;
  std::string xml;
  bool ok;
  std::string classPath;
  jint version;
  long ignore;
  std::vector<std::string> options;
  std::string startClass = "";
};

TEST(JavaVMConfig, ElementsAsTheTableSays) {
  const std::vector<ConfigCase> cases = {
      {"two paths after the args", doc("<Classpath><Path>a.jar</Path><Path>b.jar</Path></Classpath><Args><Arg>-Xmx64m</Arg></Args>"),
       true, "a.jar:b.jar", kJniVersion14, 1, {"-Xmx64m"}},
      {"paths accumulate over two lists", doc("<Classpath><Path>a</Path></Classpath><Classpath><Path>b</Path><Other>x</Other></Classpath>"),
       true, "a:b", kJniVersion14, 1, {}},
      {"other namespaces are skipped",
       "<JVMConfig xmlns=\"" + std::string(kJavaConfigNamespace) +
           "\" xmlns:o=\"urn:other\"><o:Classpath><o:Path>no.jar</o:Path></o:Classpath><Class>a/B</Class></JVMConfig>",
       true, "", kJniVersion14, 1, {}, "a/B"},
      {"elements without a namespace are skipped", "<JVMConfig><Class>a/B</Class></JVMConfig>", true, "", kJniVersion14, 1, {}},
      {"no child element", doc(""), false, "", 0, 0, {}},
      {"an empty Classpath", doc("<Classpath/>"), false, "", 0, 0, {}},
      {"a Classpath of text only", doc("<Classpath>a.jar</Classpath>"), false, "", 0, 0, {}},
      {"empty Args", doc("<Args></Args>"), false, "", 0, 0, {}},
      {"an empty Path and Arg", doc("<Classpath><Path/></Classpath><Args><Arg/></Args>"), true, "", kJniVersion14, 1, {""}},
      {"Version 1.1 asks for 1.2", doc("<Version>1.1</Version>"), true, "", kJniVersion12, 1, {}},
      {"Version 1.2", doc("<Version>1.2</Version>"), true, "", kJniVersion12, 1, {}},
      {"Version 1.3", doc("<Version>1.3</Version>"), true, "", kJniVersion12, 1, {}},
      {"Version 1.4 after 1.2", doc("<Version>1.2</Version><Version>1.4</Version>"), true, "", kJniVersion14, 1, {}},
      {"an unknown Version keeps the last", doc("<Version>1.2</Version><Version>1.5</Version>"), true, "", kJniVersion12, 1, {}},
      {"an empty Version keeps the default", doc("<Version/>"), true, "", kJniVersion14, 1, {}},
      {"IgnoreUnrecognizedArgs true", doc("<IgnoreUnrecognizedArgs>true</IgnoreUnrecognizedArgs>"), true, "", kJniVersion14, 1, {}},
      {"IgnoreUnrecognizedArgs TRUE is not true", doc("<IgnoreUnrecognizedArgs>TRUE</IgnoreUnrecognizedArgs>"), true, "",
       kJniVersion14, 0, {}},
      {"the later Class wins", doc("<Class>a/First</Class><Class>b/Second</Class>"), true, "", kJniVersion14, 1, {}, "b/Second"},
  };
  // A row that leaves out Version or IgnoreUnrecognizedArgs expects the defaults, kJniVersion14
  // and 1. Each row starts from fresh settings, so nothing read for one row can show up in the
  // next.
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CXmlNode> root = xmlReadConfigText(c.xml);
    // The refused rows are well-formed too: their refusal has to come from ReadJavaVMSettings and
    // not from the XML reader.
    ASSERT_TRUE(root);
    CJavaVMSettings s;
    // An ASSERT leaves the whole test, so the rows after the first wrong outcome are not run.
    ASSERT_EQ(ReadJavaVMSettings(*root, s), c.ok);
    if (!c.ok) continue;
    // Paths are joined with a colon, a.jar and b.jar giving "a.jar:b.jar". An empty Path adds
    // nothing, while an empty Arg does count as one empty option.
    EXPECT_EQ(s.classPath, c.classPath);
    EXPECT_EQ(s.version, c.version);
    EXPECT_EQ(s.ignoreUnrecognized, c.ignore);
    EXPECT_EQ(std::vector<std::string>(s.options.begin(), s.options.end()), c.options);
    EXPECT_EQ(s.startClass, c.startClass);
  }
}

TEST(JavaVMConfig, AFileThatIsNotXmlOrMissingSaysWhy) {
  const fs::path dir = quorvel::test::freshDir("jvmconfig");
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is read. Both elements are left open, which makes it malformed.
  std::ofstream(dir / "bad.xml") << "<JVMConfig><Class>";
  CJavaVMSettings s;
  std::string why;
  EXPECT_FALSE(readJavaVMConfig((dir / "bad.xml").string(), s, &why));
  EXPECT_NE(why.find("bad.xml"), std::string::npos) << why;
  EXPECT_FALSE(readJavaVMConfig((dir / "none.xml").string(), s, &why));
  EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
}

TEST(JavaVMConfig, VariablesAreReplacedEverywhereAndTheClassPathComesLast) {
  CJavaVMFolders folders{"/opt/q", "/home/u/data", "/home/u/data/logs", "de"};
  CJavaVMSettings s;
  // The second option names one variable twice, so replacing only the first occurrence would fail
  // here. A name that is not known stays in the text as written.
  s.options = {"-Dlogs=${LOGS_HOME}", "${APPLICATION_HOME}:${APPLICATION_HOME}", "-Dl=${APPLICATION_LANGUAGE}",
               "-Dm=${DEBUGGING_MODE}", "-Dd=${APPDATA_HOME}/x", "${UNKNOWN}"};
  // The class path is expanded like the options and then added as a -Djava.class.path option, the
  // seventh entry after the six above.
  s.classPath = "${APPLICATION_HOME}/quorvel.jar:b.jar";
  const std::vector<std::string> out = buildJavaVMOptions(s, folders);
  const std::vector<std::string> expected = {"-Dlogs=/home/u/data/logs", "/opt/q:/opt/q", "-Dl=de", "-Dm=Release",
                                             "-Dd=/home/u/data/x", "${UNKNOWN}", "-Djava.class.path=/opt/q/quorvel.jar:b.jar"};
  EXPECT_EQ(out, expected);
  // A value that holds the variable's own name ends all the same.
  CJavaVMFolders looping{"${APPLICATION_HOME}/a", "", "", "en"};
  // The search has to go on behind the inserted text. Scanning the inserted value again would find
  // the same name each time and never end.
  EXPECT_EQ(replaceJavaVMVariables("${APPLICATION_HOME}-${APPLICATION_HOME}", looping),
            "${APPLICATION_HOME}/a-${APPLICATION_HOME}/a");
}

// Makes a folder that looks like an installed kit: a release file with the quoted JAVA_VERSION
// and, if asked for, the library. The library is plain text, so a search passes only if it goes by
// the file being there and does not load it.
void makeKit(const fs::path& folder, const std::string& version, bool withLibrary) {
  fs::create_directories(folder / "lib/server");
  std::ofstream(folder / "release") << "IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"" << version << "\"\n";
  if (withLibrary) std::ofstream(folder / "lib/server/libjvm.so") << "not a library";
}

TEST(JavaRuntimeSearch, TheProgramsRuntimeThenJavaHomeThenTheNewestKitOf17OrLater) {
  const fs::path jvm = quorvel::test::freshDir("jvm-folder");
  makeKit(jvm / "kit-11", "11.0.2", true);
  makeKit(jvm / "kit-1.8", "1.8.0_292", true);
  makeKit(jvm / "kit-16", "16.0.1", true);
  // The highest version of all, but without a library: it must not be chosen in any of the
  // searches below.
  makeKit(jvm / "kit-21-nolib", "21.0.1", false);
  // A JAVA_HOME inherited from the caller's environment would add an entry to the expected lists.
  unsetenv("JAVA_HOME");
  EXPECT_EQ(defaultJavaRuntimePaths("/opt/q", jvm.string()), std::vector<std::string>{"/opt/q/jre/lib/server/libjvm.so"})
      << "16 is one version short";
  makeKit(jvm / "kit-17", "17.0.15", true);
  EXPECT_EQ(defaultJavaRuntimePaths("/opt/q", jvm.string()),
            (std::vector<std::string>{"/opt/q/jre/lib/server/libjvm.so", (jvm / "kit-17/lib/server/libjvm.so").string()}))
      << "17 is the first version taken";
  makeKit(jvm / "kit-19", "19.0.1", true);
  // JAVA_HOME is taken whatever its version, here 11, and stands before the kit found by the
  // search. Of the kits in the folder only the newest is given, so kit-17 drops out once kit-19 is
  // there.
  setenv("JAVA_HOME", (jvm / "kit-11").c_str(), 1);
  EXPECT_EQ(defaultJavaRuntimePaths("/opt/q", jvm.string()),
            (std::vector<std::string>{"/opt/q/jre/lib/server/libjvm.so", (jvm / "kit-11/lib/server/libjvm.so").string(),
                                      (jvm / "kit-19/lib/server/libjvm.so").string()}));
  // Old version strings start with "1.", so 1.8.0_292 counts as 8 and not as 1. A folder that does
  // not exist gives 0.
  EXPECT_EQ(javaKitVersion((jvm / "kit-1.8").string()), 8);
  EXPECT_EQ(javaKitVersion((jvm / "none").string()), 0);

  // The dialog's list: $JAVA_HOME first, then every kit with a library, each file once.
  fs::create_directory_symlink(jvm / "kit-17", jvm / "kit-17-link");
  // Unlike the default search, this list has no lowest version: 1.8 and 16 are in it. kit-11 is
  // already there as JAVA_HOME, kit-17-link leads to the library of kit-17, and kit-21-nolib has
  // none.
  const std::vector<CJavaRuntimeChoice> choices = listJavaRuntimes(jvm.string());
  std::vector<std::string> labels;
  for (const auto& c : choices) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"JAVA_HOME", "kit-1.8", "kit-16", "kit-17", "kit-19"}));
  // The environment belongs to the whole process, so the variable is taken out again for the tests
  // that run after this one.
  unsetenv("JAVA_HOME");
}

// A VM is started only for something to run: each case differs from the
// shipped configuration (which has nothing) in one way.
TEST(JavaVMConfig, PlugInsAreInstalledByAStartClassAClassPathOrAJarInTheFolder) {
  const fs::path data = quorvel::test::freshDir("jvm-plugins");
  CJavaVMFolders folders;
  // Both folders end in a slash because the shipped values put the file name straight after the
  // variable: "${APPLICATION_HOME}quorvel.jar" becomes /opt/quorvel/quorvel.jar.
  folders.programHome = "/opt/quorvel/";
  folders.appDataHome = data.string() + "/";
  const auto shipped = [] {
    CJavaVMSettings s;
    s.startClass = kJavaShippedStartClass;
    s.classPath = "${APPLICATION_HOME}quorvel.jar";
    s.options = {"-Xrs", std::string(kJavaPlugInFolderProperty) + "${APPDATA_HOME}plugins"};
    return s;
  };
  EXPECT_FALSE(javaPlugInsInstalled(shipped(), folders)) << "no plug-ins folder";
  fs::create_directories(data / "plugins");
  std::ofstream(data / "plugins/readme.txt") << "not a plug-in";
  // A directory, so a check of the name's ending alone would wrongly count it as a plug-in.
  fs::create_directories(data / "plugins/folder.jar");
  EXPECT_FALSE(javaPlugInsInstalled(shipped(), folders)) << "a text file and a folder named .jar";

  CJavaVMSettings other = shipped();
  other.startClass = "com/example/Start";
  EXPECT_TRUE(javaPlugInsInstalled(other, folders));
  CJavaVMSettings more = shipped();
  more.classPath += ":/opt/extra/tools.jar";
  EXPECT_TRUE(javaPlugInsInstalled(more, folders));
  // Two bytes are no complete archive, so the name and its being a regular file decide, not the
  // content. The settings are the shipped ones again; only the folder has changed.
  std::ofstream(data / "plugins/echo.jar") << "PK";
  EXPECT_TRUE(javaPlugInsInstalled(shipped(), folders));
}

}  // namespace
