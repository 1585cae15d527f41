// The About box.

#include "application/shell/about_dialog.h"

#include "application/shell/application.h"
#include "application/base/start_state.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/startup.h"

namespace {
constexpr long kStrAboutText = 108;
constexpr long kStrPlugInsFolder = 109;
}  // namespace

CAboutDlg::CAboutDlg(CP_M_Commander* commander)
    : CUI_Dialog(commander, "Dlg About", getApplication() ? getApplication()->getResourceModule() : "", nullptr,
                 nullptr, 1, 0) {}

void CAboutDlg::InitDialog() {
  SetItemText(kItemVersion, secGetVersionString2(1));
  CXString text;
  text.loadRsrc("Strings", kStrAboutText, 0);
  SetItemText(kItemText, text);
  CXString folder;
  folder.loadRsrc("Strings", kStrPlugInsFolder, 0);
  std::string line = folder.getUTF8();
  if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, plugInsFolder());
  SetItemText(kItemPlugIns, CXString(line.c_str()));
}

std::string CAboutDlg::plugInsFolder() { return ospGetAppDataDir() + "/plugins"; }

void CAboutDlg::ListenForMessage(const CP_Message& message) { CUI_Dialog::ListenForMessage(message); }
