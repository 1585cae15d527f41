#pragma once
// String lists: the enumerations behind string-list fields. Each entry has an
// ID, unique in its list, and a text per language.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

struct StringListEntry {
  int32_t id = 0;
  std::map<uint8_t, std::string> texts;  // by language; 0 is the default
};

class StringLists {
 public:
  explicit StringLists(Catalog& catalog) : catalog_(catalog) {}

  Status create(const std::string& name, int32_t* id);
  Status remove(int32_t listId);
  bool exists(int32_t listId) const;
  Status findByName(const std::string& name, int32_t* id) const;
  Status name(int32_t listId, std::string* out) const;

  // Adds an entry with its language-0 text and gives its new ID.
  Status addEntry(int32_t listId, const std::string& text, int32_t* entryId);
  Status setText(int32_t listId, int32_t entryId, uint8_t language, const std::string& text);
  Status removeEntry(int32_t listId, int32_t entryId);
  // The text in a language, falling back to language 0.
  Status text(int32_t listId, int32_t entryId, uint8_t language, std::string* out) const;
  Status entries(int32_t listId, std::vector<StringListEntry>* out) const;
  // The entry whose text in any language equals `text`.
  Status findEntry(int32_t listId, const std::string& text, int32_t* entryId) const;

 private:
  Catalog& catalog_;
};

}  // namespace qcore
