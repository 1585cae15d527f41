/*
 * Keeps one shared list of running idlers, which StartIdling and StopIdling edit and DoIdleTurn
 * walks.
 */
#include "platform/orvik/ui/ui_idler.h"

#include <algorithm>

namespace {
std::vector<CP_M_Idler*>& idlers() {
  static std::vector<CP_M_Idler*> list;
  return list;
}
}  // namespace

CP_M_Idler::~CP_M_Idler() { StopIdling(); }

void CP_M_Idler::StartIdling() {
  if (m_idling) return;
  m_idling = true;
  idlers().push_back(this);
}

void CP_M_Idler::StopIdling() {
  if (!m_idling) return;
  m_idling = false;
  auto& list = idlers();
  list.erase(std::find(list.begin(), list.end(), this));
}

size_t CP_M_Idler::CountIdlers() { return idlers().size(); }

void CP_M_Idler::DoIdleTurn(CP_Event* event) {
  // The turn walks a copy because OnIdleSelf may start, stop or delete idlers, which would
  // invalidate iterators into the live list.
  const std::vector<CP_M_Idler*> turn = idlers();
  for (CP_M_Idler* idler : turn) {
    auto& list = idlers();
    if (std::find(list.begin(), list.end(), idler) == list.end()) continue;  // stopped or gone meanwhile
    idler->OnIdleSelf(event);
  }
}
