// The save-query and choose-query dialogs of the find window.
#include "application/find/query_dialogs.h"

#include "application/catalog/catalog_view.h"
#include "application/find/find_text.h"
#include "application/find/find_window.h"
#include "application/find/query_store.h"
#include "platform/orvik/ui/ui_dialog_items.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr long kTextManageTitle = 47005, kTextManageButton = 47006;

// Null when the window or its collection is missing. Both dialogs then treat the user as one
// without rights: the shared box is off, and the list of queries stays empty.
CQuorvelSession* sessionOf(CFindWindow* window) {
  return window && window->collection() ? window->collection()->peekQuorvelSession() : nullptr;
}

// Over the middle of the find window.
void centreOver(CUI_Dialog* dialog, CFindWindow* window) {
  if (!window) return;
  const CP_Rect w = window->GetFrameBounds(), d = dialog->GetFrameBounds();
  // Half the size difference is added to the window's corner: a dialog 300 wide over a window 800
  // wide at left 100 lands at 100 + 250 = 350.
  dialog->DoMoveTo(w.left + (w.Width() - d.Width()) / 2, w.top + (w.Height() - d.Height()) / 2);
}

}  // namespace

// name and shared point at the caller's variables. InitDialog reads both and ExitDialog writes
// them, so neither may be null and both must outlive the dialog.
CSaveQueryDialog::CSaveQueryDialog(CFindWindow* window, CXString* name, long* shared)
    : CUI_Dialog(nullptr, "Dlg SaveQuery", nullptr), m_window(window), m_name(name), m_shared(shared) {}

void CSaveQueryDialog::InitDialog() {
  SetItemText(kSaveQueryItemName, *m_name);
  CQuorvelSession* session = sessionOf(m_window);
  const long kind = m_window ? m_window->categoryFlag() : 0;
  const bool may = session && session->getUserContext() &&
                   session->getUserContext()->hasPermission(queryCreateSharedPermission(kind), 0);
  // Without the right the box is cleared as well as disabled, whatever the caller passed in, so
  // the user is not left with a ticked box that cannot be changed.
  SetCheckValue(kSaveQueryItemShared, may && *m_shared ? 1 : 0);
  EnableItem(kSaveQueryItemShared, may);
  centreOver(this, m_window);
}

bool CSaveQueryDialog::ExitDialog(bool accepted) {
  if (accepted) {
    *m_shared = GetCheckValue(kSaveQueryItemShared);
    *m_name = GetItemText(kSaveQueryItemName);
    if (m_name->isEmpty()) return false;  // a name is needed
  }
  return true;
}

CChooseQueryDialog::CChooseQueryDialog(CFindWindow* window, CXString* name, long manage)
    : CUI_Dialog(nullptr, "Dlg ChooseQuery", nullptr), m_window(window), m_name(name), m_manage(manage) {}

void CChooseQueryDialog::InitDialog() {
  // The pane from the layout only marks the place: it gives the list its frame and is then hidden.
  // If a step up to the creation of the list fails, m_list stays null, which is why the other
  // methods check it.
  CP_Pane* place = GetItemPaneByID(kChooseQueryItemList);
  if (!place || !GetItemPaneByID(1)) return;
  m_list = new (std::nothrow) CUI_Listview(this, place->GetFrame(), this, kChooseQueryItemList);
  if (!m_list) return;
  place->Hide();
  m_list->SetNonVirtual(true);
  m_list->InsertColumn(0, findText(45358), 0, place->GetFrame().Width() - 4);
  m_list->SetMultipleSelection(m_manage != 0);
  m_list->AddListener(this);
  if (m_manage) {
    SetTitle(findText(kTextManageTitle));
    SetItemText(1, findText(kTextManageButton));
  }
  CQuorvelSession* session = sessionOf(m_window);
  const long kind = m_window ? m_window->categoryFlag() : 0;
  if (session && session->getPreferences()) {
    CUserContext* user = session->getUserContext();
    const bool own = user && user->hasPermission(queryManagePermission(kind), 0);
    // Manage mode offers shared queries only to users who may delete them. For choosing, the right
    // to create shared queries is enough too.
    const bool shared = user && (user->hasPermission(queryDeleteSharedPermission(kind), 0) ||
                                 (!m_manage && user->hasPermission(queryCreateSharedPermission(kind), 0)));
    const CNamedSets sets = session->getPreferences()->getNamedSets(kind ? kNamedSetCategoryQueries : kNamedSetRecordQueries);
    for (long i = 0; i < sets.count(); ++i) {
      std::string name;
      if (!sets.getNameAt(i, &name)) continue;
      if ((own && sets.isOwn(name) && !sets.isShared(name)) || (shared && sets.isShared(name)))
        m_list->InsertTextItem(-1, CXString::fromUTF8(name));
    }
    m_list->SetSorted(0, 1);
  }
  centreOver(this, m_window);
}

// Item 1 can be pressed only while a row is selected. ListenForMessage calls this again at each
// change of the selection.
void CChooseQueryDialog::EnableButtons() { EnableItem(1, m_list && m_list->GetNextSelect(-1) >= 0); }

void CChooseQueryDialog::OnDialogShow() {
  if (m_list) CP_M_Commander::SwitchTarget(m_list);
}

// Choosing hands back the selected name and does not accept without a selection. Managing deletes
// each selected query by its name, goes on past a refusal, shows the first refusal at the end and
// accepts even then.
bool CChooseQueryDialog::ExitDialog(bool accepted) {
  if (!accepted || !m_list) return true;
  if (!m_manage) {
    const long row = m_list->GetNextSelect(-1);
    if (row < 0) return false;
    if (m_name) *m_name = m_list->GetItemText(row, 0);
    return true;
  }
  CQuorvelSession* session = sessionOf(m_window);
  const long kind = m_window ? m_window->categoryFlag() : 0;
  std::vector<std::string> refused;
  for (long row : m_list->GetSelectedRows())
    if (qcore::Status st = deleteNamedQuery(m_list->GetItemText(row, 0).getUTF8(), session, kind); !st)
      refused.push_back(st.message());
  if (!refused.empty()) dlgMessageBox(CXString::fromUTF8(refused.front()));
  return true;
}

void CChooseQueryDialog::ListenForMessage(const CP_Message& message) {
  // Messages of the list end here and do not reach the base class. A double click counts only
  // while a row is selected, and then ends the dialog with 1.
  if (m_list && message.sender == m_list) {
    if (message.kind == kLV_MsgKindSelection && message.code == kLV_MsgSelectionChanged) EnableButtons();
    else if (message.kind == kLV_MsgKindOpen && message.code == kLV_MsgDoubleClick && m_list->GetNextSelect(-1) >= 0)
      EndDialog(1);
    return;
  }
  CUI_Dialog::ListenForMessage(message);
}

long showSaveQueryDialog(CFindWindow* window, CXString* name, long* shared) {
  CSaveQueryDialog dialog(window, name, shared);
  return dialog.DoModalDialog();
}

long showChooseQueryDialog(CFindWindow* window, CXString* name, long manage) {
  CChooseQueryDialog dialog(window, name, manage);
  return dialog.DoModalDialog();
}
