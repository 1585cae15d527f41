#include "plugins/filter/filter_strings.h"

const ModuleString kFilterStrings[] = {
    {100, u"TAVRO Filter", nullptr},
    {101, u"About TAVRO Filter", nullptr},
    {102, u"Reads DyoDraw 4.0, 5.0 and 6.0, CGM, DXF and DWG illustrations.", nullptr},
    {200, u"DyoDraw Format", nullptr},
    {201, u"CGM Format", nullptr},
    {202, u"DXF Format", nullptr},
    {203, u"DWG Format", nullptr},
    {300, u"Format", nullptr},
    {306, u"Thumbnail", nullptr},
};
const size_t kFilterStringCount = sizeof kFilterStrings / sizeof kFilterStrings[0];
