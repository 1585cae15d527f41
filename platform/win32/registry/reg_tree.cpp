#include "platform/win32/registry/reg_tree.h"

#include <array>
#include <chrono>

namespace reg {
namespace {

constexpr std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 32);
  t[0x9A] = 0x8A;  // s caron
  t[0x9C] = 0x8C;  // oe
  t[0x9E] = 0x8E;  // z caron
  t[0xFF] = 0x9F;  // y diaeresis
  return t;
}

constexpr auto kUpper = makeUpperTable();

}  // namespace

const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

std::string foldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
  return out;
}

Key* Key::findSubKey(std::string_view name) const {
  auto it = subKeys.find(foldName(name));
  return it == subKeys.end() ? nullptr : it->second.get();
}

const Value* Key::findValue(std::string_view name) const {
  const std::string folded = foldName(name);
  for (const Value& v : values)
    if (v.name.size() == folded.size() && foldName(v.name) == folded) return &v;
  return nullptr;
}

Value* Key::findValue(std::string_view name) {
  return const_cast<Value*>(static_cast<const Key*>(this)->findValue(name));
}

Tree::Tree() {
  for (int i = 0; i < kRootCount; ++i) roots[i].name = kRootNames[i];
}

Key* findKey(Tree& tree, int root, const std::vector<std::string>& foldedPath) {
  Key* k = &tree.roots[root];
  for (const std::string& step : foldedPath) {
    auto it = k->subKeys.find(step);
    if (it == k->subKeys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

uint64_t fileTimeNow() {
  using namespace std::chrono;
  // 1601-01-01 to 1970-01-01 in 100-ns units.
  constexpr uint64_t kEpochOffset = 116444736000000000ull;
  auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return kEpochOffset + static_cast<uint64_t>(ticks);
}

}  // namespace reg
