// The registry functions over the store of reg_store.h.
#include "platform/win32/registry/registry.h"

#include <cstring>

#include "platform/win32/registry/reg_store.h"

using reg::Key;
using reg::KeyRef;
using reg::Store;
using reg::Tree;
using reg::Value;

namespace {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr DWORD kDelete = 0x00010000;
constexpr DWORD kKeyRights = 0x3F;
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericRead = 0x80000000;

DWORD effectiveAccess(REGSAM sam) {
  DWORD a = sam & (kKeyRights | kDelete);
  if (sam & (kMaximumAllowed | kGenericAll)) a |= kKeyRights | kDelete;
  if (sam & kGenericRead) a |= KEY_READ & kKeyRights;
  if (sam & kGenericWrite) a |= KEY_WRITE & kKeyRights;
  return a;
}

// Splits a sub-key path into its names; one trailing '\' is allowed.
LONG splitPath(LPCSTR subKey, std::vector<std::string>& names) {
  names.clear();
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  std::string_view rest(subKey);
  if (rest.front() == '\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    size_t n = rest.find('\\');
    std::string_view name = rest.substr(0, n);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    names.emplace_back(name);
    if (n == std::string_view::npos) break;
    rest.remove_prefix(n + 1);
  }
  return ERROR_SUCCESS;
}

bool validValueName(LPCSTR name) { return !name || strnlen(name, kMaxValueName + 1) <= kMaxValueName; }

// The stored form of value data: text values always end with their terminator.
std::vector<BYTE> storedData(DWORD type, const BYTE* data, DWORD size) {
  std::vector<BYTE> out(data, data + size);
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    if (out.empty() || out.back() != 0) out.push_back(0);
    if (type == REG_MULTI_SZ && out.size() >= 2 && out[out.size() - 2] != 0) out.push_back(0);
  }
  return out;
}

// The key a handle stands for, or null when it has been deleted.
const Key* keyOf(const Tree& tree, const KeyRef& ref) {
  return reg::findKey(const_cast<Tree&>(tree), ref.root, ref.path);
}

// Copies a name into a caller's buffer of *size characters (terminator included).
LONG copyName(const std::string& name, LPSTR out, LPDWORD size) {
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  memcpy(out, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data under the rules of RegQueryValueExA.
LONG copyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = v.type;
  const auto needed = static_cast<DWORD>(v.data.size());
  if (!size) return ERROR_SUCCESS;
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) memcpy(data, v.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG openOrCreate(HKEY key, LPCSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef base;
  if (!Store::instance().lookup(key, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> names;
  if (LONG rc = splitPath(subKey, names); rc != ERROR_SUCCESS) return rc;

  KeyRef target{base.root, base.path, effectiveAccess(access)};
  for (const std::string& n : names) target.path.push_back(reg::foldName(n));
  if (target.path.empty() && base.access == 0xFFFFFFFFu) {
    // A root asked for itself answers with the root handle.
    *result = key;
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  }

  bool created = false;
  LONG rc;
  if (!create) {
    rc = Store::instance().read([&](const Tree& tree) -> LONG {
      const Key* k = keyOf(tree, base);
      if (!k) return ERROR_KEY_DELETED;
      for (const std::string& n : names)
        if (!(k = k->findSubKey(n))) return ERROR_FILE_NOT_FOUND;
      return ERROR_SUCCESS;
    });
  } else {
    rc = Store::instance().change([&](Tree& tree, bool& changed) -> LONG {
      Key* k = reg::findKey(tree, base.root, base.path);
      if (!k) return ERROR_KEY_DELETED;
      size_t i = 0;
      for (; i < names.size(); ++i) {
        Key* next = k->findSubKey(names[i]);
        if (!next) break;
        k = next;
      }
      if (i == names.size()) return ERROR_SUCCESS;
      if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      const uint64_t now = reg::fileTimeNow();
      k->lastWrite = now;
      for (; i < names.size(); ++i) {
        auto sub = std::make_unique<Key>();
        sub->name = names[i];
        sub->lastWrite = now;
        Key* raw = sub.get();
        k->subKeys.emplace(reg::foldName(names[i]), std::move(sub));
        k = raw;
      }
      created = changed = true;
      return ERROR_SUCCESS;
    });
  }
  if (rc != ERROR_SUCCESS) return rc;
  *result = Store::instance().addHandle(std::move(target));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Resolves a handle and checks that it carries `right`.
LONG handleWith(HKEY key, DWORD right, KeyRef& ref) {
  if (!Store::instance().lookup(key, ref)) return ERROR_INVALID_HANDLE;
  if ((ref.access & right) != right) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR, DWORD, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (!subKey || reserved != 0) {
    if (result) *result = nullptr;
    return ERROR_INVALID_PARAMETER;
  }
  return openOrCreate(key, subKey, access, true, result, disposition);
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return openOrCreate(key, subKey, KEY_ALL_ACCESS, true, result, nullptr);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return openOrCreate(key, subKey, access, false, result, nullptr);
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return openOrCreate(key, subKey, KEY_ALL_ACCESS, false, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  return Store::instance().removeHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  KeyRef ref;
  if (LONG rc = handleWith(key, KEY_SET_VALUE, ref); rc != ERROR_SUCCESS) return rc;
  if ((!data && size) || !validValueName(valueName)) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> stored = storedData(type, data, size);
  const std::string name = valueName ? valueName : "";
  return Store::instance().change([&](Tree& tree, bool& changed) -> LONG {
    Key* k = reg::findKey(tree, ref.root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    if (Value* v = k->findValue(name)) {
      v->type = type;
      v->data = std::move(stored);
    } else {
      k->values.push_back(Value{name, type, std::move(stored)});
    }
    k->lastWrite = reg::fileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  KeyRef ref;
  if (LONG rc = handleWith(key, KEY_QUERY_VALUE, ref); rc != ERROR_SUCCESS) return rc;
  if ((data && !size) || !validValueName(valueName)) return ERROR_INVALID_PARAMETER;
  const std::string_view name = valueName ? valueName : "";
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = keyOf(tree, ref);
    if (!k) return ERROR_KEY_DELETED;
    const Value* v = k->findValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return copyData(*v, type, data, size);
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  KeyRef ref;
  if (LONG rc = handleWith(key, KEY_SET_VALUE, ref); rc != ERROR_SUCCESS) return rc;
  if (!validValueName(valueName)) return ERROR_INVALID_PARAMETER;
  const std::string_view name = valueName ? valueName : "";
  return Store::instance().change([&](Tree& tree, bool& changed) -> LONG {
    Key* k = reg::findKey(tree, ref.root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    Value* v = k->findValue(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    k->values.erase(k->values.begin() + (v - k->values.data()));
    k->lastWrite = reg::fileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  KeyRef ref;
  if (!Store::instance().lookup(key, ref)) return ERROR_INVALID_HANDLE;
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> names;
  if (LONG rc = splitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> path = ref.path;
  for (const std::string& n : names) path.push_back(reg::foldName(n));
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root
  return Store::instance().change([&](Tree& tree, bool& changed) -> LONG {
    if (!reg::findKey(tree, ref.root, ref.path)) return ERROR_KEY_DELETED;
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    Key* parent = reg::findKey(tree, ref.root, parentPath);
    auto it = parent ? parent->subKeys.find(path.back()) : decltype(parent->subKeys.end()){};
    if (!parent || it == parent->subKeys.end()) return ERROR_FILE_NOT_FOUND;
    if (!it->second->subKeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subKeys.erase(it);
    parent->lastWrite = reg::fileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                      LPDWORD classSize, FILETIME* lastWriteTime) {
  KeyRef ref;
  if (LONG rc = handleWith(key, KEY_ENUMERATE_SUB_KEYS, ref); rc != ERROR_SUCCESS) return rc;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = keyOf(tree, ref);
    if (!k) return ERROR_KEY_DELETED;
    if (index >= k->subKeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& sub = *std::next(k->subKeys.begin(), index)->second;
    if (LONG rc = copyName(sub.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
    if (classSize) {
      if (keyClass && *classSize) keyClass[0] = 0;
      *classSize = 0;
    }
    if (lastWriteTime) {
      lastWriteTime->dwLowDateTime = static_cast<DWORD>(sub.lastWrite);
      lastWriteTime->dwHighDateTime = static_cast<DWORD>(sub.lastWrite >> 32);
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD size) {
  KeyRef ref;
  if (LONG rc = handleWith(key, KEY_QUERY_VALUE, ref); rc != ERROR_SUCCESS) return rc;
  if (!valueName || !valueNameSize || (data && !size)) return ERROR_INVALID_PARAMETER;
  return Store::instance().read([&](const Tree& tree) -> LONG {
    const Key* k = keyOf(tree, ref);
    if (!k) return ERROR_KEY_DELETED;
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[index];
    if (LONG rc = copyName(v.name, valueName, valueNameSize); rc != ERROR_SUCCESS) return rc;
    return copyData(v, type, data, size);
  });
}

LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY sub = nullptr;
  if (LONG rc = openOrCreate(key, subKey, KEY_SET_VALUE, true, &sub, nullptr); rc != ERROR_SUCCESS) return rc;
  LONG rc = RegSetValueExA(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                           static_cast<DWORD>(strlen(data) + 1));
  if (sub != key) RegCloseKey(sub);
  return rc;
}

LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LPLONG size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  HKEY sub = nullptr;
  if (LONG rc = openOrCreate(key, subKey, KEY_QUERY_VALUE, false, &sub, nullptr); rc != ERROR_SUCCESS) return rc;
  DWORD n = size && *size > 0 ? static_cast<DWORD>(*size) : 0;
  LONG rc = RegQueryValueExA(sub, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), size ? &n : nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // A default value never set reads as the empty string.
    n = 1;
    rc = data && *size < 1 ? ERROR_MORE_DATA : ERROR_SUCCESS;
    if (rc == ERROR_SUCCESS && data) data[0] = 0;
  }
  if (sub != key) RegCloseKey(sub);
  if (size && (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA)) *size = static_cast<LONG>(n);
  return rc;
}
