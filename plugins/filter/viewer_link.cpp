#include "plugins/filter/viewer_link.h"

#include "plugins/filter/viewer_commands.h"
#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_render.h"
#include "plugins/filter/viewer_transport.h"

CViewerLink::~CViewerLink() {
  if (m_session) stop();
}

int16_t CViewerLink::start(HWND window, HMODULE module) {
  if (m_session && m_active) return kSessionOk;
  const int16_t result = CreateViewerSession(&m_session, window, module);
  m_active = result == kSessionOk;
  return result;
}

bool CViewerLink::isActive() const { return m_session && m_active && FindViewerWindow() != nullptr; }

void CViewerLink::stop() {
  if (!m_session) return;
  uint8_t header[kRequestHeaderSize];
  if (BuildRequestHeader(m_session, header)) SendViewerRequest(m_session, REQ_RESET_VIEW, header, sizeof header);
  DestroyViewerSession(&m_session);
  m_session = nullptr;
  m_active = false;
}

int CViewerLink::setViewRect(const int32_t rect[4]) { return m_session ? SetViewerViewRect(m_session, rect) : 9999; }

void CViewerLink::reset() {
  if (m_session) ResetViewerView(m_session);
}

bool CViewerLink::renderInto(HDC dc, const int32_t rect[4]) {
  return m_session && RenderViewerToDC(m_session, dc, rect);
}

bool CViewerLink::openFile(const std::u16string& path) {
  if (!m_session) return false;
  SetViewerFlag(m_session, m_openFlag);
  return OpenViewerDocument(m_session, path);
}
