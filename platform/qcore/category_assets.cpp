/*
 * Exports a category by collecting the file paths of its records from the catalog and then copying
 * the files one by one into a folder. The paths are gathered first, under the catalog lock, and
 * the copying works from that list alone. The first copy that fails ends the export.
 */
#include "platform/qcore/category_assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"

namespace qcore {

namespace {

namespace fs = std::filesystem;

// Puts the number before the last extension only: "a.tar.gz" with 2 becomes "a.tar 2.gz", and
// ".profile", which has no extension, becomes ".profile 2".
std::string numbered(const std::string& fileName, long n) {
  const fs::path name(fileName);
  const std::string stem = name.stem().string(), extension = name.extension().string();
  return stem + " " + std::to_string(n) + extension;
}

// Copies `source` to a new file in `folder`, never replacing one: the target
// is created exclusively, and a name that is taken meanwhile moves on to the
// next number.
bool copyInto(const std::string& source, const std::string& folder, std::string* error) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT) return true;  // the asset is gone: nothing to copy
    if (error) *error = "cannot read \"" + source + "\": " + std::strerror(errno);
    return false;
  }
  const std::string fileName = fs::path(source).filename().string();
  int out = -1;
  std::string target;
  for (long n = 1; out < 0; ++n) {
    target = folder + "/" + (n == 1 ? fileName : numbered(fileName, n));
    out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Only a taken name tries the next number; another error, such as a missing folder, would
    // recur for each name and loop forever.
    if (out < 0 && errno != EEXIST) break;
  }
  bool ok = out >= 0;
  if (!ok && error) *error = "cannot write \"" + target + "\": " + std::strerror(errno);
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      if (error) *error = "cannot read \"" + source + "\": " + std::strerror(errno);
      break;
    }
    // write may take fewer bytes than asked, so the rest is sent again from done onward.
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        if (error) *error = "cannot write \"" + target + "\": " + std::strerror(errno);
      } else {
        done += put;
      }
    }
  }
  close(in);
  // close can report a write error that came late, so it decides success too; an earlier error
  // message is kept.
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    if (error) *error = "cannot write \"" + target + "\": " + std::strerror(errno);
  }
  // The exclusive create means this file is the call's own, so an existing file is not removed.
  if (!ok && out >= 0) unlink(target.c_str());  // no half copy stays
  return ok;
}

}  // namespace

long CopyCategoryAssetsToFolder(IUnknown*, ICatalog* catalog, ICategories* categories, LONG categoryID,
                                const std::string& folder, std::string* error) {
  LONG catalogID = 0;
  if (!catalog || !categories || catalog->GetID(&catalogID) < 0) {
    if (error) *error = "the catalog is not open";
    return 0;
  }
  // Exists answers S_FALSE for an unknown ID, which is a success code, so a test for negative
  // values would miss it.
  if (categories->Exists(categoryID) != S_OK) {
    if (error) *error = "the category does not exist";
    return 0;
  }
  std::vector<std::string> files;
  {
    // The lock ends with this block, so slow copying doesn't hold up other users of the catalog.
    CatalogLock lock(catalogID);
    Catalog* c = CatalogHub::instance().catalog(catalogID);
    if (!c) {
      if (error) *error = "the catalog is not open";
      return 0;
    }
    for (int32_t record : c->categories().recordsIn(categoryID, false)) {
      AssetRef ref;
      if (Status st = c->assetRefs().get(record, &ref); !st) continue;  // a record without a file
      if (std::string path = assetRefFilePath(ref); !path.empty()) files.push_back(std::move(path));
    }
  }
  // An empty list copies nothing and counts as success.
  for (const std::string& file : files)
    if (!copyInto(file, folder, error)) return 0;
  return 1;
}

}  // namespace qcore
