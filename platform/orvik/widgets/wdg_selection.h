#pragma once
// The selection of a list's rows: sorted, disjoint ranges of row numbers, so
// that selecting all of a very long list costs one range. It also keeps the
// anchor (where a Shift extension starts) and the focused row.

#include <cstdint>
#include <vector>

class CUI_RowSelection {
 public:
  struct Range {
    long first;
    long last;  // inclusive
  };

  // Rows are 0 .. count-1; rows at or beyond a new count leave the selection.
  void SetRowCount(long count);
  long GetRowCount() const { return m_count; }

  bool IsSelected(long row) const;
  long CountSelected() const;
  bool IsEmpty() const { return m_ranges.empty(); }
  // The first selected row after `row` (-1 = from the start); -1 when none.
  long GetNextSelect(long row) const;
  const std::vector<Range>& Ranges() const { return m_ranges; }

  void Clear();
  void SelectAll();
  // Only `row` selected; it becomes the anchor and the focus.
  void SelectOne(long row);
  void SetSelected(long row, bool on) { SetRangeSelected(row, row, on); }
  void SetRangeSelected(long first, long last, bool on);
  // A click with Ctrl: flips the row; it becomes anchor and focus.
  void Toggle(long row);
  // A click with Shift: the anchor's range to `row` replaces the selection
  // (with `keep`, it is added to it instead); focus moves to `row`.
  void ExtendTo(long row, bool keep = false);

  long GetAnchor() const { return m_anchor; }
  long GetFocus() const { return m_focus; }
  void SetFocus(long row) { m_focus = row; }

 private:
  long clampRow(long row) const;
  long m_count = 0;
  long m_anchor = -1;
  long m_focus = -1;
  std::vector<Range> m_ranges;
};
