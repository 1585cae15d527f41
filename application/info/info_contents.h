#pragma once
// CInfoContents: the scrolling pane of an information view that holds one
// row per field of the view set and the records the rows show. It builds the
// rows from the view set over the collection's catalogs, keeps the shown
// records and the current index for record switching, saves and reverts the
// rows' edits, follows the notices of changed and removed records, scrolls
// row by row and moves the focus between rows with Tab.

#include <string>
#include <vector>

#include "application/catalog/column_layout.h"
#include "application/info/info_item.h"
#include "application/info/info_records.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/qcore/super_collection.h"

class CCatalogView;
class CInfoView;

// The answers of the question a save asks when an edited text meets texts
// that differ among the shown records (2 cancels).
enum : long { kAnswerTextAfter = 10, kAnswerTextReplace = 11, kAnswerTextBefore = 12 };

class CInfoContents : public CP_View, public CP_M_Commander, public CP_M_Idler {
 public:
  CInfoContents(CInfoView* view, const CP_Rect& frame);
  ~CInfoContents() override;

  long attach(CCatalogView* window, long labelWidth, long recordFlag);
  // Builds the rows again (mode 1 also drops records whose catalog left and
  // reloads every row); nonzero on success.
  long rebuildRows(long mode);
  // The rows are built again (mode 1) on the next idle turn.
  void rebuildOnIdle() { m_rebuildPending = true; }
  // The category view set category information follows: "$All" while the
  // catalog window shows its tab of all categories, else the tab's name.
  std::string categoryViewSetName() const;
  long showRecords(const std::vector<RecordKey>& records);
  // A notice of a changed (mode 0) or removed (1) record; item -1: any of the catalog.
  void updateRecord(int32_t catalogId, int32_t itemId, long mode);
  long updateAfterChange(long reread);
  void setLabelWidth(long width);
  long labelWidth() const { return m_labelWidth; }
  bool hasUnsavedChanges();
  void revertChanges();
  // Writes the edits into the shown records and saves them; nonzero when all was written.
  long saveChanges();
  // Hands the values of metadata template `index` (of the session's
  // templates) to every row; nothing happens when it cannot be read.
  void applyMetadataTemplate(long index);
  // Commands 307-310 and 332-335: first, previous, next, last record.
  void runRecordCommand(long command);
  CInfoItem* findTargetRow(long* index = nullptr) const;
  CInfoItem* findRow(const GUID& field) const;

  const std::vector<CInfoItem*>& rows() const { return m_rows; }
  const std::vector<tInfoItemRec>& records() const { return m_records; }
  std::vector<RecordKey> shownKeys() const;
  const CColumnLayout& fieldLayout() const { return m_layout; }
  CCatalogView* catalogView() const { return m_window; }
  CInfoView* infoView() const { return m_view; }
  bool isRecordInformation() const { return m_recordFlag != 0; }
  // Whether a sound row plays.
  bool isAnyRowPlaying() const;
  bool isBusy() const { return m_busy; }
  long currentIndex() const { return m_currentIndex; }
  long countAll() const;
  long rowHeightSum() const;
  void markClosing() { m_closing = true; }
  void scrollToRow(long row);
  long topRow() const { return m_topRow; }

  bool OnKeyDown(long key, CP_Event* event) override;
  void BeTargetSelf() override;
  bool OnMouseWheel(long delta, bool horizontal, unsigned keys) override;
  void OnIdleSelf(CP_Event* event) override;
  void OnDrawSelf() override;
  void OnSetSize(const CP_Size& size) override;

 private:
  long buildFieldList();
  long resolveRecord(const RecordKey& key, tInfoItemRec* out) const;
  void layoutRows();
  void focusRow(CInfoItem* row);

  CInfoView* m_view;
  CCatalogView* m_window = nullptr;
  long m_recordFlag = 1;
  long m_labelWidth = 150;
  std::vector<CInfoItem*> m_rows;
  std::vector<tInfoItemRec> m_records;
  std::vector<qcore::InfoFieldDescriptor> m_descriptors;
  CColumnLayout m_layout;
  long m_topRow = 0;
  long m_currentIndex = -1;
  bool m_pending = false;
  RecordKey m_pendingRecord;
  bool m_busy = false;
  bool m_closing = false;
  bool m_rebuilding = false;
  bool m_rebuildPending = false;
  // The records being written by this contents' own save whose notice has
  // not come yet: the first notice of each while the save runs is its echo.
  std::vector<RecordKey> m_saving;
  CInfoItem* m_focusRow = nullptr;
};
