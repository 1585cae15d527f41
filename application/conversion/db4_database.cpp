/*
 * Opens a version-4 catalog, steps through the records of its two streams and turns the category
 * pack into one flat table that can be walked as a tree. openDb4Database must succeed first, since
 * it sets the byte order, page tables and stream headers that later reads rely on. Stream access
 * runs through readDb4Stream, which keeps one block buffer for both streams, so even reading
 * changes the Db4Database. nextDb4Record, readDb4RecordData and findDb4Record build on it in that
 * order. Once readDb4CategoryTree has made the table, the remaining functions need only its handle
 * and not the database.
 */
#include "application/conversion/db4_database.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/orvik/error_state.h"
#include "platform/orvik/upk.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/qcore_module.h"

namespace {

// Values are put together byte by byte, so the result depends only on `big` and not on the host's
// byte order or on alignment.
uint16_t get16(const uint8_t* p, bool big) { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
uint32_t get32(const uint8_t* p, bool big) {
  return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// `line` is the caller's __LINE__, which tells apart the checks that report the same text.
void reportOpenError(long text, long line) {
  uerNoModuleErr_func(text, "Strings", nullptr, 0, 0, CXString::getProductName().getUTF8().c_str(), "db4", line);
}

// The caller owns the returned stream; closeDb4Database releases it. The component factory is used
// when there is one, otherwise the stream is made directly.
IDataStream* openFileStream(const std::string& path) {
  IDataStream* stream = nullptr;
  if (CQuorvel::g_pIComFac) {
    if (FAILED(CQuorvel::g_pIComFac->newFileStream(path.c_str(), 0, &stream))) return nullptr;
    return stream;
  }
  return dstNewFileStream(path, 0);
}

// A read that succeeds but delivers fewer bytes counts as a failure, so callers never work on a
// half-filled buffer.
bool readExact(IDataStream* s, void* out, uint64_t size) {
  ULONGLONG done = 0;
  return SUCCEEDED(s->read(out, size, &done)) && done == size;
}

const std::vector<uint16_t>& pagesOf(const Db4Database& db, Db4StreamId stream) {
  return stream == kDb4DataStream ? db.dataPages : db.recordPages;
}
const Db4StreamHeader& headerOf(const Db4Database& db, Db4StreamId stream) {
  return stream == kDb4DataStream ? db.dataHeader : db.recordHeader;
}

// Works before the stream's own header is known, because readDb4Stream checks against the page
// table and not against usedLength. `blocksUsed` carries over from one stream to the next.
bool readStreamHeader(Db4Database* db, Db4StreamId stream, Db4StreamHeader* out, std::vector<bool>* blocksUsed) {
  uint8_t raw[kDb4StreamHeaderSize];
  if (!readDb4Stream(db, stream, 0, sizeof raw, raw)) return false;
  *out = {get32(raw, db->swap), get32(raw + 4, db->swap), get32(raw + 8, db->swap), get32(raw + 12, db->swap),
          get32(raw + 16, db->swap)};
  // Records lie below the used length, inside the stream's pages.
  const std::vector<uint16_t>& pages = pagesOf(*db, stream);
  // This bound is what makes pages[k] below valid, and it lets later code compare offsets with
  // usedLength alone.
  if (out->usedLength < kDb4StreamHeaderSize || out->usedLength > uint64_t(pages.size()) * kDb4BlockSize) return false;
  // The pages in use are blocks of the file, each a block of its own: what
  // the streams hold is never more than the file does.
  const uint64_t blocks = db->fileSize / kDb4BlockSize;
  // Rounds up to whole pages: a used length of 32768 checks one page, 32769 checks two. The 64-bit
  // sum keeps a length near 4 GB from wrapping. Page table entries beyond the used length are not
  // checked here.
  for (uint64_t k = 0; k < (uint64_t(out->usedLength) + kDb4BlockSize - 1) / kDb4BlockSize; ++k) {
    const uint16_t block = pages[k];
    if (block >= blocks || (*blocksUsed)[block]) return false;
    (*blocksUsed)[block] = true;
  }
  return true;
}

}  // namespace

// The database is reset without releasing a stream it may hold, so one that is still open must be
// closed before it is passed in again. After a failure it is back in its empty state and needs no
// close.
bool openDb4Database(const std::string& path, Db4Database* db) {
  if (!db) return false;
  *db = Db4Database();
  IDataStream* stream = openFileStream(path);
  if (!stream) return false;
  db->stream = stream;
  // Exits after this point go through here, because the stream now belongs to `db` and must be
  // released.
  auto failed = [db] {
    closeDb4Database(db);
    return false;
  };
  ULONGLONG size = 0;
  if (FAILED(stream->getSize(&size))) return failed();
  db->fileSize = size;
  uint8_t header[kDb4HeaderSize];
  ULONGLONG done = 0;
  // The result of the read is ignored on purpose of the count: `done` decides. Fewer than 4 bytes
  // cannot hold the magic and are reported as no catalog.
  if (FAILED(stream->setPos(0)) || (stream->read(header, sizeof header, &done), done < 4)) {
    reportOpenError(kStrDb4NotACatalog, __LINE__);
    return failed();
  }
  // The byte order must be settled before the first get16, as it governs the version, the section
  // lengths and the page tables.
  if (std::memcmp(header, ".ccf", 4) == 0) {
    db->swap = true;
  } else if (std::memcmp(header, "fcc.", 4) != 0) {
    reportOpenError(kStrDb4NotACatalog, __LINE__);
    return failed();
  }
  // With a valid magic but an incomplete header the file is taken as damaged, which fails without
  // a report.
  if (done < sizeof header) return failed();
  const uint16_t version = get16(header + 4, db->swap);
  if (version != kDb4Version) {
    // Version 11 reports the newer format, version 9 reports no catalog.
    reportOpenError(version > kDb4Version ? kStrDb4TooNew : kStrDb4NotACatalog, __LINE__);
    return failed();
  }
  uint16_t sections[5];
  // Lengths count 16-bit words, so for the page tables they are also the number of pages. Section
  // 1 is at header offset 26, section 4 at 32.
  for (int i = 0; i < 5; ++i) sections[i] = get16(header + 24 + 2 * i, db->swap);
  db->block.assign(kDb4BlockSize, 0);
  db->recordPages.resize(sections[1]);
  db->dataPages.resize(sections[4]);
  // The sections follow the header; 0, 2 and 3 are skipped.
  uint64_t position = kDb4HeaderSize;
  for (int i = 0; i < 5; ++i) {
    const uint64_t bytes = uint64_t(sections[i]) * 2;
    // Checked for the skipped sections too, since their lengths decide where the page tables lie.
    if (position + bytes > db->fileSize) return failed();
    if (i == 1 || i == 4) {
      std::vector<uint8_t> raw(bytes);
      if (FAILED(stream->setPos(position)) || !readExact(stream, raw.data(), bytes)) return failed();
      std::vector<uint16_t>& pages = i == 1 ? db->recordPages : db->dataPages;
      for (size_t k = 0; k < pages.size(); ++k) pages[k] = get16(raw.data() + 2 * k, db->swap);
    }
    position += bytes;
  }
  // Block numbers have 16 bits, so 0x10000 flags cover any value. Both calls share the one vector;
  // with separate ones a block could serve both streams unnoticed.
  std::vector<bool> blocksUsed(0x10000, false);
  if (!readStreamHeader(db, kDb4RecordStream, &db->recordHeader, &blocksUsed) ||
      !readStreamHeader(db, kDb4DataStream, &db->dataHeader, &blocksUsed))
    return failed();
  return true;
}

void closeDb4Database(Db4Database* db) {
  if (!db) return;
  if (db->stream) db->stream->Release();
  *db = Db4Database();
}

// The range check covers the stream's pages, not its used length; callers that need the tighter
// limit check it themselves. A length of 0 succeeds without touching the destination.
bool readDb4Stream(Db4Database* db, Db4StreamId stream, uint32_t offset, uint32_t length, void* destination) {
  if (!db || !db->stream || (length && !destination)) return false;
  const std::vector<uint16_t>& pages = pagesOf(*db, stream);
  if (uint64_t(offset) + length > uint64_t(pages.size()) * kDb4BlockSize) return false;
  auto* out = static_cast<uint8_t*>(destination);
  uint64_t page = offset / kDb4BlockSize;
  uint32_t inPage = offset % kDb4BlockSize;
  // One round per page touched. Offset 32760 with length 20 copies 8 bytes from the end of page 0,
  // then 12 from the start of page 1.
  while (length > 0) {
    const uint32_t blockNumber = pages[page];
    // The buffer is keyed by block number, not page number, because page k of the two streams
    // names different blocks.
    if (!db->blockLoaded || db->blockNumber != blockNumber) {
      const uint64_t at = uint64_t(blockNumber) * kDb4BlockSize;
      // Cleared before the read, so that a failed one does not leave a partly overwritten buffer
      // marked as holding the old block.
      db->blockLoaded = false;
      if (at + kDb4BlockSize > db->fileSize || FAILED(db->stream->setPos(at)) ||
          !readExact(db->stream, db->block.data(), kDb4BlockSize))
        return false;
      db->blockNumber = blockNumber;
      db->blockLoaded = true;
    }
    const uint32_t n = std::min(length, kDb4BlockSize - inPage);
    std::memcpy(out, db->block.data() + inPage, n);
    out += n;
    length -= n;
    inPage = 0;
    ++page;
  }
  return true;
}

// The header is both cursor and result: a record at offset 20 with 100 data bytes continues the
// search at 140. It is cleared before the search, so offset 0 comes back on failure as well as at
// the end, and only the return value tells them apart.
bool nextDb4Record(Db4Database* db, Db4StreamId stream, Db4RecordHeader* header) {
  if (!db || !header) return false;
  const uint32_t used = headerOf(*db, stream).usedLength;
  uint64_t position =
      header->offset == 0 ? kDb4StreamHeaderSize : uint64_t(header->offset) + kDb4RecordHeaderSize + header->length;
  *header = Db4RecordHeader();
  if (position >= used) return true;
  // Fewer than 20 bytes before the used length cannot hold a header, so the search ends there as a
  // normal end.
  for (; position + kDb4RecordHeaderSize <= used; ++position) {
    uint8_t raw[kDb4RecordHeaderSize];
    if (!readDb4Stream(db, stream, static_cast<uint32_t>(position), sizeof raw, raw)) return false;
    // Offsets start at 20, so a zero-filled gap never matches.
    if (get32(raw, db->swap) != position) continue;
    Db4RecordHeader h{get32(raw, db->swap), get32(raw + 4, db->swap), get32(raw + 8, db->swap),
                      get32(raw + 12, db->swap), get32(raw + 16, db->swap)};
    // A record's data lie below the used length: a record claiming more is
    // damage, not a gap.
    if (uint64_t(h.length) > used - position - kDb4RecordHeaderSize) return false;
    *header = h;
    return true;
  }
  return true;
}

// The handle stays the caller's on success and on failure, but its old contents are lost once it
// has been resized.
bool readDb4RecordData(Db4Database* db, Db4StreamId stream, const Db4RecordHeader& header, Handle handle) {
  if (!db || !handle || header.offset == 0) return false;
  const uint32_t used = headerOf(*db, stream).usedLength;
  // Checked again here because the header comes from the caller and need not be fresh from
  // nextDb4Record. The 64-bit sum cannot wrap.
  if (uint64_t(header.offset) + kDb4RecordHeaderSize + header.length > used) return false;
  if (!ommResizeHdl(handle, header.length)) return false;
  if (!readDb4Stream(db, stream, header.offset + kDb4RecordHeaderSize, header.length, *handle)) return false;
  uint32_t sum = 0;
  // Summed before the swap, as the checksum covers the bytes as they stand in the file. The sum
  // wraps at 32 bits; bytes 1, 2 and 255 give 258.
  for (uint32_t i = 0; i < header.length; ++i) sum += (*handle)[i];
  if (sum != header.checksum) return false;
  if (db->swap) return upkSwap(handle, 1) != 0;
  return upkIsPack(handle) != 0;
}

// False means either that no live record of the type exists or that reading failed; *out is then
// null. On success the caller owns the handle and must dispose of it.
bool findDb4Record(Db4Database* db, uint32_t type, Handle* out) {
  if (!db || !out) return false;
  *out = nullptr;
  Db4RecordHeader h;
  for (;;) {
    if (!nextDb4Record(db, kDb4DataStream, &h) || h.offset == 0) return false;
    if (h.type != type || (h.flags & kDb4RecordDeleted)) continue;
    Handle data = ommNewHdl(0);
    if (!data) return false;
    // Damaged data end the search; a later record of the same type is not tried in its place.
    if (!readDb4RecordData(db, kDb4DataStream, h, data)) {
      ommDisposeHdl(data);
      return false;
    }
    *out = data;
    return true;
  }
}

bool findDb4CatalogProperties(Db4Database* db, Handle* out) { return findDb4Record(db, kDb4CatalogProperties, out); }
bool findDb4StringLists(Db4Database* db, Handle* out) { return findDb4Record(db, kDb4StringLists, out); }
bool findDb4Users(Db4Database* db, Handle* out) { return findDb4Record(db, kDb4Users, out); }

// ---- the category table ----

namespace {

constexpr size_t kTableHeader = 20;

// T must match the pack type the caller names, since only divisibility by its size is checked
// here. An absent item fails, while a present but empty one gives an empty vector.
template <class T>
bool arrayOf(const CPack& tree, DWORD key, DWORD type, std::vector<T>* out) {
  const PackItem* item = tree.find(key);
  if (!item || item->type != type || item->data.size() % sizeof(T)) return false;
  out->resize(item->data.size() / sizeof(T));
  if (!out->empty()) std::memcpy(out->data(), item->data.data(), item->data.size());
  return true;
}

// Items hold raw 16-bit units without a count, so the data size gives the length and an odd size
// is refused.
bool textsOf(const CPack& tree, DWORD key, std::vector<std::u16string>* out) {
  const CPack* list = tree.getPack(key);
  if (!list || !list->isList()) return false;
  out->clear();
  out->reserve(list->count());
  for (const PackItem& item : list->items()) {
    if (item.pack || item.data.size() % 2) return false;
    std::u16string s(item.data.size() / 2, u'\0');
    if (!s.empty()) std::memcpy(s.data(), item.data.data(), item.data.size());
    out->push_back(std::move(s));
  }
  return true;
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
// The count is of units, without the padding: 3 units take 4 bytes of count, 6 of text and 2 of
// zeros. takeUnits must round in the same way, or it would lose its place after the first padded
// text.
void putUnits(std::vector<uint8_t>& b, const std::u16string& s) {
  put32(b, static_cast<uint32_t>(s.size()));
  const size_t at = b.size();
  b.resize(at + (s.size() * 2 + 3) / 4 * 4, 0);
  if (!s.empty()) std::memcpy(b.data() + at, s.data(), s.size() * 2);
}

uint32_t tableWord(Handle table, size_t index) {
  uint32_t v = 0;
  std::memcpy(&v, *table + index * 4, 4);
  return v;
}

// Reads the counted text at `at`, moving past it; false beyond `end`.
bool takeUnits(Handle table, size_t end, size_t* at, std::u16string* out) {
  if (*at + 4 > end) return false;
  uint32_t n = 0;
  std::memcpy(&n, *table + *at, 4);
  const size_t bytes = (size_t(n) * 2 + 3) / 4 * 4;
  // Subtracting from `end` is sound because the check above guarantees at least 4 bytes from `at`.
  if (bytes > end - *at - 4) return false;
  if (out) {
    out->assign(n, u'\0');
    if (n) std::memcpy(out->data(), *table + *at + 4, size_t(n) * 2);
  }
  *at += 4 + bytes;
  return true;
}

}  // namespace

// Gathers the pack's parallel arrays into entries. All the keys must be present, even those whose
// lists are empty. The caller owns the new handle; it stays null on failure.
bool buildDb4CategoryTable(const CPack& tree, Handle* table) {
  if (!table) return false;
  *table = nullptr;
  int32_t nextId = 0;
  std::vector<uint32_t> ids, parents, indexes, origins, volumes, directories;
  std::vector<uint16_t> flags, levels;
  std::vector<std::u16string> names, paths;
  if (!tree.getInt32(fourCC("NXID"), nextId) || !arrayOf(tree, fourCC("ID# "), kPackTypeLong, &ids) ||
      !textsOf(tree, fourCC("NAM#"), &names) || !arrayOf(tree, fourCC("FLG#"), kPackTypeShort, &flags) ||
      !arrayOf(tree, fourCC("IDX#"), kPackTypeLong, &indexes) ||
      !arrayOf(tree, fourCC("LVL#"), kPackTypeShort, &levels) ||
      !arrayOf(tree, fourCC("PAR#"), kPackTypeLong, &parents) ||
      !arrayOf(tree, fourCC("ORG#"), kPackTypeLong, &origins) ||
      !arrayOf(tree, fourCC("VOL#"), kPackTypeLong, &volumes) ||
      !arrayOf(tree, fourCC("DIR#"), kPackTypeLong, &directories) || !textsOf(tree, fourCC("PTH#"), &paths))
    return false;
  const size_t count = names.size();
  // `origins` and `paths` are left out because they hold values just for categories with the
  // matching flag. Whether they suffice is tested as they are used up.
  if (ids.size() != count || parents.size() != count || flags.size() != count || indexes.size() != count ||
      levels.size() != count || volumes.size() != directories.size())
    return false;

  std::vector<uint8_t> bytes(kTableHeader + count * sizeof(Db4CategoryEntry));
  size_t nextOrigin = 0, nextFolder = 0, nextPath = 0;
  // The sparse lists are consumed in category order. With flags 4, 8, 4 the entries take
  // origins[0], then volumes[0] with directories[0], then origins[1].
  for (size_t i = 0; i < count; ++i) {
    Db4CategoryEntry e{ids[i], parents[i], indexes[i], levels[i], flags[i], 0, 0};
    if (e.flags & kDb4CategoryRelated) {
      if (nextOrigin >= origins.size()) return false;
      e.value1 = origins[nextOrigin++];
    }
    if (e.flags & kDb4CategoryFolder) {
      if (nextFolder >= volumes.size()) return false;
      e.value1 = volumes[nextFolder];
      e.value2 = directories[nextFolder++];
    }
    std::memcpy(bytes.data() + kTableHeader + i * sizeof e, &e, sizeof e);
  }
  // Names are cut to 255 units here, so the count stored in the table is that of the cut name.
  for (const std::u16string& name : names) putUnits(bytes, name.substr(0, kDb4MaxCategoryName));
  const size_t pathArea = bytes.size();
  uint32_t pathCount = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!(flags[i] & kDb4CategoryHasPath)) continue;
    if (nextPath >= paths.size()) return false;
    put32(bytes, ids[i]);
    putUnits(bytes, paths[nextPath++]);
    ++pathCount;
  }
  // Written last into the space reserved at the start, since the path count and the offset of the
  // path area are known only now.
  const uint32_t head[5] = {0, static_cast<uint32_t>(count), static_cast<uint32_t>(nextId), pathCount,
                            static_cast<uint32_t>(pathArea)};
  std::memcpy(bytes.data(), head, sizeof head);
  *table = ummNewHdlFromPtr(bytes.data(), bytes.size());
  return *table != nullptr;
}

// The table is a copy, so the record's handle is disposed of whether or not the build worked.
bool readDb4CategoryTree(Db4Database* db, Handle* table) {
  if (!table) return false;
  *table = nullptr;
  Handle data = nullptr;
  if (!findDb4Record(db, kDb4CategoryTree, &data)) return false;
  CPack tree;
  const bool ok = upkLoad(data, tree) && buildDb4CategoryTable(tree, table);
  ommDisposeHdl(data);
  return ok;
}

uint32_t db4CategoryCount(Handle table) {
  return table && ommGetHdlSize(table) >= kTableHeader ? tableWord(table, 1) : 0;
}

// The pointer goes into the handle's own memory: it must not be used after the table is resized or
// disposed of. A count of 2 needs 48 bytes behind the header.
Db4CategoryEntry* db4CategoryEntries(Handle table) {
  if (!table || ommGetHdlSize(table) < kTableHeader) return nullptr;
  if (uint64_t(tableWord(table, 1)) * sizeof(Db4CategoryEntry) > ommGetHdlSize(table) - kTableHeader) return nullptr;
  return reinterpret_cast<Db4CategoryEntry*>(*table + kTableHeader);
}

// Visits what can be reached from parent ID 0 through categories with the children flag; other
// entries keep their stored index and level. The walk uses its own stack instead of recursion, so
// deep trees do not use up the call stack.
bool walkDb4Categories(Handle table, Db4CategoryVisitor visit, void* context) {
  Db4CategoryEntry* entries = db4CategoryEntries(table);
  if (!entries || !visit) return false;
  const uint32_t count = tableWord(table, 1);
  const size_t pathArea = tableWord(table, 4);
  if (pathArea > ommGetHdlSize(table)) return false;
  // The names, in category order.
  std::vector<std::u16string> names(count);
  size_t at = kTableHeader + size_t(count) * sizeof(Db4CategoryEntry);
  // The path area bounds the names, so a damaged count cannot make a name run into the paths.
  for (uint32_t i = 0; i < count; ++i)
    if (!takeUnits(table, pathArea, &at, &names[i])) return false;
  // Children by parent ID, in stored order.
  std::unordered_map<uint32_t, std::vector<uint32_t>> children;
  for (uint32_t i = 0; i < count; ++i) children[entries[i].parent].push_back(i);

  // One level of the walk: a list of siblings and the position of the next one to visit. The lists
  // belong to `children`, which is not changed once the walk has begun.
  struct Level {
    const std::vector<uint32_t>* siblings;
    size_t next;
    bool expanded;  // all ancestors of these siblings are expanded
  };
  std::vector<Level> stack;
  std::vector<uint32_t> path;  // the IDs of the ancestors of the current level (0 = top)
  std::unordered_multiset<uint32_t> onPath;
  static const std::vector<uint32_t> none;
  auto childrenOf = [&](uint32_t id) -> const std::vector<uint32_t>* {
    auto it = children.find(id);
    return it == children.end() ? &none : &it->second;
  };
  stack.push_back({childrenOf(0), 0, true});
  path.push_back(0);
  onPath.insert(0);
  uint32_t visited = 0;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.siblings->size()) {
      stack.pop_back();
      // `path` and `onPath` shrink together with `stack`; the three must stay in step for the
      // cycle check to hold.
      onPath.erase(onPath.find(path.back()));
      path.pop_back();
      continue;
    }
    const uint32_t i = (*level.siblings)[level.next++];
    Db4CategoryEntry& e = entries[i];
    // Reaching the limit ends the walk as a success, with the remaining categories not visited.
    if (visited >= kDb4MaxWalk) return true;
    // Index and level are written into the table itself, so they stay there after the walk. The
    // stack holds one level for top categories, which gives them level 1.
    e.index = visited++;
    e.level = static_cast<uint16_t>(stack.size());
    const bool expanded = level.expanded;
    if (!visit(e, expanded, names[i], context)) return false;
    if (!(e.flags & kDb4CategoryHasChildren)) continue;
    // A category that is its own ancestor would be walked into forever.
    if (onPath.count(e.id)) return false;
    // For A expanded, B below it collapsed and C below B, the callback gets true for A and B but
    // false for C. `level` must not be used after this push, which may move the stack's elements.
    stack.push_back({childrenOf(e.id), 0, expanded && (e.flags & kDb4CategoryExpanded)});
    path.push_back(e.id);
    onPath.insert(e.id);
  }
  return true;
}

// With duplicate IDs the first entry's flag decides, and the first stored path is returned. The
// text is left unchanged on failure.
bool findDb4CategoryPath(Handle table, uint32_t id, size_t bufferSize, std::u16string* text) {
  Db4CategoryEntry* entries = db4CategoryEntries(table);
  if (!entries || !text) return false;
  const uint32_t count = tableWord(table, 1);
  const Db4CategoryEntry* entry = nullptr;
  for (uint32_t i = 0; i < count && !entry; ++i)
    if (entries[i].id == id) entry = &entries[i];
  if (!entry || !(entry->flags & kDb4CategoryHasPath)) return false;
  const size_t end = ommGetHdlSize(table);
  // Paths differ in length and have no index, so they are read one after another from the start of
  // the area. An offset beyond the table fails at the first check in the loop.
  size_t at = tableWord(table, 4);
  for (uint32_t k = 0, paths = tableWord(table, 3); k < paths; ++k) {
    if (at + 4 > end) return false;
    uint32_t pathId = 0;
    std::memcpy(&pathId, *table + at, 4);
    at += 4;
    std::u16string path;
    if (!takeUnits(table, end, &at, &path)) return false;
    if (pathId == id) {
      *text = path.substr(0, bufferSize);
      return true;
    }
  }
  return false;
}
