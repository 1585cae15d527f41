// Version-4 catalog files (outside input read by the conversion): opening,
// both record walks with every record's data, the four data records, and the
// category table with its walk and path lookups never read outside what the
// file holds, crash or loop.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "application/conversion/db4_database.h"
#include "platform/orvik/error_state.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool visit(const Db4CategoryEntry&, bool, const std::u16string&, void* count) {
  ++*static_cast<long*>(count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("db4_reader_fuzz");
  static const std::string path = folder.file("in.ccf");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CErrorModeScope silent(kErrModeSilent, "db4fuzz", __LINE__);
  Db4Database db;
  if (!openDb4Database(path, &db)) return 0;
  Handle record = ommNewHdl(0);
  for (Db4StreamId stream : {kDb4DataStream, kDb4RecordStream}) {
    Db4RecordHeader h;
    while (nextDb4Record(&db, stream, &h) && h.offset) readDb4RecordData(&db, stream, h, record);
  }
  ommDisposeHdl(record);
  Handle h = nullptr;
  for (bool (*find)(Db4Database*, Handle*) : {findDb4CatalogProperties, findDb4StringLists, findDb4Users})
    if (find(&db, &h)) ommDisposeHdl(h);
  if (readDb4CategoryTree(&db, &h)) {
    long visits = 0;
    walkDb4Categories(h, visit, &visits);
    const Db4CategoryEntry* entries = db4CategoryEntries(h);
    std::u16string text;
    for (uint32_t i = 0; entries && i < db4CategoryCount(h); ++i) findDb4CategoryPath(h, entries[i].id, 256, &text);
    ommDisposeHdl(h);
  }
  closeDb4Database(&db);
  return 0;
}
