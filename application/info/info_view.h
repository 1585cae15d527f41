#pragma once
// CInfoView: the record information of a catalog window - a header with the
// two columns field and value over the scrolling rows (CInfoContents). It
// lives as the information pane of a catalog window or inside an
// information window (CInfoWindow), where it follows the window's selection.
// It owns the commands on the shown records (save 221, record switching,
// printing, the edit commands of the focused row) and the question about
// unsaved edits.

#include <vector>

#include "application/catalog/info_panes.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_list_header.h"

class CCatalogView;
class CInfoContents;
class CInfoPopup;
class CInfoView;
class CInfoWindow;
class CUI_Menu;
class CUI_Toolbar;

class CInfoHeader : public CP_WindowListHeader {
 public:
  using CP_WindowListHeader::CP_WindowListHeader;
  void OnSetSize(const CP_Size& size) override;
};

// The toolbar button of an information window that offers the metadata
// templates: a click lists the session's templates and the item that
// manages them; a chosen template goes into every row as an edit.
class CTemplateButton : public CP_PictureButton {
 public:
  CTemplateButton(CInfoView* view, CP_Pane* toolbar, const CP_Rect& frame);
  void OnControlClicked() override;
  // Builds the menu anew: the templates (items 1 to n), a separator and the
  // manage item (kManageTemplatesItem), which needs one of the two rights.
  void fillMenu();
  CUI_Menu* menu() const { return m_popup; }
  static constexpr long kManageTemplatesItem = 32767;

 private:
  CInfoView* m_view;
};

class CInfoView : public CP_View, public CP_M_Commander, public CP_M_Listener, public CP_M_Idler, public CInfoViewLink {
 public:
  CInfoView(CP_Pane* parent, CP_M_Commander* commander, const CP_Rect& frame);
  ~CInfoView() override;

  // Builds the header and the contents and connects them to the catalog
  // window; nonzero on success.
  long createToolbar(CCatalogView* window, long windowPlacement, long recordFlag, long labelWidth, CInfoWindow* owner);
  void loadContents(long mode);
  long saveChanges();
  void runContentsCommand(long command);
  CXString buildTitleText(long withWindowTitle);
  void updateWindowTitle();
  void releaseContents();
  CInfoContents* contents() const { return m_contents; }
  // The window placement's toolbar "InfoToolbar", its view-set popup and
  // template button (null in the catalog window's pane).
  CUI_Toolbar* toolbar() const { return m_toolbar; }
  CInfoPopup* viewSetPopup() const { return m_viewSetPopup; }
  CTemplateButton* templateButton() const { return m_templateButton; }
  // Enables the record-switching buttons of the toolbar.
  void updateNavigationButtons();
  CInfoHeader* header() const { return m_header; }
  CCatalogView* catalogView() const { return m_window; }
  CInfoWindow* ownerWindow() const { return m_owner; }

  // CInfoViewLink
  CP_Pane* infoPane() override { return this; }
  CP_Window* infoWindow() override;
  bool showsRecordInformation() const override { return m_recordFlag != 0; }
  long checkUnsavedChanges(long ask, long* answer) override;
  long showRecords(const std::vector<RecordKey>& records) override;
  std::vector<RecordKey> shownRecords() const override;
  void updateRecordRows(int32_t catalogId, int32_t itemId) override;
  void removeRecordRows(int32_t catalogId, int32_t itemId) override;
  void rebuildOnLayoutChange() override;
  void rebuildOnIdle() override;
  CXString buildTitle(long withWindowTitle) override { return buildTitleText(withWindowTitle); }
  void syncToSelection(long force) override;
  void takeTarget() override;
  void releaseRecords() override;

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  void BeTargetSelf() override;
  void ListenForMessage(const CP_Message& message) override;
  void OnDrawSelf() override;
  void OnIdleSelf(CP_Event* event) override;

 private:
  void createToolbarPanes(CCatalogView* window, long recordFlag);
  CInfoHeader* m_header = nullptr;
  CUI_Toolbar* m_toolbar = nullptr;
  CInfoPopup* m_viewSetPopup = nullptr;
  CTemplateButton* m_templateButton = nullptr;
  CInfoContents* m_contents = nullptr;
  CCatalogView* m_window = nullptr;
  CInfoWindow* m_owner = nullptr;
  long m_windowPlacement = 0;
  long m_recordFlag = 1;
};

// The catalog windows' information pane and windows, as the application host
// makes them for the windows (makeInfoPane, openInfoWindow).
CInfoViewLink* makeInfoPane(CCatalogView* window, CP_Pane* parent, const CP_Rect& frame);
CInfoViewLink* openInformationWindow(CCatalogView* window, long records, long alwaysOnTop);
