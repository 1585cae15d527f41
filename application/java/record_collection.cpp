#include "application/java/record_collection.h"

#include "application/java/ui_thread.h"

#include <new>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/java/category_collection.h"
#include "application/catalog/catalog_windows.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr const char* kSource = "RecordCollection";

}  // namespace

long CRecordCollection::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

long CRecordCollection::initialize(long windowSerial, long context, long snapshot) {
  if (snapshot || windowSerial <= 0) return 0;
  m_serial = windowSerial;
  m_context = context;
  return 1;
}

long CRecordCollection::detach() {
  m_serial = 0;
  return 1;
}

long CRecordCollection::isValid(CCatalogView** window) const {
  CCatalogView* found = nullptr;
  const long serial = m_serial;
  const long open = serial > 0 && onUIThread([&] {
    CApplicationHost* app = getApplicationHost();
    return app && app->catalogWindows().findCatalogWindowBySerial(serial, &found) ? 1L : 0L;
  });
  if (!open) {
    uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
    return 0;
  }
  if (window) *window = found;
  return 1;
}

long CRecordCollection::isEqual(const CRecordCollection* other) const {
  return other && m_serial != 0 && other->m_serial == m_serial ? 1 : 0;
}

long CRecordCollection::hashCode() const {
  const long serial = m_serial;
  return serial ? static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(serial) * 17u + 13u)) : 0;
}

long CRecordCollection::countCatalogs(long* count) const {
  *count = 0;
  CCatalogView* window = nullptr;
  if (!isValid(&window)) return 0;
  const long serial = m_serial;
  return onUIThread([&] {
    // Found again on this thread: the window may have gone meanwhile.
    CApplicationHost* app = getApplicationHost();
    if (!app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window)) return 0L;
    *count = window->getCollection() ? window->getCollection()->countCatalogs() : 0;
    return 1L;
  });
}

long CRecordCollection::getCurrentCategoryCollection(CCategoryCollection** out) {
  *out = nullptr;
  const long serial = m_serial;
  CCategoryWrapper* model = nullptr;
  const long found = serial > 0 && onUIThread([&] {
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    if (!app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window) || !window->getCategoryPane()) return 0L;
    model = window->getCategoryPane()->getCurrentCategoryModel();
    return model ? 1L : 0L;
  });
  if (!found) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  auto* collection = new (std::nothrow) CCategoryCollection;
  if (!collection) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  collection->AddRef();
  collection->initialize(this, serial, model, m_context);
  *out = collection;
  return 1;
}

long CRecordCollections::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

long CRecordCollections::setApplication(CApplicationHost* application, long hash) {
  m_application = application;
  m_hash = hash;
  return 1;
}

long CRecordCollections::countRecordCollections(long* count) const {
  *count = 0;
  CApplicationHost* app = m_application;
  if (!app) return 0;
  return onUIThread([&] {
    *count = static_cast<long>(app->catalogWindows().list().size());
    return 1L;
  });
}

long CRecordCollections::getRecordCollection(long index, CRecordCollection** out) const {
  *out = nullptr;
  CApplicationHost* app = m_application;
  long serial = 0;
  if (!app || !onUIThread([&] {
        const auto& windows = app->catalogWindows().list();
        if (index < 0 || static_cast<size_t>(index) >= windows.size()) return 0L;
        serial = windows[static_cast<size_t>(index)]->getSerial();
        return 1L;
      }))
    return 0;
  auto* collection = new (std::nothrow) CRecordCollection;
  if (!collection) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  collection->AddRef();
  if (!collection->initialize(serial, 0, 0)) {
    collection->Release();
    return 0;
  }
  *out = collection;
  return 1;
}
