#include "application/shell/file_types.h"

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>

#include "application/base/report_status.h"
#include "application/base/start_state.h"
#include "platform/mfc/ole_app.h"
#include "platform/orvik/registry_access.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/xml_text.h"
#include "platform/orvik/xstring.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string displayName(const DocumentType& type) {
  CXString text;
  if (text.loadRsrc(getStringsResourceName(), type.displayNameString) && !text.isEmpty()) return text.getUTF8();
  return type.identifier;
}

// Writes `text` to `path` unless it holds that text already. False on failure.
bool writeIfChanged(const fs::path& path, const std::string& text, bool& changed) {
  changed = false;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == text) return true;
    }
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  changed = true;
  return true;
}

// Runs a desktop tool by name with one folder argument, if it is installed.
void runTool(const char* tool, const std::string& folder) {
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>(folder.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawnp(&child, tool, &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

long setRegistryDefault(const char* key, const char* text) {
  return CRegistry::setValue(HKEY_CLASSES_ROOT, key, nullptr, text) ? 1 : 0;
}

void registerFileTypesFor(const std::string& programPath) {
  const std::string openCommand = "\"" + programPath + "\" \"%1\"";
  const std::string icon = programPath + ",2";
  for (const DocumentType& type : kDocumentTypes) {
    const std::string id = type.identifier;
    setRegistryDefault(id.c_str(), displayName(type).c_str());
    setRegistryDefault((id + "\\DefaultIcon").c_str(), icon.c_str());
    if (type.openCommand) setRegistryDefault((id + "\\shell\\open\\command").c_str(), openCommand.c_str());
    setRegistryDefault(type.extension, type.identifier);
  }
}

void registerFileTypes() {
  std::string path;
  AfxGetModuleShortFileName(CP_Startup::fhInst, path);
  if (path.empty()) path = getProgramPathBuffer();
  registerFileTypesFor(path);
  std::string dataHome;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') dataHome = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') dataHome = std::string(home) + "/.local/share";
  if (!dataHome.empty() && !installDesktopFiles(dataHome, path))
    logText("the desktop's file types could not be installed in " + dataHome);
}

std::string mimePackageText(const std::string (&displayNames)[4]) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (size_t i = 0; i < std::size(kDocumentTypes); ++i) {
    const DocumentType& type = kDocumentTypes[i];
    text += std::string("  <mime-type type=\"") + type.mimeType + "\">\n";
    text += "    <comment>" + xmlEscape(displayNames[i]) + "</comment>\n";
    text += std::string("    <glob pattern=\"*") + type.extension + "\"/>\n";
    text += "  </mime-type>\n";
  }
  return text + "</mime-info>\n";
}

std::string desktopExecQuote(const std::string& path) {
  // A path without reserved characters stands as it is: the desktop's simpler
  // launchers (xdg-open without a desktop session) take the first word of Exec
  // as the program and know no quotes.
  if (!path.empty() && path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%") == std::string::npos) return path;
  // Inside the quotes '"', '`', '$' and '\' take a backslash; the key's value
  // then doubles every backslash, and '%' is written "%%".
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

std::string desktopEntryText(const std::string& programPath, const std::string& name) {
  std::string mimeTypes;
  for (const DocumentType& type : kDocumentTypes)
    if (type.openCommand) mimeTypes += std::string(type.mimeType) + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + name + "\n"
         "Exec=" + desktopExecQuote(programPath) + " %F\n"
         "Icon=" + kDesktopIconName + "\n"
         "MimeType=" + mimeTypes + "\n"
         "StartupWMClass=Quorvel\n"
         "Terminal=false\n"
         "Categories=Graphics;Office;\n";
}

bool installDesktopFiles(const std::string& dataHome, const std::string& programPath) {
  // A line break in the path cannot be written in either file.
  if (programPath.empty() || programPath.find_first_of("\r\n") != std::string::npos) return false;
  std::string names[4];
  for (size_t i = 0; i < std::size(kDocumentTypes); ++i) names[i] = displayName(kDocumentTypes[i]);
  CXString appName;
  std::string title = "Quorvel";
  if (appName.loadRsrc(getStringsResourceName(), 2000) && !appName.isEmpty()) title = appName.getUTF8();
  for (char& c : title)
    if (c == '\n' || c == '\r') c = ' ';

  const fs::path mimeDir = fs::path(dataHome) / "mime";
  const fs::path appsDir = fs::path(dataHome) / "applications";
  bool mimeChanged = false, entryChanged = false;
  const bool ok = writeIfChanged(mimeDir / "packages" / "quorvel-6.xml", mimePackageText(names), mimeChanged) &&
                  writeIfChanged(appsDir / "quorvel-6.desktop", desktopEntryText(programPath, title), entryChanged);
  // The icon the entry names, when the program's folder has it.
  bool iconChanged = false;
  const fs::path icon = fs::path(programPath).parent_path() / "quorvel.png";
  if (std::ifstream in{icon, std::ios::binary}) {
    const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeIfChanged(fs::path(dataHome) / "icons" / "hicolor" / "48x48" / "apps" / (std::string(kDesktopIconName) + ".png"),
                   pixels, iconChanged);
  }
  if (mimeChanged) runTool("update-mime-database", mimeDir.string());
  if (entryChanged) runTool("update-desktop-database", appsDir.string());
  return ok;
}
