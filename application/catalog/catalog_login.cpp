#include "application/catalog/catalog_login.h"

#include <string>

#include "application/base/start_state.h"

namespace {

std::function<void(CCatalogLoginDialog&)>& shownHook() {
  static std::function<void(CCatalogLoginDialog&)> hook;
  return hook;
}

constexpr char kLayout[] =
    "<dialog title=\"Log In\" width=\"340\" height=\"150\">\n"
    "  <item id=\"3\" kind=\"text\" title=\"\" x=\"10\" y=\"12\" width=\"320\" height=\"20\"/>\n"
    "  <item id=\"6\" kind=\"text\" title=\"User:\" x=\"10\" y=\"40\" width=\"100\" height=\"20\"/>\n"
    "  <item id=\"4\" kind=\"edit\" text=\"\" x=\"114\" y=\"38\" width=\"216\" height=\"22\" maxlength=\"255\"/>\n"
    "  <item id=\"7\" kind=\"text\" title=\"Password:\" x=\"10\" y=\"68\" width=\"100\" height=\"20\"/>\n"
    "  <item id=\"5\" kind=\"edit\" secret=\"1\" text=\"\" x=\"114\" y=\"66\" width=\"216\" height=\"22\" maxlength=\"255\"/>\n"
    "  <item id=\"1\" kind=\"button\" title=\"Log In\" default=\"1\" x=\"160\" y=\"112\" width=\"80\" height=\"24\"/>\n"
    "  <item id=\"2\" kind=\"button\" title=\"Cancel\" x=\"250\" y=\"112\" width=\"80\" height=\"24\"/>\n"
    "</dialog>\n";

}  // namespace

CCatalogLoginDialog::CCatalogLoginDialog(const CXString& catalog, CXString& user, CXString& password, bool userFixed)
    : CUI_Dialog(applicationCommander(), "Dlg CatalogLogin", applicationResourceModule()),
      m_catalog(catalog),
      m_user(user),
      m_password(password),
      m_userFixed(userFixed) {}

bool CCatalogLoginDialog::CreateDialogUI() { return CreateDialogUIFromText(kLayout, "Dlg CatalogLogin.xml"); }

void CCatalogLoginDialog::InitDialog() {
  SetItemText(kItemCatalog, m_catalog);
  SetItemText(kItemUser, m_user);
  SetItemText(kItemPassword, CXString(""));
  if (m_userFixed) EnableItem(kItemUser, false);
}

bool CCatalogLoginDialog::ExitDialog(bool accepted) {
  if (accepted) {
    if (!m_userFixed) m_user = GetItemText(kItemUser);
    m_password = GetItemText(kItemPassword);
  }
  return true;
}

void CCatalogLoginDialog::OnDialogShow() {
  if (shownHook()) shownHook()(*this);
}

long CCatalogLoginDialog::ask(const CXString& catalog, CXString& user, CXString& password, bool userFixed) {
  CCatalogLoginDialog dialog(catalog, user, password, userFixed);
  if (!dialog.CreateDialogUI()) return 0;
  return dialog.DoModalDialog() == 1 ? 1 : 0;
}

void CCatalogLoginDialog::SetShownHook(std::function<void(CCatalogLoginDialog&)> hook) { shownHook() = std::move(hook); }
