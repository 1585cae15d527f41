#pragma once
// The find window of a catalog window (CFindWindow): a small floating window
// built from the layout "Dlg Find" in which the user puts a query together
// from condition rows (the simple view) or types it in the query language
// (the complex view), chooses how the search combines with the records
// found before and where the result goes, and runs it. A catalog window owns
// at most one record find window and one category find window.
//
// The rows and the complex text are remembered in the collection's
// preferences after every search that ran, with the window's place, view,
// search method and result choice.

#include <memory>
#include <string>
#include <vector>

#include "application/find/find_condition.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/qcore/query.h"
#include "platform/qcore/status.h"

class CCatalogView;
class CCatalogCollection;
class CComplexButton;
class CComplexTextField;
class CFindQueryButton;
class CPicturePane;
class CP_CheckBox;
class CP_RadioButtonGroup;
class CP_StaticText;
class CP_TabGroup;
class CSuperCollection;
class CUI_PrimaryGroupBox;
class CP_Button;
namespace qcore {
struct IQuery;
}

// Commands of the find window.
enum : long {
  kFindCmdClose = 3,
  kFindCmdCloseWindow = 41,
  kFindCmdCategoryFind = 124,
  kFindCmdShowAllCategories = 125,
  kFindCmdRecordFind = 127,
  kFindCmdInsertBefore = 131,
  kFindCmdInsertAfter = 132,
  kFindCmdRemoveRow = 134,
};

// The items of the layout "Dlg Find".
enum : long {
  kFindItemMethodGroup = 10000,
  kFindItemNewSearch = 10001,
  kFindItemAddTo = 10002,
  kFindItemNarrow = 10003,
  kFindItemResultGroup = 10010,
  kFindItemIntoOwner = 10011,
  kFindItemIntoNewWindow = 10012,
  kFindItemCounter = 10013,
  kFindItemHelp = 11001,
  kFindItemChoose = 11002,
  kFindItemSave = 11003,
  kFindItemShowAll = 11004,
  kFindItemFind = 11005,
  kFindItemView = 11006,
};

class CFindWindow : public CP_Window, public CP_M_Listener {
 public:
  CFindWindow(CCatalogView* owner, CSuperCollection* collection, long categoryFlag, const CP_S_WindowProperty& property);
  ~CFindWindow() override;

  // Builds the controls and the rows; false when the layout or one of its
  // items is missing (the caller destroys the window).
  bool buildWindow();

  bool insertCondition(long index, const CFindCondition* model, CFindCondition** out);
  void removeCondition(long index);
  void setComplexView(bool complex);
  bool isComplexView() const;
  void setViewButtonTitle(long number);
  // True when every row accepted its value (the first that did not has the focus).
  bool isQueryComplete();
  void saveSettings();

  // The Find action: into the owner window or a new catalog window.
  long runFind();
  // Runs the window's query on a catalog window's collection; nonzero when the search ran.
  long findInView(CCatalogView* view);
  // The queries of the window, one per catalog of the collection; a catalog
  // that cannot take part gets a query that finds nothing. Fails when the
  // complex text does not parse in any catalog, naming the position.
  qcore::Status composeQueries(std::vector<qcore::Query>* queries);
  void showRecordCount(CCatalogView* view);
  void showCategoryCount(CCatalogView* view);

  // Rows to text: stored lines (queryLanguage false) or query language, one row a line.
  std::string buildQueryText(bool queryLanguage);
  // Text to rows; true when every line became a row (the first error in *error).
  bool loadQueryText(const std::string& text, std::string* error = nullptr);

  // Kept queries.
  void openQuery(bool fromFile);
  void saveQuery(bool toFile);
  bool loadQueryFile(const std::string& path);
  bool loadNamedQuery(const std::string& name);
  // Saves the window's query to a file / as a named query without asking.
  qcore::Status saveQueryFile(const std::string& path);
  qcore::Status saveNamedQuery(const std::string& name, bool shared);
  std::string queryTextToKeep(bool* complex);
  CXString getSaveButtonTitle() const;

  // The window's state, for its controls and its tests.
  long categoryFlag() const { return m_categoryFlag; }
  CCatalogView* owner() const { return m_owner; }
  CSuperCollection* collection() const { return m_collection; }
  const std::vector<CFindCondition*>& rows() const { return m_rows; }
  const std::vector<tFieldDesc>& fieldDescs() const { return m_fieldDescs; }
  const std::vector<CXString>& fieldNames() const { return m_fieldNames; }
  long defaultFieldIndex() const { return m_defaultFieldIndex; }
  long rowHeight() const { return m_rowHeight; }
  CComplexTextField* complexText() const { return m_complexText; }
  CP_TabGroup* tabGroup() const { return m_tabGroup.get(); }
  CP_Pane* item(long id) const;
  CP_StaticText* counter() const { return m_counter; }
  CFindQueryButton* queryButton() const { return m_queryButton; }
  CComplexButton* fieldInserter() const { return m_fieldInserter; }
  CComplexButton* operatorInserter() const { return m_operatorInserter; }
  CPicturePane* pictureButton(long id) const;
  long searchMethod() const;
  bool resultsIntoNewWindow() const;
  const std::string& lastError() const { return m_lastError; }
  const std::string& queryFileName() const { return m_queryFileName; }
  const std::string& savedQueryName() const { return m_savedQueryName; }

  // The preference keys of the window's kind.
  const char* key(const char* recordKey, const char* categoryKey) const {
    return m_categoryFlag ? categoryKey : recordKey;
  }

  void ListenForMessage(const CP_Message& message) override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  bool CanBecomeTarget() override { return false; }

 private:
  struct LayoutItem;
  bool buildFieldList();
  void arrange();
  void updateTabOrder(CFindCondition* row);
  void rowTargeted(CFindCondition* row);
  void reportError(const std::string& text);
  qcore::Status composeCatalogQuery(CCatalogCollection* catalog, qcore::Query* out);

  CCatalogView* m_owner;
  CSuperCollection* m_collection;
  long m_categoryFlag;
  std::unique_ptr<CP_TabGroup> m_tabGroup;
  std::vector<CXString> m_fieldNames;
  std::vector<tFieldDesc> m_fieldDescs;
  CComplexTextField* m_complexText = nullptr;
  std::vector<CFindCondition*> m_rows;
  CFindCondition* m_currentRow = nullptr;
  long m_currentIndex = 0;
  long m_defaultFieldIndex = -1;
  CP_Rect m_templates[4];
  long m_rowHeight = 0;
  long m_layoutHeight = 0;
  std::vector<std::pair<CP_Pane*, long>> m_lowerPanes;  // the panes below the rows, with their layout tops
  std::unique_ptr<CP_RadioButtonGroup> m_methodGroup, m_resultGroup;
  std::vector<std::pair<long, CP_Pane*>> m_items;
  CP_StaticText* m_counter = nullptr;
  CPicturePane* m_pictures[3] = {};
  CFindQueryButton* m_queryButton = nullptr;
  CComplexButton* m_fieldInserter = nullptr;
  CComplexButton* m_operatorInserter = nullptr;
  std::string m_queryFileName;
  std::string m_savedQueryName;
  std::string m_lastError;
};

// Opens the find window of a catalog window (null when it cannot be built).
CFindWindow* openFindWindow(CCatalogView* owner, CSuperCollection* collection, long categoryFlag);

// Adds one row's condition to a query of a catalog; fails when the catalog
// lacks the field, its index does not serve the operator, or the value is of
// no type a condition takes.
qcore::Status addConditionToQuery(qcore::Catalog& catalog, long categoryFlag, long connector, const tFieldDesc& field,
                                  long op, const tConditionValue& value, uint32_t flags, long meanRange,
                                  long deviationRange, qcore::IQuery* query);

// Shows every record (categoryFlag 0) or category of a catalog window; with a
// find window its counter follows.
void runFindOnCollection(long categoryFlag, CCatalogView* view, CFindWindow* window);

// The preference domain of the find windows.
inline constexpr const char* kFindPreferenceDomain = "com.orvik.application.quorvel";
