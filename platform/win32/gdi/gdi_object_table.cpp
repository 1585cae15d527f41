// The one table of GDI objects: handles are ids, never pointers.

#include <mutex>
#include <unordered_map>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/gdi/gdi_stock.h"

namespace {

// Stock objects have ids below kFirstId; all other ids are handed out once.
constexpr uintptr_t kStockBase = 0x100;
constexpr uintptr_t kFirstId = 0x1000;

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  uintptr_t next = kFirstId;
};

Table& table() {
  static Table* t = new Table;  // lives to the end: objects may be freed from static destructors
  return *t;
}

uintptr_t idOf(HGDIOBJ h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

HGDIOBJ gdiRegister(std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  Table& t = table();
  std::lock_guard g(t.lock);
  uintptr_t id = t.next++;
  if (t.next > 0xFFFFFFF0u) t.next = kFirstId;  // wraps only after four billion objects
  t.objects[id] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(id);
}

HGDIOBJ gdiRegisterStock(int index, std::shared_ptr<GdiObject> object) {
  object->stock = true;
  Table& t = table();
  std::lock_guard g(t.lock);
  uintptr_t id = kStockBase + static_cast<uintptr_t>(index);
  t.objects[id] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(id);
}

int gdiStockIndexOf(HGDIOBJ h) {
  uintptr_t id = idOf(h);
  return id >= kStockBase && id < kStockBase + 64 ? static_cast<int>(id - kStockBase) : -1;
}

std::shared_ptr<GdiObject> gdiLookupAny(HGDIOBJ h) {
  Table& t = table();
  {
    std::lock_guard g(t.lock);
    auto it = t.objects.find(idOf(h));
    if (it != t.objects.end()) return it->second;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

bool gdiUnregister(HGDIOBJ h) {
  std::shared_ptr<GdiObject> dying;  // destroyed outside the lock
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.objects.find(idOf(h));
  if (it == t.objects.end() || it->second->stock) return false;
  dying = std::move(it->second);
  t.objects.erase(it);
  return true;
}

std::shared_ptr<GdiDc> gdiLookupDc(HDC h) {
  auto o = gdiLookupAny(h);
  if (!o) return nullptr;
  switch (o->type) {
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_ENHMETADC:
      return std::static_pointer_cast<GdiDc>(o);
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
  }
}
