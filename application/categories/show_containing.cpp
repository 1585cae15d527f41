// Command 111: the catalogs and categories whose names contain a typed text
// are selected in the tree.

#include "application/categories/show_containing.h"

#include <vector>

#include "application/base/start_state.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/widgets/wdg_text_field.h"

namespace {

constexpr char kPreference[] = "ContainingCategory";
constexpr LONG kFirstRoom = 200;

std::function<void(CShowContainingDialog&)>& shownHook() {
  static std::function<void(CShowContainingDialog&)> hook;
  return hook;
}

}  // namespace

CShowContainingDialog::CShowContainingDialog()
    : CUI_Dialog(applicationCommander(), "Dlg Show Containing", applicationResourceModule()) {}

void CShowContainingDialog::SetShownHook(std::function<void(CShowContainingDialog&)> hook) {
  shownHook() = std::move(hook);
}

void CShowContainingDialog::InitDialog() {
  SetHelpAnchor(CXString("d_cat_contain"));
  m_helpButton = GetItemPaneByID(kItemHelp);
}

void CShowContainingDialog::OnDialogShow() {
  if (!m_shown) {
    m_shown = 1;
    if (auto* field = dynamic_cast<CP_TextField_SingleLine*>(GetItemPaneByID(kItemText))) {
      field->SetText(CPrefs::getPrefString(kPreference));
      field->SetTargetSelf();
      field->SetFocus();
      field->SelectAll();
    }
  }
  if (shownHook()) shownHook()(*this);
}

long CShowContainingDialog::ask(CXString* text) {
  CShowContainingDialog dialog;
  if (!dialog.CreateDialogUI() || dialog.DoModalDialog() != 1) return 0;
  if (text) *text = dialog.GetItemText(kItemText);
  return 1;
}

long CCategoryWrapper::showContainingCategories() {
  CXString wanted;
  if (!CShowContainingDialog::ask(&wanted)) return 0;
  if (wanted.isEmpty()) return 1;
  CPrefs::setPrefString(kPreference, wanted);
  CXString folded = wanted;
  folded.stripUpper();
  std::vector<tCategoryPair> matches;
  std::vector<CXString> failed;  // the catalogs whose categories could not be searched
  for (CCategoryRec* record : m_records) {
    if (!record || record->dead) continue;
    CXString name = record->name;
    if (name.stripUpper().indexOf(folded) != -1) matches.push_back({-1, record->catalogID});
    if (!record->categories) {
      failed.push_back(record->name);
      continue;
    }
    // A first look with room for 200; more matches than that are asked for
    // again with room for all of them.
    std::vector<LONG> ids(kFirstRoom);
    LONG count = kFirstRoom;
    const auto* text = reinterpret_cast<const WCHAR*>(wanted.getUChars());
    if (record->categories->FindByName(0x81, text, ids.data(), &count) < 0 || count < 0) {
      failed.push_back(record->name);
      continue;
    }
    if (count > kFirstRoom) {
      ids.assign(static_cast<size_t>(count), 0);
      LONG again = count;
      if (record->categories->FindByName(0x81, text, ids.data(), &again) < 0 || again < 0) {
        failed.push_back(record->name);
        continue;
      }
      count = std::min(again, count);
    }
    ids.resize(static_cast<size_t>(count));
    for (LONG id : ids)
      if (isCategoryShown(record->categories.get(), id)) matches.push_back({id, record->catalogID});
  }
  // The matches of every catalog that answered are selected; a catalog that
  // failed is named, and does not hide what the others found.
  if (!matches.empty()) selectCategory(matches);
  if (!failed.empty()) {
    CXString names;
    for (const CXString& n : failed) names += names.isEmpty() ? n : CXString(", ") + n;
    CXString message;
    if (!message.loadRsrc("Strings", 51111)) message = CXString("The categories of %s could not be searched.");
    CXString shown;
    shown.Format(message, names);
    dlgMessageBox(shown);
  } else if (matches.empty()) {
    dlgShowWarning("OrvikLib", 12002);
  }
  return matches.empty() ? 0 : 1;
}
