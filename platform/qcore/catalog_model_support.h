#pragma once
// What the files of the catalog object model share: the source name their
// failures carry and the frame of an operation on the catalog.

#include <string>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/model_object.h"
#include "platform/qcore/session.h"
#include "platform/qcore/status.h"

namespace catalog_model_detail {

inline constexpr const char* kSource = "CatalogModel";

inline long failWith(qcore::Error code, const std::string& message, long line) {
  return qcReportStatus(qcore::fail(code, message), kSource, line);
}

// Whether the user of the object's session holds the right in the object's
// catalog; an object of no session answers to nobody.
inline bool allowed(const CModelObject* o, const char* right) {
  CQuorvelSession* s = o->getQuorvelSession();
  return !s || s->getUserContext()->hasPermission(right, o->catalogID());
}

// Fails with AccessDenied and the message unless the user holds the right.
#define REQUIRE_RIGHT(right, message) \
  if (!allowed(this, right)) return failWith(qcore::Error::AccessDenied, message, __LINE__);

}  // namespace catalog_model_detail

// One operation on the catalog, under its lock: `work` gets the catalog.
#define WITH_CATALOG(c)                    \
  Catalog* c = catalog(kSource);           \
  if (!c) return 0;                        \
  CatalogLock catalogLock_(catalogID());
