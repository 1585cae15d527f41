#pragma once
// Broadcasters tell their listeners about changes, synchronously and in the
// order the listeners were added. Listeners and broadcasters know each other,
// so either may go away first.

#include <cstddef>
#include <cstdint>
#include <vector>

class CP_M_Broadcaster;

struct CP_Message {
  long kind = 0;
  long code = 0;
  void* data = nullptr;
  CP_M_Broadcaster* sender = nullptr;
};

// Message codes the framework's own panes send.
enum : long {
  kCP_MsgClicked = -23,      // a button or item was clicked
  kCP_MsgValueChanged = 11,  // a control's value changed
  kCP_MsgOK = 1,             // dialog item 1 (OK)
  kCP_MsgCancel = 2,         // dialog item 2 (Cancel)
};

class CP_M_Listener {
 public:
  CP_M_Listener() = default;
  CP_M_Listener(const CP_M_Listener&) = delete;
  CP_M_Listener& operator=(const CP_M_Listener&) = delete;
  virtual ~CP_M_Listener();

  virtual void ListenForMessage(const CP_Message& message) = 0;

  bool IsListening() const { return m_listening; }
  void StartListening() { m_listening = true; }
  void StopListening() { m_listening = false; }

 private:
  friend class CP_M_Broadcaster;
  bool m_listening = true;
  std::vector<CP_M_Broadcaster*> m_broadcasters;
};

class CP_M_Broadcaster {
 public:
  CP_M_Broadcaster() = default;
  CP_M_Broadcaster(const CP_M_Broadcaster&) = delete;
  CP_M_Broadcaster& operator=(const CP_M_Broadcaster&) = delete;
  virtual ~CP_M_Broadcaster();

  // A listener is added once however often it is passed.
  void AddListener(CP_M_Listener* listener);
  void RemoveListener(CP_M_Listener* listener);
  bool HasListener(const CP_M_Listener* listener) const;
  size_t CountListeners() const { return m_listeners.size(); }

  // Delivers `message` (its sender set to this) to every listening listener
  // once. Listeners may add or remove listeners, or go away, meanwhile.
  void BroadcastMessage(CP_Message message);
  void BroadcastMessage(long kind, long code, void* data = nullptr) { BroadcastMessage(CP_Message{kind, code, data, this}); }

  bool IsBroadcasting() const { return m_broadcasting; }
  void StartBroadcasting() { m_broadcasting = true; }
  void StopBroadcasting() { m_broadcasting = false; }

 private:
  bool m_broadcasting = true;
  std::vector<CP_M_Listener*> m_listeners;
  uint64_t m_generation = 0;  // changes whenever the list changes
};
