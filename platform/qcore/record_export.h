#pragma once
// Record export files (".cre"): records taken out of a catalog with their
// values and categories, to be read into another catalog (or the same one
// again). The file is a small SQLite database of its own:
//   ExportInfo(key, value): "format" = "Quorvel Record Export", "version" = 1,
//                           "variant" = 0 or 1
//   Fields(id, uid, name, type): the exported fields, by their UID
//   Records(id): one row per record, in export order
//   RecordValues(record, field, value): typed as the field (text, integers,
//                           reals, dates as seconds, string-list entries by
//                           their text, pictures and binary data as blobs)
//   RecordCategories(record, path): the categories of a record by path
// Variant 1 also carries the pictures, binary data and sounds; variant 0
// leaves them out. Reading checks everything it takes from the file: a file
// of another kind, a later version, a value of the wrong type or larger than
// 64 MB, or a truncated file is refused with a message, and nothing is added.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

inline constexpr char kRecordExportFormat[] = "Quorvel Record Export";
inline constexpr int kRecordExportVersion = 1;
inline constexpr size_t kRecordExportMaxValue = 64u << 20;

// One record to export: its catalog and its ID.
struct ExportedRecord {
  Catalog* catalog = nullptr;
  int32_t record = 0;
};

// Writes the records to a new file at path (replacing a file there only once
// the new one is complete). Records of several catalogs share the fields of
// the same UID and type.
Status qcExportRecords(const std::vector<ExportedRecord>& records, long variant, const std::string& path);
inline Status qcExportRecords(Catalog& source, const std::vector<int32_t>& records, long variant,
                              const std::string& path) {
  std::vector<ExportedRecord> all;
  for (int32_t r : records) all.push_back({&source, r});
  return qcExportRecords(all, variant, path);
}

// Reads an export into the catalog in one transaction: a new record for each
// exported one, with the values of the fields the catalog has (same UID and
// type; string-list entries added where missing) and the categories by path
// (made where missing). The new records' IDs into *made.
Status qcImportRecords(const std::string& path, Catalog& target, std::vector<int32_t>* made);

// Category exports (".cce"), the same kind of file: ExportInfo ("format" =
// "Quorvel Category Export", "version" = 1) and Categories(path, flags), one
// row per category with everything below it, parents first.
inline constexpr char kCategoryExportFormat[] = "Quorvel Category Export";

// The categories (with their subtrees; all of the catalog when the list is
// empty) into a new file.
Status qcExportCategories(Catalog& source, const std::vector<int32_t>& categories, const std::string& path);
// The same for several catalogs into one file: the categories of each
// source (all of its catalog when its list is empty); a path two catalogs
// share is written once.
struct CategorySource {
  Catalog* catalog = nullptr;
  std::vector<int32_t> categories;
};
Status qcExportCategories(const std::vector<CategorySource>& sources, const std::string& path);
// Makes every path of the file in the catalog, in one transaction (a path
// there already is kept); the number of categories read.
Status qcImportCategories(const std::string& path, Catalog& target, long* count);

}  // namespace qcore
