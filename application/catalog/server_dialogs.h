#pragma once
// The dialogs of server connections: the connect dialog (server, user,
// password) and the password dialog of a connection (old password, new one
// twice). Layouts "Dlg ConnectToServer" and "Dlg SetPassword".

#include <vector>

#include "platform/orvik/xstring.h"
#include "platform/qcore/pg/pg_connection.h"

// The password record: server name, user name, old and new password.
struct tPasswordRec {
  CXString server;
  CXString user;
  CXString oldPassword;
  CXString newPassword;
};

class CDlgSetPassword {
 public:
  // 1 when the user asked for the change (the new password typed the same
  // twice, and not empty), 2 when cancelled, 0 when the dialog could not show.
  static long DoDlgSetPassword(tPasswordRec* record);
  // The check of the dialog's fields: 0 when they may be taken, else the
  // number of the text that says why not.
  static long checkNewPassword(const CXString& newPassword, const CXString& repeated);
};

class CConnectToServerDialog {
 public:
  // Asks for server, user and password, pre-filled with the given texts;
  // 1 on OK. With "PostgreSQL server" checked, the dialog also takes the
  // server name's settings (host or socket folder, port, database, sslmode)
  // and keeps them for the name.
  static long DoConnectToServerDialog(CXString& server, CXString& user, CXString& password);
  // The check of a PostgreSQL server's fields: 0 with the settings in `out`,
  // else the number of the text that says what is wrong.
  static long checkPgServer(const CXString& host, const CXString& port, const CXString& database,
                            const CXString& sslmode, qcore::PgServerSettings* out);
};

// A choice among names, one check box each (the rows given in `chosen`
// checked first): 1 with the checked rows in `chosen`, 0 when cancelled or
// nothing was checked.
long askForChoices(const CXString& title, const std::vector<CXString>& names, std::vector<long>* chosen);

// Dialog items.
enum : long {
  kItemServer = 3,
  kItemUser = 4,
  kItemPassword = 5,
  kItemOldPassword = 3,
  kItemNewPassword = 4,
  kItemRepeatPassword = 5,
  kItemServerTitle = 6,
  kItemPgServer = 10,
  kItemPgHost = 11,
  kItemPgPort = 12,
  kItemPgDatabase = 13,
  kItemPgSslMode = 14,
};
// Texts of refusals.
inline constexpr long kStrPasswordsDiffer = 46068;
inline constexpr long kStrPasswordEmpty = 46069;
inline constexpr long kStrPgServerIncomplete = 46077;
inline constexpr long kStrPgPortWrong = 46078;
inline constexpr long kStrPgSslModeWrong = 46079;
inline constexpr long kStrLoginNotSaved = 46082;
