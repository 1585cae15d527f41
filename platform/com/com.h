#pragma once
// The COM layer: GUIDs, HRESULTs, IUnknown and class factories, BSTR and
// VARIANT, thread initialisation, creation by class id over the registry
// store, error information and component categories.

#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/com/class_objects.h"
#include "platform/com/com_object.h"
#include "platform/com/com_init.h"
#include "platform/com/error_info.h"
#include "platform/com/guid.h"
#include "platform/com/guid_text.h"
#include "platform/com/hresult.h"
#include "platform/com/type_library.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
