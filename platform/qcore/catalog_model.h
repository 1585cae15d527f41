#pragma once
// The object model that plug-ins see of a catalog, one file pair per class;
// model_object.h says how references, identity and failures work.

#include "platform/qcore/model_object.h"
#include "platform/qcore/model_catalog.h"
#include "platform/qcore/model_records.h"
#include "platform/qcore/model_record.h"
#include "platform/qcore/model_fields.h"
#include "platform/qcore/model_field.h"
#include "platform/qcore/model_field_definitions.h"
#include "platform/qcore/model_field_definition.h"
#include "platform/qcore/model_categories.h"
#include "platform/qcore/model_category.h"
#include "platform/qcore/model_layout.h"
#include "platform/qcore/model_string_enum_list.h"
#include "platform/qcore/model_string_enum.h"
