#include "application/catalog/record_list.h"

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/cataloging.h"
#include "application/base/drag_blocks.h"
#include "application/catalog/drag_formats.h"
#include "application/catalog/record_clipboard.h"
#include "application/categories/category_pane.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/record_copy.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/standard_fields.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/user/x11_exchange_text.h"

namespace {

constexpr UINT kTextFormat = 1;  // CF_TEXT
constexpr UINT kHDropFormat = 15;  // CF_HDROP

// The window a block came from, when it is still open.
CCatalogView* sourceWindow(const DragBlockHead& head) {
  return CCatalogWindows::findBySerial(static_cast<long>(head.windowSerial));
}

}  // namespace

UINT recordDragFormat() {
  static const UINT format = RegisterClipboardFormatA("Rec6");
  return format;
}

UINT categoryDragFormat() {
  static const UINT format = RegisterClipboardFormatA("Cat6");
  return format;
}

CRecordList::CRecordList(CCatalogView* owner, CP_Pane* superView, const CP_Rect& frame)
    : CUI_Listview(superView, frame, owner), m_owner(owner) {}

void CRecordList::OnAddDragData(CP_DragData& data) {
  CSuperCollection* collection = m_owner->getCollection();
  std::vector<RecordDragEntry> entries;
  std::string names;
  for (long row : GetSelectedRows()) {
    RecordKey key;
    if (!collection || !collection->getIndAssetTag(row, &key)) continue;
    entries.push_back({key.recordId, key.catalogId, static_cast<int32_t>(row)});
    CInterfacePtr<qcore::IAssetTag> tag;
    tag.attach(collection->getAssetTag(key.catalogId, key.recordId));
    if (tag) {
      CInterfacePtr<qcore::IAssetInformation> info;
      WCHAR* name = nullptr;
      if (SUCCEEDED(tag.queryInterface(qcore::IID_IAssetInformation, info)) && info &&
          SUCCEEDED(info->GetString(qcore::kFieldRecordName, &name))) {
        if (!names.empty()) names += "\r\n";
        names += CXString(name ? name : u"").getUTF8();
      }
      uStringDispose(name);
    }
  }
  const auto serial = static_cast<uint32_t>(m_owner->getSerial());
  data.Add(recordDragFormat(), makeRecordDragBlock(serial, serial, entries));
  std::vector<uint8_t> text(names.begin(), names.end());
  text.push_back(0);
  data.Add(kTextFormat, std::move(text));
  // The records' files, for other programs the drag may reach: made when asked.
  data.Promise(kHDropFormat);
}

// Only the formats given with the drag are answered; the file list is made
// when a target asks for it.
bool CRecordList::OnQueryGetData(UINT format) {
  return format == recordDragFormat() || format == kTextFormat || format == kHDropFormat;
}

bool CRecordList::OnGetData(UINT format, std::vector<uint8_t>& out) {
  out.clear();
  CSuperCollection* collection = m_owner->getCollection();
  if (format != kHDropFormat || !collection) return false;
  const std::vector<long> rows = GetSelectedRows();
  if (rows.empty()) return false;
  CSelectionHelper helper(collection->peekQuorvelSession(), collection, &rows, 1);
  const std::vector<std::string> files = helper.SelectedAssetFiles();
  if (files.empty()) return false;
  out = xexWriteHDrop(files);
  return true;
}

long CRecordList::evaluateDrop(CDropTarget& drop, long row) {
  std::vector<uint8_t> block;
  CSuperCollection* own = m_owner->getCollection();
  if (!own) return 0;
  if (drop.GetData(recordDragFormat(), block)) {
    DragBlockHead head;
    std::vector<RecordDragEntry> entries;
    if (!readRecordDragBlock(block.data(), block.size(), &head, &entries)) return 0;
    CCatalogView* source = sourceWindow(head);
    if (!source) return 0;
    if (source == m_owner) return 2;
    for (const RecordDragEntry& e : entries)
      if (own->getCatalogIndex(e.catalogId) < 0) return copyTargetCatalog() >= 0 ? 1 : 0;
    return 2;
  }
  if (const std::vector<std::string> files = droppedFiles(drop); !files.empty())
    return m_owner->permissions().canShowAdministrationMenu(1, 0, 1) ? 1 : 0;
  if (drop.GetData(categoryDragFormat(), block)) {
    DragBlockHead head;
    std::vector<CategoryDragEntry> entries;
    RecordKey key;
    if (row < 0 || !readCategoryDragBlock(block.data(), block.size(), &head, &entries) || !sourceWindow(head) ||
        !own->getIndAssetTag(row, &key))
      return 0;
    if (!own->hasPermission("$ModifyRecords", key.catalogId)) return 0;
    for (const CategoryDragEntry& e : entries)
      if (e.catalogId != key.catalogId) return 0;
    return 1;
  }
  return 0;
}

long CRecordList::OnDragOver(CDropTarget& drop, const CP_Point& local) {
  const long row = HitTest(local);
  TrackDropTargetItem(row);
  m_dropMode = evaluateDrop(drop, row);
  return m_dropMode ? kCP_DropCopy : kCP_DropNone;
}

void CRecordList::OnDragLeave(CDropTarget& drop) {
  m_dropMode = 0;
  CUI_Listview::OnDragLeave(drop);
}

long CRecordList::ItemWasDropped(long row, CDropTarget& drop) {
  TrackDropTargetItem(-1);
  std::vector<uint8_t> block;
  if (evaluateDrop(drop, row) == 0) return kCP_DropNone;
  if (drop.GetData(recordDragFormat(), block)) return dropRecords(row, block) ? kCP_DropCopy : kCP_DropNone;
  if (drop.GetData(categoryDragFormat(), block))
    return assignDroppedCategories(row, block) ? kCP_DropCopy : kCP_DropNone;
  if (std::vector<std::string> files = droppedFiles(drop); !files.empty()) {
    // The user names the catalog (and the set) the files go to.
    long index = -1;
    CXString set;
    CSuperCollection* own = m_owner->getCollection();
    if (!m_owner->chooseAssetHandlingSet(1, 0, 1, &index, &set, nullptr) || !own) return kCP_DropNone;
    const CCatalogCollection* target = own->getIndCatalog(index);
    if (!target) return kCP_DropNone;
    return postCatalogAssets(m_owner->getSerial(), std::move(files), set.getUTF8(), target->getCatalogID(), -1)
               ? kCP_DropCopy
               : kCP_DropNone;
  }
  return kCP_DropNone;
}

std::vector<std::string> CRecordList::droppedFiles(CDropTarget& drop) {
  std::vector<uint8_t> hdrop, url;
  const bool files = drop.GetData(kHDropFormat, hdrop);
  const bool link = !files && drop.GetData(registerClipboardFormats().url, url);
  return droppedAssetPaths(files ? &hdrop : nullptr, link ? &url : nullptr);
}

long CRecordList::dropRecords(long row, const std::vector<uint8_t>& block) {
  DragBlockHead head;
  std::vector<RecordDragEntry> entries;
  CSuperCollection* own = m_owner->getCollection();
  if (!own || !readRecordDragBlock(block.data(), block.size(), &head, &entries) || !sourceWindow(head)) return 0;
  own->setFreesorted();
  m_owner->sorting().updateSortHeader(0);
  m_owner->rows().forgetCurrentRecord();
  DeselectAll();
  long target = row;
  const int32_t copyTarget = copyTargetCatalog();  // the same for the whole drop
  std::vector<RecordKey> placed;
  for (const RecordDragEntry& e : entries) {
    RecordKey key{e.catalogId, e.recordId};
    if (own->getCatalogIndex(e.catalogId) < 0) {
      // A record of a catalog this window does not hold: copied into one it does.
      qcore::Catalog* from = qcore::CatalogHub::instance().catalog(e.catalogId);
      qcore::Catalog* to = copyTarget >= 0 ? qcore::CatalogHub::instance().catalog(copyTarget) : nullptr;
      if (!from || !to) return 0;
      int32_t copy = 0;
      {
        qcore::CatalogLock lockFrom(e.catalogId);
        qcore::CatalogLock lockTo(copyTarget);
        if (!qcore::qcCopyRecord(*from, e.recordId, *to, &copy)) return 0;
      }
      key = {copyTarget, copy};
    }
    long at = own->getAssetTagPosition(key.catalogId, key.recordId);
    if (at < 0) {
      if (!own->addAssetTagByID(key.catalogId, key.recordId)) return 0;
      at = own->getCount() - 1;
    }
    long to = target < 0 ? std::max(0L, own->getCount() - 1) : std::min(target, own->getCount() - 1);
    if (at != to && !own->moveAssetTag(at, to)) return 0;
    if (target >= 0 && at > to) ++target;
    placed.push_back(key);
  }
  for (const RecordKey& key : placed) {
    const long at = own->getAssetTagPosition(key.catalogId, key.recordId);
    if (at >= 0) SetSelectItem(at, true);
  }
  return 1;
}

namespace {
constexpr long kCmdCutRecords = 11, kCmdCopyRecords = 12, kCmdPasteRecords = 13, kCmdSelectAll = 15,
               kCmdDeselectAll = 55;
}

long CRecordList::DoMenuCommand(long command) {
  switch (command) {
    case kCmdCutRecords:
      cutRecords(m_owner);
      return 0;
    case kCmdCopyRecords:
      copyRecords(m_owner);
      return 0;
    case kCmdPasteRecords:
      pasteFromClipboard(m_owner);
      return 0;
    default:
      return CUI_Listview::DoMenuCommand(command);
  }
}

void CRecordList::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (CSelectionHelper::IsSelectionHelperRunning()) return;
  if (command == kCmdCutRecords) {
    if (CountSelected() > 0 && m_owner->permissions().canDeleteRecords() && m_owner->permissions().canShowAdministrationMenu(0, 0, 15))
      enabler->EnableItem(command);
    return;
  }
  if (command == kCmdCopyRecords || command == kCmdDeselectAll) {
    if (CountSelected() > 0) enabler->EnableItem(command);
    return;
  }
  if (command == kCmdSelectAll) {
    if (GetItemCount() > 0 && CountSelected() < GetItemCount()) enabler->EnableItem(command);
    return;
  }
  if (command == kCmdPasteRecords) {
    if (canPaste(m_owner)) enabler->EnableItem(command);
    return;
  }
  CUI_Listview::UpdateMenuStatus(command, enabler);
}

int32_t CRecordList::copyTargetCatalog() const {
  CSuperCollection* own = m_owner->getCollection();
  for (long i = 0; own && i < own->countCatalogs(); ++i) {
    const int32_t id = own->getIndCatalog(i)->getCatalogID();
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(id);
    if (c && !c->isReadOnly() && own->hasPermission("$CreateRecords", id)) return id;
  }
  return -1;
}

long CRecordList::assignDroppedCategories(long row, const std::vector<uint8_t>& block) {
  DragBlockHead head;
  std::vector<CategoryDragEntry> entries;
  CSuperCollection* own = m_owner->getCollection();
  RecordKey key;
  if (!own || !own->getIndAssetTag(row, &key) ||
      !readCategoryDragBlock(block.data(), block.size(), &head, &entries))
    return 0;
  CInterfacePtr<qcore::IAssetTag> tag;
  tag.attach(own->getAssetTag(key.catalogId, key.recordId));
  if (!tag) return 0;
  CInterfacePtr<qcore::IAssetTagCategories> categories;
  long ok = SUCCEEDED(tag.queryInterface(qcore::IID_IAssetTagCategories, categories)) && categories;
  for (const CategoryDragEntry& e : entries) {
    if (!ok) break;
    LONG has = 0;
    if (SUCCEEDED(categories->Contains(e.categoryId, &has)) && has) continue;
    ok = SUCCEEDED(categories->Add(e.categoryId));
  }
  if (ok) ok = SUCCEEDED(tag->Save());
  m_owner->invalidateRecordCache(key.catalogId, 0);
  return ok;
}

// ---- the window's field texts (its rows' cells read them) and its categories

namespace {

qcore::ICatalog* catalogOfWindow(void* context, long catalogId) {
  auto* collection = static_cast<CSuperCollection*>(context);
  CCatalogCollection* cc = collection ? collection->getCatalogByID(catalogId) : nullptr;
  return cc ? cc->peekICatalog() : nullptr;
}

}  // namespace

qcore::ICategories* CCatalogView::findCategoriesByCatalogID(long catalogId) {
  if (m_categoryPane) return m_categoryPane->findCategoriesByCatalogID(catalogId);
  CCatalogCollection* cc = m_collection ? m_collection->getCatalogByID(catalogId) : nullptr;
  qcore::ICatalog* c = cc ? cc->peekICatalog() : nullptr;
  qcore::ICategories* categories = nullptr;
  if (!c || FAILED(c->GetCategories(&categories))) return nullptr;
  return categories;
}

long CCatalogView::formatFieldValue(long kind, long subtype, const GUID& field, long catalog, qcore::IAssetTag* tag,
                                    long category, CXString& text) {
  FieldFormatContext context;
  context.categories = this;
  context.measurementUnit = m_measurementUnit;
  context.catalogByID = catalogOfWindow;
  context.context = m_collection;
  return ::formatFieldValue(context, kind, subtype, field, catalog, tag, category, text);
}
