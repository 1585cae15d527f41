#pragma once
// One shown record (or category) of the record information: its IDs and the
// interfaces the rows read and write it through.

#include <cstdint>

#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/record_interfaces.h"

struct tInfoItemRec {
  int32_t catalogId = 0;
  int32_t itemId = 0;
  CInterfacePtr<qcore::IAssetTag> tag;                // records only
  CInterfacePtr<qcore::IAssetInformation> information;  // records only
  CInterfacePtr<qcore::IAssetTagCategories> categories;  // records only
  CInterfacePtr<qcore::ICatalog> catalog;
  CInterfacePtr<qcore::ITableLayout> layout;  // the record table's layout
};
