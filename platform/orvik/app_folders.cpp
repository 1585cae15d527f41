#include "platform/orvik/app_folders.h"

#include <filesystem>

#include "platform/orvik/file_names.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/kernel/folders.h"
#include "platform/win32/kernel/module.h"

namespace fs = std::filesystem;

namespace {

std::string made(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
  return p.string();
}

}  // namespace

std::string ospGetAppDataDir() {
  std::string product = ufiSubstituteSecureName(CXString::getProductName()).getUTF8();
  return made(fs::path(krnDataDir()) / product);
}

std::string ospGetLogsDir() { return made(fs::path(ospGetAppDataDir()) / "logs"); }

std::string ospGetProgramDir() { return fs::path(krnExecutablePath()).parent_path().string(); }

std::string ospGetConfDir() { return (fs::path(ospGetProgramDir()) / "conf").string(); }
