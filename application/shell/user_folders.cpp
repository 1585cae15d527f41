#include "application/shell/user_folders.h"

#include <filesystem>
#include <system_error>

#include "application/base/start_state.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/xstring.h"

namespace fs = std::filesystem;

namespace {

bool endsWithXml(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0; }

bool copyOne(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(to, ec))) return false;  // the user's copy stays
  return fs::copy_file(from, to, fs::copy_options::none, ec);
}

long copyTree(const fs::path& source, const fs::path& target, bool topLevel) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (!fs::is_directory(target, ec)) return 0;
  long copied = 0;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    const std::string name = entry.filename().string();
    std::error_code sec;
    const fs::file_status status = it->status(sec);
    if (fs::is_directory(status)) {
      copied += copyTree(entry, target / name, false);
    } else if (fs::is_regular_file(status)) {
      const bool wanted = topLevel ? name == "log4j.xml" : endsWithXml(name);
      if (wanted && copyOne(entry, target / name)) ++copied;
    }
  }
  return copied;
}

}  // namespace

long copyConfigurationTree(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return 0;
  return copyTree(source, target, true);
}

void copyConfigurationFolder() { copyConfigurationTree(ospGetConfDir(), ospGetAppDataDir() + "/conf"); }

void createApplicationDataFolders() {
  const std::string base = ospGetAppDataDir();
  for (long number : {45359L, 45360L}) {
    CXString name;
    if (!name.loadRsrc(getStringsResourceName(), number) || name.isEmpty()) continue;
    const std::string folder = name.getUTF8();
    // A folder name from the strings file names one folder inside the data.
    if (folder.find('/') != std::string::npos || folder == "." || folder == "..") continue;
    std::error_code ec;
    fs::create_directory(base + "/" + folder, ec);
  }
}
