#include "platform/qcore/cataloger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/filter_record.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/user_store.h"

namespace fs = std::filesystem;
using namespace qcore;

namespace qcore {

Status catEnsureFileFields(Catalog& catalog) {
  struct Wanted {
    GUID uid;
    FieldType type;
    const char* name;
  };
  static const Wanted kFields[] = {
      {kFieldFileSize, FieldType::Integer, "File Size"},
      {kFieldFileModified, FieldType::Date, "File Modification Date"},
      {kFieldFolderPath, FieldType::Text, "Folder"},
      {kFieldCatalogedDate, FieldType::Date, "Cataloging Date"},
  };
  bool missing = false;
  for (const Wanted& w : kFields) missing |= catalog.fields().byUid(TableKind::Records, w.uid) == nullptr;
  if (!missing) return Status::ok();
  return catalog.batch([&] {
    for (const Wanted& w : kFields) {
      if (catalog.fields().byUid(TableKind::Records, w.uid)) continue;
      NewField f;
      f.uid = w.uid;
      f.type = w.type;
      f.name = w.name;
      f.flags = kFieldIndexLow;
      QCORE_TRY(catalog.fields().add(TableKind::Records, f, nullptr));
    }
    return Status::ok();
  });
}

}  // namespace qcore

// One file of a run.
struct CCataloger::Item {
  std::string path;
  std::string root;    // the folder above the topmost folder category
  std::string folder;  // the file's folder
  std::string error;   // why the file cannot be cataloged
  std::string problem; // why a filter read only part of it (the file is cataloged)
  uint64_t size = 0;
  int64_t modified = 0;
  std::vector<std::pair<GUID, Value>> values;  // what a filter gave
  assetProcessingMethod method = kAssetNothing;
  int32_t record = 0;
};

struct CCataloger::FieldIds {
  int32_t name = 0, size = 0, modified = 0, folder = 0, cataloged = 0, assetRef = 0;
  FieldType sizeType = FieldType::Integer;
};

namespace {

constexpr size_t kGroupSize = 1000;

std::string parentOf(const std::string& path) {
  std::string p = fs::path(path).parent_path().string();
  return p.empty() ? "/" : p;
}

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// A file's size for the size field: an integer byte count, read back as
// unsigned 32 bits (sizes from 4 GiB on stay at its top), or a real in a
// catalog whose field is one.
Value sizeValue(FieldType type, uint64_t size) {
  if (type == FieldType::Real) return Value(static_cast<double>(size));
  return Value(static_cast<int32_t>(static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX))));
}

// Lists the files of the paths, folders first walked (sorted, so that runs
// are repeatable); entries that cannot be listed become items with an error.
void expand(const std::vector<std::string>& paths, bool subfolders, std::vector<CCataloger::Item>* out,
            std::vector<CCataloger::Item>* failed);

}  // namespace

CCataloger::CCataloger(CAppEnv* env, int32_t catalogId) : env_(env), catalogId_(catalogId) {
  if (env_) env_->AddRef();
}

CCataloger::~CCataloger() {
  if (env_) env_->Release();
}

long CCataloger::PrepareCatalogAssets(CQuorvelSession* session, CCatalogCollection* collection,
                                      CCatalogCollection** prepared) {
  if (!collection || collection->getCatalogID() != catalogId_ || !prepared) return 0;
  if (session && !session->getUserContext()->hasPermission("$CreateRecords", catalogId_)) return 0;
  *prepared = collection;
  return 1;
}

void CCataloger::fillFromFilters(Item& item) {
  if (!env_) return;
  std::string ext = lowerExtension(item.path);
  if (ext.empty()) return;
  std::vector<const CAssetFormat*> formats = env_->getAssetFormats().formatsForExtension(ext);
  if (formats.empty()) return;
  IAssetAccess* access = env_->newAccessForPath(item.path);
  if (!access) return;
  for (const CAssetFormat* format : formats) {
    IFilter* filter = env_->getAssetFormats().filterOf(*format);
    if (!filter) continue;
    CFilterRecord* record = CFilterRecord::create(env_->getOptions().thumbnails);
    HRESULT hr = filter->FillFilterRecord(access, format->getFormatIndexInFilter(), record);
    if (hr >= 0) {
      item.values = record->takeValues();
      // A damaged file of the format is cataloged with what the filter got;
      // why the rest is missing goes to the run's errors.
      for (auto it = item.values.begin(); it != item.values.end();)
        if (it->first == kFilterProblemField) {
          const std::string* why = std::get_if<std::string>(&it->second);
          item.problem = "\"" + item.path + "\": " + (why && !why->empty() ? *why : std::string("the file cannot be read whole"));
          it = item.values.erase(it);
        } else {
          ++it;
        }
      // The format is the filter's, whether or not it wrote the field itself.
      bool hasFormat = std::any_of(item.values.begin(), item.values.end(),
                                   [](const auto& v) { return v.first == kFieldFormat; });
      if (!hasFormat && !format->getName().empty()) item.values.emplace_back(kFieldFormat, Value(format->getName()));
      record->Release();
      break;
    }
    record->Release();
  }
  access->Release();
}

Status CCataloger::folderCategory(Catalog& catalog, const std::string& root, const std::string& folder, int32_t* id) {
  for (const auto& [path, cat] : folderCache_)
    if (path == folder) {
      *id = cat;
      return Status::ok();
    }
  int32_t parent = 0;
  std::string up = parentOf(folder);
  if (folder != root && up != root && up != folder && up.size() > root.size() && up.compare(0, root.size(), root) == 0)
    QCORE_TRY(folderCategory(catalog, root, up, &parent));
  int32_t made = 0;
  if (!catalog.categories().findFolder("/", folder, &made)) {
    std::string name = fileName(folder);
    if (name.empty()) name = folder;
    QCORE_TRY(catalog.categories().createFolder(parent, "/", folder, name, &made));
  }
  folderCache_.emplace_back(folder, made);
  *id = made;
  return Status::ok();
}

Status CCataloger::catalogGroup(Catalog& catalog, std::vector<Item>& items, int32_t categoryId, const FieldIds& ids) {
  const AssetHandlingOptions& options = env_ ? env_->getOptions() : AssetHandlingOptions{};
  uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  size_t cacheMark = folderCache_.size();
  // The categories of this group as assigning them resolves them, looked up
  // once in its transaction.
  std::vector<std::pair<int32_t, int32_t>> resolved;
  auto assign = [&](int32_t record, int32_t category) -> Status {
    auto it = std::find_if(resolved.begin(), resolved.end(), [&](const auto& r) { return r.first == category; });
    if (it == resolved.end()) {
      int32_t target = 0;
      QCORE_TRY(catalog.categories().resolve(category, &target));
      it = resolved.emplace(resolved.end(), category, target);
    }
    return catalog.categories().assignResolved(record, it->second);
  };
  Status st = catalog.batch([&]() -> Status {
    for (Item& item : items) {
      if (!item.error.empty()) continue;
      std::vector<int32_t> existing = catalog.assetRefs().findByFile(item.path);
      if (!existing.empty() && !options.updateExisting) {
        item.method = kAssetSkipped;
        item.record = existing.front();
        continue;
      }
      if (existing.empty()) {
        QCORE_TRY(catalog.records().create(&item.record));
        QCORE_TRY(catalog.assetRefs().set(item.record, assetRefForFile(item.path)));
        item.method = kAssetAdded;
      } else {
        item.record = existing.front();
        item.method = kAssetUpdated;
      }
      std::vector<FieldAssignment> values;
      values.reserve(6 + item.values.size());
      values.emplace_back(ids.name, Value(fileName(item.path)));
      values.emplace_back(ids.size, sizeValue(ids.sizeType, item.size));
      values.emplace_back(ids.modified, Value(DateValue{static_cast<uint32_t>(std::clamp<int64_t>(item.modified, 0, UINT32_MAX))}));
      values.emplace_back(ids.folder, Value(item.folder));
      values.emplace_back(ids.cataloged, Value(DateValue{now}));
      for (const auto& [uid, v] : item.values) {
        const FieldDef* f = catalog.fields().byUid(TableKind::Records, uid);
        if (f && f->shortId != ids.assetRef && valueFits(f->type, v)) values.emplace_back(f->shortId, v);
      }
      QCORE_TRY(catalog.records().setValues(TableKind::Records, item.record, values));
      if (options.folderCategories) {
        int32_t folderId = 0;
        QCORE_TRY(folderCategory(catalog, item.root, item.folder, &folderId));
        QCORE_TRY(assign(item.record, folderId));
      }
      if (categoryId > 0) QCORE_TRY(assign(item.record, categoryId));
    }
    return Status::ok();
  });
  // Categories made in a group that rolled back are gone again.
  if (!st) folderCache_.resize(cacheMark);
  return st;
}

long CCataloger::CatalogAssets(CCatalogCollection* prepared, const std::vector<std::string>& paths,
                               AssetProcessedCallback callback, void* context, int32_t categoryId, long /*flags*/,
                               CCatalogingProgress* progress) {
  errors_.clear();
  added_ = updated_ = skipped_ = 0;
  status_ = Status::ok();
  folderCache_.clear();
  const AssetHandlingOptions options = env_ ? env_->getOptions() : AssetHandlingOptions{};

  std::vector<Item> items, failed;
  expand(paths, options.subfolders, &items, &failed);
  long total = static_cast<long>(items.size() + failed.size());
  if (progress) progress->start(total);
  long done = 0;

  auto report = [&](Item& item) {
    ++done;
    if (item.method == kAssetFailed || !item.problem.empty()) {
      uerError e;
      e.code = kErrComponent;
      e.source = "Cataloger";
      e.text = CXString::fromUTF8(item.method == kAssetFailed ? item.error : item.problem);
      errors_.push_back(e);
    }
    if (item.method == kAssetAdded) ++added_;
    if (item.method == kAssetUpdated) ++updated_;
    if (item.method == kAssetSkipped) ++skipped_;
    if (callback) callback(prepared, item.method, item.path.c_str(), item.record, done, total, context);
    if (progress) progress->assetDone(item.method, item.path, item.record, item.error);
  };
  for (Item& item : failed) {
    item.method = kAssetFailed;
    report(item);
  }

  FieldIds ids;
  long thumbnailSide = 128;
  if (categoryId > 0) {
    Catalog* catalog = CatalogHub::instance().catalog(catalogId_);
    CatalogLock lock(catalogId_);
    if (catalog && !catalog->categories().exists(categoryId))
      status_ = fail(Error::NotFound, "no category " + std::to_string(categoryId) + " to catalog into");
  }
  if (status_) {
    Catalog* catalog = CatalogHub::instance().catalog(catalogId_);
    if (!catalog) status_ = fail(Error::NotFound, "the catalog closed before cataloging");
    else {
      CatalogLock lock(catalogId_);
      status_ = catEnsureFileFields(*catalog);
      auto id = [&](const GUID& uid) {
        const FieldDef* f = catalog->fields().byUid(TableKind::Records, uid);
        return f ? f->shortId : 0;
      };
      ids = {id(kFieldRecordName), id(kFieldFileSize), id(kFieldFileModified), id(kFieldFolderPath),
             id(kFieldCatalogedDate), id(kFieldAssetReference)};
      if (const FieldDef* f = catalog->fields().byUid(TableKind::Records, kFieldFileSize)) ids.sizeType = f->type;
      if (auto s = catalog->setting(kSettingThumbnailSize)) thumbnailSide = std::clamp(std::atol(s->c_str()), 16L, 4096L);
    }
  }
  // The filters make thumbnails of the catalog's size.
  FilterThumbnailSize thumbnails(thumbnailSide);

  for (size_t start = 0; start < items.size() && status_; start += kGroupSize) {
    if (progress && progress->isCancelled()) break;
    std::vector<Item> group(std::make_move_iterator(items.begin() + start),
                            std::make_move_iterator(items.begin() + std::min(items.size(), start + kGroupSize)));
    // Reading the files needs no lock: the catalog stays free meanwhile.
    // A run stopped meanwhile ends after the file it reads: the files read
    // so far are still written.
    for (size_t i = 0; i < group.size(); ++i) {
      if (progress && progress->isCancelled()) {
        group.resize(i);
        break;
      }
      Item& item = group[i];
      if (progress) progress->assetStarted(item.path, static_cast<long>(failed.size() + start + i + 1));
      if (!item.error.empty()) continue;
      fillFromFilters(item);
    }
    {
      Catalog* catalog = CatalogHub::instance().catalog(catalogId_);
      if (!catalog) {
        status_ = fail(Error::NotFound, "the catalog closed during cataloging");
        break;
      }
      CatalogLock lock(catalogId_);
      status_ = catalogGroup(*catalog, group, categoryId, ids);
    }
    if (!status_) break;
    for (Item& item : group) {
      if (!item.error.empty()) item.method = kAssetFailed;
      report(item);
    }
  }
  if (progress) progress->finish();
  return added_ + updated_;
}

namespace {

CCataloger::Item fileItem(const std::string& path, const std::string& root, std::string folder) {
  CCataloger::Item item;
  item.path = path;
  item.root = root;
  item.folder = std::move(folder);
  // A plain file is asked whether it can be read, as the user running this
  // reads it; anything else is opened (without waiting on it) to say why not.
  struct stat plain {};
  if (::stat(path.c_str(), &plain) == 0 && S_ISREG(plain.st_mode)) {
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
      item.error = "cannot read \"" + path + "\": " + std::strerror(errno);
    } else {
      item.size = static_cast<uint64_t>(plain.st_size);
      item.modified = plain.st_mtime;
    }
    return item;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd < 0) {
    item.error = "cannot read \"" + path + "\": " + std::strerror(errno);
    return item;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    item.error = "\"" + path + "\" is not a file that can be cataloged";
  } else {
    item.size = static_cast<uint64_t>(st.st_size);
    item.modified = st.st_mtime;
  }
  ::close(fd);
  return item;
}

void expand(const std::vector<std::string>& paths, bool subfolders, std::vector<CCataloger::Item>* out,
            std::vector<CCataloger::Item>* failed) {
  for (const std::string& given : paths) {
    std::error_code ec;
    fs::path p = fs::absolute(given, ec).lexically_normal();
    std::string path = p.string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!fs::is_directory(fs::symlink_status(path, ec))) {
      // A file given alone: its folder is the top folder category.
      out->push_back(fileItem(path, parentOf(parentOf(path)), parentOf(path)));
      continue;
    }
    std::string root = parentOf(path);
    // Each file with the folder it was listed in.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders{path};
    while (!folders.empty()) {
      std::string folder = std::move(folders.back());
      folders.pop_back();
      fs::directory_iterator it(folder, ec);
      for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        // The listing already knows each entry's own type: a folder, not a
        // link to one, is walked.
        std::error_code sec;
        if (!it->is_symlink(sec) && it->is_directory(sec)) {
          if (subfolders) folders.push_back(it->path().string());
        } else {
          files.emplace_back(it->path().string(), folder);
        }
      }
      if (ec) {
        CCataloger::Item bad;
        bad.path = folder;
        bad.error = "cannot list the folder \"" + folder + "\": " + ec.message();
        failed->push_back(bad);
        ec.clear();
      }
    }
    std::sort(files.begin(), files.end());
    for (auto& [f, in] : files) out->push_back(fileItem(f, root, std::move(in)));
  }
}

}  // namespace
