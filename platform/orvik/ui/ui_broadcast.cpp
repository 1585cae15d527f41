#include "platform/orvik/ui/ui_broadcast.h"

#include <algorithm>

namespace {
template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

CP_M_Listener::~CP_M_Listener() {
  for (CP_M_Broadcaster* b : std::vector<CP_M_Broadcaster*>(m_broadcasters)) b->RemoveListener(this);
}

CP_M_Broadcaster::~CP_M_Broadcaster() {
  for (CP_M_Listener* l : m_listeners) eraseValue(l->m_broadcasters, this);
}

void CP_M_Broadcaster::AddListener(CP_M_Listener* listener) {
  if (!listener || HasListener(listener)) return;
  m_listeners.push_back(listener);
  listener->m_broadcasters.push_back(this);
  ++m_generation;
}

void CP_M_Broadcaster::RemoveListener(CP_M_Listener* listener) {
  if (!HasListener(listener)) return;
  eraseValue(m_listeners, listener);
  eraseValue(listener->m_broadcasters, this);
  ++m_generation;
}

bool CP_M_Broadcaster::HasListener(const CP_M_Listener* listener) const {
  return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void CP_M_Broadcaster::BroadcastMessage(CP_Message message) {
  if (!m_broadcasting) return;
  message.sender = this;
  // Work on a copy; before each delivery make sure the listener is still
  // registered (an earlier listener may have removed or destroyed it).
  const std::vector<CP_M_Listener*> snapshot = m_listeners;
  const uint64_t generation = m_generation;
  for (CP_M_Listener* l : snapshot) {
    if (m_generation != generation && !HasListener(l)) continue;
    if (l->IsListening()) l->ListenForMessage(message);
  }
}
