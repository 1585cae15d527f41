#pragma once
// The version dialog: which of the versions a store keeps of a record's
// asset the preview shows. Layout "Dlg AssetVersion": the versions, oldest
// first, each with its check-in's date, user and comment; the newest is
// selected at first. Open (or a double click) takes the selected version,
// Cancel or Escape none.

#include <functional>

#include "platform/orvik/ui/ui_dialog.h"

class CAppEnv;
class CUI_Listview;
namespace qcore {
struct IAssetTag;
struct IAssetAccessVersions;
}  // namespace qcore

enum : long { kAssetVersionItemList = 4 };

class CAssetVersionDlg : public CUI_Dialog {
 public:
  // `name` is the record's and titles the dialog; the tag, the purpose, the
  // flags and the environment do not change what a preview's dialog offers
  // (it passes 0, 0 and none).
  CAssetVersionDlg(const CXString& name, qcore::IAssetTag* tag, qcore::IAssetAccessVersions* versions, long purpose,
                   long flags, CAppEnv* env);
  // 1 when a version was chosen, 2 when the dialog was cancelled, 0 when it
  // could not be shown.
  long DoModal() { return DoModalDialog(); }
  // The chosen version's number; 0 before one was chosen.
  long getSelectedVersion() const { return m_selected; }
  CUI_Listview* list() const { return m_list; }
  // Called on the user-interface thread each time a version dialog shows
  // (tests read what it offers); null removes it.
  static void SetShownHook(std::function<void(CAssetVersionDlg&)> hook);

  void InitDialog() override;
  void EnableButtons() override;
  void OnDialogShow() override;
  bool ExitDialog(bool accepted) override;
  void ListenForMessage(const CP_Message& message) override;

 private:
  CXString m_name;
  qcore::IAssetAccessVersions* m_versions;
  CUI_Listview* m_list = nullptr;
  long m_selected = 0;
};
