// The program services of the toolkit and their defaults.

#include "viewer/dialogs/dialog_services.h"

#include "platform/win32/controls/dialog_api.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/base/sysutil.h"

namespace {

DialogServices gServices;

template <class T>
void take(T& slot, T value) {
  if (value) slot = value;
}

}  // namespace

void dlgInstallServices(const DialogServices& s) {
  take(gServices.attachDialogRecord, s.attachDialogRecord);
  take(gServices.dialogRecordOf, s.dialogRecordOf);
  take(gServices.detachDialogRecord, s.detachDialogRecord);
  take(gServices.handleListNotify, s.handleListNotify);
  take(gServices.handleEditNotify, s.handleEditNotify);
  take(gServices.filterSpecialKey, s.filterSpecialKey);
  take(gServices.drawOwnerItem, s.drawOwnerItem);
  take(gServices.removeCaption, s.removeCaption);
  take(gServices.enableToolWindows, s.enableToolWindows);
  take(gServices.timersSuspended, s.timersSuspended);
  take(gServices.windowFromPoint, s.windowFromPoint);
  take(gServices.windowTipAreas, s.windowTipAreas);
  take(gServices.attachTipWindow, s.attachTipWindow);
  take(gServices.detachTipWindow, s.detachTipWindow);
  take(gServices.ticks, s.ticks);
}

const DialogServices& dlgServices() { return gServices; }

HINSTANCE dlgResourceModule() {
  const WindowGlobals* g = vwGetWindowGlobals();
  return g->resourceModule ? g->resourceModule : g->programInstance;
}
HINSTANCE dlgProgramInstance() { return vwGetWindowGlobals()->programInstance; }
HWND dlgFrameWindow() { return vwGetFrameWindow(); }
uint32_t dlgTicks() { return gServices.ticks ? gServices.ticks() : sysGetTicks(); }
