#pragma once
// The numbered texts of the filter module.

#include <cstddef>

#include "plugins/sdk/plugin_strings.h"

extern const ModuleString kFilterStrings[];
extern const size_t kFilterStringCount;
