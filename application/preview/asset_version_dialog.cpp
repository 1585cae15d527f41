/*
 * Lets the user pick one of the stored versions of an asset from a list. InitDialog replaces a
 * placeholder pane with the list and fills it, storing the version number as the data of its row.
 * Selection messages then keep the accept button in step, and ExitDialog reads the selected row's
 * number back into m_selected.
 */
#include "application/preview/asset_version_dialog.h"

#include <ctime>
#include <new>

#include "application/preview/preview_support.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/utf16.h"

namespace {

constexpr long kTextTitle = 52160, kTextVersion = 52161, kTextDate = 52162, kTextUser = 52163, kTextComment = 52164;

// Local time in minutes: 1000000000 reads 2001-09-09 01:46 where local time is UTC. A date of 0
// gives an empty text, as does a failed conversion.
CXString dateText(ULONG date) {
  if (!date) return {};
  const std::time_t t = std::time_t(date);
  std::tm local{};
  char text[32] = {};
  if (!localtime_r(&t, &local) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local)) return {};
  return CXString::fromUTF8(text);
}

// One hook shared by all dialogs, made on first use so that no static initialization order
// matters.
std::function<void(CAssetVersionDlg&)>& shownHook() {
  static std::function<void(CAssetVersionDlg&)> hook;
  return hook;
}

// Takes ownership: the text is converted first and then disposed of, so the caller must not use
// the pointer again.
CXString takeString(WCHAR* s) {
  CXString text = s ? CXString::fromUTF8(qcore::utf16ToUtf8(s)) : CXString();
  uStringDispose(s);
  return text;
}

}  // namespace

CAssetVersionDlg::CAssetVersionDlg(const CXString& name, qcore::IAssetTag*, qcore::IAssetAccessVersions* versions, long,
                                   long, CAppEnv*)
    : CUI_Dialog(nullptr, "Dlg AssetVersion", nullptr), m_name(name), m_versions(versions) {}

void CAssetVersionDlg::InitDialog() {
  CXString title = preview::menuText(kTextTitle);
  const std::string format = title.getUTF8();
  // Replaced by hand and not by a printf call, so percent signs in the name stay plain text.
  if (const size_t at = format.find("%s"); at != std::string::npos)
    title = CXString::fromUTF8(format.substr(0, at) + m_name.getUTF8() + format.substr(at + 2));
  SetTitle(title);
  CP_Pane* place = GetItemPaneByID(kAssetVersionItemList);
  if (!place || !m_versions) return;
  // Takes the placeholder's frame and item number. The placeholder is hidden only once the list
  // exists.
  m_list = new (std::nothrow) CUI_Listview(this, place->GetFrame(), this, kAssetVersionItemList);
  if (!m_list) return;
  place->Hide();
  m_list->SetNonVirtual(true);
  const long width = place->GetFrame().Width() - 4;
  m_list->InsertColumn(0, preview::menuText(kTextVersion), 0, 60);
  m_list->InsertColumn(1, preview::menuText(kTextDate), 0, 120);
  m_list->InsertColumn(2, preview::menuText(kTextUser), 0, 80);
  // The last column gets what the first three leave, 60 + 120 + 80 = 260: a frame 504 wide leaves
  // 500 - 260 = 240.
  m_list->InsertColumn(3, preview::menuText(kTextComment), 0, width - 260);
  m_list->AddListener(this);
  LONG count = 0;
  if (FAILED(m_versions->CountVersions(&count))) count = 0;
  for (LONG i = 0; i < count; ++i) {
    LONG number = 0;
    if (FAILED(m_versions->GetVersion(i, &number))) continue;
    ULONG date = 0;
    WCHAR* user = nullptr;
    WCHAR* comment = nullptr;
    const bool known = SUCCEEDED(m_versions->GetVersionInfo(number, &date, &user, &comment));
    const long row = m_list->InsertTextItem(-1, CXString::fromUTF8(std::to_string(number)), number);
    if (row < 0) continue;
    // A version whose details cannot be read is still offered, by its number alone.
    if (known) {
      m_list->SetItemText(row, 1, dateText(date));
      m_list->SetItemText(row, 2, takeString(user));
      m_list->SetItemText(row, 3, takeString(comment));
    }
  }
  if (count > 0) m_list->SelectOne(count - 1);
}

void CAssetVersionDlg::EnableButtons() { EnableItem(1, m_list && m_list->GetNextSelect(-1) >= 0); }

void CAssetVersionDlg::SetShownHook(std::function<void(CAssetVersionDlg&)> hook) { shownHook() = std::move(hook); }

void CAssetVersionDlg::OnDialogShow() {
  if (m_list) CP_M_Commander::SwitchTarget(m_list);
  if (shownHook()) shownHook()(*this);
}

bool CAssetVersionDlg::ExitDialog(bool accepted) {
  if (!accepted) return true;
  const long row = m_list ? m_list->GetNextSelect(-1) : -1;
  if (row < 0) return false;
  m_selected = m_list->GetItemData(row);
  // Number 0 stands for no choice, so a row carrying it keeps the dialog open.
  return m_selected != 0;
}

void CAssetVersionDlg::ListenForMessage(const CP_Message& message) {
  if (m_list && message.sender == m_list) {
    // A double click off the rows selects nothing and must not close the dialog.
    if (message.kind == kLV_MsgKindSelection && message.code == kLV_MsgSelectionChanged) EnableButtons();
    else if (message.kind == kLV_MsgKindOpen && message.code == kLV_MsgDoubleClick && m_list->GetNextSelect(-1) >= 0)
      EndDialog(1);
    return;
  }
  CUI_Dialog::ListenForMessage(message);
}
