// The connect dialog and the password dialog.

#include "application/catalog/server_dialogs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "application/base/start_state.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/xml_text.h"
#include "platform/qcore/server.h"

namespace {

constexpr long kFirstChoiceItem = 100;

const char* resources() { return applicationResourceModule(); }

class CSetPasswordDialog : public CUI_Dialog {
 public:
  explicit CSetPasswordDialog(tPasswordRec* record)
      : CUI_Dialog(applicationCommander(), "Dlg SetPassword", resources()), m_record(record) {}
  void InitDialog() override {
    CXString title = m_record->user;
    title.append(CXString(" @ ")).append(m_record->server);
    SetItemText(kItemServerTitle, title);
  }
  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    const CXString fresh = GetItemText(kItemNewPassword);
    if (const long why = CDlgSetPassword::checkNewPassword(fresh, GetItemText(kItemRepeatPassword))) {
      dlgShowWarning("Strings", why);
      return false;
    }
    m_record->oldPassword = GetItemText(kItemOldPassword);
    m_record->newPassword = fresh;
    return true;
  }

 private:
  tPasswordRec* m_record;
};

class CConnectDialog : public CUI_Dialog {
 public:
  CConnectDialog(CXString& server, CXString& user, CXString& password)
      : CUI_Dialog(applicationCommander(), "Dlg ConnectToServer", resources()),
        m_server(server),
        m_user(user),
        m_password(password) {}
  void InitDialog() override {
    SetItemText(kItemServer, m_server);
    SetItemText(kItemUser, m_user);
    SetItemText(kItemPassword, m_password);
    qcore::PgServerSettings pg;
    const bool isPg = CServer::getPgServer(m_server.getUTF8(), &pg);
    SetCheckValue(kItemPgServer, isPg ? 1 : 0);
    SetItemText(kItemPgHost, CXString::fromUTF8(pg.host));
    SetItemText(kItemPgPort, CXString::fromUTF8(std::to_string(pg.port)));
    SetItemText(kItemPgDatabase, CXString::fromUTF8(pg.database));
    SetItemText(kItemPgSslMode, CXString::fromUTF8(pg.sslmode));
  }
  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    const CXString server = GetItemText(kItemServer);
    if (GetCheckValue(kItemPgServer)) {
      qcore::PgServerSettings pg;
      if (const long why = CConnectToServerDialog::checkPgServer(
              GetItemText(kItemPgHost), GetItemText(kItemPgPort), GetItemText(kItemPgDatabase),
              GetItemText(kItemPgSslMode), &pg)) {
        dlgShowWarning("Strings", why);
        return false;
      }
      // The settings belong to the name; the login is asked for each time.
      if (!server.isEmpty()) CServer::setPgServer(server.getUTF8(), pg);
    }
    m_server = server;
    m_user = GetItemText(kItemUser);
    m_password = GetItemText(kItemPassword);
    return true;
  }

 private:
  CXString& m_server;
  CXString& m_user;
  CXString& m_password;
};

}  // namespace

long CDlgSetPassword::checkNewPassword(const CXString& newPassword, const CXString& repeated) {
  if (newPassword.isEmpty()) return kStrPasswordEmpty;
  if (!newPassword.equals(repeated, 0)) return kStrPasswordsDiffer;
  return 0;
}

long CDlgSetPassword::DoDlgSetPassword(tPasswordRec* record) {
  if (!record) return 0;
  CSetPasswordDialog dialog(record);
  if (!dialog.CreateDialogUI()) return 0;
  return dialog.DoModalDialog();
}

long CConnectToServerDialog::checkPgServer(const CXString& host, const CXString& port, const CXString& database,
                                           const CXString& sslmode, qcore::PgServerSettings* out) {
  static constexpr std::array<const char*, 6> kSslModes{"disable", "allow", "prefer", "require", "verify-ca",
                                                        "verify-full"};
  if (host.isEmpty() || database.isEmpty()) return kStrPgServerIncomplete;
  const std::string digits = port.getUTF8();
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 65535)
    return kStrPgPortWrong;
  const std::string mode = sslmode.getUTF8();
  if (std::find(kSslModes.begin(), kSslModes.end(), mode) == kSslModes.end()) return kStrPgSslModeWrong;
  if (out) {
    out->host = host.getUTF8();
    out->port = number;
    out->database = database.getUTF8();
    out->sslmode = mode;
  }
  return 0;
}

long CConnectToServerDialog::DoConnectToServerDialog(CXString& server, CXString& user, CXString& password) {
  CConnectDialog dialog(server, user, password);
  if (!dialog.CreateDialogUI()) return 0;
  return dialog.DoModalDialog() == 1 ? 1 : 0;
}

long askForChoices(const CXString& title, const std::vector<CXString>& names, std::vector<long>* chosen) {
  if (names.empty() || !chosen) return 0;
  const long n = static_cast<long>(names.size());
  const long bottom = 20 + 26 * n;
  std::string layout = "<dialog title=\"" + xmlEscape(title.getUTF8()) + "\" width=\"340\" height=\"" +
                       std::to_string(bottom + 40) + "\">";
  for (long i = 0; i < n; ++i) {
    const bool checked = std::find(chosen->begin(), chosen->end(), i) != chosen->end();
    layout += "<item id=\"" + std::to_string(kFirstChoiceItem + i) + "\" kind=\"checkbox\" title=\"" +
              xmlEscape(names[static_cast<size_t>(i)].getUTF8()) + "\" value=\"" + (checked ? "1" : "0") +
              "\" x=\"10\" y=\"" + std::to_string(10 + 26 * i) + "\" width=\"320\" height=\"22\"/>";
  }
  const std::string y = std::to_string(bottom);
  layout += "<item id=\"1\" kind=\"button\" title=\"OK\" default=\"1\" x=\"160\" y=\"" + y +
            "\" width=\"80\" height=\"24\"/><item id=\"2\" kind=\"button\" title=\"Cancel\" x=\"250\" y=\"" + y +
            "\" width=\"80\" height=\"24\"/></dialog>";
  CUI_Dialog dialog(applicationCommander(), "Choose", resources());
  if (!dialog.CreateDialogUIFromText(layout, "Choose") || dialog.DoModalDialog() != 1) return 0;
  chosen->clear();
  for (long i = 0; i < n; ++i)
    if (dialog.GetCheckValue(kFirstChoiceItem + i)) chosen->push_back(i);
  return chosen->empty() ? 0 : 1;
}
