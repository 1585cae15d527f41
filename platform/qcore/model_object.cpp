/*
 * Implements the shared base of the catalog objects: reference counting, identity, the hold on the
 * catalog and error reporting. Construction enters the class's heap, then takes the references,
 * then the hub hold, and the destructor undoes just those that were taken. Derived operations can
 * reach their data through catalog, which asks the hub anew at each call instead of keeping a
 * pointer.
 */
#include "platform/qcore/model_object.h"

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

namespace {

// 32-bit FNV-1a over the bytes of the identity.
uint32_t fnv(uint32_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace

// Success gives 1 and failure 0, so operations can return the result directly. A status code of 3
// would be reported as number 2003.
long qcReportStatus(const Status& status, const char* source, long line) {
  if (status) return 1;
  uerNoModuleErr_func(kErrCatalogModel + static_cast<long>(status.code()), "", status.message().c_str(), 0, 0, "",
                      source, line);
  return 0;
}

CModelObject::CModelObject(const char* kind, CQuorvelSession* session, int32_t catalogId, CModelObject* parent,
                           CCatalogCollection* collection, int64_t a, int64_t b)
    : kind_(kind), session_(session), catalogId_(catalogId), parent_(parent), collection_(collection), a_(a), b_(b) {
  admitted_ = CObjectHeap::enter(kind_);
  if (session_) session_->AddRef();
  if (parent_) parent_->AddRef();
  if (collection_) collection_->AddRef();
  // Catalog ID 0 takes no hold, and without a hold catalog fails for this object.
  held_ = catalogId_ != 0 && CatalogHub::instance().retain(catalogId_);
}

CModelObject::~CModelObject() {
  if (held_) CatalogHub::instance().release(catalogId_);
  if (collection_) collection_->Release();
  if (parent_) parent_->Release();
  if (session_) session_->Release();
  if (admitted_) CObjectHeap::leave(kind_);
}

long CModelObject::Release() {
  const long left = --refs_;
  // The test uses the value the decrement gave, not a second read of refs_, so just one thread
  // sees 0 and deletes.
  if (left == 0) delete this;
  return left;
}

CModelObject* CModelObject::getParent() const {
  if (parent_) parent_->AddRef();
  return parent_;
}

bool CModelObject::equals(const CModelObject* other) const {
  if (!other) return false;
  if (other == this) return true;
  // The class names are compared by content, not by pointer.
  return std::string_view(kind_) == other->kind_ && catalogId_ == other->catalogId_ && a_ == other->a_ &&
         b_ == other->b_;
}

int32_t CModelObject::hashCode() const {
  // Hashes the same four parts that equals compares; a part hashed here but not compared there
  // would give equal objects different hashes.
  uint32_t h = fnv(2166136261u, kind_, std::char_traits<char>::length(kind_));
  h = fnv(h, &catalogId_, sizeof catalogId_);
  h = fnv(h, &a_, sizeof a_);
  h = fnv(h, &b_, sizeof b_);
  return static_cast<int32_t>(h);
}

long CModelObject::liveObjects(const char* className) { return CObjectHeap::liveObjects(className); }

Catalog* CModelObject::catalog(const char* source) const {
  Catalog* c = held_ ? CatalogHub::instance().catalog(catalogId_) : nullptr;
  if (!c) qcReportStatus(fail(Error::NotFound, "the catalog closed"), source, 0);
  return c;
}
