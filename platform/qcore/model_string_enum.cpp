/*
 * Presents one entry of a catalog's string list, in one language, as a model object. The object
 * holds the list ID, the entry ID and the language but not the text. Reads and writes reach the
 * catalog through WITH_CATALOG and go to its string lists, and their status is reported with this
 * source's line.
 */
#include "platform/qcore/model_string_enum.h"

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

// The 64-bit number handed to the base packs both IDs, so list 3 with entry 5 gives 3 * 2^32 + 5 =
// 12884901893. The uint32_t cast stops a negative entry ID from spreading its sign over the list's
// half.
CStringEnum::CStringEnum(CStringEnumList* list, int32_t id, uint8_t language)
    : CModelObject(kClass, list->getQuorvelSession(), list->catalogID(), list, nullptr,
                   static_cast<int64_t>(list->getID()) << 32 | static_cast<uint32_t>(id), language),
      listId_(list->getID()),
      id_(id),
      language_(language) {}

CStringEnum* CStringEnum::create(CStringEnumList* list, int32_t id, uint8_t language) {
  return list ? admit(new CStringEnum(list, id, language)) : nullptr;
}

long CStringEnum::getString(std::string* text) const {
  WITH_CATALOG(c);
  return qcReportStatus(c->stringLists().text(listId_, id_, language_, text), kSource, __LINE__);
}

long CStringEnum::setString(const std::string& text) {
  WITH_CATALOG(c);
  if (text.empty()) return failWith(Error::InvalidArgument, "an entry needs a text", __LINE__);
  return qcReportStatus(c->stringLists().setText(listId_, id_, language_, text), kSource, __LINE__);
}
