/*
 * Converts an older catalog database into a new one by filling a temporary copy of a template
 * catalog, which is renamed onto the target once the steps have succeeded. convertQuorvel4Catalog
 * checks the template, starts a session and asks for the source; convertCatalog then runs string
 * lists, users, categories, records and properties in that order. convertCategories has to come
 * before convertRecords, because it fills the map from old to new category ids that the records
 * are assigned through. A step that returns false, whether from an error or a cancel, ends the
 * chain and the temporary file is removed. Smaller losses among the categories only set a shared
 * flag, which becomes one warning at the end.
 */
#include "application/conversion/catalog_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>

#include "application/conversion/version4_record.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/upk.h"
#include "platform/orvik/widgets/wdg_file_chooser.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_files.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_object.h"
#include "platform/qcore/categories_object.h"
#include "platform/qcore/layout_object.h"
#include "platform/qcore/password_hash.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/user/message_api.h"

namespace fs = std::filesystem;

namespace {

// Set while categories are converted, when something was left out but the conversion goes on.
// convertCatalog resets it at its start, so it describes the latest run only, and reads it after
// the rename.
std::atomic<bool> g_problems{false};

// Owns one memory handle and disposes it on every way out of a scope, early returns included.
// Callees fill it through &holder.h. A holder must not be copied, since both copies would dispose
// the same handle.
struct HandleHolder {
  Handle h = nullptr;
  ~HandleHolder() {
    if (h) ommDisposeHdl(h);
  }
};

std::string product() { return CXString::getProductName().getUTF8(); }

// Puts the argument in place of the first "%s" of the string resource; a text without "%s" is
// shown unchanged. When the resource cannot be loaded, the error is raised with its number and a
// null message.
void report(long text, const char* source, long line, const std::string& argument = std::string()) {
  CXString t;
  std::string message;
  if (t.loadRsrc("Strings", text, 0)) {
    message = t.getUTF8();
    if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, argument);
  }
  // The temporary string from product() lives until this call returns, so its c_str() is valid for
  // the call but not beyond it.
  uerNoModuleErr_func(text, "Strings", message.empty() ? nullptr : message.c_str(), 0, 0, product().c_str(), source,
                      line);
}

// Falls back to the number written as digits, so a missing resource shows up as, say, "123"
// instead of stopping a dialog or a step.
CXString text(long number) {
  CXString t;
  if (!t.loadRsrc("Strings", number, 0)) t = CXString::fromUTF8(std::to_string(number));
  return t;
}

// Latin-1 codes equal the first 256 Unicode code points, so each byte becomes one UTF-16 unit:
// 0xE9 gives U+00E9. The loop variable must be unsigned; a signed char would extend 0xE9 to
// 0xFFE9.
std::u16string fromLatin1(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);
  return out;
}

// The conversion runs on the user-interface thread: now and then the windows
// (the progress among them) are painted, and nothing else is handled.
void paintWindows() {
  // Kept between calls so that the tight record and category loops can call this for each entry
  // while the message queue is looked at no more than once in 50 ms.
  static std::chrono::steady_clock::time_point last;
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(50)) return;
  last = now;
  MSG m;
  // A window that does not validate its update region gets WM_PAINT again and again, so the count
  // of 64 keeps this loop from running forever.
  for (int i = 0; i < 64 && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessageW(&m);
}

// Also false when there is no progress object or when asking it fails, so callers treat those
// cases just like a cancel and stop.
bool notCancelled(IProgress* progress) {
  paintWindows();
  LONG cancelled = 0;
  return progress && SUCCEEDED(progress->isCancelled(&cancelled)) && !cancelled;
}

// A step's end: one more on the progress, and the user's cancel.
bool stepDone(IProgress* progress, LONG steps) {
  return progress && SUCCEEDED(progress->advance(steps)) && notCancelled(progress);
}

// Accepts the null handle that a lookup may leave behind and reports it as a failed load.
bool loadPack(Handle h, CPack* out) { return h && upkLoad(h, *out); }

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// A new file beside `target` that only this process knows the name of.
bool makeTemporaryBeside(const std::string& target, std::string* temporary) {
  const fs::path t(target);
  // The leading dot hides the file, and mkstemp replaces the six X in place: "/data/old.ccf" may
  // become "/data/.old.ccf.a1B2c3". Staying in the target's folder keeps the later rename within
  // one file system, where it replaces the target in one step.
  std::string pattern = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  // The finished catalog gets the permissions a new file would.
  const mode_t mask = umask(0);
  // umask can be read only by setting it, so the old value is put back at once. The mask belongs
  // to the whole process; a file created by another thread between the two calls would get mask 0.
  umask(mask);
  // mkstemp creates the file readable and writable by its owner alone. With a mask of 022 this
  // makes it 0644.
  fchmod(fd, 0666 & ~mask);
  close(fd);
  *temporary = pattern;
  return true;
}

// Compares the files themselves and not the spelling of the paths, so a link to the source is
// recognised. A target that does not exist yet gives an error code and counts as a different file.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

bool version4ConversionHadProblems() { return g_problems.load(); }

// While errors are being collected, collecting is ended and begun again, so the caller finds it
// still switched on afterwards. The last error is reset in either case.
void clearConversionErrors() {
  if (uerIsCollecting()) {
    uerEndCollectingErrors(false);
    uerBeginCollectingErrors();
  }
  uerResetError_func();
}

// Bits 0 to 2 stay where they are, bit 4 moves to bit 3 and bit 5 to bit 4; bit 3 and everything
// above bit 5 are dropped. For example 0x35 keeps 5, gains 8 and 16, and becomes 0x1D.
int32_t mapVersion4Permissions(int32_t bits) { return (bits & 0x7) | ((bits >> 4) & 1) << 3 | ((bits >> 5) & 1) << 4; }

// Turns a stored Windows path into a path on this system; *path is written only on success. The
// last component goes into the file part although it names a folder: "C:\Photos\2003\" gives
// volume "C:", folders {"Photos"} and file "2003".
bool resolveVersion4Folder(const CPack& folderRef, std::string* path) {
  std::string windows;
  if (!folderRef.getIsoString(fourCC("Path"), windows) || windows.empty() || windows.size() > 260) return false;
  qcore::Version4Location where;
  size_t at = 0;
  std::vector<std::string> parts;
  // The test is <= because a path ending in a backslash leaves `at` equal to the size; substr then
  // returns an empty part, which is skipped like those from doubled backslashes.
  while (at <= windows.size()) {
    const size_t next = windows.find('\\', at);
    const std::string part = windows.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (!part.empty()) parts.push_back(qcore::utf16ToUtf8(fromLatin1(part)));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  // A volume and a last component are both needed, so a bare root such as "C:\" does not resolve.
  // The iterator range for the folders below also relies on this.
  if (parts.size() < 2) return false;
  where.volume = parts.front();
  where.folders.assign(parts.begin() + 1, parts.end() - 1);
  where.file = parts.back();
  const std::string resolved = qcore::assetRefFilePath(qcore::AssetRef{{qcore::assetRefPartForVersion4(where)}});
  if (resolved.empty()) return false;
  *path = resolved;
  return true;
}

// ---- the steps ----

bool convertStringLists(Db4Database* db, qcore::Catalog& catalog, IProgress* progress) {
  const GUID uid = qcore::recordFieldUid(kVersion4StringListField);
  CInterfacePtr<qcore::ITableLayout> layout;
  layout.attach(qcore::qcNewTableLayout(catalog, qcore::TableKind::Records));
  if (!layout) return false;
  // A template without this field has nowhere to put the texts. That counts as a finished step,
  // not as a failure.
  if (layout->HasField(uid) != S_OK) return stepDone(progress, 1);
  CInterfacePtr<qcore::IStringListTable> table;
  if (FAILED(layout->GetStringListTable(uid, table.put())) || !table) return false;
  HandleHolder lists;
  CPack packs;
  if (!findDb4StringLists(db, &lists.h) || !loadPack(lists.h, &packs) || !packs.isList()) return false;
  const BYTE language = static_cast<BYTE>(oiuGetModuleDefaultLanguage());
  // Bounds the inner search; packs after the first 256 are not looked at.
  const size_t searched = std::min<size_t>(packs.count(), 256);
  for (int32_t i = 0; i < 256; ++i) {
    // Entry i takes the text of the pack whose index is i; an index that no
    // pack carries is passed over.
    const CPack* found = nullptr;
    for (size_t j = 0; j < searched && !found; ++j) {
      const CPack* p = packs.items()[j].pack.get();
      int32_t index = -1;
      // A pack without an index fails the whole step as soon as the search reaches it. When two
      // packs carry the same index, the first one is used.
      if (!p || !p->getInt32(fourCC("STIX"), index)) return false;
      if (index == i) found = p;
    }
    if (!found) continue;
    std::string latin1;
    if (!found->getIsoString(fourCC("STAT"), latin1)) return false;
    const std::u16string value = fromLatin1(latin1.substr(0, 512));
    WCHAR* existing = nullptr;
    LONG has = 0;
    HRESULT hr;
    {
      // Index i may have no text in the new table yet, so the lookup is allowed to fail without a
      // message. The scope ends right after it, and errors from the write below are handled as
      // usual again.
      CErrorModeScope silent(kErrModeSilent, "db4Conv", __LINE__);
      hr = table->GetText(i, 0, &existing, &has);
    }
    uStringDispose(existing);
    // A text already present under this index is replaced; otherwise one is added under exactly
    // that index, so that the numbers used in the old catalog keep their meaning.
    hr = SUCCEEDED(hr) && has ? table->Replace(i, language, value.c_str())
                              : table->AddWithID(language, value.c_str(), i);
    if (FAILED(hr)) return false;
  }
  return SUCCEEDED(table->Store()) && stepDone(progress, 1);
}

bool convertUsers(Db4Database* db, qcore::Catalog& catalog, IProgress* progress) {
  HandleHolder users;
  CPack packs;
  if (!findDb4Users(db, &users.h) || !loadPack(users.h, &packs) || !packs.isList()) return false;
  for (const PackItem& item : packs.items()) {
    const CPack* p = item.pack.get();
    std::string name;
    int32_t bits = 0;
    // A user without a name or permissions cannot be had; it is left out.
    if (!p || !p->getIsoString(fourCC("PUsr"), name) || name.empty() || !p->getInt32(fourCC("PPrm"), bits)) continue;
    // The old catalog keeps no passwords: the user gets a secret nobody
    // knows, so that nobody logs in as it before an administrator gives it
    // a password.
    uint8_t secret[24];
    // Without random bytes the step fails, since going on would create users with a predictable
    // secret.
    if (!qcore::qcRandomBytes(secret, sizeof secret)) return false;
    int32_t id = 0;
    const std::string login = qcore::utf16ToUtf8(fromLatin1(name));
    // The user and its permissions are written in one batch, and the permissions are set only
    // after addUser has succeeded and filled in the id.
    const qcore::Status st = catalog.batch([&]() -> qcore::Status {
      QCORE_TRY(catalog.users().addUser(login, std::string_view(reinterpret_cast<char*>(secret), sizeof secret), 0,
                                        false, &id));
      return catalog.users().setVersion4Permissions(id, mapVersion4Permissions(bits));
    });
    (void)st;  // a user that cannot be added is left out
  }
  return stepDone(progress, 1);
}

namespace {

// What visitCategory needs during a walk. One object serves both passes, so the map and the count
// carry over from the first to the second; it owns none of its pointers.
struct CategoryPass {
  qcore::ICategories* categories;
  Handle table;
  IProgress* progress;
  Version4CategoryMap* map;
  bool related;  // the second pass
  long counted = 0;
};

// Translates an old category id into the new one. Id 0, the parent of top-level categories, maps
// to 0 without an entry. The search runs from the end, so the latest entry wins if an old id
// occurs twice; false means the category was not converted.
bool mapped(const Version4CategoryMap& map, uint32_t old, uint32_t* now) {
  if (old == 0) {
    *now = 0;
    return true;
  }
  for (auto it = map.rbegin(); it != map.rend(); ++it)
    if (it->first == old) {
      *now = it->second;
      return true;
    }
  return false;
}

// Called for each entry of the old tree and handles those that belong to the current pass,
// returning true for the others so that the walk continues. A parent must already be in the map
// when its child arrives; otherwise the child is treated as one that cannot be made.
bool visitCategory(const Db4CategoryEntry& e, bool, const std::u16string& name, void* context) {
  auto* pass = static_cast<CategoryPass*>(context);
  const bool related = e.flags & kDb4CategoryRelated;
  if (related != pass->related) return true;
  uint32_t parent = 0, origin = 0;
  LONG made = 0;
  bool ok = mapped(*pass->map, e.parent, &parent);
  if (pass->related) {
    // For a related category value1 holds the old id of the category it refers to, which is why
    // these wait for the second pass: by then every plain category that could be made is in the
    // map, wherever it stands in the tree.
    ok = ok && mapped(*pass->map, e.value1, &origin) &&
         SUCCEEDED(pass->categories->CreateRelated(static_cast<LONG>(parent), static_cast<LONG>(origin), name.c_str(),
                                                   &made));
    // Unlike the first pass, a failure here is not skipped: it is handed back to the walk as
    // false.
    if (!ok) return false;
  } else {
    if (ok && (e.flags & kDb4CategoryFolder)) {
      // In a folder entry value1 and value2 are numbers, passed on as decimal text: 12 becomes
      // "12".
      const std::u16string volume = qcore::utf8ToUtf16(std::to_string(e.value1));
      const std::u16string directory = qcore::utf8ToUtf16(std::to_string(e.value2));
      ok = SUCCEEDED(pass->categories->CreateFolder(static_cast<LONG>(parent), volume.c_str(), directory.c_str(),
                                                    name.c_str(), &made));
    } else if (ok && (e.flags & kDb4CategoryHasPath)) {
      std::u16string path;
      ok = findDb4CategoryPath(pass->table, e.id, 256, &path) &&
           SUCCEEDED(pass->categories->CreateWithPath(static_cast<LONG>(parent), path.c_str(), name.c_str(), &made));
    } else if (ok) {
      ok = SUCCEEDED(pass->categories->Create(static_cast<LONG>(parent), name.c_str(), &made));
    }
    if (ok && (e.flags & kDb4CategoryHasChildren))
      ok = SUCCEEDED((e.flags & kDb4CategoryExpanded) ? pass->categories->Expand(made)
                                                      : pass->categories->Collapse(made));
    // A category that cannot be made is left out, and so are the categories
    // below it; the user hears of it at the end.
    if (!ok) {
      g_problems = true;
      return true;
    }
  }
  pass->map->emplace_back(e.id, static_cast<uint32_t>(made));
  // Progress moves in blocks of 50, and cancel is asked for at the same points. With 120
  // categories made it advances twice, by 100 in all.
  if (++pass->counted % 50 == 0 && !stepDone(pass->progress, 50)) {
    if (pass->related) return false;
    g_problems = true;
  }
  return true;
}

}  // namespace

// Fills the map with pairs of old and new id for convertRecords. Two walks over the same tree are
// made, the plain categories first and the related ones after them.
bool convertCategories(Db4Database* db, qcore::Catalog& catalog, IProgress* progress, Version4CategoryMap* map) {
  if (!map) return false;
  map->clear();
  HandleHolder table;
  if (!readDb4CategoryTree(db, &table.h)) return false;
  if (!progress || FAILED(progress->setStepText(text(kStrConvertCategories))) ||
      FAILED(progress->setMaximum(static_cast<LONG>(db4CategoryCount(table.h)))) || FAILED(progress->setPosition(0)))
    return false;
  CInterfacePtr<qcore::ICategories> categories;
  categories.attach(qcore::qcNewCategories(catalog));
  if (!categories) return false;
  CategoryPass pass{categories.get(), table.h, progress, map, false};
  bool ok = walkDb4Categories(table.h, visitCategory, &pass);
  if (ok) {
    pass.related = true;
    ok = walkDb4Categories(table.h, visitCategory, &pass);
  }
  // Save stands on the left of && so that it runs even after a failed walk. The map is emptied on
  // failure, so a caller never gets a partial one.
  ok = SUCCEEDED(categories->Save()) && ok;
  if (!ok) map->clear();
  return ok;
}

// Copies the records in one batch, which the first record that cannot be read, converted or saved
// brings to an end with an error. A cancel ends it in the same way.
bool convertRecords(CAppEnv* env, Db4Database* db, qcore::Catalog& catalog, IProgress* progress,
                    const Version4CategoryMap& map) {
  if (!progress || FAILED(progress->setStepText(text(kStrConvertRecords))) ||
      FAILED(progress->setMaximum(static_cast<LONG>(db->recordHeader.recordCount))) || FAILED(progress->setPosition(0)))
    return false;
  std::unordered_map<uint32_t, uint32_t> byOld;
  for (const auto& [old, now] : map) byOld[old] = now;  // the last made wins, as a search from the end
  const qcore::Status st = catalog.batch([&]() -> qcore::Status {
    const qcore::Status failed(qcore::Error::InvalidArgument, "a record could not be converted");
    Db4RecordHeader h;
    HandleHolder pack;
    pack.h = ommNewHdl(0);
    if (!pack.h) return failed;
    for (;;) {
      // The header is declared outside the loop and handed back on each call, as is the pack
      // handle, whose memory is reused from record to record. An offset of 0 marks the end of the
      // stream.
      if (!nextDb4Record(db, kDb4RecordStream, &h)) return failed;
      if (h.offset == 0) return qcore::Status::ok();
      if (h.flags & kDb4RecordDeleted) {
        // Deleted records do not advance the progress, but a long run of them must still repaint
        // the windows and notice a cancel.
        if (!notCancelled(progress)) return failed;
        continue;
      }
      if (!readDb4RecordData(db, kDb4RecordStream, h, pack.h)) return failed;
      CInterfacePtr<qcore::IAssetTag> tag;
      std::vector<uint32_t> old;
      if (!convertQv4Record(env, pack.h, catalog, tag.put()) || !getQv4RecordCategories(pack.h, &old)) return failed;
      CInterfacePtr<qcore::IAssetTagCategories> categories;
      if (FAILED(tag->QueryInterface(qcore::IID_IAssetTagCategories, categories.putVoid()))) return failed;
      bool assigned = true;
      for (uint32_t c : old) {
        auto it = byOld.find(c);
        // An old id that is not in the map belongs to a category that was left out, and the record
        // is kept without it. A failing Add, in contrast, fails the conversion once the remaining
        // categories have been tried.
        if (it != byOld.end() && FAILED(categories->Add(static_cast<LONG>(it->second)))) assigned = false;
      }
      if (!assigned || FAILED(tag->Save()) || !stepDone(progress, 1)) return failed;
    }
  });
  return st.isOk();
}

// Copies the catalog's settings from a pack. The fields read with getBool and getInt32 are
// required, and one missing field fails the step; the write password and the cataloging folder are
// optional.
bool convertCatalogProperties(CAppEnv* env, Db4Database* db, qcore::Catalog& catalog, IProgress* progress) {
  HandleHolder props;
  CPack p;
  if (!findDb4CatalogProperties(db, &props.h) || !loadPack(props.h, &p)) return false;
  CInterfacePtr<qcore::ICatalog> object;
  object.attach(qcore::qcNewCatalogObject(catalog, 0));
  CInterfacePtr<qcore::ICatalogProperties> properties;
  if (!object || FAILED(object->GetProperties(properties.put())) || !properties) return false;
  bool b = false;
  int32_t v = 0;
  // These two values are not carried over; b is overwritten by the next read. They only have to be
  // present.
  if (!p.getBool(fourCC("DBFL"), b) || !p.getBool(fourCC("DSHA"), b)) return false;
  if (!p.getBool(fourCC("RECV"), b) || FAILED(properties->SetRecoverValue(b))) return false;
  std::string password;
  if (p.getIsoString(fourCC("WRPW"), password) && !password.empty()) {
    // The write password is kept as the core keeps it: a salted hash.
    const std::u16string clear = fromLatin1(password.substr(0, 512));
    if (FAILED(properties->SetWritePassword(clear.c_str()))) return false;
  }
  if (!p.getBool(fourCC("UPON"), b) || FAILED(properties->SetUpdateOnOpen(b))) return false;
  if (!p.getInt32(fourCC("THSZ"), v) || FAILED(properties->SetThumbnailSize(v))) return false;
  if (!p.getBool(fourCC("UKWN"), b) || FAILED(properties->SetUnknownKeywords(b))) return false;
  const PackItem* use = p.find(fourCC("COUS"));
  // The value is stored as four raw bytes, so the size is checked before they are copied into an
  // integer in the machine's own byte order.
  if (!use || use->data.size() != 4) return false;
  int32_t folderUse = 0;
  std::memcpy(&folderUse, use->data.data(), 4);
  if (const CPack* folder = p.getPack(fourCC("COFO"))) {
    std::string path;
    LONG mode = 0;
    if (!resolveVersion4Folder(*folder, &path)) {
      // A folder that cannot be resolved does not end the conversion: the user is told, no folder
      // is set, and the mode stays 0.
      report(kStrConvertFolderLost, "db4Conv", __LINE__);
    } else {
      CInterfacePtr<qcore::IAssetAccess> access;
      access.attach(env ? env->newAccessForPath(path) : qcore::qcNewFileAccess(path));
      CInterfacePtr<qcore::IAsset> asset;
      if (!access || FAILED(access->GetAsset(asset.put())) || FAILED(asset->Bind(access.get())) ||
          FAILED(properties->SetCatalogingFolder(asset.get())))
        return false;
      // The old and new modes are numbered differently: 0 becomes 2, 2 becomes 1, and any other
      // value becomes 0.
      mode = folderUse == 0 ? 2 : folderUse == 2 ? 1 : 0;
    }
    if (FAILED(properties->SetCatalogingFolderMode(mode))) return false;
  }
  return SUCCEEDED(properties->Store()) && stepDone(progress, 1);
}

// ---- the driver ----

bool openConversionTemplate(const std::string& resourceFolder, std::string* templatePath) {
  fs::path folder(resourceFolder);
  std::error_code ec;
  // A path that is not a directory, such as that of a resource file, is replaced by the folder it
  // lies in.
  if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
  const std::string path = (folder / kVersion4TemplateName).string();
  std::unique_ptr<qcore::Catalog> probe;
  if (!qcore::Catalog::open(path, {true, 2000}, &probe)) {
    report(kStrConvertNoTemplate, "dbConv", __LINE__);
    return false;
  }
  *templatePath = path;
  return true;
}

// False means that the user chose nothing; no message is shown for that.
bool chooseVersion4Catalog(std::string* path) {
  const std::vector<CP_FileFilter> filters = cpParseFileFilters(text(kStrConvertSourceFilter));
  const CXString title = text(kStrConvertSourceTitle);
  CP_SelectFile_Dialog chooser;
  if (!chooser.AskForFile(title, nullptr, -1, false, &filters, CXString::fromUTF8("ccf"), kSF_MustExist, title) ||
      chooser.GetFileCount() < 1)
    return false;
  *path = chooser.GetNthFileSpec(0).Path();
  return !path->empty();
}

// The proposed name takes the source's file name, extension included, in place of "%s". False
// means that the dialog was cancelled.
bool chooseConversionTarget(const std::string& source, std::string* target) {
  std::string proposed = text(kStrConvertTargetName).getUTF8();
  if (auto at = proposed.find("%s"); at != std::string::npos) proposed.replace(at, 2, fileNameOf(source));
  CP_FileSaveAs_Dialog dialog;
  if (!dialog.AskForFileName(text(kStrConvertTargetTitle), CXString::fromUTF8(proposed), nullptr,
                             CXString::fromUTF8("ccf")))
    return false;
  *target = dialog.GetFileSpec().Path();
  return !target->empty();
}

bool convertCatalog(CAppEnv* env, const std::string& source, const std::string& templatePath,
                    const std::string& chosenTarget) {
  g_problems = false;
  const std::string name = fileNameOf(source);
  // Old errors must be gone before the source is opened, because the last error is examined below
  // to see what the opening itself reported.
  clearConversionErrors();
  Db4Database db;
  if (!openDb4Database(source, &db)) {
    uerError last;
    // These two causes already have a message of their own, so the general one is added only for
    // other failures.
    if (!uerGetLastError(last) || (last.code != kStrDb4NotACatalog && last.code != kStrDb4TooNew))
      report(kStrConvertFailed, "dbConv", __LINE__, name);
    return false;
  }
  std::string target = chosenTarget;
  if (target.empty() && !chooseConversionTarget(source, &target)) {
    closeDb4Database(&db);
    return false;
  }
  // Checked before anything is written, since the final rename would otherwise replace the source
  // with the converted catalog.
  if (sameFile(source, target)) {
    closeDb4Database(&db);
    report(kStrConvertTargetIsSource, "dbConv", __LINE__);
    return false;
  }
  std::string temporary;
  bool ok = makeTemporaryBeside(target, &temporary);
  std::error_code ec;
  ok = ok && fs::copy_file(templatePath, temporary, fs::copy_options::overwrite_existing, ec) && !ec;
  CInterfacePtr<IProgress> progress;
  if (ok) {
    COrvikCOM* framework = comGetFramework();
    // The maximum of 3 covers the string lists and users; the category and record steps set a
    // maximum of their own.
    ok = framework && SUCCEEDED(framework->CoCreateInstance(CLSID_Progress, IID_IProgress, progress.putVoid())) &&
         SUCCEEDED(progress->start(CXString::fromUTF8(name), 1, 1)) && SUCCEEDED(progress->setMaximum(3));
  }
  {
    // This scope closes the new catalog before its file is renamed or removed. The && chain below
    // runs the steps in order and skips the rest after the first failure.
    std::unique_ptr<qcore::Catalog> catalog;
    ok = ok && qcore::Catalog::open(temporary, {}, &catalog).isOk() &&
         catalog->setSetting(qcore::kSettingName, qcore::utf16ToUtf8(fromLatin1(name))).isOk();
    Version4CategoryMap map;
    ok = ok && convertStringLists(&db, *catalog, progress.get()) && convertUsers(&db, *catalog, progress.get()) &&
         convertCategories(&db, *catalog, progress.get(), &map) &&
         convertRecords(env, &db, *catalog, progress.get(), map) &&
         convertCatalogProperties(env, &db, *catalog, progress.get());
  }
  if (progress) progress->stop();
  closeDb4Database(&db);
  LONG cancelled = 0;
  if (progress) progress->isCancelled(&cancelled);
  // Until here an existing target is untouched, so a failed or cancelled conversion leaves it as
  // it was.
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (!temporary.empty()) {
      fs::remove(temporary, ec);
      // These are the names SQLite gives the side files of a database; they would be left behind
      // if only the main file were removed.
      for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(temporary + suffix, ec);
    }
    // After a cancel the user knows why there is no result, so no failure is reported.
    if (!cancelled) report(kStrConvertFailed, "dbConv", __LINE__, name);
    return false;
  }
  if (g_problems) dlgShowWarning("Strings", kStrConvertProblems);
  return true;
}

// Runs the conversion with its dialogs. The session is declared before env and destroyed after
// env->Release(), so the environment is given back while its session still exists.
void convertQuorvel4Catalog(const std::string& resourceFolder) {
  std::string templatePath;
  if (!openConversionTemplate(resourceFolder, &templatePath)) return;
  auto session = std::make_unique<CQuorvelSession>();
  CAppEnv* env = nullptr;
  if (!session->initialize(0, nullptr, nullptr) || !session->getAppEnv("", &env, 0)) return;
  std::string source;
  if (chooseVersion4Catalog(&source)) convertCatalog(env, source, templatePath);
  env->Release();
}
