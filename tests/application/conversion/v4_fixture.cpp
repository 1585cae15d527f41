/*
 * Builds version-4 catalogs as byte vectors, so that tests can damage single bytes and know where
 * they lie. The pack builders turn plain values into records, sample() gathers them into a
 * Catalog, and write() lays that out as a header block with two page tables, followed by the
 * 32768-byte pages of two streams. Each stream is made whole in memory and then cut into pages.
 * The Layout that write() can fill in leads from an offset within a stream to the byte in the
 * file. One byte order holds for the whole file, packs included.
 */
#include "tests/application/conversion/v4_fixture.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "application/conversion/version4_record.h"
#include "platform/orvik/media_ref.h"
#include "platform/orvik/upk.h"

namespace v4fixture {

namespace {

// Must equal the reader's kDb4BlockSize, which the tests mix with offsets computed here.
constexpr uint32_t kBlock = 32768;

// Appends to a vector it does not own and that must outlive it. The order applies to the halves of
// a 32-bit value as well as to the bytes within each half.
struct Writer {
  bool big;
  std::vector<uint8_t>& out;
  void u16(uint16_t v) {
    if (big) {
      out.push_back(uint8_t(v >> 8));
      out.push_back(uint8_t(v));
    } else {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    }
  }
  void u32(uint32_t v) {
    if (big) {
      u16(uint16_t(v >> 16));
      u16(uint16_t(v));
    } else {
      u16(uint16_t(v));
      u16(uint16_t(v >> 16));
    }
  }
  void bytes(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
};

// One stream's bytes: its header, then the records.
std::vector<uint8_t> streamBytes(const std::vector<Record>& records, bool big, std::vector<uint32_t>* offsets) {
  std::vector<uint8_t> s;
  Writer w{big, s};
  // Room for the header, which is filled in at the end because it states the final length. Offsets
  // count from here, so a first record without garbage starts at 20.
  s.resize(20);
  for (const Record& r : records) {
    // Garbage never reads as a header: no 32-bit value of 0xEE bytes is an offset here.
    s.insert(s.end(), r.garbageBefore, 0xEE);
    const std::vector<uint8_t> data = r.pack.flatten(big ? kPackOrderExchange : kPackOrderLittle);
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    // Taken after the garbage and written as the record's first word, so a header names its own
    // position. That is what lets a walk tell it from garbage.
    const uint32_t offset = static_cast<uint32_t>(s.size());
    offsets->push_back(offset);
    w.u32(offset);
    w.u32(r.flags);
    w.u32(sum);
    w.u32(r.type);
    w.u32(static_cast<uint32_t>(data.size()));
    w.bytes(data);
  }
  std::vector<uint8_t> head;
  Writer h{big, head};
  h.u32(static_cast<uint32_t>(s.size()));
  h.u32(0);
  h.u32(static_cast<uint32_t>(records.size()));
  h.u32(0);
  h.u32(0);
  std::memcpy(s.data(), head.data(), 20);
  return s;
}

}  // namespace

// With two record pages and two data pages, dataPages is {3, 4}. Data offset 40000 is page 1, byte
// 7232, so the file offset is 4 * 32768 + 7232 = 138304. An offset beyond the last page makes at()
// throw.
size_t Layout::fileOffset(bool dataStream, uint32_t streamOffset) const {
  const std::vector<uint16_t>& pages = dataStream ? dataPages : recordPages;
  return size_t(pages.at(streamOffset / kBlock)) * kBlock + streamOffset % kBlock;
}

std::vector<uint8_t> write(const Catalog& c, Layout* layoutOut) {
  Layout layout;
  const std::vector<uint8_t> data = streamBytes(c.data, c.bigEndian, &layout.dataOffsets);
  const std::vector<uint8_t> recs = streamBytes(c.records, c.bigEndian, &layout.recordOffsets);
  // Rounds up: 32768 bytes need one page, 32769 need two. Counts and page numbers are stored in 16
  // bits, which limits how large a fixture can grow.
  const uint16_t dataPages = static_cast<uint16_t>((data.size() + kBlock - 1) / kBlock);
  const uint16_t recordPages = static_cast<uint16_t>((recs.size() + kBlock - 1) / kBlock);
  // Block 0 holds the header and sections. The record stream's pages come
  // first, in reverse order; the data stream's follow, in order.
  for (uint16_t i = 0; i < recordPages; ++i) layout.recordPages.push_back(uint16_t(recordPages - i));
  for (uint16_t i = 0; i < dataPages; ++i) layout.dataPages.push_back(uint16_t(recordPages + 1 + i));

  const char* magic = c.bigEndian ? ".ccf" : "fcc.";
  std::vector<uint8_t> file(magic, magic + 4);
  Writer w{c.bigEndian, file};
  w.u16(c.version);
  w.u16(0x1234);
  w.u32(0);
  w.u32(kBlock);
  w.u32(0);
  file.push_back('Q');
  file.push_back('4');
  w.u16(0);
  // Lengths in 16-bit entries, not bytes. Sections 1 and 4 are the page tables and the other three
  // are filler, so a reader has to add up lengths to find a table. With one record page the first
  // table is at 92 + 6 = 98 and the second at 98 + 2 + 6 = 106.
  const uint16_t sections[5] = {3, recordPages, 2, 1, dataPages};
  for (uint16_t s : sections) w.u16(s);
  for (int i = 0; i < 28; ++i) w.u16(uint16_t(0x5A5A + i));
  file.push_back('E');
  file.push_back('N');
  if (file.size() != 92) throw std::logic_error("header size");
  for (int i = 0; i < 3; ++i) w.u16(0xABCD);  // section 0
  layout.recordPageTable = file.size();
  for (uint16_t p : layout.recordPages) w.u16(p);
  for (int i = 0; i < 2 + 1; ++i) w.u16(0xDCBA);  // sections 2 and 3
  layout.dataPageTable = file.size();
  for (uint16_t p : layout.dataPages) w.u16(p);
  // Pads block 0 and makes room for the pages, which are copied in from block 1 on, so the header
  // and all sections must fit in 32768 bytes.
  file.resize(size_t(1 + recordPages + dataPages) * kBlock, 0);
  // Copied page by page, as the record pages run backwards in the file. The min keeps the last
  // copy inside the stream; the rest of that block stays zero.
  for (uint32_t o = 0; o < recs.size(); o += kBlock)
    std::memcpy(file.data() + layout.fileOffset(false, o), recs.data() + o, std::min<size_t>(kBlock, recs.size() - o));
  for (uint32_t o = 0; o < data.size(); o += kBlock)
    std::memcpy(file.data() + layout.fileOffset(true, o), data.data() + o, std::min<size_t>(kBlock, data.size() - o));
  if (layoutOut) *layoutOut = layout;
  return file;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

CPack properties(const std::string& writePassword, bool withFolder) {
  CPack p = CPack::record();
  p.putBool(fourCC("DBFL"), true);
  p.putBool(fourCC("RECV"), true);
  // An empty password leaves the key out instead of storing an empty string.
  if (!writePassword.empty()) p.putIsoString(fourCC("WRPW"), writePassword);
  p.putBool(fourCC("DSHA"), false);
  p.putBool(fourCC("UPON"), true);
  p.putInt32(fourCC("THSZ"), 128);
  p.putBool(fourCC("UKWN"), true);
  const int32_t use = 0;
  p.put(fourCC("COUS"), kPackTypeLong, &use, 4);
  if (withFolder) {
    CPack folder = CPack::record();
    folder.putIsoString(fourCC("Path"), "D:\\Shoots\\Harbour");
    p.putPack(fourCC("COFO"), folder);
  }
  return p;
}

CPack stringLists(const std::vector<std::pair<int32_t, std::string>>& entries) {
  CPack list = CPack::list();
  for (const auto& [index, text] : entries) {
    CPack e = CPack::record();
    e.putInt32(fourCC("STIX"), index);
    e.putIsoString(fourCC("STAT"), text);
    list.appendPack(e);
  }
  return list;
}

CPack users(const std::vector<std::pair<std::string, int32_t>>& all) {
  CPack list = CPack::list();
  for (const auto& [name, bits] : all) {
    CPack u = CPack::record();
    u.putIsoString(fourCC("PUsr"), name);
    u.putInt32(fourCC("PPrm"), bits);
    list.appendPack(u);
  }
  return list;
}

// Works with parallel arrays: IDs, names, flags, indexes, levels and parents get one entry per
// category, while origins, volumes, directories and paths get one only where flag 4, 8 or 0x10
// asks for it. The eight categories of sample() give one entry in each of those four. A reader
// must therefore advance through them by the flags, not by the category's index.
CPack categoryTree(const std::vector<Category>& cats, uint32_t nextId) {
  CPack t = CPack::record();
  std::vector<int32_t> ids, parents, indexes, origins, volumes, dirs;
  std::vector<int16_t> flags, levels;
  CPack names = CPack::list(), paths = CPack::list();
  for (size_t i = 0; i < cats.size(); ++i) {
    const Category& c = cats[i];
    ids.push_back(int32_t(c.id));
    parents.push_back(int32_t(c.parent));
    indexes.push_back(int32_t(i));
    // Zero even for nested categories, so the parents alone describe the tree.
    levels.push_back(0);
    flags.push_back(int16_t(c.flags));
    names.putUString(0, c.name);
    if (c.flags & 4) origins.push_back(int32_t(c.origin));
    if (c.flags & 8) {
      volumes.push_back(int32_t(c.volume));
      dirs.push_back(int32_t(c.directory));
    }
    if (c.flags & 0x10) paths.putUString(0, c.path);
  }
  t.putInt32(fourCC("NXID"), int32_t(nextId));
  t.putInt32Array(fourCC("ID# "), ids);
  t.putPack(fourCC("NAM#"), names);
  t.put(fourCC("FLG#"), kPackTypeShort, flags.data(), flags.size() * 2);
  t.putInt32Array(fourCC("IDX#"), indexes);
  t.put(fourCC("LVL#"), kPackTypeShort, levels.data(), levels.size() * 2);
  t.putInt32Array(fourCC("PAR#"), parents);
  t.putInt32Array(fourCC("ORG#"), origins);
  t.putInt32Array(fourCC("VOL#"), volumes);
  t.putInt32Array(fourCC("DIR#"), dirs);
  t.putPack(fourCC("PTH#"), paths);
  return t;
}

CPack asset(const Asset& a) {
  CPack r = CPack::record();
  r.putInt8(fourCC("!chg"), 1);
  r.putInt8(fourCC("!del"), 0);
  r.putUString(fourCC("Desc"), a.description);
  r.putInt32(fourCC("DtSz"), 123456);
  r.putUString(fourCC("FFmt"), u"JPEG File Interchange");
  r.putInt32(fourCC("FTyp"), int32_t(fourCC("JPEG")));
  r.putInt32(fourCC("FlCd"), int32_t(a.created));
  r.putInt32(fourCC("FlCr"), int32_t(fourCC("8BIM")));
  r.putInt32(fourCC("FlMd"), int32_t(a.created + 3600));
  r.putInt32(fourCC("HRes"), -1);
  r.putInt32(fourCC("Heig"), -1);
  r.putInt8(fourCC("ImKd"), 7);
  r.putUString(fourCC("ImNm"), a.name);
  r.putInt32(fourCC("RcCd"), 1000000000);
  r.putInt32(fourCC("RcMd"), 1000000600);
  r.putInt32(fourCC("RsSz"), 77);
  r.putUString(fourCC("Sftw"), u"Scanner Suite 3");
  r.putInt16(fourCC("Stat"), 1);
  if (a.thumbnail) {
    CPack thumb = CPack::record();
    thumb.putInt32(fourCC("TWid"), 2);
    thumb.putInt32(fourCC("THei"), 1);
    thumb.putInt32(fourCC("TBpp"), 24);
    thumb.putInt32(fourCC("TCol"), 2);
    thumb.putInt32(fourCC("TCom"), 0);
    // 2 by 1 pixels at 24 bits make 6 bytes.
    const uint8_t px[6] = {0xFF, 0, 0, 0, 0x80, 0};
    thumb.put(fourCC("TDat"), kPackTypeBytes, px, sizeof px);
    r.putPack(fourCC("Thmb"), thumb);
  }
  const uint8_t special[3] = {1, 2, 3};
  r.put(fourCC("TySp"), kPackTypeBytes, special, sizeof special);
  r.putUString(fourCC("User"), u"anna");
  r.putInt32(fourCC("VRes"), 300 << 16);
  // Fixed point with 16 fraction bits: 4 * 65536 + 32768 stands for 4.5, as 300 << 16 above stands
  // for 300.
  r.putInt32(fourCC("Widt"), (4 << 16) | 0x8000);
  r.putInt32(fourCC("Zzzz"), 5);  // a key nobody knows
  Handle ref = umrNewMediaRef();
  long slot = 0;
  // With both flags set, the K2 slot is added first and K2 becomes the owning resolver; with k1
  // alone no owner is set here.
  if (a.k2) {
    umrSetOwningResolverKey(ref, umrKeyFromGuid(kVersion4ResolverK2));
    umrAddSlot(ref, umrKeyFromGuid(kVersion4ResolverK2), a.volume, a.folders, a.file, &slot);
  }
  if (a.k1) umrAddSlot(ref, umrKeyFromGuid(kVersion4ResolverK1), "Macintosh HD", {"Pictures"}, a.file, &slot);
  CPack mref;
  upkLoad(ref, mref);
  ommDisposeHdl(ref);
  r.putPack(fourCC("MRef"), mref);
  CPack keywords = CPack::list();
  for (int32_t k : a.keywords) keywords.append(kPackTypeLong, &k, 4);
  r.putPack(fourCC("Keyw"), keywords);
  return r;
}

Catalog sample(bool bigEndian) {
  Catalog c;
  c.bigEndian = bigEndian;
  // Data stream: each record type twice, the first copy deleted.
  c.data.push_back({1, 1, properties("Old-Pass", false), 0});
  // Types 1 and 3 have a deleted record in front of the live one, so a reader that ignored the
  // flags would get Old-Pass or ghost. Tests index dataOffsets by this order.
  c.data.push_back({1, 0, properties("Harbour-Pass-7", true), 13});
  c.data.push_back({2, 0, stringLists({{2, "Approved"}, {0, "New"}, {1, "In Work"}, {5, "Caf\xE9"}}), 5});
  c.data.push_back({3, 1, users({{"ghost", 7}}), 0});
  c.data.push_back({3, 0, users({{"anna", 0x37}, {"bert", 0x08}}), 0});
  const std::u16string longName(300, u'x');
  c.data.push_back({4, 0,
                    categoryTree(
                        {
                            {1, 0, 0x3, u"Animals"},
                            {2, 1, 0x0, u"Cats"},
                            {6, 1, 0x0, longName},
                            {3, 0, 0x8, u"Drive", 0, 7, 9},
                            {4, 0, 0x10, u"Shoots", 0, 0, 0, u"/srv/shoots"},
                            {5, 0, 0x4, u"Cats again", 2},
                            {7, 0, 0x2, u"Closed"},
                            {8, 7, 0x0, u"Inside"},
                        },
                        9),
                    7});
  Asset first;
  first.name = u"Beach " + std::u16string(300, u'b');
  first.description = u"Gr\u00FC\u00DFe \u20AC \u65E5\u672C " + std::u16string(400, u'd');
  first.created = 1000000000;  // 2001-09-09 01:46:40 UTC
  // 99 matches no category of the tree above; 1, 2 and 5 do.
  first.keywords = {1, 2, 5, 99};
  c.records.push_back({0, 0, asset(first), 0});
  Asset gone = first;
  gone.name = u"Deleted";
  c.records.push_back({0, 1, asset(gone), 9});
  Asset second;
  second.name = u"Cat";
  second.description = u"A cat";
  second.created = 1100000000;
  second.keywords = {6, 8};
  second.k1 = true;
  second.k2 = false;
  second.file = "cat.tif";
  second.thumbnail = false;
  c.records.push_back({0, 0, asset(second), 3});
  return c;
}

}  // namespace v4fixture
