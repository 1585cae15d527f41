#pragma once
// The MFC classes the client and the plug-ins build on.

#include "platform/mfc/cmd_target.h"
#include "platform/mfc/command_line_info.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/dispatch.h"
#include "platform/mfc/object.h"
#include "platform/mfc/ole_app.h"
#include "platform/mfc/ole_factory.h"
#include "platform/mfc/ptr_list.h"
#include "platform/mfc/moment.h"
#include "platform/mfc/win_app.h"
