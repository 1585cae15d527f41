/*
 * Writes a registry tree as text lines and reads such text back into a tree. The first line
 * carries a generation number, then comes a line for each key, directly followed by its values,
 * and an end line closes the store. Writer and reader depend on the same order: a parent precedes
 * its sub-keys, and a value belongs to the key line last seen. Escaping keeps each record on one
 * line, which lets the reader split at newlines before it looks at any content.
 */
#include "platform/win32/registry/reg_file.h"

#include <charconv>
#include <cstring>

#include "platform/win32/registry/registry.h"

namespace reg {
namespace {

// The trailing space is part of the match; the generation number follows it directly.
constexpr std::string_view kMagic = "Orvik registry 1 ";
constexpr char kHex[] = "0123456789abcdef";

// Control bytes become \x and two hex digits, a newline thus \x0a, so no name or text can break a
// line. Bytes from 0x80 up pass unchanged, which leaves UTF-8 readable.
void appendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The leading mark tells hex from quoted data when read back; empty data is the mark alone.
void appendHex(std::string& out, const std::vector<BYTE>& bytes) {
  out += '#';
  for (BYTE b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

// Null means the type has no name here, and formatKey then writes its number.
const char* typeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_BINARY: return "binary";
    case REG_DWORD: return "dword";
    case REG_MULTI_SZ: return "multi_sz";
    default: return nullptr;
  }
}

// Chooses just how the data is written. Terminators inside it survive as \x00.
bool isText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Writes the key before its sub-keys, as the reader needs. The path is one buffer shared by the
// whole recursion: each level appends its name and cuts it off again afterwards.
void formatKey(std::string& out, const Key& key, std::string& path) {
  out += "key ";
  appendQuoted(out, path);
  out += ' ';
  out += std::to_string(key.lastWrite);
  out += '\n';
  for (const Value& v : key.values) {
    out += "val ";
    if (const char* n = typeName(v.type)) out += n;
    else out += std::to_string(v.type);
    out += ' ';
    appendQuoted(out, v.name);
    out += ' ';
    if (isText(v.type)) appendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size()));
    else appendHex(out, v.data);
    out += '\n';
  }
  for (const auto& [folded, sub] : key.subKeys) {
    const size_t mark = path.size();
    path += '\\';
    path += sub->name;
    formatKey(out, *sub, path);
    path.resize(mark);
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cursor over one line.
struct LineReader {
  // What is left of the line. The methods take from its front, and one that fails may already have
  // consumed a part.
  std::string_view s;

  bool eat(char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
  }
  // Stops before the space and leaves it for the caller to eat; without a space it takes the whole
  // rest.
  bool word(std::string_view& w) {
    size_t n = s.find(' ');
    w = s.substr(0, n);
    s.remove_prefix(n == std::string_view::npos ? s.size() : n);
    return !w.empty();
  }
  // Undoes appendQuoted. An unknown escape, a lone backslash at the end or a missing closing quote
  // is refused.
  bool quoted(std::string& out) {
    out.clear();
    if (!eat('"')) return false;
    while (!s.empty()) {
      char c = s.front();
      s.remove_prefix(1);
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (s.empty()) return false;
      char e = s.front();
      s.remove_prefix(1);
      if (e == '\\' || e == '"') {
        out += e;
      } else if (e == 'x' && s.size() >= 2 && hexDigit(s[0]) >= 0 && hexDigit(s[1]) >= 0) {
        out += static_cast<char>(hexDigit(s[0]) * 16 + hexDigit(s[1]));
        s.remove_prefix(2);
      } else {
        return false;
      }
    }
    return false;
  }
  // Takes everything up to the end of the line, so it can only be the last field. An odd count of
  // digits is refused.
  bool hexBytes(std::vector<BYTE>& out) {
    out.clear();
    if (!eat('#')) return false;
    if (s.size() % 2) return false;
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
      int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    s = {};
    return true;
  }
  // The whole word must be decimal digits that fit 64 bits; "12x" is refused.
  bool number(uint64_t& v) {
    std::string_view w;
    if (!word(w)) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc() && p == w.data() + w.size();
  }
};

bool parseType(std::string_view w, DWORD& type) {
  // Every type listed here needs a name in typeName, since comparing with null is not allowed.
  for (DWORD t : {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ})
    if (w == typeName(t)) {
      type = t;
      return true;
    }
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size() || v > 0xFFFFFFFFu) return false;
  type = static_cast<DWORD>(v);
  return true;
}

// Finds the parent of a key path and the new key's name; the parent must exist.
Key* parentOf(Tree& tree, std::string_view path, std::string_view& leaf, int& root) {
  // A null result has two meanings, told apart by root: below zero the root is unknown, otherwise
  // the path is a root alone or a key on the way is missing. For a root followed by A\B the walk
  // steps into A and returns it with the leaf B.
  size_t cut = path.find('\\');
  std::string_view rootName = path.substr(0, cut);
  root = -1;
  for (int i = 0; i < kRootCount; ++i)
    if (rootName == kRootNames[i]) root = i;
  if (root < 0) return nullptr;
  if (cut == std::string_view::npos) {
    leaf = {};
    return nullptr;
  }
  Key* k = &tree.roots[root];
  std::string_view rest = path.substr(cut + 1);
  for (;;) {
    size_t n = rest.find('\\');
    if (n == std::string_view::npos) {
      leaf = rest;
      return k;
    }
    k = k->findSubKey(rest.substr(0, n));
    if (!k) return nullptr;
    rest.remove_prefix(n + 1);
  }
}

}  // namespace

std::string formatStore(const Tree& tree, uint64_t generation) {
  std::string out(kMagic);
  out += std::to_string(generation);
  out += '\n';
  std::string path;
  for (const Key& root : tree.roots) {
    path = root.name;
    formatKey(out, root, path);
  }
  out += "end\n";
  return out;
}

// Usable on a first line alone; anything after the number makes it fail.
bool parseGeneration(std::string_view line, uint64_t& generation) {
  if (line.substr(0, kMagic.size()) != kMagic) return false;
  LineReader r{line.substr(kMagic.size())};
  return r.number(generation) && r.s.empty();
}

// Empty text is a valid store with no content and generation 0. After a failure the tree holds
// whatever was read before the bad line.
bool parseStore(std::string_view text, Tree& tree, uint64_t& generation, std::string& error) {
  tree = Tree();
  generation = 0;
  if (text.empty()) return true;
  size_t lineNo = 0;
  Key* current = nullptr;
  bool ended = false;
  std::string name, data;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // Each line the writer makes ends in a newline, so a rest without one means the text was cut
    // off.
    if (nl == std::string_view::npos) {
      error = "line " + std::to_string(lineNo + 1) + " is cut short";
      return false;
    }
    LineReader r{text.substr(0, nl)};
    text.remove_prefix(nl + 1);
    ++lineNo;
    auto fail = [&](const char* what) {
      error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (lineNo == 1) {
      if (!parseGeneration(r.s, generation)) return fail("not a registry store");
      continue;
    }
    if (ended) return fail("text after the end");
    std::string_view tag;
    // The end line has no space after its word, so it fails the second test and is recognised in
    // here.
    if (!r.word(tag) || !r.eat(' ')) {
      if (tag == "end" && r.s.empty()) {
        ended = true;
        continue;
      }
      return fail("unknown line");
    }
    if (tag == "key") {
      uint64_t time = 0;
      if (!r.quoted(name) || !r.eat(' ') || !r.number(time) || !r.s.empty()) return fail("bad key line");
      std::string_view leaf;
      int root = -1;
      Key* parent = parentOf(tree, name, leaf, root);
      if (root < 0) return fail("unknown root");
      // Roots exist in every tree, so their lines only select them and set their time.
      if (leaf.empty() && !parent && name == kRootNames[root]) {
        current = &tree.roots[root];
      } else {
        if (!parent || leaf.empty() || leaf.size() > 255 || memchr(leaf.data(), 0, leaf.size()))
          return fail("key without its parent");
        std::string folded = foldName(leaf);
        // The map is keyed by the folded name, so two spellings that fold alike count as the same
        // key.
        if (parent->subKeys.count(folded)) return fail("key listed twice");
        auto key = std::make_unique<Key>();
        key->name = std::string(leaf);
        // Taken before the pointer is moved into the map; the key itself stays at its address, so
        // current remains valid.
        current = key.get();
        parent->subKeys.emplace(std::move(folded), std::move(key));
      }
      current->lastWrite = time;
    } else if (tag == "val") {
      std::string_view typeWord;
      Value v;
      if (!current) return fail("value outside a key");
      if (!r.word(typeWord) || !parseType(typeWord, v.type) || !r.eat(' ') || !r.quoted(v.name) || !r.eat(' '))
        return fail("bad value line");
      // The first character decides the form, not the type, so text data given as hex is read too.
      if (r.s.substr(0, 1) == "\"") {
        if (!r.quoted(data) || !r.s.empty()) return fail("bad value data");
        v.data.assign(data.begin(), data.end());
      } else if (!r.hexBytes(v.data)) {
        return fail("bad value data");
      }
      if (current->findValue(v.name)) return fail("value listed twice");
      current->values.push_back(std::move(v));
    } else {
      return fail("unknown line");
    }
  }
  // Catches a store cut exactly between two lines, which the newline test can't notice.
  if (!ended) {
    error = "the store has no end line";
    return false;
  }
  return true;
}

}  // namespace reg
