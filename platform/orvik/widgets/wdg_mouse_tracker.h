#pragma once
// Follows the mouse from a button press until it is released: every move is
// reported in screen coordinates, while other messages go on being handled.

#include <functional>

#include "platform/orvik/ui/ui_geometry.h"

class CP_MouseTracker {
 public:
  virtual ~CP_MouseTracker() = default;
  // Runs until the left button goes up (true) or Escape is pressed (false).
  bool Track(const CP_Point& startGlobal);
  // Stops the tracking at the next message (a drag that took over, say).
  void StopTracking() { m_stop = true; }
  const CP_Point& GetStart() const { return m_start; }

 protected:
  virtual void OnTrackMove(const CP_Point& global) { (void)global; }
  virtual void OnTrackEnd(const CP_Point& global, bool cancelled) { (void)global, (void)cancelled; }

 private:
  CP_Point m_start;
  bool m_stop = false;
};

// A tracker with functions for its moves and its end.
class CP_FunctionTracker : public CP_MouseTracker {
 public:
  CP_FunctionTracker(std::function<void(const CP_Point&)> move, std::function<void(const CP_Point&, bool)> end)
      : m_move(std::move(move)), m_end(std::move(end)) {}

 protected:
  void OnTrackMove(const CP_Point& g) override { if (m_move) m_move(g); }
  void OnTrackEnd(const CP_Point& g, bool cancelled) override { if (m_end) m_end(g, cancelled); }

 private:
  std::function<void(const CP_Point&)> m_move;
  std::function<void(const CP_Point&, bool)> m_end;
};

// Follows the pressed left button from `startGlobal` until the mouse moves
// past the system's drag distance (true: a drag starts) or the button goes
// up (false: a click).
bool CP_DragStartsFrom(const CP_Point& startGlobal);
