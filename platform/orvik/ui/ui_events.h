#pragma once
// Events (a window message with its time and place), the objects that dispatch
// them, attachments that may look at events before their owner, and the
// framework's reference counting.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"
#include "platform/win32/user/user_structs.h"

// Event kinds of DoEventAttachments, four characters in one long.
enum : long {
  kCP_EventKindEvent = 0x76655645,        // 'veVE': an event from the main loop
  kCP_EventKindMenuCommand = 0x45566D63,  // 'EVmc': a menu command
};

class CP_Event {
 public:
  CP_Event() = default;
  explicit CP_Event(const MSG& msg) : m_msg(msg), m_hasMessage(true) {}
  bool HasMessage() const { return m_hasMessage; }
  const MSG& GetMessage() const { return m_msg; }
  UINT MessageCode() const { return m_msg.message; }
  POINT Where() const { return m_msg.pt; }
  DWORD When() const { return m_msg.time; }

 private:
  MSG m_msg{};
  bool m_hasMessage = false;
};

// Something attached to an owner that sees its events first.
class CP_EventHandlerAttachment {
 public:
  virtual ~CP_EventHandlerAttachment() = default;
  // false = the event stops here; `param` is the kind's argument (a command).
  virtual bool ExecuteSelf(long kind, long param, CP_Event* event) = 0;
  long GetKind() const { return m_kind; }
  void SetKind(long kind) { m_kind = kind; }

 private:
  long m_kind = 0;  // 0 = every kind
};

class CP_M_EventHandlerAttachable {
 public:
  virtual ~CP_M_EventHandlerAttachable();
  // The attachable owns what is attached.
  void AddAttachment(CP_EventHandlerAttachment* attachment);
  void RemoveAttachment(CP_EventHandlerAttachment* attachment);  // not deleted
  // Runs the attachments of `kind`; true = the event goes on to its owner.
  bool DoEventAttachments(long kind, long param, CP_Event* event);

 private:
  std::vector<CP_EventHandlerAttachment*> m_attachments;
};

class CP_M_EventDispatcher {
 public:
  virtual ~CP_M_EventDispatcher() = default;
  // Hands a message of the main loop to its window.
  virtual void DispatchEvent_Win(CP_Event* event);
};

// An object shared by several owners; it deletes itself when the last lets go.
class CP_M_ReferenceCounted {
 public:
  CP_M_ReferenceCounted() = default;
  CP_M_ReferenceCounted(const CP_M_ReferenceCounted&) = delete;
  CP_M_ReferenceCounted& operator=(const CP_M_ReferenceCounted&) = delete;
  virtual ~CP_M_ReferenceCounted() = default;

  long AddReference() { return ++m_references; }
  long RemoveReference();
  long GetReferenceCount() const { return m_references; }

 private:
  std::atomic<long> m_references{1};
};
