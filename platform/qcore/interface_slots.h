#pragma once
// Every use of a core interface by slot number that the client makes, in one
// table. Slot n is the n-th entry of the interface's table, counting
// QueryInterface, AddRef and Release as 0, 1 and 2. The interface headers
// declare their operations in this order; a slot that no caller names is
// still declared, with the operation this library gives it.
//
//  interface               slot  what the caller expects
//  ----------------------  ----  ----------------------------------------------
//  IAssetTag                  3  record ID
//  IAssetTag                  4  save the record's changes
//  IAssetTag                  7  the record's IAsset, through an IAssetStoreMgr
//  IAssetTagChangeInfo        3  the record's ICatalog
//  IAssetTagCategories        3  count of categories, 4 ID at index
//  IAssetTagCategories        6  assign a category, 7 remove it
//  IAssetInformation          4  has the field a value
//  IAssetInformation          5  delete the value
//  IAssetInformation    6 .. 13  set boolean, integer, list entry, real, date, string, binary, pixmap
//  IAssetInformation         14  boolean, 15 list entry ID
//  IAssetInformation         16  integer (long)
//  IAssetInformation         17  real (double)
//  IAssetInformation         18  date (32-bit time)
//  IAssetInformation         19  string (16-bit text)
//  IAssetInformation         20  binary data size
//  IAssetInformation         21  binary data
//  IAssetInformation         22  pixmap of a field (stored pixmap bytes)
//  IAssetInformation    23, 24  has integer property, get integer property (rotation UID)
//  ICatalog                   3  open
//  ICatalog                   6  record table layout (ITableLayout)
//  ICatalog             19, 20  user list (pack list), store it
//  ICatalog                  21  ICategories
//  ICatalog                  22  category table layout
//  ICatalog                  23  user count
//  ICatalog                  24  ICatalogProperties
//  ICatalog                  33  close
//  ICatalog                  34  a flag word
//  ICatalog                  36  database of the catalog (IDatabase)
//  ICatalog                  37  flags; bit 8 clear means access mode 3
//  IDatabase              4, 7  read-only queries
//  IDatabase                 11  name
//  IDatabase             16, 17  has preferences; show them (argument 0)
//  IDatabase                 41  close
//  ICatalogProperties         3  'UPON' value
//  ICatalogProperties         8  set the write password (kept as a salted hash)
//  ICatalogProperties        14  'RECV' value, 16 thumbnail size, 18 'UKWN' value
//  ICatalogProperties        20  cataloging folder mode, 22 cataloging folder (IAsset)
//  ICatalogProperties        26  store the properties
//  IUserInfo                  3  user name
//  ITableLayout               3  has field (UID)
//  ITableLayout              14  field by UID: short ID and description
//  ITableLayout              16  string-list table of a field (IStringListTable)
//  ITableLayout2              4  field by name and language
//  IStringListTable           5  text of entry (ID, language)
//  IStringListTable           9  replace the text of an entry
//  IStringListTable          13  add an entry with a given ID
//  ICategories                3  enumerate nodes (callback)
//  ICategories                4  create (parent, name, new ID)
//  ICategories                5  create related (parent, origin, name, new ID)
//  ICategories                6  create folder (parent, volume, directory, name, new ID)
//  ICategories                7  create with path (parent, path, name, new ID)
//  ICategories               11  node count
//  ICategories               12  read node {ID, parent, row, level, flags, name}
//  ICategories               19  the related categories of one (IIdList)
//  ICategories               24  the records of one (IIdList)
//  ICategories               26  tooltip text, 29 parent changed, 32 name
//  ICategories           49, 51  collapse, expand
//  ICategories               56  save
//  IEnterpriseCategories      3  query with an ID list
//  IMasterCategories          4  master query and tab name (the tree shows only what it finds)
//  IQuery                     5  add field condition (connector, field, 0, operator, value code, bytes, size, flags)
//  IQuery                    18  set option (the client passes 3)
//  IAsset                     3  write itself into a data stream
//  IAsset                     6  access for a mode (IAssetAccess)
//  IAsset                     7  bind to an access
//  IAssetAccess               3  name (16-bit text)
//  IAssetAccess              10  its IAsset
//  IAssetStoreMgr            22  resolved access for an access
//  IDataStream         3 .. 10  size, set size, position, set position, move, read, write, flush
//                               (the framework's interface, platform/orvik/data_stream.h)

#include "platform/com/unknown.h"

namespace qcore {

// Slot numbers, for tests that call through the table.
namespace slot {
constexpr int kAssetInformationHasValue = 4;
constexpr int kAssetInformationInteger = 16;
constexpr int kAssetInformationReal = 17;
constexpr int kAssetInformationString = 19;
constexpr int kAssetInformationDataSize = 20;
constexpr int kAssetInformationData = 21;
}  // namespace slot

}  // namespace qcore
