// Categories of the object model bound to places: folders named by a volume
// and a folder number, and URLs; new categories without a name; the category
// tree of a catalog collection and the root above it.
#include <algorithm>
#include <cctype>

#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "CategoryPlaces";

// Turns an error into the long these methods answer: qcReportStatus gives 0 for a failure, so a
// caller can return this call's result directly. The line comes from the caller because __LINE__
// written in here would name this function every time.
long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

// A folder named by numbers keeps them as its volume and directory texts; a
// URL category names the URL volume and the URL itself.
constexpr const char* kNumberedVolumePrefix = kCategoryNumberedVolume;
constexpr const char* kUrlVolume = kCategoryUrlVolume;

// Making and finding a numbered folder both build the volume text here, so the same number leads
// back to the same category.
std::string numberedVolume(int32_t volume) { return kNumberedVolumePrefix + std::to_string(volume); }

// An absolute URL: a scheme (a letter, then letters, digits, "+", "-" or
// "."), a colon and something after it.
bool isAbsoluteUrl(const std::string& url) {
  const size_t colon = url.find(':');
  // The colon may be neither first nor last: ":a" has no scheme and "a:" has nothing after it. An
  // accepted URL is therefore never empty, which findURLSubCategoryIDs relies on when it reads
  // url.back().
  if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
  // The cctype functions take only values of unsigned char or EOF, and a plain char above 127 may
  // be negative, hence the casts here and in the loop.
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return url.find_first_of("\r\n") == std::string::npos;
}

// The last part of a URL, used as a category name: "x:/a/b/" loses its end slash and gives "b".
// When nothing follows the last separator, as in "x:/", the trimmed text "x:" is the name, so an
// accepted URL never gives an empty one.
std::string lastNameOf(const std::string& url) {
  std::string trimmed = url;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string name = trimmed.substr(trimmed.find_last_of("/:") + 1);
  return name.empty() ? trimmed : name;
}

}  // namespace

long CCategories::newCategory(CCategory** out) {
  *out = nullptr;
  CXString base;
  if (!base.loadRsrc("Strings", 40403)) base = CXString("New Category");
  std::string name = base.getUTF8();
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  // Held from the reading of the siblings until the category is made, so that the name found free
  // is still judged against the same siblings.
  CatalogLock lock(catalogID());
  if (c->uniqueCategoryNames()) {
    // The siblings to compare with are those under the set's owner only for a set below a
    // category. For the other kinds owner_ is no parent, and the top of the tree (0) is used.
    const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
    const auto children = c->categories().children(parent);
    const auto lower = [](std::string t) {
      for (char& ch : t)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
      return t;
    };
    const auto taken = [&](const std::string& n) {
      return std::any_of(children.begin(), children.end(), [&](const Category& cat) { return lower(cat.name) == lower(n); });
    };
    // Numbers start at 2 and are added to the base, not to the last try: with "New Category" and
    // "new category 2" present, the name becomes "New Category 3".
    for (long k = 2; taken(name); ++k) name = base.getUTF8() + " " + std::to_string(k);
  }
  return newCategory(name, out);
}

// A folder category of a volume and directory, under the set's category (or
// among the record's categories), with flags beyond the folder's own.
long CCategories::newPlaceCategory(const std::string& volume, const std::string& directory, const std::string& name,
                                   uint32_t extraFlags, CCategory** out) {
  *out = nullptr;
  if (!mayMake()) return 0;
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  int32_t id = 0;
  const int32_t parent = kind_ == Kind::Below ? owner_ : 0;
  // The steps run in one batch and share one report. The first that fails ends the lambda, so
  // flags are never set and a record is never assigned for a folder that was not made.
  if (!qcReportStatus(c->batch([&]() -> Status {
        QCORE_TRY(c->categories().createFolder(parent, volume, directory, name, &id));
        if (extraFlags) {
          Category made;
          QCORE_TRY(c->categories().get(id, &made));
          // setFlags replaces the whole value, so the flags createFolder chose are read back and
          // kept beside the extra ones.
          QCORE_TRY(c->categories().setFlags(id, made.flags | extraFlags));
        }
        // A category made through a record's set sits at the top of the tree and has to be
        // assigned to that record to belong to the set.
        if (kind_ == Kind::OfRecord) QCORE_TRY(c->categories().assign(owner_, id));
        return Status::ok();
      }),
                      kSource, __LINE__))
    return 0;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::findPlaceCategory(const std::string& volume, const std::string& directory, CCategory** out) {
  *out = nullptr;
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  int32_t id = 0;
  // A place without a category is not reported as an error: the answer is 1 with *out null, so
  // callers must test *out as well as the result.
  if (!c->categories().findFolder(volume, directory, &id)) return 1;
  *out = make(id);
  return *out ? 1 : 0;
}

long CCategories::newMacOSDirectoryCategory(const std::string& name, int32_t volume, int32_t folder, CCategory** out) {
  *out = nullptr;
  // Numbers offer no readable name to fall back on, unlike a URL, so an empty name is refused.
  if (name.empty()) return failWith(Error::InvalidArgument, "a folder category needs a name", __LINE__);
  return newPlaceCategory(numberedVolume(volume), std::to_string(folder), name, 0, out);
}

long CCategories::findMacOSDirectoryCategory(int32_t volume, int32_t folder, CCategory** out) {
  return findPlaceCategory(numberedVolume(volume), std::to_string(folder), out);
}

long CCategories::newURLDirectoryCategory(const std::string& url, const std::string& name, CCategory** out) {
  *out = nullptr;
  if (!isAbsoluteUrl(url)) return failWith(Error::InvalidArgument, "\"" + url + "\" is no absolute URL", __LINE__);
  // The URL is stored unchanged as the directory text. An empty name is replaced by the URL's last
  // part.
  return newPlaceCategory(kUrlVolume, url, name.empty() ? lastNameOf(url) : name, kCategoryUrl, out);
}

long CCategories::findURLDirectoryCategory(const std::string& url, CCategory** out) {
  // The text must match the stored one: a category made for "x:/a/" is not found by "x:/a".
  return findPlaceCategory(kUrlVolume, url, out);
}

long CCategories::findURLSubCategoryIDs(const std::string& url, std::vector<int32_t>* ids) {
  ids->clear();
  if (!isAbsoluteUrl(url)) return failWith(Error::InvalidArgument, "\"" + url + "\" is no absolute URL", __LINE__);
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  // The prefix ends in a slash so that only whole path parts match: below "x:/a" lies "x:/a/b",
  // but not "x:/ab".
  const std::string below = url.back() == '/' ? url : url + "/";
  SqlStatement* s = c->db().prepare("SELECT id, directory FROM Categories WHERE kind = 2 AND volume = ? ORDER BY id");
  if (!s) return qcReportStatus(c->db().storageError("cannot read categories"), kSource, __LINE__);
  SqlQuery q(*s);
  q->bind(1, std::string_view(kUrlVolume));
  while (q->step()) {
    const std::string directory = q->getText(1);
    // A longer directory is required, which leaves out a category for the URL itself when that is
    // stored with its end slash.
    if (directory.size() > below.size() && directory.compare(0, below.size(), below) == 0)
      ids->push_back(static_cast<int32_t>(q->getInt(0)));
  }
  return qcReportStatus(q->status(), kSource, __LINE__);
}

// ---- the tree of a collection

long CCatalogCollection::getCategoryTree(CCategories** out) {
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *out = CCategories::create(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

long CCatalogCollection::getCatalogRootCategory(CCategory** out) {
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *out = CCategory::createRoot(this);
  return *out ? 1 : failWith(Error::Storage, "no more category objects", __LINE__);
}

// ID 0 is no stored category: it is the value that stands for the top of the tree wherever a
// parent is given.
CCategory* CCategory::createRoot(CCatalogCollection* collection) { return create(nullptr, collection, 0); }
