#pragma once
// The category tree of a catalog behind ICategories, ICategories2 and
// IEnterpriseCategories. Which nodes are expanded is the object's own state;
// everything else is the catalog's.

#include <vector>

#include "platform/qcore/catalog_interfaces.h"

namespace qcore {

class Catalog;

// A new object with one reference; the catalog must stay open while it lives.
ICategories* qcNewCategories(Catalog& catalog);
// A new list of these IDs with one reference.
IIdList* qcNewIdList(std::vector<LONG> ids);

}  // namespace qcore
