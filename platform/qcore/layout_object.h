#pragma once
// A catalog's table layouts and string lists behind ITableLayout,
// ITableLayout2 and IStringListTable.

#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/standard_fields.h"

namespace qcore {

class Catalog;

// New objects with one reference; the catalog must stay open while they live.
ITableLayout* qcNewTableLayout(Catalog& catalog, TableKind table);
IStringListTable* qcNewStringListTable(Catalog& catalog, int32_t listId);

}  // namespace qcore
