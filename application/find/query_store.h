#pragma once
// Kept queries of the find windows: query files (".cqe") in a query folder
// of the user's application data, and named queries in the session's
// preferences (named sets 'RQry' and 'CQry' with the text under 'QryS' and
// the complex flag under 'XQry'). Also the menus that list both, and the
// turning of stored condition rows into query language, so that any kept
// query can run without a find window.
//
// A kept text is either condition rows in their stored form (lines joined by
// a carriage return, fields by a tab; see find_text.h) or query language;
// which one is decided from the text (quIsComplexQuery).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/xstring.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CUI_Menu;

// The name of the query folder of the kind (category flag) and its path; the
// folder is made when it is missing.
CXString getQueryFolderName(long categoryFlag);
std::string getQueryFolderPath(long categoryFlag);

// Reads a query file: its text, whether it is query language, and its file
// name (without folder) when asked. A file larger than kMaxQueryFileBytes is
// refused.
inline constexpr size_t kMaxQueryFileBytes = 1u << 20;
qcore::Status readQueryFile(const std::string& path, std::string* text, bool* complex, std::string* fileName);
// Writes a query file through a temporary file beside it that then takes its
// name, so that a failed write leaves the old file as it was.
qcore::Status writeQueryFile(const std::string& path, const std::string& text);

// Named queries of the session's preferences.
qcore::Status readNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag, std::string* text,
                             bool* complex);
// Adds or replaces a named query; a shared one needs the user's right to
// create shared queries, any one the right to save queries.
qcore::Status saveNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag, bool shared,
                             const std::string& text, bool complex);
// Removes named queries the user may delete: own ones with the manage right,
// shared ones with the delete-shared right.
qcore::Status deleteNamedQuery(const std::string& name, CQuorvelSession* session, long categoryFlag);

// The rights of the kind: "$ManageUser…Queries", "$CreateShared…Query",
// "$DeleteShared…Query".
const char* queryManagePermission(long categoryFlag);
const char* queryCreateSharedPermission(long categoryFlag);
const char* queryDeleteSharedPermission(long categoryFlag);
// May save named queries: manage or create-shared; may manage: manage or
// delete-shared. False without a session.
bool maySaveNamedQueries(CQuorvelSession* session, long categoryFlag);
bool mayManageNamedQueries(CQuorvelSession* session, long categoryFlag);

// What a menu item of a query menu runs.
enum class QueryItemKind : long { NamedQuery = 1, QueryFile = 2 };
// The kind of a query item of `menu` (by command); 0 for another item.
long queryItemKind(CUI_Menu* menu, long command);

// Inserts an item sorted by text among the items from position `start` on.
void insertMenuItemSorted(CUI_Menu* menu, const CXString& text, long command, long start);
// Appends the named queries of the kind (a separator first when the menu has
// items), with commands from `firstCommand` up to `lastCommand`; the next free
// command goes to *nextCommand. True when an item was added.
bool fillSavedQueriesMenu(CUI_Menu* menu, CQuorvelSession* session, long categoryFlag, long firstCommand,
                          long* nextCommand, long lastCommand = 0x7FFFFFFF);
// Appends the files of the query folder (a separator first when asked) from
// command `firstCommand` up to `lastCommand`.
void fillQueryFilesMenu(CUI_Menu* menu, long categoryFlag, bool separatorFirst, long firstCommand,
                        long lastCommand = 0x7FFFFFFF);

// The query language of a kept text: query language as it is; stored rows
// through their query-language form. Fails, naming the line, for a row that
// does not read.
qcore::Status keptQueryToQueryLanguage(const std::string& text, std::string* out);
