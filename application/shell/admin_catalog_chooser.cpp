// The administrator's chooser of server catalogs.

#include "application/shell/admin_catalog_chooser.h"

#include <algorithm>
#include <cstring>

#include "application/base/report_status.h"
#include "application/shell/application.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"

namespace {

constexpr long kStrUnnamedCatalog = 452;
constexpr long kStrRemoveOne = 239;
constexpr long kStrRemoveSeveral = 240;
constexpr long kStrRemoveUsers = 241;
constexpr long kStrAskOption1 = 32865;
constexpr long kStrAskOption2 = 32875;
constexpr long kStrServerRefused = 46073;
constexpr long kStrAddCatalogPrompt = 46080;
constexpr long kStrAddCatalogLabel = 46081;

CXString text(long number) {
  CXString t;
  if (!t.loadRsrc("Strings", number, 0)) t.Format("%ld", number);
  return t;
}

const char* resources() { return getApplication() ? getApplication()->getResourceModule() : ""; }

}  // namespace

long adminChooserScrollRow(long firstSelected, long shownRows) {
  if (firstSelected < 0 || shownRows <= 0 || firstSelected < shownRows) return -1;
  return firstSelected - shownRows + 1;
}

std::vector<std::string> adminChooserStoredNames(const std::vector<uint8_t>& block) {
  std::vector<std::string> names;
  for (size_t at = 0; at + kSelectedNameEntry <= block.size(); at += kSelectedNameEntry) {
    const char* entry = reinterpret_cast<const char*>(block.data() + at);
    names.emplace_back(entry, strnlen(entry, kSelectedNameEntry - 1));
  }
  return names;
}

std::vector<uint8_t> adminChooserNameBlock(const std::vector<std::string>& names) {
  std::vector<uint8_t> block(names.size() * kSelectedNameEntry, 0);
  for (size_t i = 0; i < names.size(); ++i)
    std::memcpy(block.data() + i * kSelectedNameEntry, names[i].data(), std::min(names[i].size(), kSelectedNameEntry - 1));
  return block;
}

CChooseCatalogDialogAdmin::CChooseCatalogDialogAdmin(const CServerCatalogs& catalogs, std::vector<int32_t>* result,
                                                     long* addToExisting)
    : CUI_Dialog(getApplication(), "Dlg ChooseCatalog Admin", resources()),
      m_catalogs(catalogs),
      m_databases(catalogs.peekCServer()),
      m_result(result),
      m_addToExisting(addToExisting) {}

CChooseCatalogDialogAdmin::~CChooseCatalogDialogAdmin() = default;

void CChooseCatalogDialogAdmin::InitDialog() {
  SetNameText(CXString("d_ListCat-Admin"));
  CP_Pane* holder = GetItemPaneByID(kItemList);
  for (long id : {kItemOption1, kItemOption2, kItemOK, kItemAddToWindow, kItemCreate, kItemCreateOther, kItemRemove,
                  kItemCancel, kItemNewWindow, kItemHelp})
    if (!GetItemByID(id)) return;  // a layout without its items shows nothing
  if (!holder) return;
  const CP_Rect frame = holder->GetFrame();
  m_list = new CUI_Listview(this, frame, this, kItemList);
  m_list->SetNonVirtual(true);
  m_list->SetMultipleSelection(true);
  m_list->InsertColumn(0, CXString(), 0, frame.Width() - 4);
  m_list->SetSorted(0, 0);
  m_list->AddListener(this);
  holder->Hide();
  fillServerCatalogList(-1);
  std::vector<uint8_t> stored;
  Handle h = nullptr;
  std::vector<std::string> names;
  if (CPrefs::getPrefHdl(kPrefLastSelectedCatalogsAdmin, &h) && h) {
    stored.assign(*h, *h + ommGetHdlSize(h));
    names = adminChooserStoredNames(stored);
    ommDisposeHdl(h);
  }
  for (long row = 0; row < m_list->GetItemCount(); ++row)
    if (std::find(names.begin(), names.end(), m_list->GetItemText(row, 0).getUTF8()) != names.end())
      m_list->SetSelectItem(row, true);
  if (m_list->GetItemCount() > 0 && m_list->CountSelected() == 0) m_list->SetSelectItem(0, true);
  const std::vector<long> selected = m_list->GetSelectedRows();
  if (!selected.empty()) {
    const long to = adminChooserScrollRow(selected.front(), m_list->GetVisibleRowCount());
    if (to >= 0) m_list->VScrollTo(to);
  }
  if (m_addToExisting) {
    const long add = CPrefs::getPrefBool(kPrefAddToExistingAdmin, TRUE) ? 1 : 0;
    SetCheckValue(kItemAddToWindow, add);
    SetCheckValue(kItemNewWindow, !add);
  } else {
    SetCheckValue(kItemAddToWindow, 0);
    SetCheckValue(kItemNewWindow, 1);
    EnableItem(kItemAddToWindow, false);
  }
  // The second creating operation (adding a catalog from elsewhere) is not offered.
  showOptionsOfSelection();
  EnableButtons();
}

void CChooseCatalogDialogAdmin::fillServerCatalogList(int32_t selectID) {
  if (!m_list) return;
  m_list->DeleteAllItems();
  CServer* server = m_catalogs.peekCServer();
  if (server) m_catalogs = server->getServerCatalogs();
  std::vector<int32_t> damaged;
  {
    CErrorModeScope quiet(2, "ChooseCatalogDialogAdmin", __LINE__);
    for (long i = 0; const CServerCatalog* catalog = m_catalogs.getServerCatalog(i); ++i) {
      CXString name = CXString::fromUTF8(catalog->getName());
      if (name.isEmpty()) name = text(kStrUnnamedCatalog);
      const long row = m_list->InsertTextItem(-1, name, catalog->getID());
      if (catalog->getIsDamaged()) damaged.push_back(catalog->getID());
      (void)row;
    }
  }
  // The list sorts its rows: selection and italics go by the item data.
  std::vector<long> italic;
  for (long row = 0; row < m_list->GetItemCount(); ++row) {
    const long id = m_list->GetItemData(row);
    if (std::find(damaged.begin(), damaged.end(), id) != damaged.end()) italic.push_back(row);
    if (id == selectID) m_list->SetSelectItem(row, true);
  }
  m_list->SetItalicIDs(italic);
  m_list->DoRefresh();
}

std::vector<std::string> CChooseCatalogDialogAdmin::selectedNames() const {
  std::vector<std::string> names;
  if (!m_list) return names;
  for (long row : m_list->GetSelectedRows()) {
    std::string name = m_list->GetItemText(row, 0).getUTF8();
    if (name.size() > kSelectedNameEntry - 1) name.resize(kSelectedNameEntry - 1);
    names.push_back(name);
  }
  return names;
}

void CChooseCatalogDialogAdmin::showOptionsOfSelection() {
  if (!m_list) return;
  const std::vector<long> rows = m_list->GetSelectedRows();
  if (rows.empty()) return;
  const int32_t id = static_cast<int32_t>(m_list->GetItemData(rows.front()));
  bool first = false, second = false;
  m_updating = 1;
  if (m_databases.getOption(1, id, &first) && m_databases.getOption(2, id, &second)) {
    SetCheckValue(kItemOption1, first);
    SetCheckValue(kItemOption2, first && second);
  }
  m_updating = 0;
}

void CChooseCatalogDialogAdmin::EnableButtons() {
  const long n = m_list ? m_list->CountSelected() : 0;
  const bool option1 = GetCheckValue(kItemOption1) != 0;
  EnableItem(kItemOK, n > 0);
  EnableItem(kItemRemove, n > 0);
  EnableItem(kItemOption1, n == 1);
  EnableItem(kItemOption2, n == 1 && option1);
}

void CChooseCatalogDialogAdmin::OnDialogShow() {
  if (m_list) CP_M_Commander::SwitchTarget(m_list);
}

void CChooseCatalogDialogAdmin::reportServerError(const qcore::Status& status) {
  reportStatus(status, "ChooseCatalogDialogAdmin", __LINE__, kStrServerRefused);
}

long CChooseCatalogDialogAdmin::createCatalog(long item, const std::string* file) {
  if (item != kItemCreate && item != kItemCreateOther) return 0;
  std::string chosen;
  if (item == kItemCreateOther) {
    if (file) {
      chosen = *file;
    } else {
      CP_SelectFile_Dialog dialog;
      if (!dialog.AskForFile(text(kStrAddCatalogPrompt), nullptr, -1, false, nullptr, CXString("ccf"), kSF_MustExist,
                             text(kStrAddCatalogLabel)))
        return 0;
      chosen = dialog.GetNthFileSpec(0).Path();
    }
  }
  int32_t id = 0;
  CP_Cursor::SetWatch();
  const qcore::Status made =
      item == kItemCreate ? m_databases.createDatabase(&id) : m_databases.addDatabase(chosen, &id);
  CP_Cursor::SetArrow();
  if (!made) {
    reportServerError(made);
    return 0;
  }
  if (m_list) m_list->DeselectAll();
  fillServerCatalogList(id);
  EnableButtons();
  return 1;
}

long CChooseCatalogDialogAdmin::removeSelectedCatalogs(long ask) {
  if (!m_list || m_list->CountSelected() == 0) return 0;
  const std::vector<long> rows = m_list->GetSelectedRows();
  if (ask) {
    bool users = false;
    for (long row : rows) users = users || m_list->GetItemText(row, 0).getUTF8().rfind("$Users", 0) == 0;
    CXString question = text(rows.size() == 1 ? kStrRemoveOne : kStrRemoveSeveral);
    if (users) question.append(CXString("\n")).append(text(kStrRemoveUsers));
    if (MessageBoxW(GetFrameWindow(), reinterpret_cast<LPCWSTR>(question.getUChars()),
                    reinterpret_cast<LPCWSTR>(CXString::getProductName().getUChars()), MB_OKCANCEL | MB_DEFBUTTON2) !=
        IDOK)
      return 0;
  }
  long removed = 0;
  std::vector<int32_t> ids;
  for (long row : rows) ids.push_back(static_cast<int32_t>(m_list->GetItemData(row)));
  for (int32_t id : ids) {
    const qcore::Status gone = m_databases.removeDatabase(id);
    if (gone) ++removed;
    else reportServerError(gone);
  }
  // What the server holds now, whatever went wrong.
  fillServerCatalogList(-1);
  // The dialog (and its Cancel button) takes the keys again.
  CP_M_Commander::SwitchTarget(this);
  EnableButtons();
  return removed == static_cast<long>(ids.size()) ? 1 : 0;
}

long CChooseCatalogDialogAdmin::setOption(long which, bool on) {
  if (!m_list || m_list->CountSelected() != 1) return 0;
  const int32_t id = static_cast<int32_t>(m_list->GetItemData(m_list->GetSelectedRows().front()));
  if (which == 1 && !on) {
    // Closed to users: its file is readied first; without that, no change.
    if (const qcore::Status ready = m_databases.prepareDatabase(id); !ready) {
      reportServerError(ready);
      return 0;
    }
  }
  const qcore::Status set = m_databases.setOption(which, id, on);
  if (!set) {
    reportServerError(set);
    return 0;
  }
  if (which == 1 && !on) {
    // Closed to users: they may not change it either.
    if (const qcore::Status cleared = m_databases.setOption(2, id, false); !cleared) reportServerError(cleared);
    m_updating = 1;
    SetCheckValue(kItemOption2, 0);
    m_updating = 0;
  }
  return 1;
}

void CChooseCatalogDialogAdmin::ListenForMessage(const CP_Message& message) {
  if (m_list && message.sender == m_list) {
    if (message.kind == kLV_MsgKindSelection) showOptionsOfSelection();
    if (message.kind == kLV_MsgKindOpen && m_list->CountSelected() > 0) {
      EndDialog(kItemOK);
      return;
    }
    EnableButtons();
    return;
  }
  const long id = MessageItemID(message);
  if (message.code == kCP_MsgClicked && !m_updating) {
    switch (id) {
      case kItemHelp:
        return;
      case kItemCreate:
      case kItemCreateOther:
        createCatalog(id);
        return;
      case kItemRemove:
        removeSelectedCatalogs(1);
        return;
      case kItemOption1:
      case kItemOption2: {
        const bool on = GetCheckValue(id) != 0;
        if (dlgShowDialog(3, text(id == kItemOption1 ? kStrAskOption1 : kStrAskOption2), 1, 2) != 1 ||
            !setOption(id == kItemOption1 ? 1 : 2, on)) {
          m_updating = 1;
          SetCheckValue(id, !on);
          m_updating = 0;
        }
        EnableButtons();
        return;
      }
      case kItemAddToWindow:
      case kItemNewWindow:
        // One of the pair is checked.
        SetCheckValue(id == kItemAddToWindow ? kItemNewWindow : kItemAddToWindow, GetCheckValue(id) ? 0 : 1);
        return;
      default:
        break;
    }
  }
  CUI_Dialog::ListenForMessage(message);
}

bool CChooseCatalogDialogAdmin::ExitDialog(bool accepted) {
  if (m_list) {
    if (accepted && m_result)
      for (long row : m_list->GetSelectedRows()) m_result->push_back(static_cast<int32_t>(m_list->GetItemData(row)));
    const std::vector<uint8_t> block = adminChooserNameBlock(selectedNames());
    Handle h = block.empty() ? ommNewHdl(0) : ummNewHdlFromPtr(block.data(), block.size());
    if (h) {
      CPrefs::setPrefHdl(kPrefLastSelectedCatalogsAdmin, h);
      ommDisposeHdl(h);
    }
  }
  if (m_addToExisting) {
    *m_addToExisting = GetCheckValue(kItemAddToWindow) ? 1 : 0;
    CPrefs::setPrefBool(kPrefAddToExistingAdmin, *m_addToExisting ? TRUE : FALSE);
  }
  return true;
}
