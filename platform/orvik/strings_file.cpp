#include "platform/orvik/strings_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>


namespace fs = std::filesystem;

namespace {

using Texts = std::map<long, std::u16string>;

struct StringsCache {
  std::mutex lock;
  std::vector<std::string> folders;
  std::map<std::string, std::optional<Texts>> files;  // by path; nullopt = missing
};

StringsCache& cache();

std::string programFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

const std::optional<Texts>& loadFile(StringsCache& c, const std::string& path) {
  auto it = c.files.find(path);
  if (it != c.files.end()) return it->second;
  std::optional<Texts> texts;
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    texts.emplace();
    ursParseStrings(contents, [&](long n, std::u16string t) { (*texts)[n] = std::move(t); });
  }
  return c.files.emplace(path, std::move(texts)).first->second;
}

std::vector<std::string> candidates(const StringsCache& c, std::string_view name, long language) {
  std::string base(name);
  if (base.size() > 8 && base.compare(base.size() - 8, 8, ".strings") == 0) base.resize(base.size() - 8);
  std::vector<std::string> stems;
  if (base.find('/') != std::string::npos) {
    stems.push_back(base);
  } else {
    for (auto f = c.folders.rbegin(); f != c.folders.rend(); ++f) stems.push_back(*f + "/" + base);
    std::string program = programFolder();
    if (!program.empty()) stems.push_back(program + "/" + base);
  }
  std::vector<std::string> paths;
  for (const auto& s : stems) {
    if (language != 0) paths.push_back(s + "." + std::to_string(language) + ".strings");
    paths.push_back(s + ".strings");
  }
  return paths;
}

}  // namespace

namespace {
// The strings files of the process.
StringsCache& cache() {
  static StringsCache c;
  return c;
}
}  // namespace

void ursAddStringsFolder(const std::string& folder) {
  auto& c = cache();
  std::lock_guard<std::mutex> g(c.lock);
  c.folders.push_back(folder);
}

void ursFlushStringsCache() {
  auto& c = cache();
  std::lock_guard<std::mutex> g(c.lock);
  c.files.clear();
}

std::optional<std::u16string> ursLoadString(std::string_view name, long number, long language) {
  if (name.empty()) return std::nullopt;
  auto& c = cache();
  std::lock_guard<std::mutex> g(c.lock);
  for (const auto& path : candidates(c, name, language)) {
    const auto& texts = loadFile(c, path);
    if (!texts) continue;
    auto it = texts->find(number);
    if (it != texts->end()) return it->second;
  }
  return std::nullopt;
}
