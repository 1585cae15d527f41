#pragma once
// CColumnLayout: the columns of a record list over several catalogs. Each
// column (master entry) stands for one wanted field; its field entries map
// it to the field of each catalog that has it, by UID or, where a catalog
// names the field otherwise, by the catalog's own UID.

#include <cstdint>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_interfaces.h"

struct CColumnMaster {
  GUID uid{};             // the column's field
  CXString name;          // its title
  DWORD type = 0;         // value type of the first catalog's field
  DWORD interpretation = 4;
  long requestIndex = 0;  // the index of the wanted field it came from
};

struct CColumnFieldEntry {
  GUID columnUid{};
  GUID catalogUid{};  // the field's UID in its catalog
  int32_t catalogId = 0;
  DWORD type = 0;
  DWORD interpretation = 4;
};

class CColumnLayout {
 public:
  void m_fields_RemoveAll();
  // Maps a column to a catalog's field; a column seen first makes a new
  // master entry after the others. 0 when the layout does not know the field.
  long appendOneField(const GUID& column, const GUID& catalogField, qcore::ITableLayout* layout, int32_t catalogId,
                      long requestIndex, const CXString& name);
  bool hasFieldEntry(const GUID& column, int32_t catalogId) const;
  long countColumns() const { return static_cast<long>(m_masters.size()); }
  // Null past the last column.
  const CColumnMaster* getMasterFieldEntry(long column) const;
  const CColumnFieldEntry* getIndFieldEntryByCatalogID(long column, int32_t catalogId) const;
  // The column of a field, -1 when none.
  long findColumn(const GUID& uid) const;

 private:
  std::vector<CColumnMaster> m_masters;
  std::vector<std::vector<CColumnFieldEntry>> m_entries;  // per column
};

class CCatalogView;
class CCollectionSpec;
class CUI_Menu;

// A field the collection can be sorted by, as the sort menu lists it.
struct SortFieldEntry {
  GUID uid{};
  CXString name;
  bool sortable = false;
  long command = 0;
};

// CCatalogSorting: the sorting of a catalog window's collection: the sort
// field and direction, header clicks, the sort menu's fields.
class CCatalogSorting {
 public:
  explicit CCatalogSorting(CCatalogView& window) : m_window(window) {}
  CCatalogSorting(const CCatalogSorting&) = delete;
  CCatalogSorting& operator=(const CCatalogSorting&) = delete;

  // The record list's header callback; `userData` is the window.
  static void onHeaderEvent(long kind, long column, void* userData);
  void updateSortHeader(long resetPopup);
  // Sorts the collection by a field (the list keeps its direction).
  long sortByField(const GUID& field);
  long sortByFieldCommand(long command);
  // Commands 511 and 512: the collection turns to the new direction.
  void sortRecords(long descending);
  // Fills menu 67 with the sortable fields by name, the sort field checked;
  // `window` is the catalog window.
  static void fillSortFieldMenu(CUI_Menu* menu, void* window);
  const std::vector<SortFieldEntry>& sortFieldTable() const { return m_sortFields; }
  long getSortDirection() const { return m_sortDirection; }
  // The sort a saved collection carries, else free sorting.
  void applySortAfterOpen(const CCollectionSpec* spec);

 private:
  CCatalogView& m_window;
  long m_sortDirection = 0;
  GUID m_sortField{};
  std::vector<SortFieldEntry> m_sortFields;
};
