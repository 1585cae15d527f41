#pragma once
// The cataloging options dialog ("Dlg CatalogingOptions"): the asset formats
// (filters that read files) and the asset storages of the session, on two
// tabs. A format can be switched on and off; every change is made at once
// on the session's formats, which the next cataloging run uses.

#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_dialog.h"

class CAppEnv;
class CCatalogView;
class CP_TabbedView;
class CUI_Listview;
class CSuperCollection;
namespace qcore {
class CAssetStorages;
}

class CCatalogingOptionsDialog : public CUI_Dialog {
 public:
  CCatalogingOptionsDialog(CSuperCollection* collection, const char* resourcePath);
  ~CCatalogingOptionsDialog() override;

  void InitDialog() override;
  bool ExitDialog(bool accepted) override;
  void ListenForMessage(const CP_Message& message) override;
  void EnableButtons() override;

  // Tab 2 shows the storages, tab 3 the formats.
  void selectTab(long tab);
  long selectedTab() const;
  CUI_Listview* formatsList() const { return m_formatsList; }
  CUI_Listview* storageList() const { return m_storageList; }
  // What a button does when clicked.
  void pressButton(long id);
  // The text of a format row's first column: its state and its number.
  CXString formatRowStatus(long row);

 private:
  void fillFormats();
  long selectedFormat() const;

  CSuperCollection* m_collection;
  CInterfacePtr<CAppEnv> m_env;
  qcore::CAssetStorages* m_storages = nullptr;
  CP_TabbedView* m_tabs = nullptr;
  CUI_Listview* m_storageList = nullptr;
  CUI_Listview* m_formatsList = nullptr;
};

// The window command: runs the dialog for the window's collection.
long showCatalogingOptionsDialog(CCatalogView* window);
