/*
 * Keeps pairs of key and secret in one text file, with nothing cached in the object. Each call
 * reads the file into a map; put and erase then change the map and write it back whole through a
 * temporary file. Hex encoding keeps tabs and line breaks inside a key or secret from breaking the
 * line format.
 */
#include "platform/qcore/secret_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace qcore {

namespace fs = std::filesystem;

namespace {

std::string toHex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts what toHex writes: an even count of lowercase digits, so "4a" gives 4 * 16 + 10 = 74. On
// failure the output may hold a partial result.
bool fromHex(const std::string& s, std::string* out) {
  if (s.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    int hi = v(s[i]), lo = v(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::map<std::string, std::string> readAll(const std::string& path) {
  std::map<std::string, std::string> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // A file that cannot be opened gives an empty map. Lines without a tab or with bad hex are
    // skipped, and the last line of a repeated key wins.
    auto tab = line.find('\t');
    std::string key, secret;
    if (tab != std::string::npos && fromHex(line.substr(0, tab), &key) && fromHex(line.substr(tab + 1), &secret))
      entries[key] = secret;
  }
  return entries;
}

Status writeAll(const std::string& path, const std::map<std::string, std::string>& entries) {
  fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
  std::string tmp = path + ".tmp";
  // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(Error::Storage, "cannot write the secret store: " + std::string(std::strerror(errno)));
  std::ostringstream text;
  for (const auto& [k, v] : entries) text << toHex(k) << '\t' << toHex(v) << '\n';
  std::string bytes = text.str();
  // The mode given to open applies just to a newly created file, so fchmod also covers a leftover
  // one, before a byte is written. The fsync comes before the rename so that the final name does
  // not point at unwritten data.
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail(Error::Storage, "cannot write the secret store");
  }
  return Status::ok();
}

}  // namespace

SecretStore::SecretStore(std::string path) : path_(std::move(path)) {}

std::string SecretStore::defaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty variable counts as unset; without HOME the current folder is the base.
  std::string base = config && *config ? config : std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") + "/.config";
  return base + "/Orvik/secrets";
}

Status SecretStore::put(const std::string& key, const std::string& secret) {
  auto entries = readAll(path_);
  entries[key] = secret;
  return writeAll(path_, entries);
}

std::optional<std::string> SecretStore::get(const std::string& key) const {
  auto entries = readAll(path_);
  auto it = entries.find(key);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

Status SecretStore::erase(const std::string& key) {
  auto entries = readAll(path_);
  // Erasing an absent key succeeds and leaves the file untouched.
  if (!entries.erase(key)) return Status::ok();
  return writeAll(path_, entries);
}

}  // namespace qcore
