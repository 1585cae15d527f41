#pragma once
// CCatalogRows: the rows of a catalog window's record list. It keeps the
// record cache (the information of recently drawn records) and the record of
// the row read last, so that the cells of one row find their record once;
// every cell is read from a row record handed to it, never from state left
// behind by an earlier call.

#include <cstdint>

#include "application/catalog/record_cache.h"
#include "platform/com/guid.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/record_interfaces.h"

class CCatalogView;
class CP_Canvas;
struct CUI_LV_Item;
struct CUI_LV_ItemInfo;
struct IPixmap;

// The record of one row as its cells read it.
struct CatalogRow {
  long row = -1;
  long catalogId = -1;
  long recordId = -1;
  CInterfacePtr<qcore::IAssetInformation> information;
  CInterfacePtr<qcore::IAssetTag> tag;
  // False for a row without a record.
  explicit operator bool() const { return information.get() != nullptr; }
};

class CCatalogRows {
 public:
  explicit CCatalogRows(CCatalogView& window) : m_window(window) {}
  CCatalogRows(const CCatalogRows&) = delete;
  CCatalogRows& operator=(const CCatalogRows&) = delete;

  // The record cache.
  long putCachedRecord(long catalogId, long recordId, qcore::IAssetInformation* information);
  long getCachedRecord(long catalogId, long recordId, qcore::IAssetInformation** out);
  void removeCachedRecord(long catalogId, long recordId) { m_cache.remove(catalogId, recordId); }
  void clearRecordCache() { m_cache.clear(); }
  // The most records the cache holds: factor x the rows shown at once.
  long cacheLimit() const;
  void setCacheFactor(long factor) { m_cacheFactor = factor; }

  // The record of a row, read through the cache (with `cacheOnly`, from the
  // collection without touching the cache); the row read last is kept and
  // given again. Empty when the row has no record.
  CatalogRow readRow(long row, long cacheOnly);
  // The kept row is read again next time (its record changed or moved).
  void forgetCurrentRecord();
  // The kept row, -1 for none.
  long getCurrentRow() const { return m_current.row; }

  // Cells of a row: the text of a column, the picture of a field (a new
  // reference, or null).
  long getCellText(const CatalogRow& row, long column, CXString& text);
  struct IPixmap* getCellPicture(const CatalogRow& row, const GUID& field, long printing);
  long drawRecordCell(long row, const CP_Rect& cell, CP_Canvas* canvas, long draw, long selected, long scale,
                      long factor, long printing);
  long thumbnailCellHeight(long fieldCount, long viewMode) const;
  // The record list's callbacks; `userData` is the window.
  static long getItemInfo(long row, long column, CUI_LV_Item* item, CXString& text, CUI_LV_ItemInfo* info,
                          long bypass, void* userData);
  static long drawThumbnailItem(long row, CP_Rect& cell, long selected, long draw, void* userData);

 private:
  CCatalogView& m_window;
  CRecordCache m_cache;
  CatalogRow m_current;
  long m_cacheFactor = 4;
};
