/*
 * Turns the XML configuration into settings, the settings into option strings for the VM, and
 * looks on disk for runtime libraries to load. readJavaVMConfig parses the file and hands its root
 * to ReadJavaVMSettings, which stores the texts with their ${...} variables still in them.
 * buildJavaVMOptions and javaPlugInsInstalled expand those later through replaceJavaVMVariables,
 * so both see the same paths for the same folders. The runtime searches are separate and read the
 * environment and the kit folders afresh on each call.
 */
#include "application/java/jvm_config.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool inOurNamespace(const CXmlNode& node) { return node.isElement && node.namespaceURI == kJavaConfigNamespace; }

// The texts of the child elements called `name` of a list element; false when
// the element has no child element at all.
bool childTexts(const CXmlNode& list, const char* name, std::vector<std::string>& out) {
  if (!list.hasChildElement()) return false;
  // Children of other names are passed over, so a list holding only those still succeeds and adds
  // nothing.
  for (const auto& child : list.children)
    if (child->isElement && child->name == name) out.push_back(child->firstChildText());
  return true;
}

// A file that cannot be opened gives an empty text, which javaKitVersion answers with 0.
std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::string text, line;
  while (std::getline(in, line)) text += line + "\n";
  return text;
}

// The error_code overload keeps a missing or unreadable path from throwing; it counts as no file.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

// Fills the settings in place: after a false return, what was read before the bad element stays in
// them. Repeated lists add up, while a repeated single value replaces the earlier one. Unknown
// elements are ignored, and an unlisted Version text leaves the version as it was.
bool ReadJavaVMSettings(const CXmlNode& root, CJavaVMSettings& settings) {
  if (!root.hasChildElement()) return false;
  for (const auto& child : root.children) {
    if (!inOurNamespace(*child)) continue;
    const CXmlNode& e = *child;
    const std::string text = e.firstChildText();
    if (e.name == "Classpath") {
      std::vector<std::string> paths;
      if (!childTexts(e, "Path", paths)) return false;
      for (const std::string& p : paths) {
        // Joins the entries of all Classpath elements: "a.jar" and "b.jar" become "a.jar:b.jar".
        if (!settings.classPath.empty()) settings.classPath += ':';
        settings.classPath += p;
      }
    } else if (e.name == "Args") {
      std::vector<std::string> args;
      if (!childTexts(e, "Arg", args)) return false;
      settings.options.insert(settings.options.end(), args.begin(), args.end());
    } else if (e.name == "IgnoreUnrecognizedArgs") {
      settings.ignoreUnrecognized = text == "true" ? 1 : 0;
    } else if (e.name == "Version") {
      // JNI 1.1 is not offered by the VMs of today: it is asked for as 1.2.
      if (text == "1.1" || text == "1.2" || text == "1.3")
        settings.version = kJniVersion12;
      else if (text == "1.4")
        settings.version = kJniVersion14;
    } else if (e.name == "JVMPath") {
      settings.runtimePath = text;
    } else if (e.name == "Class") {
      settings.startClass = text;
    } else if (e.name == "StartMethod") {
      settings.startMethod = text;
    } else if (e.name == "StopMethod") {
      settings.stopMethod = text;
    }
  }
  return true;
}

bool readJavaVMConfig(const std::string& path, CJavaVMSettings& settings, std::string* why) {
  std::string error;
  std::unique_ptr<CXmlNode> root = xmlReadConfigFile(path, 0, &error);
  if (!root) {
    if (why) *why = path + ": " + error;
    return false;
  }
  if (!ReadJavaVMSettings(*root, settings)) {
    if (why) *why = path + ": the settings are incomplete (an element without its entries)";
    return false;
  }
  return true;
}

std::string replaceJavaVMVariables(std::string option, const CJavaVMFolders& folders) {
  const std::pair<const char*, const std::string*> variables[] = {
      {"${APPLICATION_HOME}", &folders.programHome},
      {"${APPDATA_HOME}", &folders.appDataHome},
      {"${LOGS_HOME}", &folders.logsHome},
      {"${APPLICATION_LANGUAGE}", &folders.language},
  };
  static const std::string release = "Release";
  auto replaceAll = [&option](const std::string& name, const std::string& value) {
    // The search goes on after the inserted value, so a value that holds the
    // variable's name does not make it loop.
    for (size_t at = option.find(name); at != std::string::npos; at = option.find(name, at + value.size()))
      option.replace(at, name.size(), value);
  };
  // The variables are replaced one after another over the whole text, so a value inserted early is
  // itself searched for the names that follow.
  for (const auto& [name, value] : variables) replaceAll(name, *value);
  replaceAll("${DEBUGGING_MODE}", release);
  return option;
}

// CJavaVM::buildOptions takes pointers into the returned strings, so they must outlive the VM's
// creation. The class path option is added last, even when the class path is empty.
std::vector<std::string> buildJavaVMOptions(const CJavaVMSettings& settings, const CJavaVMFolders& folders) {
  std::vector<std::string> out;
  for (const std::string& option : settings.options) out.push_back(replaceJavaVMVariables(option, folders));
  out.push_back(replaceJavaVMVariables("-Djava.class.path=" + settings.classPath, folders));
  return out;
}

bool javaPlugInsInstalled(const CJavaVMSettings& settings, const CJavaVMFolders& folders) {
  // A start class other than the shipped one counts as a plug-in by itself.
  if (settings.startClass != kJavaShippedStartClass) return true;
  const std::string classPath = replaceJavaVMVariables(settings.classPath, folders);
  for (size_t begin = 0; begin <= classPath.size();) {
    size_t end = classPath.find(':', begin);
    if (end == std::string::npos) end = classPath.size();
    const std::string entry = classPath.substr(begin, end - begin);
    if (!entry.empty() && fs::path(entry).filename() != "quorvel.jar") return true;
    // Stepping past the colon also ends the loop: for "quorvel.jar" end is 11, begin becomes 12
    // and exceeds the size.
    begin = end + 1;
  }
  const std::string property = kJavaPlugInFolderProperty;
  for (const std::string& option : settings.options) {
    if (option.compare(0, property.size(), property) != 0) continue;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so it counts as holding no plug-ins.
    // Subfolders are not searched.
    for (fs::directory_iterator it(replaceJavaVMVariables(option.substr(property.size()), folders), ec), end;
         !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".jar" && it->is_regular_file(ec)) return true;
  }
  return false;
}

// Returns the major version, or 0 without a release file or the key: "17.0.9" gives 17.
int javaKitVersion(const std::string& kitFolder) {
  const std::string text = readAll(fs::path(kitFolder) / "release");
  const std::string key = "JAVA_VERSION=\"";
  const size_t at = text.find(key);
  if (at == std::string::npos) return 0;
  size_t i = at + key.size();
  int major = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') major = major * 10 + (text[i++] - '0');
  // Kits before 9 call themselves 1.8 and so on.
  if (major == 1 && i < text.size() && text[i] == '.') {
    // For "1.8.0_392" the first number was 1, so counting restarts after the dot and gives 8.
    major = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) major = major * 10 + (text[i] - '0');
  }
  return major;
}

std::vector<CJavaRuntimeChoice> listJavaRuntimes(const std::string& systemJvmFolder) {
  std::vector<CJavaRuntimeChoice> out;
  std::set<fs::path> seen;
  auto offer = [&](const std::string& label, const fs::path& library) {
    std::error_code ec;
    if (!isFile(library)) return;
    const fs::path real = fs::canonical(library, ec);
    // Links to one library resolve to the same real path, so it is offered once, under the first
    // label; a kit that JAVA_HOME also names appears as JAVA_HOME.
    if (ec || !seen.insert(real).second) return;
    out.push_back({label, library.string()});
  };
  if (const char* home = std::getenv("JAVA_HOME"); home && *home) offer("JAVA_HOME", fs::path(home) / "lib/server/libjvm.so");
  std::error_code ec;
  std::vector<fs::path> kits;
  for (fs::directory_iterator it(systemJvmFolder, ec), end; !ec && it != end; it.increment(ec)) kits.push_back(it->path());
  // Directory order is unspecified; sorting keeps the list the same from call to call.
  std::sort(kits.begin(), kits.end());
  for (const fs::path& kit : kits) offer(kit.filename().string(), kit / "lib/server/libjvm.so");
  return out;
}

// The order is the order of trial. The first two paths are not checked here; loadJavaVM skips
// those that are not regular files.
std::vector<std::string> defaultJavaRuntimePaths(const std::string& programHome, const std::string& systemJvmFolder) {
  std::vector<std::string> out;
  out.push_back((fs::path(programHome) / "jre/lib/server/libjvm.so").string());
  if (const char* home = std::getenv("JAVA_HOME"); home && *home)
    out.push_back((fs::path(home) / "lib/server/libjvm.so").string());
  // The newest kit of 17 or later; of two of one version the first by name.
  std::string best;
  // One below the lowest version accepted, so that the strict comparison lets 17 in.
  int bestVersion = 16;
  std::error_code ec;
  std::vector<fs::path> kits;
  for (fs::directory_iterator it(systemJvmFolder, ec), end; !ec && it != end; it.increment(ec)) kits.push_back(it->path());
  std::sort(kits.begin(), kits.end());
  for (const fs::path& kit : kits) {
    const fs::path library = kit / "lib/server/libjvm.so";
    const int version = javaKitVersion(kit.string());
    // With kits of 11, 17, 21 and 21, the 17 is taken, then the first 21; the second is not
    // greater and changes nothing.
    if (version > bestVersion && isFile(library)) {
      bestVersion = version;
      best = library.string();
    }
  }
  if (!best.empty()) out.push_back(best);
  return out;
}

std::string systemJavaVMFolder() { return QUORVEL_SYSTEM_JVM_FOLDER; }
