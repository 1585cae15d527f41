#pragma once
// The registry tree in memory: keys with their sub-keys and values.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace reg {

// Names compare by this form: upper case, ASCII and the Latin letters of code page 1252.
std::string foldName(std::string_view name);

struct Value {
  std::string name;  // "" is the default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::string name;
  uint64_t lastWrite = 0;  // FILETIME units (100 ns since 1601)
  std::map<std::string, std::unique_ptr<Key>> subKeys;  // by folded name
  std::vector<Value> values;                            // in the order first set

  Key* findSubKey(std::string_view name) const;
  Value* findValue(std::string_view name);
  const Value* findValue(std::string_view name) const;
};

// The three roots, in the order of the predefined handles.
constexpr int kRootCount = 3;
extern const char* const kRootNames[kRootCount];

struct Tree {
  Key roots[kRootCount];
  Tree();
};

// Looks up a key by its folded path below a root; null when a step is missing.
Key* findKey(Tree& tree, int root, const std::vector<std::string>& foldedPath);

// Now in FILETIME units.
uint64_t fileTimeNow();

}  // namespace reg
