/*
 * Presents a catalog's string list as a model object that hands out, adds and removes entries.
 * Nothing is cached: counting, lookup and access by position first read the current IDs through
 * entryIDs, and changes go straight to the catalog's string lists. The entries handed out are
 * CStringEnum objects made with this list as their parent.
 */
#include "platform/qcore/model_string_enum_list.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
using namespace catalog_model_detail;

CStringEnumList::CStringEnumList(CModelObject* parent, int32_t listId)
    : CModelObject(kClass, parent->getQuorvelSession(), parent->catalogID(), parent, nullptr, listId, 0), listId_(listId) {}

CStringEnumList* CStringEnumList::create(CModelObject* parent, int32_t listId) {
  return parent ? admit(new CStringEnumList(parent, listId)) : nullptr;
}

// The vector is cleared only after the read succeeded, so on failure the caller's IDs stay as they
// were.
long CStringEnumList::entryIDs(std::vector<int32_t>* ids) const {
  WITH_CATALOG(c);
  std::vector<StringListEntry> entries;
  if (!qcReportStatus(c->stringLists().entries(listId_, &entries), kSource, __LINE__)) return 0;
  ids->clear();
  for (const StringListEntry& e : entries) ids->push_back(e.id);
  return 1;
}

long CStringEnumList::getName(std::string* name) const {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().name(listId_, name), kSource, __LINE__);
}

long CStringEnumList::countString(long* count) const {
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  *count = static_cast<long>(ids.size());
  return 1;
}

long CStringEnumList::addString(const std::string& text, uint8_t language, long* id) {
  WITH_CATALOG(c);
  if (text.empty()) return failWith(Error::InvalidArgument, "an entry needs a text", __LINE__);
  int32_t entry = 0;
  // Adding the entry and setting its text in a language are grouped in one batch, whose status
  // decides the result. Language 0 needs no second step, since addEntry was already given the
  // text. *id is written only when the batch succeeded.
  if (!qcReportStatus(c->batch([&]() -> Status {
        QCORE_TRY(c->stringLists().addEntry(listId_, text, &entry));
        if (language != 0) QCORE_TRY(c->stringLists().setText(listId_, entry, language, text));
        return Status::ok();
      }),
                      kSource, __LINE__))
    return 0;
  *id = entry;
  return 1;
}

long CStringEnumList::getString(long index, uint8_t language, CStringEnum** out) {
  *out = nullptr;
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  if (index < 0 || index >= static_cast<long>(ids.size())) return 1;
  *out = CStringEnum::create(this, ids[static_cast<size_t>(index)], language);
  return *out ? 1 : 0;
}

long CStringEnumList::getStringByID(int32_t id, uint8_t language, CStringEnum** out) {
  *out = nullptr;
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  // The ID is checked against the list first, so that no object is made for an entry that is not
  // there.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) return 1;
  *out = CStringEnum::create(this, id, language);
  return *out ? 1 : 0;
}

long CStringEnumList::removeStringByID(int32_t id) {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().removeEntry(listId_, id), kSource, __LINE__);
}

// Unlike getString, a position outside the list is a failure here: with three entries, positions 0
// to 2 work and 3 reports NotFound.
long CStringEnumList::removeString(long index) {
  std::vector<int32_t> ids;
  if (!entryIDs(&ids)) return 0;
  if (index < 0 || index >= static_cast<long>(ids.size()))
    return failWith(Error::NotFound, "no entry at position " + std::to_string(index), __LINE__);
  return removeStringByID(ids[static_cast<size_t>(index)]);
}
