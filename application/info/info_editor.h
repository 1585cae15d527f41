#pragma once
// CInfoEditor: the value editor of one information row, one class per kind
// of value. The row (CInfoItem) keeps what every row shares - the field, its
// label, the shown records, the read-only and changed flags - and hands the
// editor's own work to it: building its panes, loading the records' value,
// putting it back, writing it, and the messages of its panes.

#include <memory>

#include "application/info/info_records.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_view.h"

class CInfoItem;

class CInfoEditor {
 public:
  explicit CInfoEditor(CInfoItem* row) : m_row(row) {}
  virtual ~CInfoEditor() = default;
  CInfoEditor(const CInfoEditor&) = delete;
  CInfoEditor& operator=(const CInfoEditor&) = delete;

  // Builds the editor's panes in `value`, the row's value column; false when
  // they could not be made.
  virtual bool build(const CP_Rect& value) = 0;
  // Loads the value of the shown records (`reread`: the preferences too);
  // nonzero when loaded.
  virtual long load(long reread) = 0;
  // Shows the loaded state and the read-only flag in the panes.
  virtual void show() {}
  // Puts the records' value back: leaving without saving.
  virtual void revert() {}
  // Writes the edited value into field `uid` of `entry`; nonzero when done.
  virtual long write(const tInfoItemRec& entry, const GUID& uid, long mode) = 0;
  // A message from a pane; true when it was the editor's.
  virtual bool listen(const CP_Message&) { return false; }
  // The row was shown or is about to hide.
  virtual void rowShown() {}
  virtual void rowHidden() {}
  // An idle turn of the row; false when the editor wants no more.
  virtual bool idle() { return false; }
  // Whether the row can take the focus for the editor; the focus going on to
  // the editor's pane; whether `target` is one of its panes.
  virtual bool canFocus() const { return false; }
  virtual void focus() {}
  virtual bool isTarget(const CP_M_Commander*) const { return false; }
  // The label column is `labelWidth` wide now.
  virtual void layout(long) {}
  // The edited value was written into every shown record.
  virtual void written() {}

 protected:
  CInfoItem* m_row;
};

// The editor of a value kind; none for the kinds the row itself still edits.
std::unique_ptr<CInfoEditor> makeInfoEditor(CInfoItem* row, long valueType);
