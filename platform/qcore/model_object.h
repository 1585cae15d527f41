#pragma once
// The object model that plug-ins see of a catalog: CCatalog, CRecords,
// CRecord, CFields, CField, CFieldDefinitions, CFieldDefinition, CCategories
// and CCategory, counted objects over the catalogs of CatalogHub.
//
// References: a new object has one reference, its creator's. An object that
// an operation hands out through an out-parameter carries one reference for
// the caller; getQuorvelSession only lends the session. Every object holds a
// reference on its parent and on its session, so a child keeps what it came
// from alive, and each keeps the catalog open (a hold at the hub) until it
// goes. Objects of each class are counted by the core's object heaps under
// the class name; none are made once that heap was stopped.
//
// Identity: two objects are equal when they stand for the same thing (the
// same record of the same catalog, the same field of the same record ...);
// hashCode is a 32-bit hash of that identity, the same for equal objects and
// stable for the object's life.
//
// Operations return a long: nonzero on success. A failure is reported on the
// calling thread's error state (number kErrCatalogModel + the core's error
// code, with the core's message) before it returns 0. Every operation takes
// the catalog's lock; one whose catalog closed fails.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CCatalogCollection;
struct ICatalogingProgress;

namespace qcore {
class Catalog;
enum class TableKind;
struct AssetRef;
}  // namespace qcore

// The database engines a catalog can be kept in: a catalog file (SQLite) and
// a PostgreSQL server's store.
// {6B1E3C60-8D4F-4A5B-9C61-2F7A0D3E5B11}
inline constexpr GUID kCatalogEngineFile = {0x6B1E3C60, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
// {6B1E3C61-8D4F-4A5B-9C61-2F7A0D3E5B11}
inline constexpr GUID kCatalogEnginePostgreSQL = {0x6B1E3C61, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// The error numbers of the model: this plus the core's error code.
inline constexpr long kErrCatalogModel = 2000;
// A value of another type than its field's.
inline constexpr long kErrFieldValueType = 2100;

// Reports a failed status on the thread's error state; the status as a long.
long qcReportStatus(const qcore::Status& status, const char* source, long line);

class CModelObject {
 public:
  CModelObject(const CModelObject&) = delete;
  CModelObject& operator=(const CModelObject&) = delete;
  long AddRef() { return ++refs_; }
  long Release();
  // The session of the object, lent.
  CQuorvelSession* getQuorvelSession() const { return session_; }
  int32_t catalogID() const { return catalogId_; }
  // The parent with a reference for the caller; null for none.
  CModelObject* getParent() const;
  // The collection an object of a collection belongs to, lent; null for others.
  CCatalogCollection* collection() const { return collection_; }
  bool equals(const CModelObject* other) const;
  int32_t hashCode() const;
  // The objects now alive of a class (their heap's count).
  static long liveObjects(const char* className);

 protected:
  // `kind` names the class (and its heap); `a` and `b` say which thing of the
  // catalog it stands for.
  CModelObject(const char* kind, CQuorvelSession* session, int32_t catalogId, CModelObject* parent,
               CCatalogCollection* collection, int64_t a, int64_t b);
  virtual ~CModelObject();
  // The open catalog, or null with CatalogClosed reported.
  qcore::Catalog* catalog(const char* source) const;
  // Takes an object made with new into the heap: null (and the object gone)
  // when its class's heap is stopped.
  template <class T>
  static T* admit(T* object) {
    if (object && !object->admitted_) {
      delete object;
      return nullptr;
    }
    return object;
  }

 private:
  const char* kind_;
  CQuorvelSession* session_;
  int32_t catalogId_;
  CModelObject* parent_;
  CCatalogCollection* collection_;
  int64_t a_, b_;
  bool admitted_ = false;
  bool held_ = false;  // a hold on the catalog at the hub
  std::atomic<long> refs_{1};
};

// The classes of the model.
class CCatalog;
class CRecords;
class CRecord;
class CFields;
class CField;
class CFieldDefinitions;
class CFieldDefinition;
class CCategories;
class CCategory;
class CLayout;
class CStringEnumList;
class CStringEnum;
class CFieldList;
