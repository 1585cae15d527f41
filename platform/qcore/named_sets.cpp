// Named sets and metadata templates, kept as packs in the preferences.
#include <cstring>
#include <set>

#include "platform/qcore/preferences.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr DWORD kKeyName = fourCC("Name");
constexpr DWORD kKeyShared = fourCC("Shrd");
constexpr DWORD kKeyOwner = fourCC("Ownr");
constexpr DWORD kKeyData = fourCC("Data");
constexpr DWORD kKeyValues = fourCC("Vals");
constexpr DWORD kKeyField = fourCC("FUID");
constexpr DWORD kKeyType = fourCC("Type");
constexpr DWORD kKeyMode = fourCC("Mode");
constexpr DWORD kKeyValue = fourCC("Valu");

std::string packText(const CPack& p, DWORD key) {
  std::u16string s;
  p.getUString(key, s);
  return utf16ToUtf8(s);
}

const CPack* setAt(const CPack& sets, size_t i) {
  const PackItem* item = sets.at(i);
  return item && item->pack ? item->pack.get() : nullptr;
}

long findSet(const CPack& sets, const std::string& name) {
  for (size_t i = 0; i < sets.count(); ++i)
    if (const CPack* s = setAt(sets, i); s && packText(*s, kKeyName) == name) return static_cast<long>(i);
  return -1;
}

}  // namespace

// ---- CNamedSets

std::string CNamedSets::path() const { return "/SSET/" + packCodeText(kind_); }

CPack CNamedSets::load() const {
  CPack sets = CPack::list();
  if (!prefGetPack(path(), &sets) || !sets.isList()) sets = CPack::list();
  return sets;
}

long CNamedSets::store(const CPack& sets) { return prefSetPack(path(), sets); }

long CNamedSets::count() const { return static_cast<long>(load().count()); }

long CNamedSets::getNameAt(long index, std::string* out) const {
  CPack sets = load();
  if (index < 0 || !out) return 0;
  const CPack* s = setAt(sets, static_cast<size_t>(index));
  if (!s) return 0;
  *out = packText(*s, kKeyName);
  return 1;
}

long CNamedSets::getByName(const std::string& name, CPack* settings) const {
  CPack sets = load();
  long i = findSet(sets, name);
  if (i < 0) return 0;
  const CPack* data = setAt(sets, i)->getPack(kKeyData);
  if (settings) *settings = data ? *data : CPack::record();
  return 1;
}

long CNamedSets::exists(const std::string& name) const { return findSet(load(), name) >= 0 ? 1 : 0; }

long CNamedSets::isShared(const std::string& name) const {
  CPack sets = load();
  long i = findSet(sets, name);
  bool shared = false;
  return i >= 0 && setAt(sets, i)->getBool(kKeyShared, shared) && shared ? 1 : 0;
}

long CNamedSets::isOwn(const std::string& name) const {
  CPack sets = load();
  long i = findSet(sets, name);
  return i >= 0 && packText(*setAt(sets, i), kKeyOwner) == owner_ ? 1 : 0;
}

const char* CNamedSets::manageRight(DWORD kind) {
  return kind == kNamedSetCategoryQueries ? "$ManageUserCategoryQueries"
         : kind == kNamedSetRecordQueries ? "$ManageUserRecordQueries"
                                          : "";
}
const char* CNamedSets::createSharedRight(DWORD kind) {
  return kind == kNamedSetCategoryQueries ? "$CreateSharedCategoryQuery"
         : kind == kNamedSetRecordQueries ? "$CreateSharedRecordQuery"
                                          : "";
}
const char* CNamedSets::deleteSharedRight(DWORD kind) {
  return kind == kNamedSetCategoryQueries ? "$DeleteSharedCategoryQuery"
         : kind == kNamedSetRecordQueries ? "$DeleteSharedRecordQuery"
                                          : "";
}

bool CNamedSets::holds(const char* right) const { return !rights_ || !*right || rights_(right); }

namespace {
std::string lacking(const char* right, const std::string& what) {
  return what + " needs the right \"" + right + "\"";
}
}  // namespace

std::string CNamedSets::mayAdd(const std::string& name, bool shared) const {
  const char* create = createSharedRight(kind_);
  if (shared && !holds(create)) return lacking(create, "saving the shared query \"" + name + "\"");
  // Saving over a shared query takes it from everyone: it needs what saving
  // a shared one needs, even when the new one is the user's own.
  if (!shared && !holds(create) && isShared(name))
    return lacking(create, "replacing the shared query \"" + name + "\"");
  if (!shared && !holds(manageRight(kind_)) && !holds(create))
    return lacking(manageRight(kind_), "saving the query \"" + name + "\"");
  return {};
}

std::string CNamedSets::mayRemove(const std::string& name) const {
  if (isShared(name)) {
    const char* right = deleteSharedRight(kind_);
    return holds(right) ? std::string() : lacking(right, "deleting the shared query \"" + name + "\"");
  }
  const char* right = manageRight(kind_);
  if (!holds(right)) return lacking(right, "deleting the query \"" + name + "\"");
  if (*right && rights_ && !isOwn(name)) return "the query \"" + name + "\" is another user's";
  return {};
}

std::string CNamedSets::mayRename(const std::string& name) const {
  std::string why = mayRemove(name);
  return why.empty() && isShared(name) ? mayAdd(name, true) : why;
}

long CNamedSets::add(const std::string& name, bool shared, const CPack& settings) {
  if (refuse(mayAdd(name, shared))) return 0;
  if (name.empty()) return 0;
  CPack sets = load();
  CPack set = CPack::record();
  set.putUString(kKeyName, utf8ToUtf16(name));
  set.putBool(kKeyShared, shared);
  set.putUString(kKeyOwner, utf8ToUtf16(owner_));
  set.putPack(kKeyData, settings);
  CPack next = CPack::list();
  bool replaced = false;
  for (size_t i = 0; i < sets.count(); ++i) {
    const CPack* s = setAt(sets, i);
    if (!s) continue;
    if (packText(*s, kKeyName) == name) {
      next.appendPack(set);
      replaced = true;
    } else {
      next.appendPack(*s);
    }
  }
  if (!replaced) next.appendPack(set);
  return store(next);
}

long CNamedSets::rename(const std::string& name, const std::string& newName) {
  if (refuse(exists(name) ? mayRename(name) : std::string())) return 0;
  if (newName.empty()) return 0;
  CPack sets = load();
  long i = findSet(sets, name);
  if (i < 0 || (newName != name && findSet(sets, newName) >= 0)) return 0;
  CPack set = *setAt(sets, i);
  set.putUString(kKeyName, utf8ToUtf16(newName));
  CPack next = CPack::list();
  for (size_t k = 0; k < sets.count(); ++k) next.appendPack(static_cast<long>(k) == i ? set : *setAt(sets, k));
  return store(next);
}

long CNamedSets::remove(const std::string& name) {
  if (refuse(exists(name) ? mayRemove(name) : std::string())) return 0;
  CPack sets = load();
  long i = findSet(sets, name);
  if (i < 0) return 0;
  sets.removeAt(static_cast<size_t>(i));
  return store(sets);
}

// ---- CMetadataTemplates

namespace {

void putValue(CPack& p, const Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) p.putBool(kKeyValue, x);
        else if constexpr (std::is_same_v<T, int32_t>) p.putInt32(kKeyValue, x);
        else if constexpr (std::is_same_v<T, double>) p.putFloat64(kKeyValue, x);
        else if constexpr (std::is_same_v<T, DateValue>) p.putInt64(kKeyValue, x.seconds);
        else if constexpr (std::is_same_v<T, std::string>) p.putUString(kKeyValue, utf8ToUtf16(x));
        else if constexpr (std::is_same_v<T, ListEntry>) p.putInt32(kKeyValue, x.id);
        else if constexpr (std::is_same_v<T, Bytes>) p.put(kKeyValue, kPackTypeBytes, x.data(), x.size());
      },
      v);
}

Value getValue(const CPack& p, FieldType type) {
  bool b;
  int32_t i;
  int64_t l;
  double d;
  std::u16string s;
  switch (type) {
    case FieldType::Boolean: return p.getBool(kKeyValue, b) ? Value(b) : Value();
    case FieldType::Integer: return p.getInt32(kKeyValue, i) ? Value(i) : Value();
    case FieldType::Real: return p.getFloat64(kKeyValue, d) ? Value(d) : Value();
    case FieldType::Date: return p.getInt64(kKeyValue, l) ? Value(DateValue{static_cast<uint32_t>(l)}) : Value();
    case FieldType::Text: return p.getUString(kKeyValue, s) ? Value(utf16ToUtf8(s)) : Value();
    case FieldType::StringList: return p.getInt32(kKeyValue, i) ? Value(ListEntry{i}) : Value();
    default:
      if (const PackItem* item = p.find(kKeyValue)) return Value(Bytes(item->data));
      return Value();
  }
}

}  // namespace

std::vector<MetadataTemplate> CMetadataTemplates::load() const {
  std::vector<MetadataTemplate> all;
  CPack list = CPack::list();
  if (!prefGetPack("/MTPL", &list)) return all;
  for (size_t i = 0; i < list.count(); ++i) {
    const CPack* t = setAt(list, i);
    if (!t) continue;
    MetadataTemplate mt;
    mt.name = packText(*t, kKeyName);
    if (const CPack* values = t->getPack(kKeyValues))
      for (size_t k = 0; k < values->count(); ++k) {
        const CPack* v = setAt(*values, k);
        if (!v) continue;
        MetadataTemplateValue mv;
        int32_t type = 0, mode = 0;
        v->getGuid(kKeyField, mv.field);
        v->getInt32(kKeyType, type);
        v->getInt32(kKeyMode, mode);
        if (!isFieldType(static_cast<uint32_t>(type))) continue;
        mv.type = static_cast<FieldType>(type);
        mv.stringMode = mode;
        mv.value = getValue(*v, mv.type);
        mt.values.push_back(std::move(mv));
      }
    all.push_back(std::move(mt));
  }
  return all;
}

long CMetadataTemplates::store(const std::vector<MetadataTemplate>& all) {
  CPack list = CPack::list();
  for (const MetadataTemplate& mt : all) {
    CPack t = CPack::record();
    t.putUString(kKeyName, utf8ToUtf16(mt.name));
    CPack values = CPack::list();
    for (const MetadataTemplateValue& mv : mt.values) {
      CPack v = CPack::record();
      v.putGuid(kKeyField, mv.field);
      v.putInt32(kKeyType, static_cast<int32_t>(mv.type));
      v.putInt32(kKeyMode, static_cast<int32_t>(mv.stringMode));
      putValue(v, mv.value);
      values.appendPack(v);
    }
    t.putPack(kKeyValues, values);
    list.appendPack(t);
  }
  return prefSetPack("/MTPL", list);
}

long CMetadataTemplates::count() const { return static_cast<long>(load().size()); }

long CMetadataTemplates::get(long index, MetadataTemplate* out) const {
  auto all = load();
  if (index < 0 || index >= static_cast<long>(all.size()) || !out) return 0;
  *out = all[index];
  return 1;
}

long CMetadataTemplates::getByName(const std::string& name, MetadataTemplate* out) const {
  for (auto& t : load())
    if (t.name == name) {
      if (out) *out = t;
      return 1;
    }
  return 0;
}

long CMetadataTemplates::add(const MetadataTemplate& t) {
  if (t.name.empty()) return 0;
  for (const auto& v : t.values)
    if (qcore::hasValue(v.value) && !valueFits(v.type, v.value)) return 0;
  auto all = load();
  std::erase_if(all, [&](const MetadataTemplate& x) { return x.name == t.name; });
  all.push_back(t);
  return store(all);
}

long CMetadataTemplates::replaceAll(const std::vector<MetadataTemplate>& all) {
  std::set<std::string> names;
  for (const MetadataTemplate& t : all) {
    if (t.name.empty() || !names.insert(t.name).second) return 0;
    for (const auto& v : t.values)
      if (qcore::hasValue(v.value) && !valueFits(v.type, v.value)) return 0;
  }
  return store(all);
}

long CMetadataTemplates::remove(const std::string& name) {
  auto all = load();
  if (!std::erase_if(all, [&](const MetadataTemplate& x) { return x.name == name; })) return 0;
  return store(all);
}
