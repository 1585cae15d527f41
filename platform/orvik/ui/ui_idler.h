#pragma once
// Idlers get OnIdleSelf calls from the main loop whenever it has no message to
// handle, while they are idling.

#include <cstddef>
#include <vector>

class CP_Event;

class CP_M_Idler {
 public:
  CP_M_Idler() = default;
  CP_M_Idler(const CP_M_Idler&) = delete;
  CP_M_Idler& operator=(const CP_M_Idler&) = delete;
  virtual ~CP_M_Idler();

  virtual void OnIdleSelf(CP_Event* event) = 0;

  void StartIdling();
  void StopIdling();
  bool IsIdling() const { return m_idling; }

  // One idle turn: every idling idler once, in the order they started. Idlers
  // started during the turn wait for the next one; stopped ones are skipped.
  static void DoIdleTurn(CP_Event* event);
  static size_t CountIdlers();

 private:
  bool m_idling = false;
};
