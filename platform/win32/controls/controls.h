#pragma once
// The controls layer: standard controls (BUTTON, EDIT, STATIC, LISTBOX,
// COMBOBOX, SCROLLBAR) and common controls drawn through GDI, dialogs,
// message boxes, menus and the menu loop, accelerators, resources, icons and
// the clipboard shared by the user's processes.

#include "platform/win32/controls/accel_api.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/common_controls.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/controls/nonclient.h"
#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/scroll_api.h"
