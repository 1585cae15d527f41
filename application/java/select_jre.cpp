/*
 * Lets the user pick a Java runtime library from a list or through a file chooser. doAction builds
 * the dialog and fills the list, then runs it modally, while ListenForMessage turns each list
 * change into a new m_path. When no runtime is found, the modal dialog is skipped and a prompt
 * leads to the file chooser instead.
 */
#include "application/java/select_jre.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"

namespace {

constexpr long kStrFileLabel = 45367;
constexpr long kStrFilePrompt = 45368;
constexpr long kStrBrowseEntry = 45369;
constexpr long kStrNoneFound = 45370;

CXString text(long number) {
  CXString s;
  s.loadRsrc(getStringsResourceName(), number);
  return s;
}

// The dialog answers for the runtime list's entries while it runs: the
// entries are choices, whose numbers no command of the application handles.
class CRuntimeDialog : public CUI_Dialog {
 public:
  using CUI_Dialog::CUI_Dialog;
  void OnDialogShow() override { SwitchTarget(this); }
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override { enabler->EnableItem(command); }
};

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

CSelectJRE::CSelectJRE(const std::string& currentPath, const std::string& systemJvmFolder)
    : CThreadAction(1, 0), m_path(currentPath), m_systemJvmFolder(systemJvmFolder) {}

void CSelectJRE::addEntry(const std::string& label, const std::string& path) {
  // The list names each file once already.
  m_list->AppendMenuItem(CXString::fromUTF8(label + "  (" + path + ")"));
  // Must stay in step with the menu: entry 1 is the browse entry, so the path at index 0 belongs
  // to entry 2.
  m_found.push_back(path);
}

void CSelectJRE::showPath() {
  if (!m_dialog) return;
  m_dialog->SetItemText(kItemPath, CXString::fromUTF8(m_path));
  // Item 1 is the one that accepts the dialog, so it is enabled only while the path names an
  // existing regular file.
  m_dialog->EnableItem(1, isFile(m_path));
}

// m_path changes only when a file was picked; a cancelled chooser leaves the earlier path in
// place.
bool CSelectJRE::askForFile() {
  CP_SelectFile_Dialog chooser;
  if (!chooser.AskForFile(text(kStrFilePrompt), nullptr, -1, false, nullptr, CXString("so"), kSF_MustExist,
                          text(kStrFileLabel)) ||
      chooser.GetFileCount() < 1)
    return false;
  m_path = chooser.GetNthFileSpec(0).Path();
  return true;
}

long CSelectJRE::doAction() {
  if (CApplicationHost* host = getApplicationHost()) host->hideSplashScreen();
  CRuntimeDialog dialog(nullptr, "Dlg SelectJRE", getApplicationHost() ? applicationResourceModule() : nullptr, nullptr);
  long result = 0;
  if (dialog.CreateDialogUI()) {
    m_dialog = &dialog;
    m_list = new (std::nothrow) CP_ComboPopupMenu(&dialog, CP_Rect(34, 10, 56, 430), kItemRuntimeList);
    if (!m_list) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "SelectJRE", __LINE__);
    } else {
      // The browse entry goes in first, because the listener treats value 1 as browsing and
      // subtracts 2 from other values to index m_found.
      m_list->AppendMenuItem(text(kStrBrowseEntry));
      m_list->SetControlVal(1);
      showPath();
      for (const CJavaRuntimeChoice& choice : listJavaRuntimes(m_systemJvmFolder)) addEntry(choice.label, choice.path);
      if (m_found.empty()) {
        m_dialog = nullptr;
        result = dlgShowDialog(3, text(kStrNoneFound), 1, 2) == 1 && askForFile() ? 1 : 0;
      } else {
        m_list->SetControlVal(2);
        m_path = m_found.front();
        showPath();
        // Added after the first runtime is preselected, so the setup calls above do not reach
        // ListenForMessage.
        m_list->AddListener(this);
        result = dialog.DoModalDialog() == 1 ? 1 : 0;
      }
    }
  }
  // The dialog is a local object that ends with this function, so the pointers are cleared;
  // showPath and ListenForMessage test them before use.
  m_dialog = nullptr;
  m_list = nullptr;
  if (!result) m_path.clear();
  return result;
}

void CSelectJRE::ListenForMessage(const CP_Message& message) {
  if (message.code != kCP_MsgValueChanged || !m_list) return;
  const long entry = m_list->GetControlVal();
  if (entry == 1) {
    if (askForFile()) showPath();
    return;
  }
  // The range check keeps the index inside m_found: with three runtimes, entries 2 to 4 give
  // indexes 0 to 2.
  if (entry >= 2 && static_cast<size_t>(entry - 2) < m_found.size()) {
    m_path = m_found[static_cast<size_t>(entry - 2)];
    showPath();
  }
}
