#pragma once
// A list of named sets kept in the preferences under one path: one record
// pack per set, its name under 'Name', the rest its settings. The record view
// sets ("/SSET/RCVW") and the category view sets ("/SSET/CTVW") are such
// lists.

#include <string>
#include <vector>

#include "platform/orvik/pack.h"

namespace qcore {

inline constexpr char kRecordViewSetsPath[] = "/SSET/RCVW";
inline constexpr char kCategoryViewSetsPath[] = "/SSET/CTVW";

class CPreferenceSetList {
 public:
  explicit CPreferenceSetList(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> names() const;
  bool has(const std::string& name) const;
  // The settings of a set (its pack), false when there is none of the name.
  bool get(const std::string& name, CPack* out) const;
  // Adds a set of a new name with the settings' items (a 'Name' among them
  // gives way); 0 for an empty or taken name or a settings list.
  long create(const std::string& name, const CPack& settings);
  // 0 when there is no set `from`, or `to` is empty or another set's.
  long rename(const std::string& from, const std::string& to);
  // 0 when there is no set of the name.
  long remove(const std::string& name);

 private:
  CPack load() const;
  long index(const CPack& all, const std::string& name) const;

  std::string path_;
};

}  // namespace qcore
