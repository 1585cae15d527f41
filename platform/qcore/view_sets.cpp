#include "platform/qcore/view_sets.h"

#include <utility>

#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/preferences.h"

namespace qcore {

namespace {

constexpr DWORD kKeyName = fourCC("Name");
constexpr DWORD kKeyViews = fourCC("View");
constexpr DWORD kKeyField = fourCC("FUID");
constexpr DWORD kKeyKind = fourCC("DKnd");
constexpr DWORD kKeySize = fourCC("Size");
constexpr DWORD kKeyFields = fourCC("Flds");
constexpr DWORD kKeyFontName = fourCC("FNam");
constexpr DWORD kKeyFontSize = fourCC("FSiz");
constexpr DWORD kKeyFontFace = fourCC("FFac");
constexpr DWORD kKeyTextColour = fourCC("FCol");
constexpr DWORD kKeyBackground = fourCC("BCol");

std::string textOf(const CPack& pack, DWORD key) {
  std::u16string text;
  if (!pack.getUString(key, text)) return {};
  return CXString(text.c_str(), text.size()).getUTF8();
}

CPack load(const char* path) {
  CPack all = CPack::list();
  if (!prefGetPack(path, &all) || !all.isList()) all = CPack::list();
  return all;
}

const CPack* findSet(const CPack& all, const std::string& name) {
  for (size_t i = 0; i < all.count(); ++i) {
    const CPack* set = all.at(i) ? all.at(i)->pack.get() : nullptr;
    if (set && textOf(*set, kKeyName) == name) return set;
  }
  return nullptr;
}

const CPack* findView(const CPack* set, const char* viewKey) {
  const CPack* views = set ? set->getPack(kKeyViews) : nullptr;
  for (size_t i = 0; views && viewKey && i < views->count(); ++i) {
    const CPack* view = views->at(i) ? views->at(i)->pack.get() : nullptr;
    if (view && textOf(*view, kKeyName) == viewKey) return view;
  }
  return nullptr;
}

// Changes one view of a set (made when missing), keeping everything else.
long changeView(const char* path, const std::string& setName, const char* viewKey, const std::function<void(CPack& view)>& change) {
  if (setName.empty() || !viewKey) return 0;
  CPack all = load(path);
  CPack next = CPack::list();
  bool placed = false;
  auto changedView = [&](const CPack* old) {
    CPack view = old ? *old : CPack::record();
    if (!old) view.putUString(kKeyName, CXString::fromUTF8(viewKey).str16());
    change(view);
    return view;
  };
  for (size_t i = 0; i < all.count(); ++i) {
    const CPack* set = all.at(i) ? all.at(i)->pack.get() : nullptr;
    if (!set) continue;
    if (textOf(*set, kKeyName) != setName) {
      next.appendPack(*set);
      continue;
    }
    CPack changed = *set;
    CPack views = set->getPack(kKeyViews) ? *set->getPack(kKeyViews) : CPack::list();
    CPack kept = CPack::list();
    for (size_t v = 0; v < views.count(); ++v) {
      const CPack* old = views.at(v) ? views.at(v)->pack.get() : nullptr;
      if (old && textOf(*old, kKeyName) != viewKey) kept.appendPack(*old);
    }
    kept.appendPack(changedView(findView(set, viewKey)));
    changed.putPack(kKeyViews, kept);
    next.appendPack(changed);
    placed = true;
  }
  if (!placed) {
    CPack set = CPack::record();
    set.putUString(kKeyName, CXString::fromUTF8(setName).str16());
    CPack views = CPack::list();
    views.appendPack(changedView(nullptr));
    set.putPack(kKeyViews, views);
    next.appendPack(set);
  }
  return prefSetPack(path, next);
}

}  // namespace

std::vector<std::string> CViewSetList::names() const {
  std::vector<std::string> out;
  const CPack all = load(m_path);
  for (size_t i = 0; i < all.count(); ++i)
    if (const CPack* set = all.at(i) ? all.at(i)->pack.get() : nullptr) {
      std::string name = textOf(*set, kKeyName);
      if (!name.empty()) out.push_back(std::move(name));
    }
  if (out.empty()) out.push_back(m_defaultName);
  return out;
}

bool CViewSetList::has(const std::string& name) const {
  for (const std::string& n : names())
    if (n == name) return true;
  return false;
}

bool CViewSetList::getViewFields(const std::string& setName, const char* viewKey,
                                 std::vector<ViewSetField>* out) const {
  const CPack all = load(m_path);
  const CPack* set = findSet(all, setName);
  const CPack* views = set ? set->getPack(kKeyViews) : nullptr;
  if (!views || !viewKey) return false;
  for (size_t i = 0; i < views->count(); ++i) {
    const CPack* view = views->at(i) ? views->at(i)->pack.get() : nullptr;
    if (!view || textOf(*view, kKeyName) != viewKey) continue;
    std::vector<ViewSetField> fields;
    const CPack* list = view->getPack(kKeyFields);
    if (!list) return false;  // a view with only its look keeps the default fields
    for (size_t f = 0; list && f < list->count(); ++f) {
      const CPack* entry = list->at(f) ? list->at(f)->pack.get() : nullptr;
      if (!entry) continue;
      ViewSetField field;
      if (!entry->getGuid(kKeyField, field.uid)) continue;
      field.name = textOf(*entry, kKeyName);
      int32_t kind = 0, size = 0;
      if (entry->getInt32(kKeyKind, kind) && kind >= 1 && kind <= 3) field.displayKind = kind;
      if (entry->getInt32(kKeySize, size)) field.size = size == 0 ? 128 : size;
      fields.push_back(std::move(field));
    }
    if (out) *out = std::move(fields);
    return true;
  }
  return false;
}

long CViewSetList::setViewFields(const std::string& setName, const char* viewKey,
                                 const std::vector<ViewSetField>& fields) {
  CPack list = CPack::list();
  for (const ViewSetField& f : fields) {
    CPack entry = CPack::record();
    entry.putGuid(kKeyField, f.uid);
    entry.putUString(kKeyName, CXString::fromUTF8(f.name).str16());
    entry.putInt32(kKeyKind, static_cast<int32_t>(f.displayKind));
    entry.putInt32(kKeySize, static_cast<int32_t>(f.size));
    list.appendPack(entry);
  }
  return changeView(m_path, setName, viewKey, [&](CPack& view) { view.putPack(kKeyFields, list); });
}

bool CViewSetList::getViewLook(const std::string& setName, const char* viewKey, ViewSetLook* out) const {
  const CPack all = load(m_path);
  const CPack* view = findView(findSet(all, setName), viewKey);
  if (!view || !view->has(kKeyBackground)) return false;
  ViewSetLook look;
  look.fontName = textOf(*view, kKeyFontName);
  int32_t v = 0;
  if (view->getInt32(kKeyFontSize, v)) look.fontSize = v;
  if (view->getInt32(kKeyFontFace, v)) look.fontFace = v;
  if (view->getInt32(kKeyTextColour, v)) look.textColour = static_cast<uint32_t>(v) & 0xFFFFFF;
  if (view->getInt32(kKeyBackground, v)) look.background = static_cast<uint32_t>(v) & 0xFFFFFF;
  if (out) *out = look;
  return true;
}

long CViewSetList::setViewLook(const std::string& setName, const char* viewKey, const ViewSetLook& look) {
  return changeView(m_path, setName, viewKey, [&](CPack& view) {
    view.putUString(kKeyFontName, CXString::fromUTF8(look.fontName).str16());
    view.putInt32(kKeyFontSize, static_cast<int32_t>(look.fontSize));
    view.putInt32(kKeyFontFace, static_cast<int32_t>(look.fontFace));
    view.putInt32(kKeyTextColour, static_cast<int32_t>(look.textColour & 0xFFFFFF));
    view.putInt32(kKeyBackground, static_cast<int32_t>(look.background & 0xFFFFFF));
  });
}

namespace {
std::vector<InfoFieldDescriptor> infoDescriptors(const std::vector<ViewSetField>& fields, bool ownLook,
                                                 const ViewSetLook& look) {
  std::vector<InfoFieldDescriptor> out;
  for (const ViewSetField& f : fields) {
    InfoFieldDescriptor d;
    d.uid = f.uid;
    d.name = f.name;
    d.lines = f.displayKind;
    d.pictureHeight = f.size > 0 ? f.size : 64;
    d.ownLook = ownLook;
    d.look = look;
    out.push_back(std::move(d));
  }
  return out;
}
}  // namespace

namespace {

// The rows of a view of `set` in `sets`: its fields, or `defaults` while it
// names none; its background, or `fallback` while it has no look of its own.
bool infoViewOf(const CViewSetList& sets, const std::string& set, const char* key, std::vector<ViewSetField> defaults,
                uint32_t fallback, std::vector<InfoFieldDescriptor>* out, uint32_t* colour) {
  if (!out) return false;
  std::vector<ViewSetField> fields;
  if (set.empty() || !sets.getViewFields(set, key, &fields)) fields = std::move(defaults);
  ViewSetLook look;
  const bool ownLook = !set.empty() && sets.getViewLook(set, key, &look);
  *out = infoDescriptors(fields, ownLook, look);
  if (colour) *colour = ownLook ? look.background : fallback;
  return true;
}

}  // namespace

bool getInfoViewSettings(const std::string& set, bool window, std::vector<InfoFieldDescriptor>* out,
                         uint32_t* colour) {
  return infoViewOf(CRecordViewSets(), set, window ? kInfoWindowKey : kInfoViewKey, defaultInfoViewFields(), 0xC0C0C0,
                    out, colour);
}

bool getInfoViewColors(const std::string& set, std::vector<InfoFieldDescriptor>* out, uint32_t* colour) {
  return infoViewOf(CCategoryViewSets(), set, kCategoryInfoViewKey, defaultCategoryInfoFields(), 0x808080, out, colour);
}

}  // namespace qcore
