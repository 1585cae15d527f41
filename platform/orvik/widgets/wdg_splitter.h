#pragma once
// A splitter: the bar between two panes that the user drags to share the
// space between them. Its callbacks may refuse a drag, move the bar's limits
// and learn where it was dropped.

#include <functional>

#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_pane.h"

class CUI_Splitter : public CP_Pane {
 public:
  enum Orientation { kVertical, kHorizontal };  // a vertical bar splits left from right

  // The bar lies between `first` (left or top) and `second`; both are
  // sub-panes of `superView` and keep their own sizes along the bar.
  CUI_Splitter(CP_Pane* superView, CP_Pane* first, CP_Pane* second, Orientation orientation, long thickness = 5,
               long paneID = 0);

  struct Callbacks {
    // Before a drag: false refuses it.
    std::function<bool(CUI_Splitter&)> dragStart;
    // While dragging: the proposed size of the first pane; answer the size to use.
    std::function<long(CUI_Splitter&, long firstSize)> drag;
    // After the drop with the first pane's final size.
    std::function<void(CUI_Splitter&, long firstSize)> drop;
  };
  void SetCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
  void SetMinimumSizes(long first, long second) { m_minFirst = first, m_minSecond = second; }
  // Moves the bar so that the first pane is `size` long (kept in the limits);
  // the second pane takes the rest.
  void SetFirstSize(long size);
  long GetFirstSize() const;
  Orientation GetOrientation() const { return m_orientation; }
  // The superview changed size: the second pane follows, the bar stays.
  void OnSuperviewSizeChange(long dh, long dv, bool refresh) override;

  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;

 private:
  long available() const;  // first + second along the split
  CP_Pane* m_first;
  CP_Pane* m_second;
  Orientation m_orientation;
  long m_thickness;
  long m_minFirst = 20;
  long m_minSecond = 20;
  Callbacks m_callbacks;
};
