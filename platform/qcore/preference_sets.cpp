/*
 * Keeps a list of named packs as one preference value. Operations load the whole list; those that
 * change it build the new list in memory and store it with a single prefSetPack, whose result they
 * return. Names are compared exactly, as UTF-8, and the first match counts.
 */
#include "platform/qcore/preference_sets.h"

#include "platform/orvik/xstring.h"
#include "platform/qcore/preferences.h"

namespace qcore {

namespace {

constexpr DWORD kKeyName = fourCC("Name");

std::string nameOf(const CPack& set) {
  std::u16string text;
  if (!set.getUString(kKeyName, text)) return {};
  return CXString(text.c_str(), text.size()).getUTF8();
}

// Null for an entry that holds no pack; loops over the list have to test for it.
const CPack* setAt(const CPack& all, size_t i) { return all.at(i) ? all.at(i)->pack.get() : nullptr; }

}  // namespace

CPack CPreferenceSetList::load() const {
  CPack all = CPack::list();
  // A missing value and one that is not a list both read as an empty list, so the first create()
  // starts from nothing.
  if (!prefGetPack(path_, &all) || !all.isList()) all = CPack::list();
  return all;
}

// The position counts entries without a pack as well, so rename() and remove() can compare it with
// their own loop index.
long CPreferenceSetList::index(const CPack& all, const std::string& name) const {
  for (size_t i = 0; i < all.count(); ++i)
    if (const CPack* set = setAt(all, i); set && nameOf(*set) == name) return static_cast<long>(i);
  return -1;
}

std::vector<std::string> CPreferenceSetList::names() const {
  const CPack all = load();
  std::vector<std::string> out;
  for (size_t i = 0; i < all.count(); ++i)
    if (const CPack* set = setAt(all, i)) out.push_back(nameOf(*set));
  return out;
}

bool CPreferenceSetList::has(const std::string& name) const { return index(load(), name) >= 0; }

bool CPreferenceSetList::get(const std::string& name, CPack* out) const {
  const CPack all = load();
  // index() returns only positions that hold a pack, so setAt() is not null once the test below
  // has passed.
  const long at = index(all, name);
  if (at < 0) return false;
  *out = *setAt(all, static_cast<size_t>(at));
  return true;
}

long CPreferenceSetList::create(const std::string& name, const CPack& settings) {
  if (name.empty() || settings.isList()) return 0;
  CPack all = load();
  if (index(all, name) >= 0) return 0;
  CPack set = settings;
  set.putUString(kKeyName, CXString::fromUTF8(name).str16());
  all.appendPack(set);
  return prefSetPack(path_, all);
}

long CPreferenceSetList::rename(const std::string& from, const std::string& to) {
  if (to.empty()) return 0;
  const CPack all = load();
  const long at = index(all, from);
  if (at < 0) return 0;
  // This has to come before the test for a taken name, which would find the set itself and refuse.
  if (from == to) return 1;
  if (index(all, to) >= 0) return 0;
  CPack next = CPack::list();
  for (size_t i = 0; i < all.count(); ++i) {
    const CPack* set = setAt(all, i);
    // Entries without a pack are dropped when the list is rewritten; the others keep their order.
    if (!set) continue;
    CPack kept = *set;
    if (static_cast<long>(i) == at) kept.putUString(kKeyName, CXString::fromUTF8(to).str16());
    next.appendPack(kept);
  }
  return prefSetPack(path_, next);
}

long CPreferenceSetList::remove(const std::string& name) {
  const CPack all = load();
  const long at = index(all, name);
  if (at < 0) return 0;
  CPack next = CPack::list();
  for (size_t i = 0; i < all.count(); ++i)
    if (const CPack* set = setAt(all, i); set && static_cast<long>(i) != at) next.appendPack(*set);
  return prefSetPack(path_, next);
}

}  // namespace qcore
