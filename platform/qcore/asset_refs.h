#pragma once
// Asset references: where the asset a record describes lives. A reference is
// a list of parts, one per asset storage that takes part in reaching it; the
// native file storage's part names a file by its path.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

// The native file store component.
constexpr GUID kNativeFileStorage = {0xA5298D50, 0x4643, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

struct AssetRefPart {
  GUID storage{};
  int32_t level = 0;
  std::string name;
  Bytes data;  // the storage's own bytes; a file path in UTF-8 for the native file storage
  bool operator==(const AssetRefPart&) const = default;
};

struct AssetRef {
  std::vector<AssetRefPart> parts;
  bool empty() const { return parts.empty(); }
  bool operator==(const AssetRef&) const = default;
};

// A reference to a file of the native file storage.
AssetRef assetRefForFile(const std::string& path);
// The file path of a native file reference; empty when it has none, and for
// a version-4 location whose volume the user's volume table does not know.
std::string assetRefFilePath(const AssetRef& ref);

// Files of catalogs converted from the version-4 format are named by volume,
// folders (outermost first) and file name, all UTF-8. Such a native file part
// resolves to a path through the user's volume table (volume name -> mount
// point, in the settings): mount point / folders / file. A name that is empty
// (the file's), ".", ".." or holds a "/" never resolves, so a location cannot
// lead outside its volume.
struct Version4Location {
  std::string volume;
  std::vector<std::string> folders;
  std::string file;
  bool operator==(const Version4Location&) const = default;
};
AssetRefPart assetRefPartForVersion4(const Version4Location& where);
// False for a part that holds no version-4 location.
bool assetRefVersion4Location(const AssetRefPart& part, Version4Location* out);
// The mount point of a volume; empty when the table has none.
std::string version4VolumeMountPoint(const std::string& volume);
// Sets (or, with an empty mount point, removes) a volume's mount point.
Status setVersion4VolumeMountPoint(const std::string& volume, const std::string& mountPoint);

// The stored form of a reference, as the asset reference field and the data
// stream of an asset hold it: "QAR1", part count, then per part the storage
// UID, level, name and data, each length prefixed (little-endian 32-bit).
Bytes assetRefEncode(const AssetRef& ref);
Status assetRefDecode(const Bytes& bytes, AssetRef* out);

class AssetRefs {
 public:
  explicit AssetRefs(Catalog& catalog) : catalog_(catalog) {}

  Status set(int32_t record, const AssetRef& ref);
  // A record without a reference gives an empty one.
  Status get(int32_t record, AssetRef* out) const;
  Status clear(int32_t record);
  // Records whose native file reference names the path.
  std::vector<int32_t> findByFile(const std::string& path) const;

 private:
  Catalog& catalog_;
};

}  // namespace qcore
