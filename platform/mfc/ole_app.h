#pragma once
// OLE of an MFC module: initialisation, the application lock that keeps the
// program (or plug-in) alive while outside clients hold its objects, and the
// message filter's switches.

#include <string>

#include "platform/com/unknown.h"

BOOL AfxOleInit();
void AfxOleTerm();
void AfxOleLockApp();
void AfxOleUnlockApp();
// True when no object locks the module.
BOOL AfxOleCanExitApp();
long afxOleLockCount();

// The filter of incoming calls during outgoing ones. There is no cross-process
// COM here, so it only keeps its switches for the callers that set them.
class COleMessageFilter {
 public:
  BOOL Register() { return m_registered = TRUE; }
  void Revoke() { m_registered = FALSE; }
  void EnableBusyDialog(BOOL enable = TRUE) { m_busyDialog = enable; }
  void EnableNotRespondingDialog(BOOL enable = TRUE) { m_notRespondingDialog = enable; }
  BOOL busyDialogEnabled() const { return m_busyDialog; }
  BOOL notRespondingDialogEnabled() const { return m_notRespondingDialog; }

 private:
  BOOL m_registered = FALSE;
  BOOL m_busyDialog = TRUE;
  BOOL m_notRespondingDialog = TRUE;
};

COleMessageFilter* AfxOleGetMessageFilter();

// The module's path; the file system has no short names, so it is the full path.
void AfxGetModuleShortFileName(HINSTANCE instance, std::string& shortName);
