// Query files and named queries of the find windows, and the menus that list them.
#include "application/find/query_store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "application/find/find_text.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/session.h"

using qcore::Error;
using qcore::Status;

namespace {

// Queries already saved in preferences are found by these two keys, so changing either would make
// them unreadable to readNamedQuery.
constexpr DWORD kKeyQueryText = fourCC("QryS");
constexpr DWORD kKeyComplex = fourCC("XQry");
// The names of the two query folders.
constexpr long kTextRecordQueryFolder = 45391, kTextCategoryQueryFolder = 45392;
// What the action command of a query menu item says it runs.
constexpr const char* kActionNamed = "query:named";
// queryItemKind compares an item's action command with these two texts to tell the kinds apart, so
// the menu fillers and that function must use the same constants.
constexpr const char* kActionFile = "query:file";

// Zero stands for record queries and any other value for category queries, as in all functions
// here that take the flag.
DWORD namedSetKind(long categoryFlag) { return categoryFlag ? kNamedSetCategoryQueries : kNamedSetRecordQueries; }

// Null when memory runs out. Otherwise the caller holds a reference of its own and releases it
// once the menu has been given the item.
CUI_MenuItem* newQueryItem(const CXString& text, long command, const char* action) {
  auto* item = new (std::nothrow) CUI_MenuItem;
  if (!item) return nullptr;
  item->initialize(CUI_MenuItem::getNextMenuItemID(), text);
  item->setCommand(command);
  item->setActionCommand(CXString::fromUTF8(action));
  return item;
}

// Call this right after the failing call, since any library call in between may change errno.
std::string errnoText() { return std::strerror(errno); }

}  // namespace

CXString getQueryFolderName(long categoryFlag) {
  CXString name = findText(categoryFlag ? kTextCategoryQueryFolder : kTextRecordQueryFolder);
  // A missing text would give an empty name, and the query files would then land in the
  // application data folder itself.
  if (name.isEmpty()) name = CXString::fromUTF8(categoryFlag ? "Category Queries" : "Record Queries");
  return name;
}

std::string getQueryFolderPath(long categoryFlag) {
  const std::string path = ospGetAppDataDir() + "/" + getQueryFolderName(categoryFlag).getUTF8();
  std::error_code ec;
  // A failure to make the folder is not reported here. The path comes back all the same, and the
  // error shows when a file in it is read or written.
  std::filesystem::create_directories(path, ec);
  return path;
}

// The outputs are set only after every check has passed, so a failed read leaves the caller's
// values alone. complex and fileName may be null, text may not.
Status readQueryFile(const std::string& path, std::string* text, bool* complex, std::string* fileName) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return qcore::fail(Error::FileNotFound, "the query file \"" + path + "\" cannot be read: " + ec.message());
  // Checked before the content is read, so an oversized file is not loaded into memory. The limit
  // itself still passes: 1048576 bytes are read, 1048577 are refused.
  if (size > kMaxQueryFileBytes)
    return qcore::fail(Error::InvalidArgument, "the query file \"" + path + "\" is larger than a query can be");
  std::ifstream in(path, std::ios::binary);
  if (!in) return qcore::fail(Error::FileNotFound, "the query file \"" + path + "\" cannot be opened");
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return qcore::fail(Error::Storage, "the query file \"" + path + "\" cannot be read");
  // Query text has no zero bytes, so one of them marks a file of some other kind.
  if (bytes.find('\0') != std::string::npos)
    return qcore::fail(Error::InvalidArgument, "the file \"" + path + "\" holds no query text");
  if (fileName) *fileName = std::filesystem::path(path).filename().string();
  // This has to come before the move below, which leaves bytes without its content.
  if (complex) *complex = qcore::quIsComplexQuery(bytes);
  *text = std::move(bytes);
  return Status::ok();
}

Status writeQueryFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  // A name of its own beside the target: the rename stays on one file system.
  std::random_device random;
  // For "a.cqe" this gives something like ".a.cqe.12345.tmp". The leading dot matters:
  // fillQueryFilesMenu leaves out names that start with one, so a half-written file does not show
  // up as a query.
  const std::filesystem::path temporary =
      target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random()) + ".tmp");
  // With "x" the open fails if the name already exists, so a temporary file of another writer is
  // not overwritten.
  FILE* f = std::fopen(temporary.c_str(), "wbx");
  if (!f) return qcore::fail(Error::Storage, "the query file \"" + path + "\" cannot be written: " + errnoText());
  // The data is forced to disk before the rename, so that the final name does not come to stand
  // for content that a crash could still lose. The chain stops at the first step that fails, which
  // leaves that step's errno in place.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                       ::fsync(fileno(f)) == 0;
  // fclose may change errno, so the cause of a failed write is kept before it.
  const int savedErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    errno = savedErrno;
    const std::string why = errnoText();
    std::remove(temporary.c_str());
    return qcore::fail(Error::Storage, "the query file \"" + path + "\" cannot be written: " + why);
  }
  // rename replaces an existing target in one step: a reader sees either the old query or the new
  // one, not a part of it.
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    // The reason is turned into text before remove, which may set errno itself.
    const std::string why = errnoText();
    std::remove(temporary.c_str());
    return qcore::fail(Error::Storage, "the query file \"" + path + "\" cannot be replaced: " + why);
  }
  return Status::ok();
}

// The names of the rights come from CNamedSets, the class that also does the adding and removing,
// so the checks made here and in the dialogs ask for the rights it defines.
const char* queryManagePermission(long categoryFlag) { return CNamedSets::manageRight(namedSetKind(categoryFlag)); }
const char* queryCreateSharedPermission(long categoryFlag) {
  return CNamedSets::createSharedRight(namedSetKind(categoryFlag));
}
const char* queryDeleteSharedPermission(long categoryFlag) {
  return CNamedSets::deleteSharedRight(namedSetKind(categoryFlag));
}

namespace {
// A missing session or user context counts as not having the right.
bool holds(CQuorvelSession* session, const char* permission) {
  CUserContext* user = session ? session->getUserContext() : nullptr;
  return user && user->hasPermission(permission, 0);
}
}  // namespace

bool maySaveNamedQueries(CQuorvelSession* session, long categoryFlag) {
  return holds(session, queryManagePermission(categoryFlag)) || holds(session, queryCreateSharedPermission(categoryFlag));
}

bool mayManageNamedQueries(CQuorvelSession* session, long categoryFlag) {
  return holds(session, queryManagePermission(categoryFlag)) || holds(session, queryDeleteSharedPermission(categoryFlag));
}

// The text is handed over only once the entry has been found and holds one. An entry that exists
// without text is reported as damaged, not as missing.
Status readNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag, std::string* text,
                      bool* complex) {
  if (!session || !session->getPreferences()) return qcore::fail(Error::NotFound, "there is no session for saved queries");
  CPack settings;
  if (!session->getPreferences()->getNamedSets(namedSetKind(categoryFlag)).getByName(name, &settings))
    return qcore::fail(Error::NotFound, "there is no saved query \"" + name + "\"");
  std::u16string query;
  if (!settings.getUString(kKeyQueryText, query))
    return qcore::fail(Error::Damaged, "the saved query \"" + name + "\" holds no text");
  int32_t flag = 0;
  // The result is not looked at, so an entry without this flag is no error. Only a value of
  // exactly 1 counts as query language.
  settings.getInt32(kKeyComplex, flag);
  *text = CXString(query).getUTF8();
  if (complex) *complex = flag == 1;
  return Status::ok();
}

Status saveNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag, bool shared,
                      const std::string& text, bool complex) {
  if (name.empty()) return qcore::fail(Error::InvalidArgument, "a saved query needs a name");
  if (!session || !session->getPreferences()) return qcore::fail(Error::NotFound, "there is no session for saved queries");
  CPack settings = CPack::record();
  // Text and flag are stored in the form readNamedQuery expects: UTF-16 under one key, and 1 or 0
  // under the other.
  settings.putUString(kKeyQueryText, CXString::fromUTF8(text).str16());
  settings.putInt32(kKeyComplex, complex ? 1 : 0);
  // The sets check the user's rights.
  CNamedSets sets = session->getPreferences()->getNamedSets(namedSetKind(categoryFlag));
  // A refusal text tells a missing right from a failed write: with one the caller gets
  // AccessDenied and that text, without one a Storage error.
  if (!sets.add(name, shared, settings))
    return sets.refusal().empty() ? qcore::fail(Error::Storage, "the query \"" + name + "\" cannot be saved")
                                  : qcore::fail(Error::AccessDenied, sets.refusal());
  return Status::ok();
}

Status deleteNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag) {
  if (!session || !session->getPreferences()) return qcore::fail(Error::NotFound, "there is no session for saved queries");
  CNamedSets sets = session->getPreferences()->getNamedSets(namedSetKind(categoryFlag));
  // Asked first, so that an unknown name is reported as not found and not as a failed or refused
  // deletion.
  if (!sets.exists(name)) return qcore::fail(Error::NotFound, "there is no saved query \"" + name + "\"");
  if (!sets.remove(name))
    return sets.refusal().empty() ? qcore::fail(Error::Storage, "the query \"" + name + "\" cannot be deleted")
                                  : qcore::fail(Error::AccessDenied, sets.refusal());
  return Status::ok();
}

// Command numbers are handed out while a menu is filled and say nothing about the kind, so the
// action command decides. Items from insertMenuItemSorted have an empty one and give 0.
long queryItemKind(CUI_Menu* menu, long command) {
  CUI_MenuItem* item = menu ? menu->getMenuItemByCommand(command) : nullptr;
  if (!item) return 0;
  const std::string action = item->getActionCommand().getUTF8();
  if (action == kActionNamed) return static_cast<long>(QueryItemKind::NamedQuery);
  if (action == kActionFile) return static_cast<long>(QueryItemKind::QueryFile);
  return 0;
}

namespace {
// Goes in before the first item from start on whose name sorts after it, so equal names keep the
// order of insertion. With "Alpha" at 3 and "Gamma" at 4, "Beta" goes in at 4. Separators are
// passed over, and the items before start are left as they are.
void insertSorted(CUI_Menu* menu, CUI_MenuItem* item, long start) {
  long position = std::max(0L, start);
  const long count = menu->countMenuItems();
  for (; position < count; ++position) {
    CUI_MenuItem* other = menu->getMenuItem(position);
    if (!other->isSeparator() && other->getName().compareTo(item->getName(), 1) > 0) break;
  }
  // A start beyond the last item would skip the loop with a position too high, so it is cut back
  // to the end of the menu.
  menu->addMenuItem(std::min(position, count), item);
}
}  // namespace

void insertMenuItemSorted(CUI_Menu* menu, const CXString& text, long command, long start) {
  if (!menu) return;
  if (CUI_MenuItem* item = newQueryItem(text, command, "")) {
    insertSorted(menu, item, start);
    item->Release();
  }
}

bool fillSavedQueriesMenu(CUI_Menu* menu, CQuorvelSession* session, long categoryFlag, long firstCommand,
                          long* nextCommand, long lastCommand) {
  long command = firstCommand;
  bool added = false;
  if (menu && session && session->getPreferences()) {
    const CNamedSets sets = session->getPreferences()->getNamedSets(namedSetKind(categoryFlag));
    // Worked out before the separator is added, which takes one place of its own: in a menu of 5
    // items the separator gets position 5 and the sorted queries begin at 6.
    const long start = menu->countMenuItems() + (menu->countMenuItems() > 0 ? 1 : 0);
    // The command advances with the index, so command minus firstCommand is the query's index in
    // the sets, although the menu shows the queries in sorted order.
    for (long i = 0, n = sets.count(); i < n && command <= lastCommand; ++i, ++command) {
      std::string name;
      if (!sets.getNameAt(i, &name)) continue;  // its number stays used
      if (!added && menu->countMenuItems() > 0) menu->addSeparator(-1);
      if (CUI_MenuItem* item = newQueryItem(CXString::fromUTF8(name), command, kActionNamed)) {
        insertSorted(menu, item, start);
        item->Release();
        added = true;
      }
    }
  }
  // Set even when nothing was added. Without a menu or session it is firstCommand again, so the
  // caller can go on numbering from it in any case.
  if (nextCommand) *nextCommand = command;
  return added;
}

void fillQueryFilesMenu(CUI_Menu* menu, long categoryFlag, bool separatorFirst, long firstCommand, long lastCommand) {
  if (!menu) return;
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields no entries instead of an
  // exception, and the menu stays as it is.
  for (const auto& entry : std::filesystem::directory_iterator(getQueryFolderPath(categoryFlag), ec)) {
    const std::string name = entry.path().filename().string();
    // Our own temporary files while a query is written.
    if (entry.is_regular_file(ec) && !name.starts_with(".")) files.push_back(name);
  }
  // A directory is listed in no particular order. Sorting first gives the same files the same
  // command numbers each time; the place in the menu is decided separately by insertSorted.
  std::sort(files.begin(), files.end());
  bool first = true;
  const long start = menu->countMenuItems() + (separatorFirst ? 1 : 0);
  long command = firstCommand;
  for (const std::string& file : files) {
    if (command > lastCommand) break;
    // The separator waits for the first file, so an empty folder does not leave one at the end of
    // the menu.
    if (first && separatorFirst) menu->addSeparator(-1);
    first = false;
    if (CUI_MenuItem* item = newQueryItem(CXString::fromUTF8(file), command++, kActionFile)) {
      insertSorted(menu, item, start);
      item->Release();
    }
  }
}

// out is cleared before text is read, so the two must not be the same string. After a failure out
// may hold the rows before the bad one, so it is to be used only when the status is ok.
Status keptQueryToQueryLanguage(const std::string& text, std::string* out) {
  out->clear();
  if (qcore::quIsComplexQuery(text)) {
    *out = text;
    return Status::ok();
  }
  const std::vector<std::string> lines = splitQueryLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    tStoredRow row;
    std::string error;
    // Rows are counted from 1 in the messages: a bad lines[2] is reported as condition row 3.
    if (!readStoredLine(lines[i], &row, &error))
      return qcore::fail(Error::Syntax, "condition row " + std::to_string(i + 1) + " cannot be read: " + error);
    const std::string token = operatorLabelToToken(row.op);
    // Operators without a value: "has a value", "has no value".
    const bool takesValue = token != "*" && token != "!*";
    std::string connector = row.connector;
    // The first row has nothing before it to connect to, so its connector is not checked. Later
    // rows hold the word shown to the user for and or or, which is turned into "&&" or "||"; any
    // other word fails.
    if (i > 0) {
      if (connector == findTextUTF8(kTextAnd)) connector = "&&";
      else if (connector == findTextUTF8(kTextOr)) connector = "||";
      else
        return qcore::fail(Error::Syntax, "condition row " + std::to_string(i + 1) + " has the unknown connector \"" +
                                              connector + "\"");
    }
    if (i > 0) *out += " ";
    *out += queryLanguageOf(i == 0, connector, row.field, token, row.value, takesValue);
  }
  return Status::ok();
}
