#pragma once
// The status bar at the bottom of a window: parts of fixed widths from the
// left, the last one taking the rest, each with a line of text.

#include <vector>

#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/xstring.h"

class CUI_Statusbar : public CP_Pane {
 public:
  CUI_Statusbar(CP_Pane* superView, const CP_Rect& frame, long paneID = 0);

  // Widths of the parts but the last (which takes what is left).
  void SetParts(const std::vector<long>& widths);
  long CountParts() const { return static_cast<long>(m_texts.size()); }
  void SetText(long part, const CXString& text);
  CXString GetText(long part) const;
  // The part's rectangle in local coordinates (empty for a part not there).
  CP_Rect GetPartRect(long part) const;

  void OnDrawSelf() override;

 private:
  std::vector<long> m_widths;
  std::vector<CXString> m_texts{CXString()};
};
