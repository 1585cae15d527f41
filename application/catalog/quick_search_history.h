#pragma once
// The quick-search history: the texts searched for, per collection, kept in
// the collection's preferences as a binary most-recently-used value. The value
// is a framework pack of type 'list' whose items are 8-bit texts, oldest
// first, stored in the pack's exchange byte order. The toolbar's popup 348
// shows it newest first, with a last item that clears it.

#include <vector>

#include "platform/orvik/memory.h"
#include "platform/orvik/xstring.h"

class CSuperCollection;
class CUI_Menu;

// Where the history lives in the collection's preferences.
inline constexpr char kQuickSearchDomain[] = "com.orvik.application.quorvel";
inline constexpr char kQuickSearchHistoryKey[] = "com.orvik.quorvel.find.window.quicksearch_value";
// How many entries the catalog window's quick search and the find window keep.
inline constexpr long kQuickSearchBound = 10;
inline constexpr long kFindWindowSearchBound = 20;
// The numbered text of the clearing item.
inline constexpr long kStrClearQuickSearchHistory = 152;

// The stored list of `key` in host order, or a new empty list when nothing
// usable is stored (the caller disposes of it). Non-zero on success.
long loadQuickSearchHistory(const char* key, const CSuperCollection* collection, Handle* out);
// Moves `text` to the newest place (an equal entry, case and accents aside,
// goes), dropping the oldest entries while `bound` or more are kept.
void addQuickSearchHistory(const char* key, const CXString& text, CSuperCollection* collection, long bound);
// Empties the stored history of `key`.
void clearQuickSearchHistory(const char* key, CSuperCollection* collection);
// The entries of a list, oldest first; items that cannot be read are skipped.
std::vector<CXString> quickSearchHistoryEntries(Handle list);

// Refills `popup` from the collection's history: the entries newest first,
// a separator, and the clearing item (disabled when there are no entries).
void fillQuickSearchMenu(CUI_Menu* popup, const CSuperCollection* collection);
// Whether `index` is the popup's clearing item (its last).
bool isClearQuickSearchItem(const CUI_Menu* popup, long index);
