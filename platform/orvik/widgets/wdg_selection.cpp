#include "platform/orvik/widgets/wdg_selection.h"

#include <algorithm>

long CUI_RowSelection::clampRow(long row) const { return std::clamp(row, 0L, m_count > 0 ? m_count - 1 : 0L); }

void CUI_RowSelection::SetRowCount(long count) {
  m_count = count < 0 ? 0 : count;
  if (m_count == 0) {
    m_ranges.clear();
  } else {
    SetRangeSelected(m_count, std::max(m_count, m_ranges.empty() ? m_count : m_ranges.back().last), false);
  }
  if (m_anchor >= m_count) m_anchor = m_count - 1;
  if (m_focus >= m_count) m_focus = m_count - 1;
}

bool CUI_RowSelection::IsSelected(long row) const {
  auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), row, [](long r, const Range& x) { return r < x.first; });
  return it != m_ranges.begin() && std::prev(it)->last >= row;
}

long CUI_RowSelection::CountSelected() const {
  long n = 0;
  for (const Range& r : m_ranges) n += r.last - r.first + 1;
  return n;
}

long CUI_RowSelection::GetNextSelect(long row) const {
  long from = row + 1;
  auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), from, [](const Range& x, long r) { return x.last < r; });
  if (it == m_ranges.end()) return -1;
  return std::max(it->first, from);
}

void CUI_RowSelection::Clear() { m_ranges.clear(); }

void CUI_RowSelection::SelectAll() {
  m_ranges.clear();
  if (m_count > 0) m_ranges.push_back({0, m_count - 1});
}

void CUI_RowSelection::SelectOne(long row) {
  m_ranges.clear();
  if (row < 0 || row >= m_count) return;
  m_ranges.push_back({row, row});
  m_anchor = m_focus = row;
}

void CUI_RowSelection::SetRangeSelected(long first, long last, bool on) {
  if (first > last) std::swap(first, last);
  if (on) {
    if (m_count <= 0 || last < 0 || first >= m_count) return;
    first = clampRow(first), last = clampRow(last);
  }
  std::vector<Range> out;
  out.reserve(m_ranges.size() + 2);
  for (const Range& r : m_ranges) {
    if (r.last < first - (on ? 1 : 0) || r.first > last + (on ? 1 : 0)) {
      out.push_back(r);
      continue;
    }
    if (on) {  // merge overlapping or touching ranges into the new one
      first = std::min(first, r.first);
      last = std::max(last, r.last);
    } else {  // keep what lies outside the removed rows
      if (r.first < first) out.push_back({r.first, first - 1});
      if (r.last > last) out.push_back({last + 1, r.last});
    }
  }
  if (on) out.push_back({first, last});
  std::sort(out.begin(), out.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  m_ranges = std::move(out);
}

void CUI_RowSelection::Toggle(long row) {
  if (row < 0 || row >= m_count) return;
  SetSelected(row, !IsSelected(row));
  m_anchor = m_focus = row;
}

void CUI_RowSelection::ExtendTo(long row, bool keep) {
  if (row < 0 || row >= m_count) return;
  long anchor = m_anchor >= 0 ? m_anchor : row;
  if (!keep) m_ranges.clear();
  SetRangeSelected(anchor, row, true);
  m_anchor = anchor;
  m_focus = row;
}
