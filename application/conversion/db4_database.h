#pragma once
// Read-only access to a version-4 catalog file (format version 10): a file of
// 32768-byte blocks holding two streams, each a chain of checksummed records
// whose data are packs. Files of either byte order are read; a big-endian
// file is brought to host order as it is read.
//
// Layout (all values in the byte order that the magic declares):
//   header   92 bytes: magic "fcc." (little-endian) or ".ccf" (big-endian),
//            version (16 bits, 10), the lengths of sections 0-4 in 16-bit
//            words at offsets 24-32
//   sections 0-4 directly after the header; 1 is the record stream's page
//            table, 4 the data stream's (16-bit block numbers)
//   streams  byte o lies in the block that page (o / 32768) names, at
//            o mod 32768; a stream starts with five 32-bit values (used
//            length, -, record count, -, -), records follow from offset 20
//   record   20-byte header (own offset, flags with bit 0 = deleted, byte
//            sum of the data, type, data length), then one pack
//
// Every offset, page number and length the file gives is checked against the
// page tables and the stream's used length before it is used: the pages a
// stream uses must be blocks of the file, no block serving twice, so a
// damaged or crafted file fails cleanly and never sizes an allocation beyond
// the file.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/data_stream.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/pack.h"

inline constexpr uint32_t kDb4BlockSize = 32768;
inline constexpr size_t kDb4HeaderSize = 92;
inline constexpr uint16_t kDb4Version = 10;
inline constexpr uint32_t kDb4StreamHeaderSize = 20;
inline constexpr uint32_t kDb4RecordHeaderSize = 20;
inline constexpr uint32_t kDb4RecordDeleted = 0x1;
// At most this many categories are handed to a walk's callback.
inline constexpr uint32_t kDb4MaxWalk = 0xFFFFF;

// Texts of the application's strings resource reported on opening.
enum : long { kStrDb4NotACatalog = 116, kStrDb4TooNew = 117 };

enum Db4StreamId : int { kDb4DataStream = 0, kDb4RecordStream = 1 };

// Record types of the data stream.
enum : uint32_t { kDb4CatalogProperties = 1, kDb4StringLists = 2, kDb4Users = 3, kDb4CategoryTree = 4 };

struct Db4StreamHeader {
  uint32_t usedLength = 0;
  uint32_t value1 = 0;
  uint32_t recordCount = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0;
};

struct Db4RecordHeader {
  uint32_t offset = 0;  // 0 before the first record and after the last
  uint32_t flags = 0;
  uint32_t checksum = 0;
  uint32_t type = 0;
  uint32_t length = 0;
};

struct Db4Database {
  IDataStream* stream = nullptr;
  long blockSize = kDb4BlockSize;
  std::vector<uint16_t> dataPages;
  Db4StreamHeader dataHeader;
  std::vector<uint16_t> recordPages;
  Db4StreamHeader recordHeader;
  std::vector<uint8_t> block;  // the one block buffer
  uint32_t blockNumber = 0;    // the block the buffer holds, when blockLoaded
  bool blockLoaded = false;
  bool swap = false;  // a big-endian file
  uint64_t fileSize = 0;
};

// Opens and checks the file. A file that is no version-4 catalog reports
// error 116, a newer format error 117 (texts of the "Strings" resource);
// other failures (a short file, damaged page tables) only fail.
bool openDb4Database(const std::string& path, Db4Database* db);
void closeDb4Database(Db4Database* db);

// Copies `length` bytes of a stream from `offset` through the block buffer;
// false for a range outside the stream's pages or a failed read.
bool readDb4Stream(Db4Database* db, Db4StreamId stream, uint32_t offset, uint32_t length, void* destination);

// Steps to the next valid record header (header->offset 0 starts the walk);
// at the end the offset becomes 0 and the result is true. A header is valid
// where its own offset equals its position; between records the walk moves on
// byte by byte to the next valid one. False for a failed read and for a
// record whose data would run past the stream's used length.
bool nextDb4Record(Db4Database* db, Db4StreamId stream, Db4RecordHeader* header);

// Loads a record's pack into `handle` (resized), checks its byte sum and
// brings it to host order.
bool readDb4RecordData(Db4Database* db, Db4StreamId stream, const Db4RecordHeader& header, Handle handle);

// The first live record of a type on the data stream, as a new handle.
bool findDb4Record(Db4Database* db, uint32_t type, Handle* out);
bool findDb4CatalogProperties(Db4Database* db, Handle* out);
bool findDb4StringLists(Db4Database* db, Handle* out);
bool findDb4Users(Db4Database* db, Handle* out);

// The category table, one handle in host order:
//   header   five u32: 0, category count, next free ID, path count, byte
//            offset of the path area
//   entries  24 bytes each, in stored order: ID, parent ID, index (u32),
//            level, flags (u16), origin or volume ID, directory ID (u32)
//   names    per category a u32 count of 16-bit units, the units, padding to 4
//   paths    per category with flag 0x10: ID, unit count (u32), units, padding
inline constexpr uint32_t kDb4CategoryExpanded = 0x1;
inline constexpr uint32_t kDb4CategoryHasChildren = 0x2;
inline constexpr uint32_t kDb4CategoryRelated = 0x4;
inline constexpr uint32_t kDb4CategoryFolder = 0x8;
inline constexpr uint32_t kDb4CategoryHasPath = 0x10;
inline constexpr size_t kDb4MaxCategoryName = 255;

struct Db4CategoryEntry {
  uint32_t id;
  uint32_t parent;
  uint32_t index;
  uint16_t level;
  uint16_t flags;
  uint32_t value1;  // origin (flag 4) or volume ID (flag 8)
  uint32_t value2;  // directory ID (flag 8)
};
static_assert(sizeof(Db4CategoryEntry) == 24);

bool readDb4CategoryTree(Db4Database* db, Handle* table);
// Builds the table from a type-4 pack (host order).
bool buildDb4CategoryTable(const CPack& tree, Handle* table);
uint32_t db4CategoryCount(Handle table);
// The entries of a table; null for a table too short for its count.
Db4CategoryEntry* db4CategoryEntries(Handle table);

// Called for each category in depth-first order: the entry (index = visit
// number, level = depth from 1), whether all its ancestors are expanded, its
// name, the context. False stops the walk.
using Db4CategoryVisitor = bool (*)(const Db4CategoryEntry& entry, bool ancestorsExpanded, const std::u16string& name,
                                    void* context);
// False when the callback stopped it, and for a tree whose parents form a
// cycle (a category among its own ancestors), which is never walked into.
bool walkDb4Categories(Handle table, Db4CategoryVisitor visit, void* context);

// The path of a category that has one (flag 0x10), cut to `bufferSize` units.
bool findDb4CategoryPath(Handle table, uint32_t id, size_t bufferSize, std::u16string* text);
