#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// The records of a catalog collection.
class CRecords : public CModelObject {
 public:
  static constexpr char kClass[] = "CRecords";
  static CRecords* create(CCatalogCollection* collection);

  long countRecord(long* count) const;
  // The record at a position of the collection; success with null for a
  // position outside it.
  long getRecord(long index, CRecord** out);
  // The first record of the collection whose name is this; null when none.
  long getRecordByName(const std::string& name, CRecord** out);
  // A record of the catalog by ID; null when there is none.
  long getRecordByID(int32_t id, CRecord** out);
  // A new record of the catalog, added to the collection.
  long newRecord(CRecord** out);
  // Adds a record of the same catalog to the collection.
  long addRecord(const CRecord* record, CRecord** out);
  // Takes a record out of the collection; with `fromCatalog` it is deleted too.
  long removeRecord(long index, long fromCatalog);
  long removeRecordByName(const std::string& name, long fromCatalog);
  long removeRecordByID(int32_t id, long fromCatalog);
  // The records into a new record export file; with `everything` their
  // pictures, binary data and sounds too.
  long exportRecords(const std::string& path, long everything);
  // The files of all records into a folder, copied or moved (record_assets.cpp).
  long copyAssetsTo(const class CAsset* folder);
  long moveAssetsTo(const class CAsset* folder);

 private:
  explicit CRecords(CCatalogCollection* collection);
  CRecord* make(int32_t id);
  long removeID(int32_t id, long fromCatalog);
};
