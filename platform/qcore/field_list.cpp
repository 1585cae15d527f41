/*
 * Builds and edits lists of the fields that plug-in modules offer, either as a layout's offered
 * fields or as the links of one catalog field definition. An offered list keeps its links in own_
 * under its mutex; a linked list holds none and reads and writes the definition's links under the
 * catalog's lock. current() and edit() hide that difference, and the public methods go through
 * them by index. Entries made by make() are snapshots: a later edit of the list does not change an
 * entry already handed out.
 */
#include "platform/qcore/field_list.h"

#include <algorithm>
#include <functional>
#include <new>

#include "platform/com/guid_text.h"
#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/session.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "FieldList";

long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

std::string textOf(BSTR text) {
  // A null BSTR gives an empty string. The text is read up to its first zero character, not by the
  // BSTR's stored length.
  return text ? utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text))) : std::string();
}

// The field list of a registered component, or null when it declares none.
IFilterFieldList* fieldListOf(const GUID& module) {
  IPlugInModule* plugIn = qcPlugInModule(module);
  if (!plugIn) return nullptr;
  IFilterFieldList* list = nullptr;
  // On success the list holds a reference of its own, so the plug-in can be released here and the
  // caller must release the list. On failure the pointer is put back to null, whatever the call
  // left in it.
  if (plugIn->QueryInterface(IID_IFilterFieldList, reinterpret_cast<void**>(&list)) < 0) list = nullptr;
  plugIn->Release();
  return list;
}

// The module's name of one of its fields in a language; false when it has none there.
bool fieldName(IFilterFieldList* list, const GUID& field, uint8_t language, std::string* name) {
  BOOL ok = FALSE;
  BSTR text = nullptr;
  const HRESULT hr = list->GetFieldName(field, language, &ok, &text);
  *name = textOf(text);
  // The text is freed before the result is judged, so a failed call that still returned a string
  // does not leak it. The name has been overwritten by then even when the answer is false; callers
  // that need their old value pass a separate string.
  if (text) SysFreeString(text);
  return hr >= 0 && ok && !name->empty();
}

// A 64-bit digest of a GUID, for the identity of an entry.
int64_t fold(const GUID& g) {
  uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const uint8_t*>(&g);
  // Each byte is mixed in by XOR and a multiplication that wraps modulo 2^64, which is defined
  // because h is unsigned. Equal GUIDs give equal digests, but different ones could collide, so
  // comparisons of links use the GUIDs themselves.
  for (size_t i = 0; i < sizeof g; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return static_cast<int64_t>(h);
}

// Runs work(catalog, definition) under the catalog's lock; a definition that
// was removed fails.
template <class Work>
long onDefinition(Catalog* c, int32_t catalogId, int32_t shortId, Work&& work) {
  if (!c) return 0;
  // The lock is taken before the lookup and held until work returns, because def points into the
  // catalog's own data. Work must copy what it needs and not keep the reference.
  CatalogLock lock(catalogId);
  const FieldDef* def = c->fields().byId(shortId);
  if (!def) return failWith(Error::NotFound, "the field definition was removed", __LINE__);
  return work(*c, *def);
}

std::string fieldText(const GUID& module, const GUID& field) {
  return "the field " + ::guidToString(field) + " of the module " + ::guidToString(module);
}

}  // namespace

std::vector<ModuleField> qcore::qcModuleFields(bool categories) {
  std::vector<ModuleField> out;
  if (categories) return out;  // modules declare record fields only
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  std::vector<GUID> seen;
  for (const GUID* category : {&kFilterCategory, &kAssetStoreCategory})
    for (const CLSID& module : comregComponentsOfCategory(*category)) {
      // A module registered in both categories is taken once, at its first appearance; otherwise
      // its fields would be listed twice.
      if (std::find(seen.begin(), seen.end(), module) != seen.end()) continue;
      seen.push_back(module);
      IFilterFieldList* list = fieldListOf(module);
      if (!list) continue;
      char progId[64] = {}, display[256] = {};
      if (registry) registry->getComponentInfo(module, progId, sizeof progId, display, sizeof display);
      const std::string moduleName = qcModuleName(module, 0, display);
      LONG count = 0;
      // A module that cannot tell its count is treated as having no fields, so the loop is skipped
      // but the list is still released.
      if (list->GetFieldCount(&count) < 0) count = 0;
      for (LONG i = 0; i < count; ++i) {
        ModuleField f;
        f.module = module;
        f.moduleName = moduleName;
        LONG type = 0;
        // A field without an ID or a type is left out and the others go on. A field that only
        // lacks a name stays, shown by its GUID.
        if (list->GetFieldId(i, &f.field) < 0 || list->GetFieldType(f.field, &type) < 0) continue;
        f.type = type;
        if (!fieldName(list, f.field, 0, &f.name)) f.name = ::guidToString(f.field);
        out.push_back(std::move(f));
      }
      list->Release();
    }
  return out;
}

// ---- CFieldListEntry

CFieldListEntry::CFieldListEntry(CFieldList* list, const Data& data)
    : CModelObject(kClass, list->getQuorvelSession(), list->catalogID(), list, nullptr, fold(data.field.module),
                   fold(data.field.field)),
      data_(data) {}

CFieldListEntry* CFieldListEntry::create(CFieldList* list, const Data& data) {
  // The nothrow new gives null when memory runs out, and admit() receives that null as it is.
  return list ? admit(new (std::nothrow) CFieldListEntry(list, data)) : nullptr;
}

long CFieldListEntry::getModuleClassUID(GUID* uid) const {
  *uid = data_.field.module;
  return 1;
}

long CFieldListEntry::getFieldUID(GUID* uid) const {
  *uid = data_.field.field;
  return 1;
}

long CFieldListEntry::getFieldType(long* type) const {
  *type = data_.field.type;
  return 1;
}

long CFieldListEntry::getModuleName(std::string* name) const {
  *name = data_.field.moduleName;
  return 1;
}

long CFieldListEntry::getModuleName(uint8_t language, std::string* name) const {
  *name = language == 0 ? data_.field.moduleName : qcModuleName(data_.field.module, language, data_.field.moduleName);
  return 1;
}

long CFieldListEntry::getName(std::string* name) const {
  *name = data_.field.name;
  return 1;
}

// Starts from the stored name and replaces it only when the module, asked again now, has a name in
// that language. An uninstalled module or a missing translation therefore still gives 1 with the
// language 0 name.
long CFieldListEntry::getName(uint8_t language, std::string* name) const {
  *name = data_.field.name;
  if (language == 0) return 1;
  if (IFilterFieldList* list = fieldListOf(data_.field.module)) {
    std::string own;
    if (fieldName(list, data_.field.field, language, &own)) *name = own;
    list->Release();
  }
  return 1;
}

long CFieldListEntry::getFieldFlags(uint32_t* flags) const {
  *flags = data_.flags;
  return 1;
}

long CFieldListEntry::getFieldValueInterpretation(long* interpretation) const {
  *interpretation = static_cast<long>(data_.interpretation);
  return 1;
}

long CFieldListEntry::getStringEnumList(CStringEnumList** out) {
  *out = nullptr;
  // Having no string list is a success with a null *out, so callers must test the pointer as well
  // as the result.
  if (data_.stringList == 0) return 1;
  *out = CStringEnumList::create(this, data_.stringList);
  return *out ? 1 : failWith(Error::Storage, "no more string list objects can be made", __LINE__);
}

long CFieldListEntry::getDefaultMasterCategoryName(std::string* name) const {
  name->clear();
  return 1;
}

// ---- CFieldList

CFieldList::CFieldList(CQuorvelSession* session, CModelObject* parent, Kind kind, bool categories, int32_t shortId)
    : CModelObject(kClass, session, parent ? parent->catalogID() : 0, parent, nullptr,
                   kind == kLinkedFields ? 3 : (categories ? 2 : 1), shortId),
      kind_(kind),
      categories_(categories),
      shortId_(shortId),
      offered_(qcModuleFields(categories)) {}

CFieldList* CFieldList::createOffered(CQuorvelSession* session, CLayout* layout, bool categories) {
  CFieldList* list = admit(new (std::nothrow) CFieldList(session, layout, kOfferedFields, categories, 0));
  if (!list) return nullptr;
  // A new offered list starts with every offered field at the default flags. No lock is needed
  // because nobody else has the object yet. With categories set it starts empty, since
  // qcModuleFields returns nothing then.
  for (const ModuleField& f : list->offered_) list->own_.push_back({f.module, f.field, kDefaultLinkFlags});
  return list;
}

CFieldList* CFieldList::createLinked(CFieldDefinition* definition, bool categories) {
  if (!definition) return nullptr;
  return admit(new (std::nothrow) CFieldList(definition->getQuorvelSession(), definition, kLinkedFields, categories,
                                             definition->getShortID()));
}

// Hands out a copy of the links, so the caller works on it without a lock. The list may change
// meanwhile: an index is valid only for the copy it was checked against.
long CFieldList::current(std::vector<FieldLink>* links) const {
  if (kind_ == kOfferedFields) {
    std::lock_guard<std::mutex> hold(mutex_);
    *links = own_;
    return 1;
  }
  return onDefinition(catalog(kSource), catalogID(), shortId_, [&](Catalog&, const FieldDef& def) {
    *links = def.links;
    return 1L;
  });
}

// Runs change on a copy of the links and stores the copy only if change returns nonzero, so a
// refused or half-done change leaves the list as it was. The GUID passed along is the definition's
// UID for a linked list and all zeros for an offered one, which has no definition.
long CFieldList::edit(const std::function<long(std::vector<FieldLink>&, const GUID&)>& change) {
  if (kind_ == kOfferedFields) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<FieldLink> links = own_;
    if (!change(links, GUID{})) return 0;
    own_ = std::move(links);
    return 1;
  }
  // One change at a time under the catalog's lock, read, changed and written.
  return onDefinition(catalog(kSource), catalogID(), shortId_, [&](Catalog& c, const FieldDef& def) -> long {
    std::vector<FieldLink> links = def.links;
    if (!change(links, def.uid)) return 0;
    // An unchanged list is not written, so calling addAllMatchingModuleFields twice in a row
    // writes to the catalog at most once.
    if (links == def.links) return 1;
    return qcReportStatus(c.fields().setLinks(shortId_, links), kSource, __LINE__);
  });
}

long CFieldList::make(const FieldLink& link, CFieldListEntry** out) const {
  CFieldListEntry::Data data;
  data.flags = link.flags;
  data.interpretation = static_cast<uint32_t>(IntegerKind::Plain);
  // A link matches on module and field together, as two modules may offer the same field UID.
  auto it = std::find_if(offered_.begin(), offered_.end(),
                         [&](const ModuleField& f) { return f.module == link.module && f.field == link.field; });
  if (it != offered_.end()) {
    data.field = *it;
  } else {
    // A link the catalog keeps to a module that is not installed here: named
    // by its UIDs.
    data.field = {link.module, link.field, 0, ::guidToString(link.module), ::guidToString(link.field)};
  }
  // Without a catalog the entry keeps the plain interpretation set above. With one, the
  // definition's interpretation and string list are used if a definition is found.
  if (catalogID() != 0) {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    // The definition a link belongs to, or the catalog's field of the
    // offered field's UID.
    const TableKind table = categories_ ? TableKind::Categories : TableKind::Records;
    // A linked list knows its definition by short ID. An offered field has to be matched by its
    // UID, within the table of records or of categories, and may have no definition at all.
    const FieldDef* def = kind_ == kLinkedFields ? c->fields().byId(shortId_) : c->fields().byUid(table, link.field);
    if (def) {
      data.interpretation = def->interpretation;
      data.stringList = def->stringList;
      // The module's own type wins when the module is installed; the definition's type only
      // replaces the 0 put in for an uninstalled one.
      if (it == offered_.end()) data.field.type = static_cast<long>(def->type);
    }
  }
  *out = CFieldListEntry::create(const_cast<CFieldList*>(this), data);
  return *out ? 1 : failWith(Error::Storage, "no more field list entries can be made", __LINE__);
}

long CFieldList::checkIndex(long index, long count) const {
  // Valid positions are 0 to count - 1: with 3 entries 2 passes and 3 fails, and an empty list
  // refuses every index.
  if (index >= 0 && index < count) return 1;
  return failWith(Error::NotFound,
                  "no field list entry at position " + std::to_string(index) + ": the list has " + std::to_string(count) +
                      (count == 1 ? " entry" : " entries"),
                  __LINE__);
}

long CFieldList::countFieldListEntry(long* count) const {
  std::vector<FieldLink> links;
  if (!current(&links)) return 0;
  *count = static_cast<long>(links.size());
  return 1;
}

long CFieldList::getFieldListEntry(long index, CFieldListEntry** out) {
  *out = nullptr;
  std::vector<FieldLink> links;
  if (!current(&links) || !checkIndex(index, static_cast<long>(links.size()))) return 0;
  return make(links[static_cast<size_t>(index)], out);
}

long CFieldList::addFieldListEntry(const GUID& module, const GUID& field, long flags, CFieldListEntry** out) {
  *out = nullptr;
  // kAllLinkFlags is widened to unsigned long before it is inverted, so where long has 64 bits the
  // upper half also counts as outside the mask. 511 passes, while 512 sets a bit beyond it and is
  // refused.
  if (flags < 0 || (static_cast<unsigned long>(flags) & ~static_cast<unsigned long>(kAllLinkFlags)) != 0)
    return failWith(Error::InvalidArgument, "no field flags " + std::to_string(flags) + ": the flags are 0 to 511 (0x1FF)",
                    __LINE__);
  // Only fields found when this list object was created can be added; offered_ is not refreshed
  // for modules registered later. A linked list may also take a field whose UID differs from the
  // definition's, unlike addAllMatchingModuleFields.
  const bool offered = std::any_of(offered_.begin(), offered_.end(),
                                   [&](const ModuleField& f) { return f.module == module && f.field == field; });
  if (!offered) return failWith(Error::NotFound, "no registered module offers " + fieldText(module, field), __LINE__);
  const FieldLink link{module, field, static_cast<uint32_t>(flags)};
  const long added = edit([&](std::vector<FieldLink>& links, const GUID&) -> long {
    // The duplicate test runs inside edit(), under the same lock as the write, so two threads
    // adding the same field cannot both succeed. The flags play no part: the same field with other
    // flags is still a duplicate.
    const bool present = std::any_of(links.begin(), links.end(),
                                     [&](const FieldLink& l) { return l.module == module && l.field == field; });
    if (present) return failWith(Error::AlreadyExists, "the list already has " + fieldText(module, field), __LINE__);
    links.push_back(link);
    return 1;
  });
  // The entry is made after edit() has let go of its lock, since make() takes the catalog's lock
  // itself.
  return added && make(link, out);
}

long CFieldList::addFieldListEntry(const GUID& module, const GUID& field, CFieldListEntry** out) {
  return addFieldListEntry(module, field, static_cast<long>(kDefaultLinkFlags), out);
}

long CFieldList::addAllMatchingModuleFields() {
  return edit([&](std::vector<FieldLink>& links, const GUID& uid) {
    for (const ModuleField& f : offered_) {
      // A linked list takes only the fields whose UID equals its definition's. For an offered list
      // the kind test fails first, so the zero GUID is not compared and each missing field comes
      // back.
      if (kind_ == kLinkedFields && f.field != uid) continue;
      const bool present = std::any_of(links.begin(), links.end(),
                                       [&](const FieldLink& l) { return l.module == f.module && l.field == f.field; });
      // Links already present keep their place and flags; new ones go to the end with the default
      // flags.
      if (!present) links.push_back({f.module, f.field, kDefaultLinkFlags});
    }
    return 1L;
  });
}

long CFieldList::moveFieldListEntry(long from, long to) {
  return edit([&](std::vector<FieldLink>& links, const GUID&) {
    const long count = static_cast<long>(links.size());
    if (!checkIndex(from, count) || !checkIndex(to, count)) return 0L;
    const FieldLink moved = links[static_cast<size_t>(from)];
    // The target is the position after the move, which is why it needs no correction for the
    // erased entry. Moving 0 to 2 in A, B, C erases A, leaving B, C, and inserts at 2, giving B,
    // C, A. Moving 2 to 0 gives C, A, B. The insert stays in range because to is at most count -
    // 1, the size after the erase.
    links.erase(links.begin() + from);
    links.insert(links.begin() + to, moved);
    return 1L;
  });
}

long CFieldList::removeFieldListEntry(long index) {
  return edit([&](std::vector<FieldLink>& links, const GUID&) {
    if (!checkIndex(index, static_cast<long>(links.size()))) return 0L;
    // Later entries move down by one, so a caller removing several by index should go from the
    // highest to the lowest.
    links.erase(links.begin() + index);
    return 1L;
  });
}

// ---- the definitions' links and the layouts' offered fields

long CFieldDefinition::getLinkToAllMatchingField(long* flag) const {
  return onDefinition(catalog(kSource), catalogID(), shortId_, [&](Catalog&, const FieldDef& def) {
    *flag = def.linkToAllMatching ? 1 : 0;
    return 1L;
  });
}

long CFieldDefinition::setLinkToAllMatchingField(long flag) {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  // The definition is not looked up first, unlike in the getter: the status of
  // setLinkToAllMatching is what gets reported. Any nonzero flag counts as true.
  return qcReportStatus(c->fields().setLinkToAllMatching(shortId_, flag != 0), kSource, __LINE__);
}

long CFieldDefinition::getLinkedFieldList(CFieldList** out) {
  *out = nullptr;
  bool categories = false;
  // Only the table is read under the catalog's lock. The list is created after the lock is gone,
  // so the modules are not asked for their fields while it is held.
  if (!onDefinition(catalog(kSource), catalogID(), shortId_, [&](Catalog&, const FieldDef& def) {
        categories = def.table == TableKind::Categories;
        return 1L;
      }))
    return 0;
  *out = CFieldList::createLinked(this, categories);
  return *out ? 1 : failWith(Error::Storage, "no more field lists can be made", __LINE__);
}

// Each call builds a new list from the modules registered at that moment. Edits made to a list
// from an earlier call stay in that object and do not show up in the next one.
long CLayout::getAvailableFields(CFieldList** out) {
  *out = CFieldList::createOffered(getQuorvelSession(), this, categories_);
  return *out ? 1 : failWith(Error::Storage, "no more field lists can be made", __LINE__);
}
