#pragma once
// A fuzz target's own scratch folder for the files its reader opens by name:
// made once per process in the temporary folder, removed when the process
// ends (a run starts thousands of processes).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // A file of the folder (of the temporary folder itself should none be made).
  std::string file(const std::string& name) const {
    return ((path_.empty() ? std::filesystem::temp_directory_path() : path_) / name).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzz
