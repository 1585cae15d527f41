#include "plugins/filter/filter_tables.h"

const FilterField kFilterFields[kFilterFieldCount] = {
    {kFieldFormatId, 0, 300, 0, nullptr},
    {kFieldThumbnailId, 6, 306, 0, nullptr},
};

const FilterFormat kFilterFormats[kFilterFormatCount] = {
    {"dyo", 200, "DYOF", "DYO1"},
    {"cgm", 201, ".CGM", "DYO1"},
    {"dxf", 202, ".DXF", "DYO1"},
    {"dwg", 203, ".DWG", "DYO1"},
};
