#pragma once
// CInfoItem: one field row of the record information - the field's name on
// the left and, on the right, the editor its value type takes: a text field
// (texts, numbers, dates), a check box (booleans) or a popup of the field's
// string list. The row loads the value of every shown record, notices the
// user's edits, reverts them, and writes them back when the contents save:
// first every changed row checks its text (prepareCommit), then each writes
// (commitValue), so that a text that is no value of its field stops the save
// before anything is written.

#include <memory>
#include <vector>

#include "application/info/info_editor.h"
#include "application/info/info_records.h"
#include "application/info/info_values.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/audio_field.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/view_sets.h"

class CCatalogView;
class CInfoContents;
class CInfoItem;
class CP_StaticText;
class CP_TabbedView;
class CUI_StaticText;
class CP_PictureButton;
class CInfoPictureWell;
class CInfoCategoriesEditor;
class CInfoPictureEditor;
class CInfoSoundEditor;
struct IPixmap;

// The most characters typing adds to a text; a loaded text is kept whole.
inline constexpr long kInfoTypingLimit = 32000;

// The text editor of a row: whole texts, typing bounded by limitTextLength;
// the grey placeholder when the shown records hold different values.
class CInfoTextField : public CP_TextField_MultiLine {
 public:
  CInfoTextField(CInfoItem* row, const CP_Rect& frame, bool multiLine);
  void OnDrawSelf() override;
  bool OnKeyDown(long key, CP_Event* event) override;

 protected:
  bool isMultiLine() const override { return m_multiLine; }

 private:
  CInfoItem* m_row;
  bool m_multiLine;
};

// A check box with a third, mixed state (2) for records that differ.
class CInfoCheckBox : public CP_Control, public CP_M_Commander {
 public:
  CInfoCheckBox(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* super);
  void OnControlClicked() override;
  void OnDrawSelf() override;
  bool OnKeyDown(long key, CP_Event* event) override;
  void BeTargetSelf() override { DoRefresh(); }
  void StopBeingTargetSelf() override { DoRefresh(); }
};

// A popup of the record information (a string-list row's, and the view-set
// popup of an information window's toolbar): it takes the focus when
// clicked, and its entries (commands 1 to n while it is open) are enabled.
class CInfoPopup : public CP_ComboPopupMenu, public CP_M_Commander {
 public:
  CInfoPopup(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* super);
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  void BeTargetSelf() override { DoRefresh(); }
  void StopBeingTargetSelf() override { DoRefresh(); }

 private:
  bool m_open = false;
};

// The list of the Categories row: the categories every shown record has;
// Backspace (and Delete) takes the selected ones from the records, and
// categories dragged from the window's tree ("Cat6") are given to them.
class CInfoCategoryList : public CUI_ListControl {
 public:
  CInfoCategoryList(CInfoItem* row, const CP_Rect& frame);
  bool OnKeyDown(long key, CP_Event* event) override;
  long OnDragOver(CDropTarget& drop, const CP_Point& local) override;
  long ItemWasDropped(long row, CDropTarget& drop) override;

 private:
  CInfoItem* m_row;
};

// The list of a list row: one column, sorted by its text, each entry
// keeping a number of its own (the relation rows: the entry's index in the
// relation value); the row hears its double clicks.
class CInfoItemList : public CUI_ListControl {
 public:
  CInfoItemList(CInfoItem* row, const CP_Rect& frame);
};

class CInfoItem : public CP_View, public CP_M_Commander, public CP_M_Listener, public CP_M_Idler {
 public:
  CInfoItem(CInfoContents* contents, const CP_Rect& frame);
  ~CInfoItem() override;

  // Builds the label and the editor at `top` (advanced by the row's height);
  // 0 on failure.
  long buildRow(const qcore::InfoFieldDescriptor& descriptor, long valueType, long subtype, const CXString& label,
                CCatalogView* window, long* top);
  // Loads the value of the shown records into the editor; nonzero when loaded.
  long loadValue(long reread);
  // The changed flag, after comparing the editor with the loaded value.
  long hasUnsavedChanges();
  // Sets the changed flag; 0 also puts the loaded value back into the editor.
  void setChanged(long changed);
  // 0 when the edited value can be written; else the message (naming the
  // field) the save shows, and the editor takes the focus.
  long prepareCommit(CXString* message);
  // Writes the edited value into every shown record (mode: 0 new text first,
  // 1 last, else in place, for strings that differed); nonzero when done.
  long commitValue(long mode);
  // The values of a metadata template: the one for this row's field and
  // value type goes into the editor as an edit (texts replace the edited
  // text, or go after or before it with a blank between, as the value's
  // mode says); read-only rows and values of other kinds are left alone.
  void onFieldValuesChanged(const std::vector<MetadataTemplateValue>& values);
  // After the contents changed their width or the label column.
  void layoutControls();
  bool isCommandTarget() const;
  // For the row's editor: the contents and window the row belongs to, and
  // the changed flag an edit of the editor's own sets.
  CInfoContents* contents() const { return m_contents; }
  CCatalogView* window() const { return m_window; }
  void markChanged() { m_changed = 1; }
  bool canUndo() const { return false; }

  const GUID& fieldUID() const { return m_descriptor.uid; }
  long valueType() const { return m_valueType; }
  long subtype() const { return m_subtype; }
  const CXString& labelText() const { return m_label; }
  bool isReadOnly() const { return m_readOnly; }
  bool valuesDiffer() const { return m_valuesDiffer; }
  long lineCount() const { return m_descriptor.lines; }
  long lineHeight() const { return m_lineHeight; }
  // What the editor shows now (texts), the check box's state or the popup's text.
  CXString shownText() const;
  long checkValue() const;
  CInfoTextField* textField() const { return m_edit; }
  CInfoCheckBox* checkBox() const { return m_check; }
  CInfoPopup* popup() const { return m_popup; }

  // The Categories row (CInfoCategoriesEditor): the categories all shown records have. Removing the
  // selected ones takes them from every shown record as an edit: the save
  // writes it with the records, leaving without saving puts them back.
  long removeSelectedCategories();
  // The categories of a "Cat6" block of this process, from this window's
  // tree and the shown records' catalog; nonzero when they were given (with
  // `apply` 0 only whether they would be).
  long dropCategories(const std::vector<uint8_t>& block, long apply);
  // A double click: the catalog window shows the tab of the row's selected
  // tab (its last tab when it has fewer), where the selected categories are
  // selected.
  void showCategoriesInTree();
  CInfoCategoryList* categoryList() const;
  // The strip above the list: a tab per category tab of the catalog window;
  // the list shows the categories under the chosen tab's roots.
  CP_TabbedView* categoryTabs() const;

  // Picture rows (value type 6), in the row's CInfoPictureEditor: the well
  // shows the picture of one shown record. Pasting (a packed DIB, or the
  // clipboard's when none is given), clearing and rotating are edits the save
  // writes; copying puts a DIB of its own on the clipboard. Each nonzero when
  // done; 0 on rows of other kinds.
  long copyPicture();
  long pastePicture(const uint8_t* dib, size_t size);
  long takeDroppedFile(const std::string& path);
  long clearPicture();
  long rotatePicture(long quarterTurns);
  CInfoPictureWell* pictureWell() const;
  long rotationCount() const;

  // The asset-reference rows (the asset reference and the folder
  // reference): with one record shown, a tab per part of its reference,
  // titled with the part's name, its page the part's location. The tab the
  // user chose stays chosen across records with a part of that name; else
  // the last part of the native file store is chosen. Display only.
  long loadAssetReferenceValue();
  CP_TabbedView* assetTabs() const { return m_assetTabs; }
  // The two relation rows, always read-only: with one record shown, the
  // names of the assets its relation value names, sorted. A double click
  // opens the records of the chosen entries in a new window.
  void openRelatedAssets();
  CInfoItemList* relationList() const { return m_relations; }
  // The location shown on tab `index`; empty for none.
  CXString assetTabLocation(long index) const;

  // Sound rows (value type 8): record, play, stop and delete, in the row's
  // CInfoSoundEditor; other rows have no sound and no buttons.
  bool hasSound() const;
  bool isPlaying() const;
  CAudioField& audioField();
  CP_PictureButton* recordButton() const;
  CP_PictureButton* playButton() const;
  CP_PictureButton* stopButton() const;
  CP_PictureButton* deleteButton() const;
  void OnIdleSelf(CP_Event* event) override;
  void ShowSelf() override;
  void HideSelf() override;

  bool CanBecomeTarget() override;
  void BeTargetSelf() override;
  void ListenForMessage(const CP_Message& message) override;
  void OnDrawSelf() override;

 private:
  long loadTextValue();
  // Category information: the value of each shown category, read from its
  // catalog's category table.
  long loadCategoryValue();
  long loadBooleanValue();
  long loadStringList();
  long loadRelationList();
  // The relation value of a shown record: 1 with it in `out` (empty when the
  // record holds none); 0 when it cannot be read.
  long readRelationValue(const tInfoItemRec& entry, CAssetXRefField* out);
  bool allRecordsHaveValue();
  void updateReadOnly();
  void putStateIntoControls();
  CXString normalizeLineEnds(const CXString& text) const;
  long writeEntry(const tInfoItemRec& entry, long mode);
  CInfoPictureEditor* pictureEditor() const;
  CInfoCategoriesEditor* categoriesEditor() const;
  CInfoSoundEditor* soundEditor() const;

  CInfoContents* m_contents;
  CCatalogView* m_window = nullptr;
  qcore::InfoFieldDescriptor m_descriptor;
  long m_valueType = 0;
  long m_subtype = 0;
  CXString m_label;
  CXString m_loadedText;
  long m_lineHeight = 13;
  long m_choice = 0;  // check box 0, 1 or 2; popup entry from 1
  long m_changed = 0;
  bool m_valuesDiffer = false;
  bool m_permissionReadOnly = false;
  bool m_readOnly = false;
  InfoFieldValue m_prepared;  // the value prepareCommit accepted
  std::vector<LONG> m_listEntries;  // the popup's entry IDs, from item 1
  CP_StaticText* m_labelPane = nullptr;
  CInfoTextField* m_edit = nullptr;
  CInfoCheckBox* m_check = nullptr;
  CInfoPopup* m_popup = nullptr;
  // Asset-reference rows: the tab view and the page of each tab.
  CP_TabbedView* m_assetTabs = nullptr;
  std::vector<CUI_StaticText*> m_assetPages;
  // Relation rows: the list and the value it shows.
  CInfoItemList* m_relations = nullptr;
  CAssetXRefField m_relationValue;
  // The editor of the row's value kind, where it has its own class.
  std::unique_ptr<CInfoEditor> m_editor;
};
