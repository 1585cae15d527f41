/*
 * Runs an owner's attachments ahead of the owner, hands window messages on to Windows, and deletes
 * shared objects when their last reference goes.
 */
#include "platform/orvik/ui/ui_events.h"

#include <algorithm>

#include "platform/win32/user/message_api.h"

CP_M_EventHandlerAttachable::~CP_M_EventHandlerAttachable() {
  for (CP_EventHandlerAttachment* a : m_attachments) delete a;
}

// Null and repeated pointers are ignored; a repeated one would be deleted twice by the destructor.
void CP_M_EventHandlerAttachable::AddAttachment(CP_EventHandlerAttachment* attachment) {
  if (attachment && std::find(m_attachments.begin(), m_attachments.end(), attachment) == m_attachments.end())
    m_attachments.push_back(attachment);
}

void CP_M_EventHandlerAttachable::RemoveAttachment(CP_EventHandlerAttachment* attachment) {
  m_attachments.erase(std::remove(m_attachments.begin(), m_attachments.end(), attachment), m_attachments.end());
}

bool CP_M_EventHandlerAttachable::DoEventAttachments(long kind, long param, CP_Event* event) {
  // Iterates over a copy, so an attachment may add or remove entries while it runs.
  const std::vector<CP_EventHandlerAttachment*> list = m_attachments;
  for (CP_EventHandlerAttachment* a : list)
    if ((a->GetKind() == 0 || a->GetKind() == kind) && !a->ExecuteSelf(kind, param, event)) return false;
  return true;
}

void CP_M_EventDispatcher::DispatchEvent_Win(CP_Event* event) {
  if (!event || !event->HasMessage()) return;
  TranslateMessage(&event->GetMessage());
  DispatchMessageW(&event->GetMessage());
}

long CP_M_ReferenceCounted::RemoveReference() {
  // The count starts at 1 for the creator. The result is kept in a local because the member is
  // gone after the delete.
  const long left = --m_references;
  if (left == 0) delete this;
  return left;
}
