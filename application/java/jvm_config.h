#pragma once
// The settings of the Java VM: what "JVMConfig.xml" says, the options with
// their variables filled in, and where the Java runtime library is looked for.
//
// "JVMConfig.xml" lies in the java folder of the user's configuration folder
// (seeded from the program's). Only child elements of the document element in
// the namespace kJavaConfigNamespace count:
//   Classpath/Path*  class path entries, joined with ":"
//   Args/Arg*        one VM option each
//   IgnoreUnrecognizedArgs  "true" gives 1, any other text 0 (1 without it)
//   Version          "1.1", "1.2" and "1.3" give JNI 1.2, "1.4" JNI 1.4;
//                    other texts keep the version (JNI 1.4 at first)
//   JVMPath          the runtime library
//   Class, StartMethod, StopMethod  the start class (slash form) and its
//                    static ()V methods
// Class path entries and options accumulate; the others take the last element.

#include <jni.h>

#include <list>
#include <string>
#include <vector>

#include "platform/orvik/xml_config.h"

inline constexpr const char* kJavaConfigNamespace = "http://www.orvik.com/ns/ServerConfig/1.0";
inline constexpr const char* kJavaConfigFile = "JVMConfig.xml";
inline constexpr const char* kJavaVMPathPreference = "com.orvik.quorvel.application.javavm.path";
inline constexpr jint kJniVersion14 = 0x10004;
inline constexpr jint kJniVersion12 = 0x10002;

struct CJavaVMSettings {
  jint version = kJniVersion14;
  long ignoreUnrecognized = 1;
  std::list<std::string> options;
  std::string classPath;
  std::string startClass;
  std::string startMethod;
  std::string stopMethod;
  std::string runtimePath;  // empty: not configured
};

// The values of the option variables.
struct CJavaVMFolders {
  std::string programHome;  // the program's folder
  std::string appDataHome;  // the user's application-data folder
  std::string logsHome;     // the framework's logs folder
  std::string language;     // user-interface language code, at most 10 characters
};

// Reads the settings from the document element; false when it has no child
// element, a Classpath or Args element has none, or the file is not ours.
bool ReadJavaVMSettings(const CXmlNode& root, CJavaVMSettings& settings);
// Reads the file; false (with the reason in *why) when it cannot be read or
// its settings fail.
bool readJavaVMConfig(const std::string& path, CJavaVMSettings& settings, std::string* why);
// Every occurrence of every variable, in the documented order.
std::string replaceJavaVMVariables(std::string option, const CJavaVMFolders& folders);
// The options as they go to the VM: the "Args" options, then the class path.
std::vector<std::string> buildJavaVMOptions(const CJavaVMSettings& settings, const CJavaVMFolders& folders);

// The start class of the shipped configuration, which loads the plug-ins of
// the plug-ins folder (the system property below).
inline constexpr const char* kJavaShippedStartClass = "com/orvik/quorvel/Startup";
inline constexpr const char* kJavaPlugInFolderProperty = "-Dcom.orvik.quorvel.plugins=";
// Whether the settings give the VM anything to run: a start class of its own,
// a class path beyond the program's "quorvel.jar", or a jar in the plug-ins
// folder. Without, the client has no use for a VM and starts none.
bool javaPlugInsInstalled(const CJavaVMSettings& settings, const CJavaVMFolders& folders);

// Where the runtime library is looked for when "JVMConfig.xml" names none, in
// order: the program's own runtime, $JAVA_HOME, the newest kit of version 17
// or later in the system's JVM folder. Missing entries are left out.
std::vector<std::string> defaultJavaRuntimePaths(const std::string& programHome, const std::string& systemJvmFolder);
// Every kit's runtime library in the system's JVM folder, and $JAVA_HOME's
// first: the choices the runtime dialog offers (each real file once).
struct CJavaRuntimeChoice {
  std::string label;  // the kit's folder name, or "JAVA_HOME"
  std::string path;
};
std::vector<CJavaRuntimeChoice> listJavaRuntimes(const std::string& systemJvmFolder);
// The feature version a kit's "release" file names (17 for "17.0.15"); 0 when unknown.
int javaKitVersion(const std::string& kitFolder);
// The system's JVM folder (Debian's lib/jvm under the system prefix).
std::string systemJavaVMFolder();
