// Start-up of the controls layer.
#include "platform/win32/controls/controls_init.h"

#include <mutex>

#include "platform/win32/controls/button.h"
#include "platform/win32/controls/combobox.h"
#include "platform/win32/controls/common_controls.h"
#include "platform/win32/controls/dialog_state.h"
#include "platform/win32/controls/edit.h"
#include "platform/win32/controls/icons.h"
#include "platform/win32/controls/listbox.h"
#include "platform/win32/controls/menu_draw.h"
#include "platform/win32/controls/nonclient.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/scroll_bar.h"
#include "platform/win32/controls/static_control.h"
#include "platform/win32/gdi/gdi_icon.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

HMENU loadClassMenu(HINSTANCE instance, LPCSTR name) { return LoadMenuA(instance, name); }

}  // namespace

void ensureControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerButtonClass();
    registerEditClass();
    registerStaticClass();
    registerListBoxClass();
    registerComboBoxClass();
    registerScrollBarClass();
    registerDialogClass();
    registerMenuClass();
    registerCommonControlClasses();
    usrSetMenuLoader(loadClassMenu);
    usrSetCursorLoader(loadResourceCursor);
    gdiSetIconResolver(iconBitmaps);
    installNonClientHooks();
  });
}

}  // namespace ctl

// Loading the layer registers its classes before main, so that CreateWindowEx
// finds "Button" or "#32770" without any call into this layer first.
namespace {
struct StartUp {
  StartUp() { ctl::ensureControlClasses(); }
} startUp;
}  // namespace
