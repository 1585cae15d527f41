#include "platform/orvik/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/orvik/error_state.h"
#include "platform/win32/kernel/folders.h"

namespace {

enum Kind : uint32_t { kInteger = 1, kText = 2, kBytes = 3 };

struct Value {
  uint32_t kind;
  std::vector<uint8_t> data;
};

using Store = std::map<std::string, Value>;

constexpr uint32_t kVersion = 1;
// A store larger than this is no store of ours.
constexpr off_t kMaxStoreSize = off_t{64} << 20;

uint32_t crc32(const uint8_t* p, size_t n) {
  static uint32_t table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  });
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> encode(const Store& store) {
  std::vector<uint8_t> out = {'O', 'P', 'R', 'F'};
  putWord(out, kVersion);
  putWord(out, static_cast<uint32_t>(store.size()));
  for (const auto& [key, value] : store) {
    putWord(out, static_cast<uint32_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    putWord(out, value.kind);
    putWord(out, static_cast<uint32_t>(value.data.size()));
    out.insert(out.end(), value.data.begin(), value.data.end());
  }
  putWord(out, crc32(out.data(), out.size()));
  return out;
}

bool decode(const std::vector<uint8_t>& in, Store& out) {
  size_t at = 0;
  auto word = [&](uint32_t& v) {
    if (in.size() - at < 4) return false;
    v = uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
    at += 4;
    return true;
  };
  if (in.size() < 16 || std::memcmp(in.data(), "OPRF", 4) != 0) return false;
  uint32_t stored = uint32_t(in[in.size() - 4]) | uint32_t(in[in.size() - 3]) << 8 |
                    uint32_t(in[in.size() - 2]) << 16 | uint32_t(in[in.size() - 1]) << 24;
  if (crc32(in.data(), in.size() - 4) != stored) return false;
  const size_t end = in.size() - 4;
  at = 4;
  uint32_t version, count;
  if (!word(version) || version != kVersion || !word(count)) return false;
  Store result;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t keySize, kind, size;
    if (!word(keySize) || keySize > end - at) return false;
    std::string key(in.begin() + at, in.begin() + at + keySize);
    at += keySize;
    if (!word(kind) || kind < kInteger || kind > kBytes || !word(size) || size > end - at) return false;
    if ((kind == kInteger && size != 4) || (kind == kText && size % 2)) return false;
    result[key] = Value{kind, std::vector<uint8_t>(in.begin() + at, in.begin() + at + size)};
    at += size;
  }
  if (at != end) return false;
  out = std::move(result);
  return true;
}

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime = {0, 0};
  bool operator==(const FileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

bool stampOf(const std::string& path, FileStamp& s) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  s = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return true;
}

class PrefsStore {
 public:
  template <class F>
  auto read(F&& f) {
    std::lock_guard<std::mutex> g(m_lock);
    refresh();
    return f(m_store);
  }

  // Applies a change under the file lock and writes the store; false when the
  // store could not be written.
  template <class F>
  bool change(F&& f) {
    std::lock_guard<std::mutex> g(m_lock);
    std::string path = CPrefs::storePath();
    int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return false;
    flock(lock, LOCK_EX);
    refresh();
    f(m_store);
    bool ok = write(path);
    flock(lock, LOCK_UN);
    close(lock);
    return ok;
  }

 private:
  void refresh() {
    std::string path = CPrefs::storePath();
    FileStamp now;
    if (!stampOf(path, now)) {
      m_store.clear();
      m_stamp = FileStamp();
      return;
    }
    if (now == m_stamp) return;
    std::vector<uint8_t> bytes;
    int fd = now.size <= kMaxStoreSize ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd >= 0) {
      bytes.resize(static_cast<size_t>(now.size));
      ssize_t n = bytes.empty() ? 0 : pread(fd, bytes.data(), bytes.size(), 0);
      close(fd);
      if (n != static_cast<ssize_t>(bytes.size())) bytes.clear();
    }
    Store loaded;
    if (decode(bytes, loaded)) {
      m_store = std::move(loaded);
      m_stamp = now;
      return;
    }
    // Damaged: report it, keep the bytes aside for a look, start from defaults.
    std::rename(path.c_str(), (path + ".bad").c_str());
    uerNoModuleErr_func(kErrPrefsDamaged, "", "The preferences file was damaged; the defaults are used.", 0, 0,
                        nullptr, "Prefs", __LINE__);
    m_store.clear();
    m_stamp = FileStamp();
  }

  bool write(const std::string& path) {
    std::vector<uint8_t> bytes = encode(m_store);
    std::string temp = path + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bool ok = done == bytes.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
      unlink(temp.c_str());
      return false;
    }
    stampOf(path, m_stamp);
    return true;
  }

  std::mutex m_lock;
  Store m_store;
  FileStamp m_stamp;
};

PrefsStore& prefs() {
  static PrefsStore p;
  return p;
}

const Value* lookup(const Store& s, const char* key) {
  auto it = s.find(key ? key : "");
  return it == s.end() ? nullptr : &it->second;
}

long setValue(const char* key, uint32_t kind, const void* data, size_t size) {
  if (!key || size > 0xFFFFFFF0u || (!data && size)) return 0;
  Value v{kind, std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)};
  return prefs().change([&](Store& s) { s[key] = std::move(v); }) ? 1 : 0;
}

}  // namespace

std::string CPrefs::storePath() { return krnConfigDir() + "/Preferences"; }

long CPrefs::getPrefInteger(const char* key, long defaultValue) {
  return prefs().read([&](const Store& s) {
    const Value* v = lookup(s, key);
    if (!v || v->kind != kInteger) return defaultValue;
    int32_t i;
    std::memcpy(&i, v->data.data(), 4);
    return static_cast<long>(i);
  });
}

long CPrefs::setPrefInteger(const char* key, long value) {
  int32_t i = static_cast<int32_t>(value);
  return setValue(key, kInteger, &i, 4);
}

BOOL CPrefs::getPrefBool(const char* key, BOOL defaultValue) {
  return getPrefInteger(key, defaultValue ? 1 : 0) != 0 ? TRUE : FALSE;
}

long CPrefs::setPrefBool(const char* key, BOOL value) { return setPrefInteger(key, value ? 1 : 0); }

CXString CPrefs::getPrefString(const char* key, const CXString& defaultValue) {
  return prefs().read([&](const Store& s) {
    const Value* v = lookup(s, key);
    if (!v || v->kind != kText) return defaultValue;
    return CXString(reinterpret_cast<const char16_t*>(v->data.data()), v->data.size() / 2);
  });
}

long CPrefs::setPrefString(const char* key, const CXString& value) {
  return setValue(key, kText, value.getUChars(), value.length() * 2);
}

long CPrefs::getPrefBinary(const char* key, void* buffer, size_t size) {
  return prefs().read([&](const Store& s) -> long {
    const Value* v = lookup(s, key);
    if (!buffer || !v || v->kind != kBytes || v->data.size() != size) return 0;
    if (size) std::memcpy(buffer, v->data.data(), size);
    return 1;
  });
}

long CPrefs::setPrefBinary(const char* key, const void* data, size_t size) { return setValue(key, kBytes, data, size); }

long CPrefs::getPrefHdl(const char* key, Handle* out) {
  if (!out) return 0;
  return prefs().read([&](const Store& s) -> long {
    const Value* v = lookup(s, key);
    if (!v || v->kind != kBytes) return 0;
    Handle h = ummNewHdlFromPtr(v->data.data(), v->data.size());
    if (!h) return 0;
    *out = h;
    return 1;
  });
}

long CPrefs::setPrefHdl(const char* key, Handle value) {
  if (!value) return 0;
  return setValue(key, kBytes, *value, ommGetHdlSize(value));
}

long CPrefs::getPrefPack(const char* key, CPack& out) {
  return prefs().read([&](const Store& s) -> long {
    const Value* v = lookup(s, key);
    return v && v->kind == kBytes && out.unflatten(v->data.data(), v->data.size()) ? 1 : 0;
  });
}

long CPrefs::setPrefPack(const char* key, const CPack& value) {
  std::vector<uint8_t> flat = value.flatten();
  return setValue(key, kBytes, flat.data(), flat.size());
}

long CPrefs::hasPref(const char* key) {
  return prefs().read([&](const Store& s) -> long { return lookup(s, key) ? 1 : 0; });
}

long CPrefs::removePref(const char* key) {
  if (!key) return 0;
  return prefs().change([&](Store& s) { s.erase(key); }) ? 1 : 0;
}
