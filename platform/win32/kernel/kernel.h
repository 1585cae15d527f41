#pragma once
// The Win32 kernel layer: errors and handles, named mutexes and mappings,
// processes and modules, files and folders, time, system information, global
// memory and debugger output. Code pages and the registry are separate layers.

#include "platform/win32/errors.h"
#include "platform/win32/kernel/debug_output.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/folders.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/mapping.h"
#include "platform/win32/kernel/memory.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/kernel/runtime_dir.h"
#include "platform/win32/kernel/sync.h"
#include "platform/win32/kernel/sysinfo.h"
#include "platform/win32/kernel/systime.h"
#include "platform/win32/types.h"
