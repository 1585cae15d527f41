#pragma once
// The client's MFC application object. Its InitInstance is the program's whole
// life: it makes sure that one instance runs (a second one hands its command
// line over and ends), registers the automation entries, and runs the start
// routine. It always returns FALSE, so that no MFC message loop follows.

#include "platform/mfc/win_app.h"

class CQuorvelApp : public CWinApp {
 public:
  CQuorvelApp() : CWinApp("Quorvel") {}
  BOOL InitInstance() override;
};

// The automation object's entries in the registry store (the object itself is
// the automation part's): its ProgID, class and type library path.
void registerAutomationEntries(const char* programPath);
