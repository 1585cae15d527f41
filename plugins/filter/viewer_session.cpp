#include "plugins/filter/viewer_session.h"

#include <new>

#include "plugins/filter/viewer_commands.h"
#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_transport.h"

namespace {

void closeProcessHandles(ViewerSession* session) {
  if (session->process.hThread) CloseHandle(session->process.hThread);
  if (session->process.hProcess) CloseHandle(session->process.hProcess);
  session->process = PROCESS_INFORMATION{};
}

int16_t fail(ViewerSession* session, int16_t result) {
  CloseSharedMap(session->mapping, session->view);
  closeProcessHandles(session);
  delete session;
  return result;
}

}  // namespace

int16_t CreateViewerSession(ViewerSession** sessionOut, HWND requesterWindow, HMODULE module) {
  *sessionOut = nullptr;
  auto* session = new (std::nothrow) ViewerSession;
  if (!session) return kSessionNoMapping;
  session->requester = requesterWindow;
  session->module = module;

  {
    // The connect and the reading of its version word are one exchange.
    auto exchange = viewerExchangeLock();
    if (!StartViewer(session)) return fail(session, kSessionNoViewer);
    session->view = OpenSharedMap(&session->mapping);
    if (!session->view) return fail(session, kSessionNoMapping);

    uint8_t version[4] = {0};
    const uint32_t length = ReadSharedReply(session->view, version, sizeof version);
    if (length != sizeof version || reqGetWord(version, 0) != kConnectVersion) {
      SendViewerRequest(session, REQ_QUIT, nullptr, 0);
      return fail(session, kSessionBadVersion);
    }
  }
  session->frame = FindViewerWindow();
  if (!session->frame) return fail(session, kSessionLost);
  session->connected = true;

  if (!ReadViewerPreferences(session)) return fail(session, kSessionNoPreferences);
  session->toolSet = session->toolMask = session->prefs.defaultToolset;
  session->toolFlags = session->prefs.defaultToolflags;
  SetViewerTool(session, session->toolSet, 0, session->toolFlags);
  *sessionOut = session;
  return kSessionOk;
}

void DestroyViewerSession(ViewerSession** sessionSlot) {
  ViewerSession* session = sessionSlot ? *sessionSlot : nullptr;
  if (!session || !session->connected) return;
  uint8_t header[kRequestHeaderSize];
  if (BuildRequestHeader(session, header)) SendViewerRequest(session, REQ_CLOSE_VIEW, header, sizeof header);
  CloseSharedMap(session->mapping, session->view);
  session->mapping = nullptr;
  session->view = nullptr;
  session->connected = false;
  closeProcessHandles(session);
  delete session;
  *sessionSlot = nullptr;
}
