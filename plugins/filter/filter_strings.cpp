#include "plugins/filter/filter_strings.h"

const ModuleString kFilterStrings[] = {
    {100, u"TAVRO Filter", nullptr},
    {200, u"DyoDraw Format", nullptr},
    {201, u"CGM Format", nullptr},
    {202, u"DXF Format", nullptr},
    {203, u"DWG Format", nullptr},
    {300, u"Format", nullptr},
    {306, u"Thumbnail", nullptr},
};
const size_t kFilterStringCount = sizeof kFilterStrings / sizeof kFilterStrings[0];
