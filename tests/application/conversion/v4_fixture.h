#pragma once
// Writes version-4 catalog files byte by byte from the format's layout, on
// its own (it shares nothing with the reader but the framework's packs):
// the 92-byte header with its magic and section lengths, the sections, the
// two page tables, the 32768-byte blocks of both streams (their pages in an
// order of their own, so a reader has to follow the tables), the stream
// headers and the checksummed records, with garbage between records where
// asked. Either byte order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/pack.h"

namespace v4fixture {

struct Record {
  uint32_t type = 0;
  uint32_t flags = 0;  // bit 0: deleted
  CPack pack;
  size_t garbageBefore = 0;  // bytes of garbage in front of the record
};

struct Catalog {
  bool bigEndian = false;
  uint16_t version = 10;
  std::vector<Record> data;     // the data stream (types 1-4)
  std::vector<Record> records;  // the record stream (one per asset)
};

// Where things landed, for tests that damage a file.
struct Layout {
  std::vector<uint16_t> dataPages, recordPages;
  std::vector<uint32_t> dataOffsets, recordOffsets;  // stream offsets of the record headers
  size_t dataPageTable = 0;                          // file offset of the data stream's page table
  size_t recordPageTable = 0;                        // file offset of the record stream's page table
  // The file offset of a byte of a stream.
  size_t fileOffset(bool dataStream, uint32_t streamOffset) const;
};

std::vector<uint8_t> write(const Catalog& catalog, Layout* layout = nullptr);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Packs of the four data records and of asset records.
CPack properties(const std::string& writePassword, bool withFolder);
CPack stringLists(const std::vector<std::pair<int32_t, std::string>>& entries);
CPack users(const std::vector<std::pair<std::string, int32_t>>& users);

struct Category {
  uint32_t id;
  uint32_t parent;
  uint16_t flags;
  std::u16string name;
  uint32_t origin = 0;                 // flag 4
  uint32_t volume = 0, directory = 0;  // flag 8
  std::u16string path{};               // flag 0x10
};
CPack categoryTree(const std::vector<Category>& categories, uint32_t nextId);

// A record pack with every key the conversion knows (values below), its
// media reference with a K2 slot (K1 too when asked), and its categories.
struct Asset {
  std::u16string name;
  std::u16string description;
  uint32_t created = 0;  // 'FlCd'
  std::vector<int32_t> keywords;
  bool k1 = false, k2 = true;
  std::string volume = "Archive";
  std::vector<std::string> folders = {"Photos", "2001"};
  std::string file = "beach.jpg";
  bool thumbnail = true;
};
CPack asset(const Asset& a);

// The sample catalog of the tests: a deleted and a live copy of each data
// record with garbage between them; plain, expanded, related, folder and
// path categories and one with a name of 300 characters; string lists; two
// users; three records, one deleted.
Catalog sample(bool bigEndian);

}  // namespace v4fixture
