// The recently used programs of the open-with and print-with menus.

#include "application/catalog/application_list.h"

#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "application/base/report_status.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/upk.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"

namespace {

// An entry is a record of two fields: "File" holds a count byte and the path's bytes, "Name" the
// menu text. One count byte reaches 255, hence the limit on paths.
constexpr DWORD kKeyFile = fourCC("File");
constexpr DWORD kKeyName = fourCC("Name");
constexpr size_t kMaxPathBytes = 255;
constexpr size_t kMaxNameBytes = 516;

// The menu text of a program: its file name without folder and extension.
std::string programName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes, and a leading dot is kept: "/opt/viewer.bin" gives "viewer",
  // ".viewer" stays ".viewer".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool entryPath(Handle entry, std::string* out) {
  Handle data = nullptr;
  if (!upkRecGetHdl(entry, kKeyFile, &data) || !data) return false;
  const size_t size = ommGetHdlSize(data);
  // The count byte comes from the preferences, so it is checked against the real size: a count of
  // 5 needs at least 6 bytes.
  bool ok = size >= 1 && static_cast<size_t>((*data)[0]) + 1 <= size;
  if (ok) out->assign(reinterpret_cast<const char*>(*data) + 1, (*data)[0]);
  ommDisposeHdl(data);
  return ok;
}

void reportRefusal(long number, int line) { reportNumber(number, "ApplicationList", line); }

}  // namespace

// The caller owns the returned list and must dispose of it. Preferences that are missing or cannot
// be read give a new empty list; callers still test for null.
Handle CApplicationList::load() const {
  Handle list = nullptr;
  if (CPrefs::getPrefHdl(kPrefEditApplications, &list) && list) {
    if (upkIsList(list) && upkSwap(list, 1)) return list;
    ommDisposeHdl(list);
  }
  return upkNewList();
}

long CApplicationList::store(Handle list) const {
  if (!upkSwap(list, 0)) return 0;
  const long stored = CPrefs::setPrefHdl(kPrefEditApplications, list);
  // Undoes the swap made for storing, so the caller gets its list back in the form load returns.
  upkSwap(list, 1);
  return stored;
}

std::vector<std::string> CApplicationList::paths() const {
  std::vector<std::string> out;
  Handle list = load();
  if (!list) return out;
  for (long i = 0, n = upkCountItems(list); i < n; ++i) {
    Handle entry = nullptr;
    std::string path;
    if (upkListGetIndPack(list, i, &entry) && entry) {
      entryPath(entry, &path);
      ommDisposeHdl(entry);
    }
    // An unreadable entry is kept as an empty string, so that positions here equal positions in
    // the stored list, which moveToFront and the menu commands count by.
    out.push_back(path);
  }
  ommDisposeHdl(list);
  return out;
}

void CApplicationList::buildMenu(CUI_Menu* menu) const {
  if (!menu) return;
  // Runs backwards because a removal shifts the items behind it.
  for (long i = menu->countMenuItems() - 1; i >= 0; --i) {
    CUI_MenuItem* item = menu->getMenuItem(i);
    if (item && item->getCommand() >= m_first && item->getCommand() <= m_last) menu->removeMenuItemAt(i);
  }
  Handle list = load();
  if (!list) return;
  const long n = std::min(upkCountItems(list), maximum());
  for (long i = 0; i < n; ++i) {
    Handle entry = nullptr;
    if (!upkListGetIndPack(list, i, &entry) || !entry) continue;
    char name[kMaxNameBytes + 1] = {};
    const bool readable = upkRecGetIsoString(entry, kKeyName, name, sizeof name);
    ommDisposeHdl(entry);
    // The skipped entry still uses up its command: if entry 1 is unreadable, entry 2 keeps m_first
    // + 2, and a command minus m_first remains the list index.
    if (!readable) continue;
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) {
      uerNoError_func(1000, 0, 0, 0, "ApplicationList", __LINE__);
      break;
    }
    item->initialize(m_first + i, CXString().setChars(name));
    item->setCommand(m_first + i);
    menu->addMenuItem(-1, item);
    // Gives up the reference held since the item was created; the item is not touched after this.
    item->Release();
  }
  ommDisposeHdl(list);
}

// Paths are compared byte for byte, so two spellings of the same file count as two programs.
long CApplicationList::findApplication(const std::string& path, long* index) const {
  const std::vector<std::string> all = paths();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == path) {
      if (index) *index = static_cast<long>(i);
      return 1;
    }
  return 0;
}

long CApplicationList::getApplicationPath(long index, std::string* path) const {
  const std::vector<std::string> all = paths();
  // The empty string that paths() puts in for an unreadable entry is refused here, so it never
  // reaches a run.
  if (index < 0 || index >= static_cast<long>(all.size()) || all[index].empty()) return 0;
  *path = all[index];
  return 1;
}

long CApplicationList::addApplication(const std::string& path) {
  long index = 0;
  // A program already listed only moves up, which keeps the list free of duplicates.
  if (findApplication(path, &index)) return moveToFront(index);
  // The entry keeps a count byte: a longer path would be stored cut, and
  // the cut path could name another program.
  if (path.empty() || path.size() > kMaxPathBytes) {
    reportRefusal(kStrProgramPathTooLong, __LINE__);
    return 0;
  }
  Handle record = upkNewRec();
  Handle list = load();
  long done = 0;
  if (record && list) {
    std::vector<uint8_t> counted(path.size() + 1);
    counted[0] = static_cast<uint8_t>(path.size());
    std::memcpy(counted.data() + 1, path.data(), path.size());
    std::string name = CXString::fromUTF8(programName(path)).get8Bit();
    if (name.size() > kMaxNameBytes - 1) name.resize(kMaxNameBytes - 1);
    if (upkRecPutData(record, kKeyFile, kPackTypeBytes, counted.data(), counted.size()) &&
        upkRecPutIsoString(record, kKeyName, name.c_str())) {
      while (upkCountItems(list) >= maximum() && upkCountItems(list) > 0) upkListDeleteInd(list, upkCountItems(list) - 1);
      // A list appends only: the new record goes first by rebuilding.
      Handle rebuilt = upkNewList();
      if (rebuilt && upkListAppendPack(rebuilt, record)) {
        bool copied = true;
        for (long i = 0, n = upkCountItems(list); i < n && copied; ++i) {
          Handle entry = nullptr;
          copied = upkListGetIndPack(list, i, &entry) && entry && upkListAppendPack(rebuilt, entry);
          if (entry) ommDisposeHdl(entry);
        }
        // Stored only when each entry was copied; after a failure the preferences keep the old
        // list.
        if (copied) done = store(rebuilt);
      }
      if (rebuilt) ommDisposeHdl(rebuilt);
    }
  }
  if (record) ommDisposeHdl(record);
  if (list) ommDisposeHdl(list);
  return done;
}

long CApplicationList::moveToFront(long index) {
  Handle list = load();
  if (!list) return 0;
  long done = 0;
  const long n = upkCountItems(list);
  if (index >= 0 && index < n) {
    Handle rebuilt = upkNewList();
    bool copied = rebuilt != nullptr;
    // The first pass copies only the entry at `index`, the second all others in their order: index
    // 2 of four entries gives 2, 0, 1, 3.
    for (long pass = 0; pass < 2 && copied; ++pass)
      for (long i = 0; i < n && copied; ++i) {
        if ((pass == 0) != (i == index)) continue;
        Handle entry = nullptr;
        copied = upkListGetIndPack(list, i, &entry) && entry && upkListAppendPack(rebuilt, entry);
        if (entry) ommDisposeHdl(entry);
      }
    if (copied) done = store(rebuilt);
    if (rebuilt) ommDisposeHdl(rebuilt);
  }
  ommDisposeHdl(list);
  return done;
}

long CApplicationList::chooseApplication(std::string* path) {
  CXString prompt, title;
  prompt.loadRsrc("Strings", kStrChooseApplicationPrompt, 0);
  title.loadRsrc("Strings", kStrChooseApplicationTitle, 0);
  CP_SelectFile_Dialog chooser;
  // Cancelling returns 0 without a message, while an unsuitable choice is reported below.
  if (!chooser.AskForFile(prompt, nullptr, -1, false, nullptr, CXString(), kSF_MustExist, title) ||
      chooser.GetFileCount() < 1)
    return 0;
  const std::string chosen = chooser.GetNthFileSpec(0).Path();
  // Folders usually carry the execute permission too, so they need a test of their own.
  if (access(chosen.c_str(), X_OK) != 0 || CP_FileSpec(chosen).IsDirectory()) {
    reportRefusal(kStrProgramNotExecutable, __LINE__);
    return 0;
  }
  *path = chosen;
  return 1;
}

long CApplicationList::runWithOtherApplication(const std::function<long(const std::string&)>& run) {
  std::string program;
  if (!chooseApplication(&program)) return 0;
  // Checked before the run, as addApplication would refuse the path only after the program had
  // started.
  if (program.size() > kMaxPathBytes) {
    reportRefusal(kStrProgramPathTooLong, __LINE__);
    return 0;
  }
  if (!run(program)) return 0;
  // The result is ignored: the program has run, so the call succeeds even if the list could not be
  // stored.
  addApplication(program);
  return 1;
}

long CApplicationList::runWithListedApplication(long index, const std::function<long(const std::string&)>& run) {
  std::string program;
  if (!getApplicationPath(index, &program) || !run(program)) return 0;
  // Only a successful run changes the order. Afterwards the indexes differ, so a menu built
  // earlier matches the list again only after buildMenu.
  moveToFront(index);
  return 1;
}
