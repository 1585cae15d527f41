/*
 * Carries out operations on a selection of catalog records: opening, copying, converting, moving,
 * deleting, printing and mailing their files, checking records out and in, and rewriting
 * thumbnails and references. The selection is fixed as record keys at construction, and an
 * operation walks it, looking up the catalog and the file for each key. A problem with one record
 * is added to a shared error list and the walk goes on, so a count below the size of the selection
 * is explained there. Catalog data is read and written under that catalog's lock. Outside programs
 * are started directly with argument lists, without a shell.
 */
#include "platform/qcore/selection_helper.h"

#include "platform/qcore/jpeg_transform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/standard_fields.h"

#include "platform/qcore/cataloger.h"
#include "platform/qcore/field_value.h"
#include "platform/qcore/picture_ops.h"
#include "platform/qcore/session.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace qcore;

// One counter for all helpers in the process, atomic because operations may run on several
// threads.
std::atomic<int> CSelectionHelper::running_{0};

// Counts an operation for the lifetime of a local object, so early returns are covered too. Nested
// operations count twice: AssetActionForSelectedAssets calls AssetActionForFiles and both hold
// one, so the number says that something runs, not how many operations do.
struct CSelectionHelper::Running {
  Running() { ++running_; }
  ~Running() { --running_; }
};

namespace {

// Starts the desktop's opener with the path as its one argument (no shell).
bool launchWithDesktop(const std::string& path) {
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  // Blocks until the opener itself exits; an exit status other than 0 or an end by a signal counts
  // as failure.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Guards the launcher below. Hold it for any use of the reference that launcher() returns.
std::mutex g_launcherLock;
CSelectionHelper::Launcher& launcher() {
  static CSelectionHelper::Launcher l = launchWithDesktop;
  return l;
}

// Makes the text of one export cell. Booleans become 1 or 0, dates their raw seconds and list
// entries their id; a type without a branch gives an empty cell.
std::string valueText(const Value& v) {
  std::string s = std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x ? "1" : "0";
        else if constexpr (std::is_same_v<T, int32_t>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>) {
          char b[32];
          // Fifteen significant digits keep 0.1 as "0.1", where seventeen would print
          // 0.10000000000000001. The longest result fits the 32 bytes.
          std::snprintf(b, sizeof b, "%.15g", x);
          return b;
        } else if constexpr (std::is_same_v<T, DateValue>) return std::to_string(x.seconds);
        else if constexpr (std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, ListEntry>) return std::to_string(x.id);
        else return {};
      },
      v);
  // A tab or line break inside a value would split the row, so each becomes a space.
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

// Replaces the launcher for the whole process; an empty function brings the desktop opener back.
void CSelectionHelper::setLauncher(Launcher l) {
  std::lock_guard<std::mutex> g(g_launcherLock);
  launcher() = l ? std::move(l) : Launcher(launchWithDesktop);
}

// Turns rows into record keys once, so later changes to the collection's order do not shift the
// selection. A null row list takes the whole collection, a null collection leaves the selection
// empty, and rows for which the collection gives no key are skipped.
CSelectionHelper::CSelectionHelper(CQuorvelSession* session, CSuperCollection* collection,
                                   const std::vector<long>* rows, long flags, void* /*asset*/)
    : session_(session), collection_(collection), flags_(flags) {
  if (!collection_) return;
  RecordKey key;
  if (rows) {
    for (long r : *rows)
      if (collection_->getIndAssetTag(r, &key)) selection_.push_back(key);
  } else {
    for (long r = 0; r < collection_->getCount(); ++r)
      if (collection_->getIndAssetTag(r, &key)) selection_.push_back(key);
  }
}

CSelectionHelper::CSelectionHelper(CQuorvelSession* session, std::vector<RecordKey> records, long flags)
    : session_(session), collection_(nullptr), selection_(std::move(records)), flags_(flags) {}

// The output may be null when just the count is wanted.
long CSelectionHelper::CreateWorkingList(std::vector<RecordKey>* out) const {
  if (out) *out = selection_;
  return static_cast<long>(selection_.size());
}

void CSelectionHelper::report(const std::string& text) {
  uerError e;
  e.code = kErrComponent;
  e.source = "SelectionHelper";
  e.text = CXString::fromUTF8(text);  // paths and names are UTF-8
  errors_.push_back(e);
}

// Without a session no right is granted, so the operations that ask for one refuse each record and
// report it.
bool CSelectionHelper::allowed(const RecordKey& key, const char* right) {
  if (session_ && session_->getUserContext()->hasPermission(right, key.catalogId)) return true;
  report(std::string("the right ") + right + " is missing for record " + std::to_string(key.recordId));
  return false;
}

// Takes the catalog's lock itself for the lookup. An empty result has been reported already, which
// is why callers skip the record without a message of their own.
std::string CSelectionHelper::filePath(const RecordKey& key) {
  Catalog* c = CatalogHub::instance().catalog(key.catalogId);
  AssetRef ref;
  if (c) {
    CatalogLock lock(key.catalogId);
    if (Status st = c->assetRefs().get(key.recordId, &ref); !st) {
      report(st.message());
      return {};
    }
  }
  std::string path = assetRefFilePath(ref);
  if (path.empty()) report("record " + std::to_string(key.recordId) + " names no file");
  return path;
}

std::vector<std::string> CSelectionHelper::SelectedAssetFiles() {
  Running running;
  return selectedFiles();
}

long CSelectionHelper::OpenSelectedAssets() {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    std::string p = filePath(k);
    if (p.empty()) continue;
    Launcher l;
    {
      // The launcher is copied under the lock and called after it is released: the call can block
      // until the opener exits, and setLauncher must not wait for that.
      std::lock_guard<std::mutex> g(g_launcherLock);
      l = launcher();
    }
    if (l(p)) ++n;
    else report("cannot open \"" + p + "\"");
  }
  return n;
}

long CSelectionHelper::RevealSelectedAssets() {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    std::string p = filePath(k);
    if (p.empty()) continue;
    Launcher l;
    {
      std::lock_guard<std::mutex> g(g_launcherLock);
      l = launcher();
    }
    // Hands over the folder, not the file: "/a/b/c.jpg" opens "/a/b". Two records in one folder
    // open it twice.
    if (l(fs::path(p).parent_path().string())) ++n;
    else report("cannot show the folder of \"" + p + "\"");
  }
  return n;
}

long CSelectionHelper::CopySelectedAssets(const std::string& folder) {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!allowed(k, "$TransferAssets")) continue;
    std::string p = filePath(k);
    if (p.empty()) continue;
    std::error_code ec;
    fs::path target = fs::path(folder) / fs::path(p).filename();
    // symlink_status does not follow a link, so a dangling link at the target counts as existing.
    // Of two selected files with the same name, the second is refused here.
    if (fs::exists(fs::symlink_status(target, ec))) {
      report("\"" + target.string() + "\" exists already");
      continue;
    }
    // With the option none the copy fails rather than overwrites if the target has appeared since
    // the check.
    fs::copy_file(p, target, fs::copy_options::none, ec);
    if (ec) report("cannot copy \"" + p + "\": " + ec.message());
    else ++n;
  }
  return n;
}

long CSelectionHelper::ConvertSelectedAssets(const std::string& folder, int kind, std::vector<std::string>* made) {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!allowed(k, "$TransferAssets")) continue;
    const std::string p = filePath(k);
    if (p.empty()) continue;
    std::error_code ec;
    // The new extension replaces the old one, so "a.png" and "a.tif" lead to the same target and
    // the second is reported as existing.
    const fs::path target = fs::path(folder) / fs::path(p).filename().replace_extension(pictureExtension(kind));
    if (fs::exists(fs::symlink_status(target, ec))) {
      report("\"" + target.string() + "\" exists already");
      continue;
    }
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DecodedPicture picture;
    std::string error;
    // A failed open leaves the stream in a failed state and the byte vector empty; the decoder is
    // then not called.
    if (!in.good() && !in.eof()) error = "cannot be read";
    // The chain stops at the first step that fails, and the text that step left in error goes into
    // the report.
    if (error.empty() && decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error) &&
        encodePicture(pictureRGB(picture), picture.width, picture.height, kind, target.string(), error)) {
      ++n;
      if (made) made->push_back(target.string());
    } else
      report("\"" + p + "\": " + error);
  }
  return n;
}

// Moves the file first and changes the record afterwards. If the record cannot take the new place,
// the file is renamed back, because the catalog still names the old one.
long CSelectionHelper::MoveSelectedAssets(const std::string& folder) {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!allowed(k, "$TransferAssets") || !mayChange(k)) continue;
    std::string p = filePath(k);
    if (p.empty()) continue;
    std::error_code ec;
    // The target is made absolute and normalised because it is stored in the record: with "/home"
    // as current folder, "out/../pics" becomes "/home/pics".
    fs::path target = fs::absolute(folder, ec).lexically_normal() / fs::path(p).filename();
    if (fs::exists(fs::symlink_status(target, ec))) {
      report("\"" + target.string() + "\" exists already");
      continue;
    }
    fs::rename(p, target, ec);
    if (ec) {
      // Another file system: copy, then remove the original only once the copy is whole.
      ec.clear();
      fs::copy_file(p, target, fs::copy_options::none, ec);
      if (!ec) fs::remove(p, ec);
      if (ec) {
        report("cannot move \"" + p + "\": " + ec.message());
        continue;
      }
    }
    // The catalog is looked up after the file has moved; if it has closed by now, the failure
    // status leads to the step back below.
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    Status st = c ? Status::ok() : fail(Error::NotFound, "the catalog closed");
    if (c) {
      CatalogLock lock(k.catalogId);
      // The reference and the folder path field change in one batch, so they cannot come to
      // disagree. A catalog without that field gets just the reference.
      st = c->batch([&] {
        QCORE_TRY(c->assetRefs().set(k.recordId, assetRefForFile(target.string())));
        if (const FieldDef* f = c->fields().byUid(TableKind::Records, kFieldFolderPath))
          QCORE_TRY(c->records().setValue(TableKind::Records, k.recordId, f->shortId, Value(target.parent_path().string())));
        return Status::ok();
      });
    }
    if (!st) {
      // The record still names the old place: put the file back there.
      fs::rename(target, p, ec);
      report("cannot move \"" + p + "\": " + st.message());
      continue;
    }
    ++n;
  }
  return n;
}

// Removes the selected records and, if asked, their files. The count is of records removed; a file
// that cannot be deleted is reported but does not lower it.
long CSelectionHelper::removeSelected(bool withFiles) {
  Running running;
  long n = 0;
  // The records of one catalog leave it in one transaction, catalog after
  // catalog in the order of the selection; a record that cannot go is
  // reported and the others still go.
  std::vector<int32_t> catalogs;
  for (const RecordKey& k : selection_)
    if (std::find(catalogs.begin(), catalogs.end(), k.catalogId) == catalogs.end()) catalogs.push_back(k.catalogId);
  for (int32_t catalogId : catalogs) {
    Catalog* c = CatalogHub::instance().catalog(catalogId);
    if (!c) continue;
    // Filled inside the transaction but worked off after it, since a deleted file cannot be rolled
    // back.
    std::vector<std::string> files;
    long removed = 0;
    std::vector<std::string> refused;
    Status st;
    {
      // Held over the whole batch. mayChange and filePath take the same lock again inside it, so
      // this relies on a thread being able to lock a catalog it already holds.
      CatalogLock lock(catalogId);
      st = c->batch([&]() -> Status {
        std::vector<int32_t> ids;
        std::vector<std::string> paths;
        for (const RecordKey& k : selection_) {
          if (k.catalogId != catalogId || !mayChange(k, "$DeleteRecords")) continue;
          ids.push_back(k.recordId);
          // The path is read before the records go, as the reference is looked up by record. paths
          // runs parallel to ids, with an empty string where no file is to be deleted; a record
          // without a file path still goes.
          paths.push_back(withFiles ? filePath(k) : std::string());
        }
        // The records go in one statement; those already gone are reported.
        std::vector<size_t> missing;
        QCORE_TRY(c->records().remove(ids, &missing));
        size_t next = 0;
        // Walks ids and missing side by side, which needs missing to hold ascending indexes into
        // ids. With ids 7, 8, 9 and missing {1}, record 7 counts, index 1 matches and "no record
        // 8" is noted, then 9 counts: removed is 2.
        for (size_t i = 0; i < ids.size(); ++i) {
          if (next < missing.size() && missing[next] == i) {
            refused.push_back("no record " + std::to_string(ids[i]));
            ++next;
            continue;
          }
          ++removed;
          if (!paths[i].empty()) files.push_back(paths[i]);
        }
        return Status::ok();
      });
    }
    for (const std::string& why : refused) report(why);
    // After a failed batch nothing is counted and no file is touched, and the next catalog is
    // still tried.
    if (!st) {
      report(st.message());
      continue;
    }
    n += removed;
    for (const std::string& p : files) {
      std::error_code ec;
      // remove also returns false for a file that is already gone, with no error set; that case is
      // not reported.
      if (!fs::remove(p, ec) && ec) report("cannot delete \"" + p + "\": " + ec.message());
    }
  }
  return n;
}

// Takes the records out of their catalogs and leaves the files on disk.
long CSelectionHelper::RemoveSelectedAssetTags() { return removeSelected(false); }

// Takes the records out and deletes their files as well.
long CSelectionHelper::DeleteSelectedAssetTags() { return removeSelected(true); }

// Hands the files to the mail program in a single call, so the result is either the number of
// files attached or 0. Two files make the arguments xdg-email, --attach, first path, --attach,
// second path.
long CSelectionHelper::MailSelectedAssets() {
  Running running;
  std::vector<std::string> args{"xdg-email"};
  long n = 0;
  for (const RecordKey& k : selection_) {
    const std::string p = filePath(k);
    if (p.empty()) continue;
    args.push_back("--attach");
    args.push_back(p);
    ++n;
  }
  if (!n) return 0;
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until the
  // program has been started.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0) {
    report("the mail program (xdg-email) cannot be started");
    return 0;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    report("the mail program (xdg-email) did not take the files");
    return 0;
  }
  return n;
}

long CSelectionHelper::TransformSelectedOriginalJPEGs(long operation) {
  Running running;
  // Checked before any record is touched, because the number is cast to JpegTransform below
  // without another test.
  if (!qcIsJpegTransform(operation)) {
    report("no JPEG transform " + std::to_string(operation));
    return 0;
  }
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!mayChange(k)) continue;
    const std::string p = filePath(k);
    if (p.empty()) continue;
    if (Status st = qcTransformJpegFile(p, static_cast<JpegTransform>(operation)); st) ++n;
    else report(st.message());
  }
  return n;
}

// Writes a tab-separated table: one line of field names, then a line per record that still exists.
// Opening truncates the file, so earlier content is gone even if the selection is empty.
long CSelectionHelper::ExportSelectedAssetTags(const std::string& path) {
  Running running;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    report("cannot write \"" + path + "\"");
    return 0;
  }
  // The columns: the exportable fields of the first catalog, by UID in every catalog.
  std::vector<std::pair<GUID, std::string>> columns;
  if (!selection_.empty())
    if (Catalog* c = CatalogHub::instance().catalog(selection_.front().catalogId)) {
      CatalogLock lock(selection_.front().catalogId);
      // Binary fields and string lists are left out of the columns.
      for (const FieldDef* f : c->fields().list(TableKind::Records))
        if (!isBinaryType(f->type) && f->type != FieldType::StringList) columns.emplace_back(f->uid, f->name());
    }
  // Field names pass through valueText as well, so a tab in a name cannot add a column.
  for (size_t i = 0; i < columns.size(); ++i) out << (i ? "\t" : "") << valueText(Value(columns[i].second));
  out << "\n";
  long n = 0;
  for (const RecordKey& k : selection_) {
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    CatalogLock lock(k.catalogId);
    if (!c->records().exists(k.recordId)) {
      report("no record " + std::to_string(k.recordId));
      continue;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      Value v;
      // The field is looked up by UID in the record's own catalog and its short id taken from
      // there. The cell and its separator are written even if the field is absent or unreadable,
      // which keeps the columns aligned.
      if (const FieldDef* f = c->fields().byUid(TableKind::Records, columns[i].first))
        if (Status st = c->records().getValue(TableKind::Records, k.recordId, f->shortId, &v); !st)
          report(st.message());
      out << (i ? "\t" : "") << valueText(v);
    }
    out << "\n";
    ++n;
  }
  // Closing flushes the buffer, so a failure such as a full disk may show just now; the stream is
  // therefore tested after it.
  out.close();
  if (!out) report("cannot write \"" + path + "\"");
  return n;
}

// Catalogs the selected files again, gathered by catalog so that one cataloger handles the files
// of each. Mode 0 passes over files whose size and time match the record; any other mode takes
// them regardless.
long CSelectionHelper::UpdateSelectedAssetTags(CAppEnv* env, long mode) {
  Running running;
  std::map<int32_t, std::vector<std::string>> byCatalog;
  for (const RecordKey& k : selection_) {
    if (!mayChange(k)) continue;
    std::string p = filePath(k);
    if (p.empty()) continue;
    if (mode == 0 && !fileChanged(k, p)) continue;
    byCatalog[k.catalogId].push_back(p);
  }
  long n = 0;
  for (auto& [catalogId, paths] : byCatalog) {
    CCataloger cataloger(env, catalogId);
    n += cataloger.CatalogAssets(nullptr, paths, nullptr, nullptr, -1, 0, nullptr);
    // The cataloger collects errors of its own, which are added to this helper's list so that the
    // caller finds them in one place.
    errors_.insert(errors_.end(), cataloger.getErrors().begin(), cataloger.getErrors().end());
  }
  return n;
}

// ---- programs

std::string CSelectionHelper::login() const { return session_ ? session_->getLoginName() : std::string(); }

// Asks for the right first and then whether a check-out stands in the way of this login. Either
// refusal is reported here, so callers just skip the record.
bool CSelectionHelper::mayChange(const RecordKey& key, const char* right) {
  if (!allowed(key, right)) return false;
  Catalog* c = CatalogHub::instance().catalog(key.catalogId);
  if (!c) return true;  // reported by the operation itself
  CatalogLock lock(key.catalogId);
  if (Status st = CheckOuts(*c).mayChange(key.recordId, login()); !st) {
    report(st.message());
    return false;
  }
  return true;
}

// Answers true whenever it cannot compare: a missing file, a closed catalog, an absent field or an
// unreadable value. An unneeded update costs time, while a false "unchanged" would leave the
// record outdated.
bool CSelectionHelper::fileChanged(const RecordKey& key, const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return true;  // the cataloger reports the missing file
  Catalog* c = CatalogHub::instance().catalog(key.catalogId);
  if (!c) return true;
  CatalogLock lock(key.catalogId);
  Value size, modified;
  // In this function fs is the size field and hides the namespace alias of that name.
  const FieldDef* fs = c->fields().byUid(TableKind::Records, kFieldFileSize);
  const FieldDef* fm = c->fields().byUid(TableKind::Records, kFieldFileModified);
  if (!fs || !fm || !c->records().getValue(TableKind::Records, key.recordId, fs->shortId, &size) ||
      !c->records().getValue(TableKind::Records, key.recordId, fm->shortId, &modified))
    return true;
  // The size as the cataloger stores it: an unsigned 32-bit byte count that
  // stops at its top, or a real in a catalog whose size field is one.
  bool sameSize = false;
  // A count above 2147483647 is stored as a negative integer: 3000000000 bytes read back as
  // -1294967296, and the cast to unsigned restores them. From 4294967295 bytes upward files look
  // equally large here, and the time alone decides.
  if (const int32_t* count = std::get_if<int32_t>(&size))
    sameSize = static_cast<uint32_t>(*count) == static_cast<uint32_t>(std::min<uint64_t>(st.st_size, UINT32_MAX));
  else if (const double* bytes = std::get_if<double>(&size))
    sameSize = *bytes == static_cast<double>(st.st_size);
  const DateValue* when = std::get_if<DateValue>(&modified);
  // The file's time is held within 0 to 4294967295 before comparing, so a time before 1970 counts
  // as 0.
  return !sameSize || !when || when->seconds != static_cast<uint32_t>(std::clamp<int64_t>(st.st_mtime, 0, UINT32_MAX));
}

// Takes no Running of its own; the calling operations hold one. The list is shorter than the
// selection when records have no file path.
std::vector<std::string> CSelectionHelper::selectedFiles() {
  std::vector<std::string> files;
  for (const RecordKey& k : selection_)
    if (std::string p = filePath(k); !p.empty()) files.push_back(std::move(p));
  return files;
}

// Starts args[0], looked up in PATH, with the other elements as its arguments; args must therefore
// not be empty. With wait the exit status decides the result, without it true means just that the
// program has started.
bool CSelectionHelper::spawn(const std::vector<std::string>& args, bool wait) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error code instead of setting errno, so the message is made from rc.
  if (const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); rc != 0) {
    report("\"" + args[0] + "\" cannot be started: " + std::strerror(rc));
    return false;
  }
  if (!wait) {
    // The program runs on; its end is collected so that it leaves no zombie.
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return true;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    report("\"" + args[0] + "\" did not take the files");
    return false;
  }
  return true;
}

// With a program, all files go into one command line; without one, the desktop opener is called
// file by file. That branch returns before a Running is made because OpenSelectedAssets makes its
// own.
long CSelectionHelper::OpenSelectedAssetsWithApp(const std::string* program) {
  if (!program || program->empty()) return OpenSelectedAssets();
  Running running;
  std::vector<std::string> argv{*program};
  const std::vector<std::string> files = selectedFiles();
  if (files.empty()) return 0;
  argv.insert(argv.end(), files.begin(), files.end());
  return spawn(argv, false) ? static_cast<long>(files.size()) : 0;
}

// The callback turns the list of files into one or more command lines. The result is the number of
// files if each line could be started, otherwise 0, even if some programs are running by then.
long CSelectionHelper::OpenSelectedAssetsWithCommands(const CommandLines& commands) {
  Running running;
  const std::vector<std::string> files = selectedFiles();
  if (files.empty()) return 0;
  const std::vector<std::vector<std::string>> lines = commands(files);
  if (lines.empty()) {
    report("the program cannot be started with these files");
    return 0;
  }
  bool all = true;
  // spawn stands before all in the condition so that a failed line does not keep the later ones
  // from being started.
  for (const std::vector<std::string>& argv : lines) all = !argv.empty() && spawn(argv, false) && all;
  return all ? static_cast<long>(files.size()) : 0;
}

long CSelectionHelper::PrintSelectedAssetsWithApp(const std::string* program) {
  Running running;
  const std::vector<std::string> files = selectedFiles();
  if (files.empty()) return 0;
  std::vector<std::string> argv;
  const bool spooler = !program || program->empty();
  if (spooler) argv = {"lp", "--"};  // a file named like an option stays a file
  else argv = {*program};
  argv.insert(argv.end(), files.begin(), files.end());
  // The flag also chooses whether to wait: lp ends once it has taken the files, so its exit status
  // is checked, while a named program may stay open and is not waited for.
  return spawn(argv, spooler) ? static_cast<long>(files.size()) : 0;
}

long CSelectionHelper::AssetActionForSelectedAssets(const std::string& name) {
  Running running;
  return AssetActionForFiles(name, selectedFiles());
}

// The action is looked up in the session's preferences before the files are considered, so an
// unknown name is reported even for an empty list. Without a session no action is found.
long CSelectionHelper::AssetActionForFiles(const std::string& name, const std::vector<std::string>& files) {
  Running running;
  AssetActionEntry action;
  CPreferences* prefs = session_ ? session_->getPreferences() : nullptr;
  if (!prefs || !prefs->getAssetActions()->getByName(name, &action)) {
    report("there is no asset action \"" + name + "\"");
    return 0;
  }
  if (files.empty()) return 0;
  return spawn(CAssetActions::commandLine(action, files), false) ? static_cast<long>(files.size()) : 0;
}

// ---- check-out, check-in and history

long CSelectionHelper::CheckOutSelectedAssets() {
  Running running;
  long n = 0;
  // Read once, so the records checked out together carry the same time.
  const int64_t now = std::time(nullptr);
  for (const RecordKey& k : selection_) {
    if (!allowed(k, "$CheckoutAssets")) continue;
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    CatalogLock lock(k.catalogId);
    if (Status st = CheckOuts(*c).checkOut(k.recordId, login(), now); st) ++n;
    else report(st.message());
  }
  return n;
}

// No right is asked for here; undoCheckOut receives the login, and its status decides whether the
// record counts.
long CSelectionHelper::UndoCheckOutSelectedAssets() {
  Running running;
  long n = 0;
  const int64_t now = std::time(nullptr);
  for (const RecordKey& k : selection_) {
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    CatalogLock lock(k.catalogId);
    if (Status st = CheckOuts(*c).undoCheckOut(k.recordId, login(), now); st) ++n;
    else report(st.message());
  }
  return n;
}

// Takes the current content of the file into the record, then ends the check-out, then offers the
// content to the asset store for a version. env must not be null, as its store manager is used in
// the last step.
long CSelectionHelper::CheckInSelectedAssets(CAppEnv* env) {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    std::optional<CheckOut> held;
    {
      // The lock covers just the question of who holds the record. It is released before the
      // cataloger runs and taken again for the check-in.
      CatalogLock lock(k.catalogId);
      if (Status st = CheckOuts(*c).holder(k.recordId, &held); !st) {
        report(st.message());
        continue;
      }
    }
    // Stricter than mayChange: a record nobody holds is refused too, since there is nothing to
    // check in.
    if (!held || held->login != login()) {
      report("record " + std::to_string(k.recordId) + (held ? " is checked out by " + held->login : " is not checked out"));
      continue;
    }
    // The record takes what its file holds now; only then is it released.
    const std::string p = filePath(k);
    if (p.empty()) continue;
    CCataloger cataloger(env, k.catalogId);
    const long updated = cataloger.CatalogAssets(nullptr, {p}, nullptr, nullptr, -1, 0, nullptr);
    errors_.insert(errors_.end(), cataloger.getErrors().begin(), cataloger.getErrors().end());
    // One path was passed, so 1 means success. The message below is added when the cataloger gave
    // no error, which avoids an outcome without any explanation.
    if (updated != 1) {
      if (cataloger.getErrors().empty()) report("record " + std::to_string(k.recordId) + " cannot be updated from \"" + p + "\"");
      continue;
    }
    const int64_t now = std::time(nullptr);
    Status st;
    {
      CatalogLock lock(k.catalogId);
      st = CheckOuts(*c).checkIn(k.recordId, login(), now);
    }
    // A store that keeps versions keeps the checked-in content.
    if (st) st = qcKeepCheckedInVersion(env->getAssetStoreMgr(), p, now, login(), {});
    if (st) ++n;
    else report(st.message());
  }
  return n;
}

// Fills the output in the order of the selection. Records whose history cannot be read are left
// out, so match entries by their key and not by position; a record without a readable name keeps
// an empty one.
long CSelectionHelper::GetHistoryOfSelectedAssets(std::vector<RecordHistory>* out) {
  Running running;
  out->clear();
  for (const RecordKey& k : selection_) {
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    CatalogLock lock(k.catalogId);
    RecordHistory h;
    h.key = k;
    if (const FieldDef* f = c->fields().byUid(TableKind::Records, kFieldRecordName)) {
      Value v;
      if (c->records().getValue(TableKind::Records, k.recordId, f->shortId, &v))
        if (const std::string* name = std::get_if<std::string>(&v)) h.name = *name;
    }
    if (Status st = CheckOuts(*c).history(k.recordId, &h.events); !st) {
      report(st.message());
      continue;
    }
    out->push_back(std::move(h));
  }
  return static_cast<long>(out->size());
}

// ---- thumbnails

namespace {

bool decodeThumbnail(const Bytes& png, Picture* out) {
  IPixmap* pixmap = opmPixmapFromPNG(png.data(), png.size());
  if (!pixmap) return false;
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  bool ok = SUCCEEDED(pixmap->GetInfo(&depth, &w, &h)) && SUCCEEDED(pixmap->GetNativePixels(&pixels)) && pixels;
  if (ok) {
    out->width = w;
    out->height = h;
    // The pixels are copied before the pixmap is released, because the pointer belongs to it. The
    // factors are widened first so that the product is computed as size_t.
    out->pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  pixmap->Release();
  return ok;
}

// An empty result means failure, and changeThumbnails reports it as a thumbnail that cannot be
// stored.
Bytes encodeThumbnail(const Picture& p) {
  IPixmap* pixmap = opmNewPixmap(p.pixels.data(), p.width, p.height);
  if (!pixmap) return {};
  Bytes png = opmPixmapToPNG(pixmap);
  pixmap->Release();
  return png;
}

// The picture scaled down to fit `side` by `side`, each target pixel the mean of its source area.
Picture fitted(const Picture& p, long side) {
  // The smaller ratio makes both sides fit: 400 by 300 into 128 gives 0.32 and so 128 by 96.
  // Adding 0.5 rounds to the nearest pixel, and the lower limit of 1 keeps a very flat picture,
  // such as 1000 by 2, from losing its height.
  const double scale = std::min(static_cast<double>(side) / p.width, static_cast<double>(side) / p.height);
  return qcShrinkPicture(p, std::max(1L, static_cast<long>(p.width * scale + 0.5)),
                         std::max(1L, static_cast<long>(p.height * scale + 0.5)));
}

}  // namespace

// Runs one change over the thumbnails of the selection, with the catalog locked during the change
// and the store. The change answers in three ways: no value leaves the record alone and uncounted,
// empty bytes are reported as a failure, and other bytes replace the thumbnail.
template <class Change>
long CSelectionHelper::changeThumbnails(Change change) {
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!mayChange(k)) continue;
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    CatalogLock lock(k.catalogId);
    const FieldDef* f = c->fields().byUid(TableKind::Records, kFieldThumbnail);
    Value v;
    // A value of another type than bytes is treated like a missing thumbnail.
    if (!f || !c->records().getValue(TableKind::Records, k.recordId, f->shortId, &v) ||
        !std::holds_alternative<Bytes>(v)) {
      report("record " + std::to_string(k.recordId) + " has no thumbnail");
      continue;
    }
    Picture picture;
    if (!decodeThumbnail(std::get<Bytes>(v), &picture)) {
      report("the thumbnail of record " + std::to_string(k.recordId) + " cannot be read");
      continue;
    }
    const std::optional<Bytes> made = change(*c, std::get<Bytes>(v), picture);
    if (!made) continue;  // nothing to change
    if (made->empty()) {
      report("the thumbnail of record " + std::to_string(k.recordId) + " cannot be stored");
      continue;
    }
    if (Status st = c->records().setValue(TableKind::Records, k.recordId, f->shortId, Value(*made)); st) ++n;
    else report(st.message());
  }
  return n;
}

long CSelectionHelper::RotateSelectedThumbnails(long turn) {
  Running running;
  // Checked before any thumbnail is decoded; 0 and 4 are refused like any other number outside 1
  // to 3.
  if (turn < 1 || turn > 3) {
    report("no thumbnail turn " + std::to_string(turn));
    return 0;
  }
  return changeThumbnails([&](Catalog&, const Bytes&, const Picture& p) -> std::optional<Bytes> {
    return encodeThumbnail(qcTurnPicture(p, turn));
  });
}

long CSelectionHelper::OptimizeSelectedThumbnails() {
  Running running;
  return changeThumbnails([&](Catalog& c, const Bytes& stored, const Picture& p) -> std::optional<Bytes> {
    long side = 128;
    // Read for each record, as the selection may span catalogs with different settings. Text that
    // is no number reads as 0 and is raised to 16.
    if (auto s = c.setting(kSettingThumbnailSize)) side = std::max(16L, std::atol(s->c_str()));
    // Pictures are shrunk, not enlarged. With a side of 128, a 300 by 200 picture becomes 128 by
    // 85 and is stored whatever its byte size. One of 100 by 80 is merely encoded again, and
    // replaced if that takes fewer bytes.
    Bytes made = encodeThumbnail(p.width > side || p.height > side ? fitted(p, side) : p);
    // Kept as it is when it is as small already.
    if (!made.empty() && made.size() >= stored.size() && p.width <= side && p.height <= side) return std::nullopt;
    return made;
  });
}

// ---- asset references

long CSelectionHelper::UpdateSelectedAssetReferences(const std::vector<std::string>& folders) {
  Running running;
  long n = 0;
  for (const RecordKey& k : selection_) {
    if (!mayChange(k)) continue;
    Catalog* c = CatalogHub::instance().catalog(k.catalogId);
    if (!c) continue;
    const std::string old = filePath(k);
    if (old.empty()) continue;
    std::error_code ec;
    fs::path found;
    // A file still in place is resolved as well: if "/data" is a link to "/mnt/d", a reference to
    // "/data/a.jpg" is rewritten as "/mnt/d/a.jpg".
    if (fs::is_regular_file(old, ec)) {
      found = fs::weakly_canonical(old, ec);
      if (ec) found = fs::path(old).lexically_normal();
    } else {
      // Looked for by its name in the folders given, the nearest first.
      const fs::path name = fs::path(old).filename();
      // The match is by file name alone and the first folder that has it wins; subfolders are not
      // searched.
      for (const std::string& folder : folders) {
        fs::path candidate = fs::path(folder) / name;
        if (fs::is_regular_file(candidate, ec)) {
          found = fs::weakly_canonical(candidate, ec);
          if (ec) found = candidate.lexically_normal();
          break;
        }
      }
    }
    if (found.empty()) {
      report("the file of record " + std::to_string(k.recordId) + " is not at \"" + old + "\" and was not found");
      continue;
    }
    // Compared as text with the stored place. A reference that is right already is neither written
    // nor counted.
    if (found.string() == old) continue;  // the reference is right
    // Taken this late so that the search on disk does not hold up other users of the catalog.
    CatalogLock lock(k.catalogId);
    // As in MoveSelectedAssets, the reference and the folder path field change together or not at
    // all.
    Status st = c->batch([&] {
      QCORE_TRY(c->assetRefs().set(k.recordId, assetRefForFile(found.string())));
      if (const FieldDef* f = c->fields().byUid(TableKind::Records, kFieldFolderPath))
        QCORE_TRY(c->records().setValue(TableKind::Records, k.recordId, f->shortId, Value(found.parent_path().string())));
      return Status::ok();
    });
    if (st) ++n;
    else report(st.message());
  }
  return n;
}
