#pragma once
// The preferences dialog of the client, opened on a page by name:
//   "RECORD_VIEW_SETS" with a view's sub-page ("DETAILS_VIEW",
//     "THUMBNAIL_VIEW", "PALETTE_MODE", "INFO_VIEW", "INFO_WINDOW",
//     "PREVIEW_VIEW", "PREVIEW_WINDOW"): the fields a record view set gives
//     that view, its font, background and text colour, under a set name (a
//     new name makes a set); its button "Category View Sets..." opens
//   "CATEGORY_VIEW_SETS": the same for the category information of a
//     category view set, over the fields of the catalogs' category tables,
//     starting on the set of the window's category tab;
//   "USER_SETTINGS" with "TAB_SEARCH": the fields the quick search looks in
//     and its option bits (16, 2, 4, 8);
//   "METADATA_TEMPLATES": the templates by name, each renamed or removed;
//   "ASSET_ACTIONS": the asset actions, each a name, a program and its
//     arguments ("%f" for the files), changed, removed or added.
// What it saves goes to the preferences, whose listeners (every catalog
// window) read it again. Its layout is made for the fields there are.

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/view_sets.h"

class CCatalogView;

class CPreferencesDialog : public CUI_Dialog {
 public:
  // `window` gives the fields to choose from and the rights; `set` the view
  // set the page starts on.
  CPreferencesDialog(CCatalogView* window, const std::string& page, const std::string& subPage,
                     const std::string& set);

  bool CreateDialogUI() override;
  bool ExitDialog(bool accepted) override;
  void ListenForMessage(const CP_Message& message) override;
  // Saves what the items hold; false when the page may not be changed.
  bool apply();

  // Item numbers: the set name, the option bits, then one check box per field.
  // The font (name, size in points), the background and the text colour
  // (RRGGBB in hex) of the view; left empty they stay as they are.
  // The templates' page gives template i its name at kItemTemplateFirst + 2i
  // and its removal check box at the item after.
  // The record view sets' button that opens the category view sets.
  enum : long { kItemSetName = 10, kItemFontName = 11, kItemFontSize = 12, kItemBackground = 13, kItemTextColour = 14,
                kItemCategorySets = 15, kItemBitFirst = 20, kItemFieldFirst = 100, kItemTemplateFirst = 100 };
  static constexpr long kOptionBits[4] = {16, 2, 4, 8};
  const std::vector<GUID>& fieldUids() const { return m_uids; }
  bool isViewSetsPage() const { return m_viewSets; }
  bool isCategoryViewSetsPage() const { return m_categorySets; }
  const std::string& viewKey() const { return m_viewKey; }
  const std::vector<std::string>& templateNames() const { return m_templates; }
  // The actions' page: action i has its name, program, arguments and removal
  // check box at kItemActionFirst + 4i and the three items after; the row
  // after the last action adds one.
  enum : long { kItemActionFirst = 100 };
  const std::vector<AssetActionEntry>& actions() const { return m_actions; }
  bool mayEdit() const { return m_mayEdit; }
  // The field check boxes stand in columns of this many, this far apart.
  enum : long { kFieldsPerColumn = 16, kFieldColumnWidth = 290 };

 private:
  std::string layoutText() const;
  // The record or the category view sets, as the page edits.
  qcore::CViewSetList& viewSets();
  bool applyTemplates();
  bool applyActions();
  CCatalogView* m_window;
  bool m_viewSets;
  bool m_categorySets;
  qcore::CRecordViewSets m_recordSetList;
  qcore::CCategoryViewSets m_categorySetList;
  bool m_templatesPage;
  bool m_actionsPage = false;
  std::vector<std::string> m_templates;
  std::vector<AssetActionEntry> m_actions;
  std::string m_viewKey;  // the view-set key of the sub-page's view
  std::string m_set;
  bool m_mayEdit = true;
  std::vector<GUID> m_uids;
  std::vector<std::string> m_names;
};

// The view sets' sub-page of the view in front: palette mode, an information
// or preview window in front, else the window's last pane mode (65 details,
// 305 preview, 306 information, anything else thumbnails).
std::string viewSetsSubPage(bool paletteMode, bool infoWindowInFront, bool previewWindowInFront, long lastPaneMode);

// CPreferences::ShowPrefs for a catalog window: runs the dialog on the page; 1 when saved.
long showPreferences(CCatalogView* window, const std::string& page, const std::string& subPage, const std::string& set);
