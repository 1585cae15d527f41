// The About box.

#include "application/shell/about_dialog.h"

#include "application/shell/application.h"
#include "application/base/start_state.h"
#include "platform/orvik/startup.h"

namespace {
constexpr long kStrAboutText = 108;
}  // namespace

CAboutDlg::CAboutDlg(CP_M_Commander* commander)
    : CUI_Dialog(commander, "Dlg About", getApplication() ? getApplication()->getResourceModule() : "", nullptr,
                 nullptr, 1, 0) {}

void CAboutDlg::InitDialog() {
  SetItemText(kItemVersion, secGetVersionString2(1));
  CXString text;
  text.loadRsrc("Strings", kStrAboutText, 0);
  SetItemText(kItemText, text);
}

void CAboutDlg::ListenForMessage(const CP_Message& message) { CUI_Dialog::ListenForMessage(message); }
