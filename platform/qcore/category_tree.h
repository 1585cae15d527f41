#pragma once
// The category tree of a catalog: plain categories, related categories that
// stand for another (their origin), and folder categories that name a volume
// or a directory. Levels count from 1 at the top; a path is the names from the
// top down, joined by "/" (a "/" or "\" inside a name is written "\/" or "\\").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

constexpr uint32_t kCategoryVolume = 0x08;
constexpr uint32_t kCategoryDirectory = 0x10;
constexpr uint32_t kCategoryUrl = 0x20;
constexpr uint32_t kCategoryEnterprise = 0x40;
constexpr uint32_t kCategoryFolderFlags = kCategoryVolume | kCategoryDirectory;
// The volume texts of URL categories (their directory is the URL) and of
// volumes named by a number ("volume:" and the number).
inline constexpr char kCategoryUrlVolume[] = "url:";
inline constexpr char kCategoryNumberedVolume[] = "volume:";
// A category whose name is one of the reserved "$" names ("$Keywords", ...)
// and stands for that tree, not for a plain category of that name.
constexpr uint32_t kCategoryReservedMark = 0x100;
// Bits a node report adds to the category's own flags (never stored).
constexpr uint32_t kNodeExpanded = 0x1;
constexpr uint32_t kNodeHasChildren = 0x2;
constexpr uint32_t kNodeRelated = 0x4;  // a related category (drawn with the second icon)

enum class CategoryKind : int { Plain = 0, Related = 1, Folder = 2 };

struct Category {
  int32_t id = 0;
  int32_t parent = 0;  // 0 = top level
  std::string name;
  uint32_t flags = 0;
  CategoryKind kind = CategoryKind::Plain;
  int32_t origin = 0;  // the category a related one stands for
  std::string volume;
  std::string directory;
  int32_t position = 0;  // order among siblings
};

// A category of a new tree (see CategoryTree::insertTree): its row, and the
// index of its parent among the tree's earlier rows, or -1 for the tree's place.
struct NewCategory {
  int under = -1;
  Category row;
};

std::string catJoinPath(const std::vector<std::string>& names);
std::vector<std::string> catSplitPath(const std::string& path);

class CategoryTree {
 public:
  explicit CategoryTree(Catalog& catalog) : catalog_(catalog) {}

  Status create(int32_t parent, const std::string& name, uint32_t flags, int32_t* id);
  // A category under `parent` that stands for `origin` (a related one's origin is used).
  Status createRelated(int32_t parent, int32_t origin, const std::string& name, int32_t* id);
  // A folder category for a volume (empty directory) or a directory of it.
  Status createFolder(int32_t parent, const std::string& volume, const std::string& directory,
                      const std::string& name, int32_t* id);
  // A tree of new categories, its rows in tree order (a parent before its
  // children), below `parent` (0: the top level), all or none; `ids` gets
  // their IDs in the rows' order. The checks of a single category's are made
  // once for the place; below it the tree's own rows are the siblings.
  Status insertTree(int32_t parent, const std::vector<NewCategory>& rows, std::vector<int32_t>* ids);
  // Finds or makes every category of the path; gives the last.
  Status createPath(const std::string& path, uint32_t flags, int32_t* id);

  Status rename(int32_t id, const std::string& name);
  // Moves a category (with its subtree) under another, or to the top with 0.
  Status move(int32_t id, int32_t newParent);
  Status setFlags(int32_t id, uint32_t flags);
  // Removes the category, its subtree and the related categories that stand for
  // any of them. Records assigned to them stay in the catalog, unassigned there.
  Status remove(int32_t id);

  Status get(int32_t id, Category* out) const;
  bool exists(int32_t id) const;
  std::vector<Category> children(int32_t parent) const;
  std::vector<Category> all() const;  // depth first, in sibling order
  int64_t count() const;
  Status level(int32_t id, int32_t* out) const;
  Status path(int32_t id, std::string* out) const;
  Status findByPath(const std::string& path, int32_t* id) const;
  Status findChild(int32_t parent, const std::string& name, int32_t* id) const;
  Status findFolder(const std::string& volume, const std::string& directory, int32_t* id) const;
  std::vector<int32_t> relatedTo(int32_t origin) const;
  // Those of `ids` that are related categories, found in one read.
  std::vector<int32_t> relatedAmong(const std::vector<int32_t>& ids) const;
  // The category and all below it.
  std::vector<int32_t> subtree(int32_t id) const;

  // Record assignments. A related category assigns its origin.
  Status assign(int32_t record, int32_t category);
  // assign() of a category that resolve() gave, for many records at once.
  Status assignResolved(int32_t record, int32_t target);
  Status unassign(int32_t record, int32_t category);
  std::vector<int32_t> categoriesOf(int32_t record) const;
  std::vector<int32_t> recordsIn(int32_t category, bool withSubcategories) const;
  // The category a record is put in when assigned `id`: its origin for a
  // related category, else itself.
  Status resolve(int32_t id, int32_t* target) const;

 private:
  Status insert(const Category& c, int32_t* id);
  Status checkName(int32_t parent, const std::string& name, int32_t except) const;

  Catalog& catalog_;
};

}  // namespace qcore
