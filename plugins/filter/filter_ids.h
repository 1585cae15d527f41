#pragma once
// The filter component's identity in the component registry.

#include "platform/com/guid.h"

// {3A2A1ACC-FD95-4870-80D4-CDE84102BD33}
constexpr CLSID CLSID_DyoDrawFilter = {0x3A2A1ACC, 0xFD95, 0x4870, {0x80, 0xD4, 0xCD, 0xE8, 0x41, 0x02, 0xBD, 0x33}};
// {0C512990-5EC8-11D2-8F1F-0000C0E166DC}
constexpr CATID CATID_Filters = {0x0C512990, 0x5EC8, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr const char* kFilterProgID = "TAVRO.Filter.Quorvel.1";
constexpr const char* kFilterDisplayName = "TAVRO Quorvel Filter";
