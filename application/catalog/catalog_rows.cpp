/*
 * Supplies the contents of a catalog window's record list, both as table rows and as thumbnail
 * cells. The list calls the static callbacks with the window as user data; they read the row's
 * record once and hand it to the functions that format a text or fetch a picture. A record comes
 * from the row kept last, then from the cache, then from the collection. Columns are resolved
 * through the window's active layout, so a kept row and the cache have to be dropped by the window
 * when records or settings change.
 */
#include "application/catalog/catalog_rows.h"

#include <algorithm>

#include "application/base/java_events.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/qcore/super_collection.h"

// ---- the record cache and the row read last

long CCatalogRows::cacheLimit() const {
  // Without a list the limit is 0. In row mode a line counts as one record, otherwise as its
  // number of cells: 5 visible lines of 6 thumbnails with factor 4 give 4 * 30 = 120 records.
  const CRecordList* list = m_window.m_recordList;
  const long shown = list ? list->GetVisibleRowCount() * (list->GetViewMode() == 0 ? 1 : list->GetCellsPerLine()) : 0;
  return m_cacheFactor * shown;
}

long CCatalogRows::putCachedRecord(long catalogId, long recordId, qcore::IAssetInformation* information) {
  return m_cache.put(catalogId, recordId, information, cacheLimit());
}

long CCatalogRows::getCachedRecord(long catalogId, long recordId, qcore::IAssetInformation** out) {
  return m_cache.get(catalogId, recordId, out);
}

void CCatalogRows::forgetCurrentRecord() { m_current = CatalogRow{}; }

CatalogRow CCatalogRows::readRow(long row, long cacheOnly) {
  // The kept row answers even when `cacheOnly` is set. The test for information keeps an empty
  // record, whose row is -1, from matching.
  if (row == m_current.row && m_current.information) return m_current;
  CSuperCollection* collection = m_window.m_collection;
  RecordKey key;
  if (!collection || !collection->getIndAssetTag(row, &key)) return {};
  // Emptied before the read, so that a failure further down leaves no kept row rather than the
  // record of another one.
  m_current = CatalogRow{};
  CInterfacePtr<qcore::IAssetInformation> info;
  if (!cacheOnly && getCachedRecord(key.catalogId, key.recordId, info.put())) {
  } else {
    CInterfacePtr<qcore::IAssetTag> tag;
    tag.attach(collection->getAssetTag(key.catalogId, key.recordId));
    if (!tag) return {};
    if (FAILED(tag.queryInterface(qcore::IID_IAssetInformation, info)) || !info) return {};
    // With `cacheOnly` nothing is stored either, so records read this way do not displace those
    // cached for the screen.
    if (!cacheOnly) putCachedRecord(key.catalogId, key.recordId, info.get());
  }
  m_current.information = std::move(info);
  // A cache hit yields the information alone, so on both paths the tag is obtained from it here.
  m_current.information.queryInterface(qcore::IID_IAssetTag, m_current.tag);
  m_current.row = row;
  m_current.catalogId = key.catalogId;
  m_current.recordId = key.recordId;
  return m_current;
}

// ---- cells: their texts, the thumbnail cells and their pictures

long CCatalogRows::getCellText(const CatalogRow& row, long column, CXString& text) {
  // Cleared first: a return of 0 then never leaves the text of the cell read before.
  text = CXString();
  const CColumnLayout& layout = m_window.activeLayout();
  if (column < 0 || column >= layout.countColumns()) return 0;
  // One column can stand for different field UIDs in different catalogs. The master entry gives
  // the type and interpretation, this entry the UID used in the record's own catalog.
  const CColumnFieldEntry* entry = layout.getIndFieldEntryByCatalogID(column, row.catalogId);
  const CColumnMaster* master = layout.getMasterFieldEntry(column);
  if (!entry || !master) return 0;
  return m_window.formatFieldValue(static_cast<long>(master->type), static_cast<long>(master->interpretation),
                                   entry->catalogUid, row.catalogId, row.tag.get(), -1, text)
             ? 1
             : 0;
}

long CCatalogRows::getItemInfo(long row, long column, CUI_LV_Item*, CXString& text, CUI_LV_ItemInfo* info, long bypass,
                               void* userData) {
  // The cast undoes a conversion to void*, so the pointer registered with the list must have been
  // a CCatalogView* and not a pointer to one of its bases.
  auto* self = static_cast<CCatalogView*>(userData);
  const CatalogRow record = self->m_rows.readRow(row, bypass);
  if (!record) return 0;
  if (!self->m_rows.getCellText(record, column, text)) return 0;
  if (info && column < self->activeLayout().countColumns()) {
    const DWORD type = self->activeLayout().getMasterFieldEntry(column)->type;
    if (type == kValueInteger || type == kValueReal) info->alignment = kCP_AlignRight;
  }
  return 1;
}

// Height of the picture part of a cell. With size 128, a cell margin of 3, frames and more than
// one field it is 128 + 6 + 4 + 1 = 139. CCatalogView::setViewMode measures with the same
// function, so drawing and layout agree only while both use it.
long CCatalogRows::thumbnailCellHeight(long fieldCount, long viewMode) const {
  long h = m_window.m_thumbnailSize;
  if (const CRecordList* list = m_window.m_recordList) {
    h += 2 * list->GetCellMargin(viewMode);
    if (list->GetDrawCellFrames(viewMode)) h += 4;
  }
  if (fieldCount > 1) h += 1;
  return h;
}

long CCatalogRows::drawThumbnailItem(long row, CP_Rect& picture, long selected, long draw, void* userData) {
  auto* self = static_cast<CCatalogView*>(userData);
  // The list offers its picture area; the window draws the whole cell inside
  // the cell's margins: picture first, then the text lines.
  const long margin = self->m_recordList->GetCellMargin(self->getViewMode());
  CP_Rect cell = self->m_recordList->GetItemRect(row);
  cell.Inset(margin, margin);
  // The item's rectangle sets the vertical extent, the list's picture area the horizontal one.
  cell.left = picture.left, cell.right = picture.right;
  return self->m_rows.drawRecordCell(row, cell, self->m_recordList->GetDrawingCanvas(), draw, selected, 1, 1, 0);
}

long CCatalogRows::drawRecordCell(long row, const CP_Rect& cell, CP_Canvas* canvas, long draw, long selected, long scale,
                                  long factor, long printing) {
  // Printing is passed as `cacheOnly`, so printed records bypass the cache.
  const CatalogRow record = readRow(row, printing);
  if (!record) return 0;
  // Without drawing, the call only tells whether the row has a record.
  if (!draw || !canvas) return 1;
  const CColumnLayout& layout = m_window.activeLayout();
  const long fields = layout.countColumns();
  const long viewMode = m_window.getViewMode();
  long y = cell.top;
  bool ok = true;
  for (long i = 0; i < fields && ok; ++i) {
    const CColumnMaster* master = layout.getMasterFieldEntry(i);
    // These types take up no space; setViewMode skips the same two when it adds up the height.
    if (master->type == 5 || master->type == 8) continue;
    if (master->type == 6) {
      // A picture below other fields gets a gap of 2, which setViewMode counts as well.
      if (i > 0) y += 2;
      CP_Rect picture(y, cell.left, y + thumbnailCellHeight(fields, viewMode) * scale * factor, cell.right);
      CInterfacePtr<IPixmap> pixmap;
      pixmap.attach(getCellPicture(record, master->uid, printing));
      // A plug-in that supplies thumbnails may give its own picture for the record.
      if (CJavaEvents* java = javaEvents(); java && pixmap && !printing) {
        IPixmap* replacement = nullptr;
        java->showThumbnail(&m_window, static_cast<int32_t>(record.recordId), pixmap.get(), &replacement);
        if (replacement) pixmap.attach(replacement);
      }
      if (pixmap) {
        if (!printing) canvas->FillRect(picture, selected ? GetSelectionColor() : CP_RGB_WHITE);
        CP_Rect inner = picture;
        inner.Inset(2, 2);
        ok = CUI_Listview::RenderImage(pixmap.get(), inner, canvas, scale, factor, draw);
      } else if (!printing) {
        canvas->FillRect(CP_Rect(picture.top - 2, picture.left - 2, picture.bottom + 2, picture.right + 2), CP_RGB_WHITE);
      }
      y = picture.bottom;
      continue;
    }
    CXString text;
    getCellText(record, i, text);
    CP_Font font;
    Init_SmallSystem_CP_Font(font);
    // One text line takes the font height plus 1, the amount setViewMode reserves for it in
    // thumbnail mode.
    const long lineHeight = font.Height() + 1;
    CP_Rect line(y, cell.left, y + lineHeight, cell.right);
    if (!printing) canvas->FillRect(CP_Rect(line.top - 1, line.left - 2, line.bottom + 1, line.right + 2),
                                    selected ? GetSelectionColor() : CP_RGB_WHITE);
    canvas->SetForegroundColor(selected ? CP_RGB_WHITE : CP_RGB_BLACK);
    font.UseInCanvas(canvas);
    CP_ImgShape_Text::DrawTrunc(canvas, text, line, kCP_AlignCenter);  // true when it was cut
    // A cut text is no failure, so the device context and not DrawTrunc's result decides whether
    // the loop goes on.
    ok = canvas->GetDC() != nullptr;
    y = line.bottom;
  }
  return ok ? 1 : 0;
}

IPixmap* CCatalogRows::getCellPicture(const CatalogRow& row, const GUID& field, long) {
  if (!row.information) return nullptr;
  CErrorModeScope quiet(2, "CatalogView", __LINE__);
  const CColumnLayout& layout = m_window.activeLayout();
  const CColumnFieldEntry* entry = layout.getIndFieldEntryByCatalogID(layout.findColumn(field), row.catalogId);
  // A field that has no entry for this catalog is looked up under the UID asked for.
  const GUID& own = entry ? entry->catalogUid : field;
  LONG has = 0;
  if (FAILED(row.information->HasValue(own, &has)) || !has) return nullptr;
  CInterfacePtr<IUnknown> picture;
  if (FAILED(row.information->GetPixmap(own, picture.put())) || !picture) return nullptr;
  CInterfacePtr<IPixmap> pixmap;
  picture.queryInterface(IID_IPixmap, pixmap);
  // The reference passes to the caller; it is null when the object offers no IPixmap.
  return pixmap.detach();
}
