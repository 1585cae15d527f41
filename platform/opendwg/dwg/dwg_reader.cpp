// The DWG reader for R13 to 2018 (AC1012 to AC1032).
//
// Up to 2000 the file header gives the section locators: header variables,
// classes and the object map, each checked by its CRC; from 2004 on these
// are sections of the page container, decompressed into memory. The object
// map gives each object's handle and offset; every object is decoded once
// into a pending record, and the tables and block entity lists are then put
// together by the handles the objects hold (control objects, block headers
// with their first and last entity and the entities' next links, or from
// 2004 on the handles of all they own). From 2007 on an object's texts lie
// in a string stream of their own, in UTF-16.
#include "platform/opendwg/dwg/dwg_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/opendwg/dwg/container2004.h"
#include "platform/opendwg/dwg/container2007.h"
#include "platform/opendwg/dwg/dwg_bits.h"
#include "platform/opendwg/kit_internal.h"

namespace {

constexpr uint8_t kFileHeaderEnd[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                        0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr uint8_t kVariablesStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                       0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Object types with fixed numbers.
enum : int {
  kText = 1, kAttrib = 2, kAttdef = 3, kBlock = 4, kEndBlk = 5, kSeqend = 6, kInsert = 7, kMinsert = 8,
  kVertex2d = 0x0A, kVertex3d = 0x0B, kVertexMesh = 0x0C, kVertexPface = 0x0D, kVertexPfaceFace = 0x0E,
  kPolyline2d = 0x0F, kPolyline3d = 0x10, kArc = 0x11, kCircle = 0x12, kLine = 0x13,
  kDimOrdinate = 0x14, kDimLinear = 0x15, kDimAligned = 0x16, kDimAng3Pt = 0x17, kDimAng2Ln = 0x18,
  kDimRadius = 0x19, kDimDiameter = 0x1A, kPoint = 0x1B, k3dFace = 0x1C, kPolylinePface = 0x1D,
  kPolylineMesh = 0x1E, kSolid = 0x1F, kTrace = 0x20, kShape = 0x21, kViewport = 0x22, kEllipse = 0x23,
  kSpline = 0x24, kRegion = 0x25, k3dSolid = 0x26, kBody = 0x27, kRay = 0x28, kXline = 0x29,
  kDictionary = 0x2A, kOleFrame = 0x2B, kMtext = 0x2C, kLeader = 0x2D, kTolerance = 0x2E, kMline = 0x2F,
  kBlockControl = 0x30, kBlockHeader = 0x31, kLayerControl = 0x32, kLayer = 0x33, kStyleControl = 0x34,
  kStyle = 0x35, kLtypeControl = 0x38, kLtype = 0x39, kOle2Frame = 0x4A, kLwPolylineFixed = 0x4D,
  kHatchFixed = 0x4E, kProxyEntity = 498,
};

struct FixedType {
  int code;
  int16_t kit;
  const char* name;
};
constexpr FixedType kEntityTypes[] = {
    {kText, kitTypeText, "TEXT"}, {kAttrib, kitTypeAttrib, "ATTRIB"}, {kAttdef, kitTypeAttdef, "ATTDEF"},
    {kBlock, kitTypeBlock, "BLOCK"}, {kEndBlk, kitTypeEndBlock, "ENDBLK"}, {kSeqend, kitTypeSeqend, "SEQEND"},
    {kInsert, kitTypeInsert, "INSERT"}, {kMinsert, kitTypeInsert, "INSERT"},
    {kVertex2d, kitTypeVertex, "VERTEX"}, {kVertex3d, kitTypeVertex, "VERTEX"},
    {kVertexMesh, kitTypeVertex, "VERTEX"}, {kVertexPface, kitTypeVertex, "VERTEX"},
    {kVertexPfaceFace, kitTypeVertex, "VERTEX"}, {kPolyline2d, kitTypePolyline, "POLYLINE"},
    {kPolyline3d, kitTypePolyline, "POLYLINE"}, {kArc, kitTypeArc, "ARC"}, {kCircle, kitTypeCircle, "CIRCLE"},
    {kLine, kitTypeLine, "LINE"}, {kDimOrdinate, kitTypeDimension, "DIMENSION"},
    {kDimLinear, kitTypeDimension, "DIMENSION"}, {kDimAligned, kitTypeDimension, "DIMENSION"},
    {kDimAng3Pt, kitTypeDimension, "DIMENSION"}, {kDimAng2Ln, kitTypeDimension, "DIMENSION"},
    {kDimRadius, kitTypeDimension, "DIMENSION"}, {kDimDiameter, kitTypeDimension, "DIMENSION"},
    {kPoint, kitTypePoint, "POINT"}, {k3dFace, kitType3dFace, "3DFACE"},
    {kPolylinePface, kitTypePolyline, "POLYLINE"}, {kPolylineMesh, kitTypePolyline, "POLYLINE"},
    {kSolid, kitTypeSolid, "SOLID"}, {kTrace, kitTypeTrace, "TRACE"}, {kShape, kitTypeShape, "SHAPE"},
    {kViewport, kitTypeViewport, "VIEWPORT"}, {kEllipse, kitTypeEllipse, "ELLIPSE"},
    {kSpline, kitTypeSpline, "SPLINE"}, {kRegion, kitTypeRegion, "REGION"},
    {k3dSolid, kitType3dSolid, "3DSOLID"}, {kBody, kitTypeBody, "BODY"}, {kRay, kitTypeRay, "RAY"},
    {kXline, kitTypeXline, "XLINE"}, {kOleFrame, kitTypeUnknown, "OLEFRAME"}, {kMtext, kitTypeMtext, "MTEXT"},
    {kLeader, kitTypeLeader, "LEADER"}, {kTolerance, kitTypeTolerance, "TOLERANCE"},
    {kMline, kitTypeMline, "MLINE"}, {kOle2Frame, kitTypeOle2Frame, "OLE2FRAME"},
    {kLwPolylineFixed, kitTypeLwPolyline, "LWPOLYLINE"}, {kHatchFixed, kitTypeHatch, "HATCH"},
    {kProxyEntity, kitTypeProxy, "ACAD_PROXY_ENTITY"},
};

const FixedType* fixedEntity(int code) {
  for (const FixedType& t : kEntityTypes)
    if (t.code == code) return &t;
  return nullptr;
}

// A colour: from 2004 on with its RGB value and names.
void skipColour(DwgBits& bits, bool r2004) {
  bits.bs();
  if (!r2004) return;
  bits.bl();
  const uint8_t names = bits.rc();
  if (names & 1) bits.t();
  if (names & 2) bits.t();
}

// Entity lineweights by their index in the file (hundredths of a millimetre).
int16_t lineweightOf(uint8_t index) {
  static constexpr int16_t kWeights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < std::size(kWeights)) return kWeights[index];
  if (index == 29) return -1;
  if (index == 30) return -2;
  return -3;
}

// Windows code pages by the file's code page number.
uint16_t windowsCodePage(uint16_t number) {
  static constexpr uint16_t kPages[] = {
      1252, 20127, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 437, 850, 852, 855,
      857,  860,   861,   863,   864,   865,   869,   932,   10000, 950,   949,   1361, 866, 1250, 1251,
      1252, 936,   1253,  1254,  1255,  1256,  1257,  874,   932,   936,   949, 950,  1361, 1200, 1258};
  return number < std::size(kPages) ? kPages[number] : 1252;
}

const char* codePageName(uint16_t number) {
  static constexpr const char* kNames[] = {
      "",          "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6",
      "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",    "DOS855",    "DOS857",
      "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",    "DOS869",    "DOS932",    "MACINTOSH",
      "BIG5",      "KSC5601",   "JOHAB",     "DOS866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",
      "ANSI_1253", "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",
      "ANSI_949",  "ANSI_950",  "ANSI_1361", "ANSI_1200", "ANSI_1258"};
  return number < std::size(kNames) ? kNames[number] : "";
}

// What an entity holds of other objects, kept until the lists are put together.
struct Pending {
  KitEntity entity;
  int dwgType = 0;
  uint8_t entMode = 0;       // 0 owned by a block, 1 paper space, 2 model space
  bool noDictionary = false; // from 2004 on: no extension dictionary handle
  uint8_t materialFlags = 0, visualStyles = 0;
  uint32_t ownedCount = 0;   // from 2004 on: vertices or attributes listed by handle
  std::vector<KitHandle> owned;
  KitHandle owner = 0, layer = 0, lineType = 0, next = 0;
  bool links = false;        // false: the next entity is the next handle
  uint8_t lineTypeFlags = 0; // 0 by layer, 1 by block, 2 continuous, 3 by handle
  KitHandle first = 0, last = 0, seqend = 0;  // vertices or attributes
  KitHandle reference = 0;   // text style, block header or image definition
  bool table = false;        // an ACAD_TABLE read as the insert of its block
};

struct TableEntry {
  int type = 0;
  std::string name;
  int16_t flags = 0;
  KitHandle handle = 0;
  // Layers: colour and line type; line types: description, pattern;
  // styles: the style record; block headers: the block's objects.
  KitLayer layer;
  KitHandle lineType = 0;
  KitLineType lineTypeRecord;
  KitTextStyle style;
  KitPoint base;
  std::string xrefPath;
  KitHandle blockEntity = 0, first = 0, last = 0, endBlock = 0;
  std::vector<KitHandle> owned;  // from 2004 on: the block's entities
};

struct Control {
  std::vector<KitHandle> entries;
  KitHandle extra[2] = {0, 0};  // blocks: model and paper space; line types: BYBLOCK and BYLAYER
};

class DwgReader {
 public:
  DwgReader(const uint8_t* bytes, size_t size, bool checkCrcs)
      : bytes_(bytes), size_(size), checkCrcs_(checkCrcs) {}
  std::unique_ptr<KitDrawing> read();
  // From 2004 on: the sections of the page container.
  std::unique_ptr<KitDrawing> read(const DwgContainer& container);

 private:
  struct Locator {
    uint32_t offset = 0, size = 0;
    bool present = false;
  };

  struct Section {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
  };
  void setVersion(const std::string& acadVersion, uint16_t codePageNumber);
  std::unique_ptr<KitDrawing> readObjects();
  bool readFileHeader();
  Section located(const Locator& at) const { return {bytes_ + at.offset, at.size}; }
  // The section's data; from 2007 on also its string stream, and the bit
  // where its handles begin.
  bool checkSection(const Section& at, const uint8_t (&sentinel)[16], const char* name, DwgBits* data,
                    DwgBits* strings, size_t* handlesAt);
  void readVariables(const Section& at);
  bool readClasses(const Section& at);
  bool readObjectMap(const Section& at);
  void readObject(KitHandle handle, uint64_t offset);
  bool readCommonEntity(DwgBits& bits, Pending& p, bool& byLayerLt, uint32_t& reactors, uint8_t& psFlags);
  void readEntityData(DwgBits& bits, Pending& p);
  bool readMLeader(DwgBits bits, KitMLeaderData& m);
  void readMtextColumns(DwgBits bits, KitMtextData& m);
  void readEntityHandles(DwgBits& handles, Pending& p);
  void readOwned(DwgBits& handles, Pending& p);
  void readTableObject(DwgBits& bits, DwgBits& handles, int type, KitHandle handle);
  void readImageDef(DwgBits& bits, KitHandle handle);
  void assemble();
  void placeOwned(KitBlockHeader& block, KitHandle owner, KitHandle first, KitHandle last,
                  const std::vector<KitHandle>& listed, std::unordered_set<KitHandle>& placed, int depth);
  void place(KitBlockHeader& block, Pending& p, std::unordered_set<KitHandle>& placed, int depth);
  void index();
  void note(std::string text) {
    if (d_->messages.size() < 1000) d_->messages.push_back(std::move(text));
  }
  bool fail(const char* section) {
    kitReportErrorText(kitErrBadData, kitFileBadData, std::string("Bad data found in the ") + section);
    return false;
  }
  bool isEntityType(int type) const;
  std::string nameOf(KitHandle handle) const;

  const uint8_t* bytes_;
  size_t size_;
  bool checkCrcs_;
  std::unique_ptr<KitDrawing> d_;
  bool r2000_ = false, r2004_ = false, r2007_ = false, r2010_ = false, r2013_ = false, r2018_ = false;
  bool sizeHigh_ = false;  // section sizes carry a high word (2010 on)
  uint16_t codePageNumber_ = 0;
  Locator sections_[3];
  // The objects' bytes: the file up to 2000, the objects section after.
  const uint8_t* objects_ = nullptr;
  size_t objectsSize_ = 0;
  std::map<int, const KitClass*> classByNumber_;
  std::vector<std::pair<KitHandle, uint64_t>> map_;
  std::unordered_map<KitHandle, Pending> entities_;
  std::unordered_map<KitHandle, TableEntry> entries_;
  std::unordered_map<int, Control> controls_;
  std::unordered_map<KitHandle, std::vector<KitHandle>> owned_;  // block-owned entities by owner, in map order
};

bool DwgReader::isEntityType(int type) const {
  if (type < 500) return fixedEntity(type) != nullptr;
  auto it = classByNumber_.find(type);
  return it != classByNumber_.end() && it->second->isEntity;
}

std::string DwgReader::nameOf(KitHandle handle) const {
  auto it = entries_.find(handle);
  return it == entries_.end() ? std::string() : it->second.name;
}

void DwgReader::setVersion(const std::string& acadVersion, uint16_t codePageNumber) {
  d_->acadVersion = acadVersion;
  d_->version = std::atoi(d_->acadVersion.c_str() + 2);
  const int v = d_->version;
  r2000_ = v >= 1015, r2004_ = v >= 1018, r2007_ = v >= 1021, r2010_ = v >= 1024, r2013_ = v >= 1027,
  r2018_ = v >= 1032;
  codePageNumber_ = codePageNumber;
  // Texts are UTF-16 from 2007 on; the kit keeps them as UTF-8.
  d_->codePage = r2007_ ? 65001 : windowsCodePage(codePageNumber_);
  d_->header["$ACADVER"].text = d_->acadVersion;
  d_->header["$DWGCODEPAGE"].text = codePageName(codePageNumber_);
}

std::unique_ptr<KitDrawing> DwgReader::read() {
  d_ = std::make_unique<KitDrawing>();
  if (!readFileHeader() || !readClasses(located(sections_[1])) || !readObjectMap(located(sections_[2])))
    return nullptr;
  readVariables(located(sections_[0]));
  objects_ = bytes_;
  objectsSize_ = size_;
  return readObjects();
}

std::unique_ptr<KitDrawing> DwgReader::read(const DwgContainer& container) {
  d_ = std::make_unique<KitDrawing>();
  std::string version(reinterpret_cast<const char*>(bytes_), 6);
  for (char& c : version) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  setVersion(version, container.codePage);
  // 2010 files of maintenance version 3 or less keep 32-bit section sizes.
  sizeHigh_ = r2013_ || (r2010_ && container.maintenanceVersion > 3);
  auto section = [&](const char* name) -> Section {
    const DwgSection* s = container.find(name);
    return s ? Section{s->data.data(), s->data.size()} : Section{};
  };
  const Section objects = section("AcDb:AcDbObjects");
  if (!objects.bytes) {
    fail("AcDb:AcDbObjects section");
    return nullptr;
  }
  if (!readClasses(section("AcDb:Classes")) || !readObjectMap(section("AcDb:Handles"))) return nullptr;
  readVariables(section("AcDb:Header"));
  // The sections the objects do not need never stop the drawing: one that
  // cannot be read is left out with a note.
  for (const std::string& name : container.skipped) note("The " + name + " section cannot be read; it is left out");
  if (const DwgSection* deps = container.find("AcDb:FileDepList")) {
    DwgFileDependencies list;
    if (!dwgReadFileDependencies(deps->data.data(), deps->data.size(), r2007_, list))
      note("The AcDb:FileDepList section cannot be read; it is left out");
  }
  objects_ = objects.bytes;
  objectsSize_ = objects.size;
  return readObjects();
}

std::unique_ptr<KitDrawing> DwgReader::readObjects() {
  const size_t total = map_.size();
  int last = -1;
  for (size_t i = 0; i < total; ++i) {
    readObject(map_[i].first, map_[i].second);
    const int percent = static_cast<int>(i * 100 / total);
    if (percent != last && !kitReportLoadProgress(percent)) {
      kitReportError(kitErrStopped, 0);
      return nullptr;
    }
    last = percent;
  }
  assemble();
  index();
  return std::move(d_);
}

bool DwgReader::readFileHeader() {
  if (size_ < 0x19) return fail("file header");
  std::string version(reinterpret_cast<const char*>(bytes_), 6);
  for (char& c : version) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  setVersion(version, static_cast<uint16_t>(bytes_[0x13] | bytes_[0x14] << 8));
  uint32_t records = 0;
  std::memcpy(&records, bytes_ + 0x15, 4);
  const size_t end = 0x19 + size_t{records} * 9;
  if (records > 16 || end + 18 > size_) return fail("file header");
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* r = bytes_ + 0x19 + size_t{i} * 9;
    Locator at;
    std::memcpy(&at.offset, r + 1, 4);
    std::memcpy(&at.size, r + 5, 4);
    at.present = true;
    if (r[0] < 3) sections_[r[0]] = at;
  }
  uint16_t stored = static_cast<uint16_t>(bytes_[end] | bytes_[end + 1] << 8);
  static constexpr uint16_t kCrcMask[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  const uint16_t mask = records < std::size(kCrcMask) ? kCrcMask[records] : 0;
  if (checkCrcs_ && (dwgCrc(0, bytes_, end) ^ mask) != stored) return fail("file header");
  if (std::memcmp(bytes_ + end + 2, kFileHeaderEnd, 16) != 0) return fail("file header");
  static constexpr const char* kNames[] = {"header variables", "classes", "object map"};
  for (int i = 0; i < 3; ++i) {
    const Locator& at = sections_[i];
    if (!at.present || uint64_t{at.offset} + at.size > size_) return fail(kNames[i]);
  }
  return true;
}

// A sentinel, the size (from 2010 on with a high word), the data and its
// CRC, and the closing sentinel. From 2007 on the data begins with its size
// in bits: the handles follow there, the texts lie before them.
bool DwgReader::checkSection(const Section& at, const uint8_t (&sentinel)[16], const char* name, DwgBits* data,
                             DwgBits* strings, size_t* handlesAt) {
  const uint8_t* s = at.bytes;
  const size_t head = sizeHigh_ ? 24 : 20;
  if (!s || at.size < head + 2 || std::memcmp(s, sentinel, 16) != 0) return fail(name);
  uint32_t size = 0, high = 0;
  std::memcpy(&size, s + 16, 4);
  if (sizeHigh_) std::memcpy(&high, s + 20, 4);
  if (high != 0 || uint64_t{size} + head + 2 > at.size) return fail(name);
  const uint16_t stored = static_cast<uint16_t>(s[head + size] | s[head + 1 + size] << 8);
  if (checkCrcs_ && dwgCrc(0xC0C1, s + 16, size_t{size} + head - 16) != stored) return fail(name);
  *data = DwgBits(s + head, size);
  data->r2000 = r2000_;
  *strings = DwgBits(nullptr, 0);
  *handlesAt = 0;
  if (r2007_) {
    const uint32_t bitSize = data->rl();
    if (data->failed() || bitSize > size_t{size} * 8 || !dwgStringStream(*data, bitSize, *strings))
      return fail(name);
    strings->r2000 = true;
    data->strings = strings;
    *handlesAt = bitSize;
  }
  return true;
}

bool DwgReader::readClasses(const Section& at) {
  DwgBits bits(nullptr, 0), strings(nullptr, 0);
  size_t end = 0;
  if (!checkSection(at, kClassesStart, r2004_ ? "AcDb:Classes section" : "classes", &bits, &strings, &end))
    return false;
  if (end) bits.limit(end);
  int remaining = 1 << 16;
  if (r2004_) {
    // The highest class number, two zero bytes and a set bit.
    remaining = bits.bs() - 499;
    bits.rc(), bits.rc(), bits.b();
  }
  while (remaining-- > 0 && bits.bitsLeft() >= 8 * 8 && !bits.failed()) {
    KitClass c;
    const int number = bits.bs();
    c.proxyFlags = bits.bs();
    c.appName = bits.t();
    c.cppName = bits.t();
    c.dxfName = bits.t();
    bits.b();  // was a zombie
    c.isEntity = bits.bs() == 0x1F2 ? 1 : 0;
    if (r2004_) {
      bits.bl();  // objects of the class
      bits.bl(), bits.bl();  // the version that made it
      bits.bl(), bits.bl();
    }
    if (bits.failed() || strings.failed()) break;
    c.typeNumber = number;
    d_->classes.push_back(std::move(c));
  }
  for (const KitClass& c : d_->classes) classByNumber_.try_emplace(c.typeNumber, &c);
  return true;
}

bool DwgReader::readObjectMap(const Section& at) {
  const char* name = r2004_ ? "AcDb:Handles section" : "object map";
  if (!at.bytes) return fail(name);
  const uint8_t* bytes = at.bytes;
  size_t pos = 0;
  const size_t end = at.size;
  while (pos + 2 <= end) {
    const size_t pageSize = size_t{bytes[pos]} << 8 | bytes[pos + 1];
    if (pageSize <= 2) break;
    if (pos + pageSize + 2 > end) return fail(name);
    const uint16_t stored = static_cast<uint16_t>(bytes[pos + pageSize] << 8 | bytes[pos + pageSize + 1]);
    if (checkCrcs_ && dwgCrc(0xC0C1, bytes + pos, pageSize) != stored) return fail(name);
    DwgBits bits(bytes + pos + 2, pageSize - 2);
    KitHandle handle = 0;
    int64_t offset = 0;
    while (bits.bitsLeft() >= 16 && !bits.failed()) {
      handle += bits.mc();
      offset += bits.mcSigned();
      if (bits.failed()) break;
      map_.emplace_back(handle, static_cast<uint64_t>(offset));
    }
    pos += pageSize + 2;
  }
  return true;
}

void DwgReader::readVariables(const Section& at) {
  DwgBits bits(nullptr, 0), strings(nullptr, 0);
  size_t handlesAt = 0;
  if (!checkSection(at, kVariablesStart, r2004_ ? "AcDb:Header section" : "header variables", &bits, &strings,
                    &handlesAt)) {
    // The drawing can be read without its header variables.
    note("The header variables are damaged; defaults are used");
    return;
  }
  // From 2007 on the handles follow the data (the handle seed excepted).
  DwgBits handleStream(bits.data(), bits.end() / 8);
  if (handlesAt) handleStream.seek(handlesAt), bits.limit(handlesAt);
  DwgBits& handles = handlesAt ? handleStream : bits;
  const bool r2000 = r2000_;
  auto skip = [&](auto read, int count) {
    for (int i = 0; i < count; ++i) (bits.*read)();
  };
  auto skipHandles = [&](int count) {
    for (int i = 0; i < count; ++i) handles.h();
  };
  auto colour = [&] { skipColour(bits, r2004_); };
  if (r2013_) bits.bll();                   // REQUIREDVERSIONS
  skip(&DwgBits::bd, 4);
  skip(&DwgBits::t, 4);
  skip(&DwgBits::bl, 2);
  if (!r2000) bits.bs();
  if (!r2004_) handles.h();                 // the current viewport's entity header
  skip(&DwgBits::b, r2000 ? 2 : 3);         // DIMASO, DIMSHO, DIMSAV
  skip(&DwgBits::b, 7);                     // PLINEGEN ... LIMCHECK
  skip(&DwgBits::b, r2000 ? 4 : 5);         // BLIPMODE, USRTIMER ... SPLFRAME
  if (r2004_) bits.b();
  skip(&DwgBits::b, r2000 ? 2 : 4);         // ATTREQ, ATTDIA, MIRRTEXT, WORLDVIEW
  skip(&DwgBits::b, r2000 ? 3 : 4);         // WIREFRAME, TILEMODE, PLIMCHECK, VISRETAIN
  skip(&DwgBits::b, r2000 ? 2 : 3);         // DELOBJ, DISPSILH, PELLIPSE
  skip(&DwgBits::bs, r2000 ? 1 : 2);        // PROXYGRAPHICS, DRAGMODE
  skip(&DwgBits::bs, 5);                    // TREEDEPTH ... AUPREC
  skip(&DwgBits::bs, r2000 ? 1 : 3);        // OSMODE, ATTMODE, COORDS
  skip(&DwgBits::bs, r2000 ? 1 : 2);        // PDMODE, PICKSTYLE
  if (r2004_) skip(&DwgBits::bl, 3);
  skip(&DwgBits::bs, 5 + 14);               // USERI1-5, SPLINESEGS ... TEXTQLTY
  const double ltScale = bits.bd();
  const double textSize = bits.bd();
  if (bits.failed()) {
    note("The header variables cannot be read; defaults are used");
    return;
  }
  auto number = [&](const char* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    d_->header[name].text = text;
  };
  d_->ltScale = ltScale;
  number("$LTSCALE", ltScale);
  number("$TEXTSIZE", textSize);
  skip(&DwgBits::bd, 7 + 5 + 4 + 3);        // TRACEWID ... PLINEWID, USERR1-5, CHAMFERA-D, FACETRES ... CELTSCALE
  if (!r2007_) bits.t();                    // MENUNAME
  skip(&DwgBits::bl, 4);                    // TDCREATE, TDUPDATE
  if (r2004_) skip(&DwgBits::bl, 3);
  skip(&DwgBits::bl, 4);                    // TDINDWG, TDUSRTIMER
  colour();                                 // CECOLOR
  bits.h();                                 // HANDSEED
  skipHandles(r2007_ ? 4 : 3);              // CLAYER, TEXTSTYLE, CELTYPE, CMATERIAL
  skipHandles(2);                           // DIMSTYLE, CMLSTYLE
  if (r2000) bits.bd();                     // PSVPSCALE
  skip(&DwgBits::bd3, 3);                   // paper space INSBASE, EXTMIN, EXTMAX
  skip(&DwgBits::rd2, 2);                   // LIMMIN, LIMMAX
  bits.bd();                                // ELEVATION
  skip(&DwgBits::bd3, 3);                   // UCSORG, UCSXDIR, UCSYDIR
  handles.h();                              // UCSNAME
  if (r2000) {
    handles.h(), bits.bs(), handles.h();
    skip(&DwgBits::bd3, 6);
  }
  const KitPoint insBase = bits.bd3(), extMin = bits.bd3(), extMax = bits.bd3();
  if (bits.failed() || handles.failed() || strings.failed()) {
    note("The header variables cannot be read; defaults are used");
    return;
  }
  auto point = [&](const char* name, const KitPoint& p) {
    KitHeaderValue& v = d_->header[name];
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", p.x);
    v.text = text;
    v.point = p;
    v.hasPoint = true;
  };
  point("$INSBASE", insBase);
  point("$EXTMIN", extMin);
  point("$EXTMAX", extMax);
}

// Modular short: the object's size in bytes before its data.
bool readModularShort(const uint8_t* bytes, size_t size, size_t& pos, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 30; shift += 15) {
    if (pos + 2 > size) return false;
    const uint16_t word = static_cast<uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
    pos += 2;
    value |= uint32_t{word & 0x7FFFu} << shift;
    if (!(word & 0x8000)) return true;
  }
  return false;
}

void DwgReader::readObject(KitHandle handle, uint64_t offset) {
  auto skip = [&](const char* why) {
    note("Object " + std::to_string(handle) + " skipped: " + why);
  };
  const uint8_t* bytes = objects_;
  const size_t limit = objectsSize_;
  if (offset >= limit) return skip("its offset lies outside the file");
  size_t pos = static_cast<size_t>(offset);
  uint32_t size = 0;
  if (!readModularShort(bytes, limit, pos, size)) return skip("its size lies outside the file");
  // From 2010 on the size of the handles in bits follows, as a modular char.
  uint64_t handleBits = 0;
  if (r2010_) {
    DwgBits mc(bytes + pos, std::min<size_t>(limit - pos, 10));
    handleBits = mc.mc();
    if (mc.failed()) return skip("its size lies outside the file");
    pos += mc.position() / 8;
  }
  if (uint64_t{pos} + size + 2 > limit) return skip("it runs past the end of the file");
  const uint16_t stored = static_cast<uint16_t>(bytes[pos + size] | bytes[pos + size + 1] << 8);
  if (checkCrcs_ && dwgCrc(0xC0C1, bytes + offset, pos + size - offset) != stored) return skip("its CRC does not match");
  if (handleBits > uint64_t{size} * 8) return skip("its handles lie outside it");
  DwgBits bits(bytes + pos, size);
  bits.r2000 = r2000_;
  const int type = r2010_ ? bits.ot() : static_cast<uint16_t>(bits.bs());
  uint32_t bitSize = r2010_ ? static_cast<uint32_t>(size_t{size} * 8 - handleBits) : r2000_ ? bits.rl() : 0;
  const KitHandle own = bits.h().value;
  // Extended data: skipped by its sizes.
  for (int16_t eed = bits.bs(); eed != 0 && !bits.failed(); eed = bits.bs()) {
    bits.h();
    bits.skipBytes(static_cast<uint16_t>(eed));
  }
  if (bits.failed()) return skip("its extended data run past its end");
  (void)own;
  const bool entity = isEntityType(type);
  std::vector<uint8_t> graphics;
  if (entity && bits.b()) {
    const uint64_t length = r2010_ ? bits.bll() : bits.rl();
    if (length > bits.bitsLeft() / 8) return skip("its graphics run past its end");
    graphics.resize(length);
    for (uint8_t& c : graphics) c = bits.rc();
  }
  if (!r2000_) bitSize = bits.rl();
  if (bits.failed() || bitSize > size_t{size} * 8) return skip("its handles lie outside it");
  DwgBits handles(bytes + pos, size);
  handles.r2000 = r2000_;
  handles.seek(bitSize);
  bits.limit(bitSize);
  // From 2007 on the texts lie in a stream of their own before the handles.
  DwgBits strings(nullptr, 0);
  if (r2007_) {
    if (!dwgStringStream(bits, bitSize, strings)) return skip("its texts lie outside it");
    strings.r2000 = true;
    bits.strings = &strings;
  }

  if (entity) {
    Pending p;
    p.dwgType = type;
    p.entity.handle = handle;
    p.entity.data.proxyGraphics = std::move(graphics);
    if (type < 500) {
      const FixedType* t = fixedEntity(type);
      p.entity.type = t->kit;
      p.entity.typeName = t->name;
    } else {
      const KitClass* c = classByNumber_.at(type);
      p.entity.typeName = c->dxfName;
      p.entity.type = kitClassTypeNumber(d_.get(), c->dxfName);
      if (!p.entity.type) p.entity.type = static_cast<int16_t>(std::min(type, 32767));
    }
    if (type == kOle2Frame) p.entity.data.proxyGraphics.clear();
    bool byLayerLt = false;
    uint32_t reactors = 0;
    uint8_t psFlags = 0;
    readCommonEntity(bits, p, byLayerLt, reactors, psFlags);
    readEntityData(bits, p);
    if (bits.failed() || strings.failed() || reactors > handles.bitsLeft() / 8) {
      p.entity.readable = false;
      kitReportError(kitErrBadData, kitFileBadData);
      note("Entity " + std::to_string(handle) + " (" + p.entity.typeName + ") has bad data");
    }
    // The handles: owner, reactors, extension dictionary, layer, line type, links.
    if (p.entMode == 0) p.owner = handles.h().absolute(handle);
    for (uint32_t i = 0; i < reactors && !handles.failed(); ++i) handles.h();
    if (!p.noDictionary) handles.h();
    if (!r2000_) {
      p.layer = handles.h().absolute(handle);
      if (!byLayerLt) p.lineType = handles.h().absolute(handle);
    }
    if (p.links) {
      handles.h();
      p.next = handles.h().absolute(handle);
    }
    if (r2000_) {
      p.layer = handles.h().absolute(handle);
      if (p.lineTypeFlags == 3) p.lineType = handles.h().absolute(handle);
      if (p.materialFlags == 3) handles.h();
      if (psFlags == 3) handles.h();
      for (int i = 0; i < 3; ++i)
        if (p.visualStyles & (1 << i)) handles.h();
    }
    readEntityHandles(handles, p);
    if (handles.failed()) {
      note("Entity " + std::to_string(handle) + " (" + p.entity.typeName + ") has bad handles");
      if (!p.layer) return;
    }
    if (p.entMode == 0) owned_[p.owner].push_back(handle);
    entities_.insert_or_assign(handle, std::move(p));
    return;
  }
  if (type >= 500) {
    auto it = classByNumber_.find(type);
    if (it != classByNumber_.end() && it->second->dxfName == "IMAGEDEF") {
      bits.bl();  // reactors
      if (r2004_) bits.b();
      if (r2013_) bits.b();
      readImageDef(bits, handle);
    }
    return;  // objects of other classes are skipped by their size
  }
  readTableObject(bits, handles, type, handle);
}

bool DwgReader::readCommonEntity(DwgBits& bits, Pending& p, bool& byLayerLt, uint32_t& reactors, uint8_t& psFlags) {
  KitEntity& e = p.entity;
  p.entMode = bits.bb();
  // The reactors' handles lie in the handle stream: the caller bounds their
  // count by it, not by the entity's data.
  reactors = bits.count(bits.bl(), 0);
  if (r2004_) p.noDictionary = bits.b();
  if (r2013_) bits.b();  // has binary data
  if (!r2000_) byLayerLt = bits.b();
  // Up to 2000 an entity links to its neighbours unless they follow by handle.
  p.links = !r2004_ && !bits.b();
  if (r2004_) {
    // The colour index with flags: 0x8000 an RGB value follows, 0x2000 a
    // transparency.
    const uint16_t raw = static_cast<uint16_t>(bits.bs());
    e.colour = static_cast<int16_t>(raw & 0x1FF);
    if (raw & 0x8000) bits.bl();
    if (raw & 0x2000) bits.bl();
  } else {
    e.colour = bits.bs();
  }
  e.lineTypeScale = bits.bd();
  if (r2000_) {
    p.lineTypeFlags = bits.bb();
    psFlags = bits.bb();
  } else {
    p.lineTypeFlags = byLayerLt ? 0 : 3;
  }
  if (r2007_) {
    p.materialFlags = bits.bb();
    bits.rc();  // shadows
  }
  if (r2010_) {
    for (int i = 0; i < 3; ++i) p.visualStyles |= static_cast<uint8_t>(bits.b() ? 1 << i : 0);
  }
  e.invisible = (bits.bs() & 1) != 0;
  e.lineweight = r2000_ ? lineweightOf(bits.rc()) : -1;
  e.paperSpace = p.entMode == 1;
  return !bits.failed();
}

void setExtrusion(KitEntity& e, const KitPoint& extrusion) {
  e.extrusion = extrusion;
  if (!(extrusion == KitPoint{0, 0, 1})) e.flags |= kitHasOcs;
}

// The cubic B-spline through fit points with the given end tangents, the
// knots spaced by chord length, as the drawing program makes it from a
// spline that the file keeps by its fit points only.
void interpolateFitPoints(KitSplineData& v) {
  const std::vector<KitPoint>& q = v.fitPoints;
  const size_t n = q.size() - 1;
  if (q.size() < 2 || v.degree != 3 || q.size() > 4096) return;
  std::vector<double> u(n + 1, 0.0);
  for (size_t i = 1; i <= n; ++i)
    u[i] = u[i - 1] + std::hypot(q[i].x - q[i - 1].x, q[i].y - q[i - 1].y, q[i].z - q[i - 1].z);
  const double total = u[n];
  if (!(total > 0)) return;
  std::vector<double> knots = {0, 0, 0, 0};
  for (size_t i = 1; i < n; ++i) knots.push_back(u[i]);
  knots.insert(knots.end(), {total, total, total, total});
  const size_t count = n + 3;
  auto scale = [](const KitPoint& t, double f) {
    const double length = std::hypot(t.x, t.y, t.z);
    return length > 0 ? KitPoint{t.x / length * f, t.y / length * f, t.z / length * f} : KitPoint{};
  };
  std::vector<KitPoint> p(count);
  p[0] = q[0];
  p[count - 1] = q[n];
  const KitPoint d0 = scale(v.startTangent, 1), dn = scale(v.endTangent, 1);
  const double a = knots[4] / 3, b = (total - knots[count - 1]) / 3;
  p[1] = {q[0].x + a * d0.x, q[0].y + a * d0.y, q[0].z + a * d0.z};
  p[count - 2] = {q[n].x - b * dn.x, q[n].y - b * dn.y, q[n].z - b * dn.z};
  // The basis functions at a parameter (Cox-de Boor), for every control point.
  auto basis = [&](double t) {
    std::vector<double> nb(knots.size() - 1, 0.0);
    for (size_t i = 0; i + 1 < knots.size(); ++i) nb[i] = knots[i] <= t && t < knots[i + 1] ? 1 : 0;
    for (int k = 1; k <= 3; ++k)
      for (size_t i = 0; i + k + 1 < knots.size(); ++i) {
        double value = 0;
        if (knots[i + k] > knots[i]) value += (t - knots[i]) / (knots[i + k] - knots[i]) * nb[i];
        if (knots[i + k + 1] > knots[i + 1])
          value += (knots[i + k + 1] - t) / (knots[i + k + 1] - knots[i + 1]) * nb[i + 1];
        nb[i] = value;
      }
    nb.resize(count);
    return nb;
  };
  // The inner control points: one equation per inner fit point.
  const size_t m = n - 1;
  std::vector<std::vector<double>> rows(m, std::vector<double>(m + 3, 0.0));
  for (size_t r = 0; r < m; ++r) {
    const std::vector<double> nb = basis(u[r + 1]);
    KitPoint rhs = q[r + 1];
    for (size_t c = 0; c < count; ++c) {
      if (c >= 2 && c < count - 2) {
        rows[r][c - 2] = nb[c];
      } else {
        rhs.x -= nb[c] * p[c].x, rhs.y -= nb[c] * p[c].y, rhs.z -= nb[c] * p[c].z;
      }
    }
    rows[r][m] = rhs.x, rows[r][m + 1] = rhs.y, rows[r][m + 2] = rhs.z;
  }
  for (size_t c = 0; c < m; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < m; ++r)
      if (std::fabs(rows[r][c]) > std::fabs(rows[pivot][c])) pivot = r;
    std::swap(rows[c], rows[pivot]);
    if (std::fabs(rows[c][c]) < 1e-300) return;
    for (size_t r = 0; r < m; ++r) {
      if (r == c || rows[r][c] == 0) continue;
      const double f = rows[r][c] / rows[c][c];
      for (size_t k = c; k < m + 3; ++k) rows[r][k] -= f * rows[c][k];
    }
  }
  for (size_t c = 0; c < m; ++c)
    p[c + 2] = {rows[c][m] / rows[c][c], rows[c][m + 1] / rows[c][c], rows[c][m + 2] / rows[c][c]};
  v.knots = std::move(knots);
  v.controlPoints = std::move(p);
}

void readTextCommon(DwgBits& bits, KitEntity& e, KitTextData& v, bool r2000) {
  if (r2000) {
    const uint8_t flags = bits.rc();
    const double elevation = (flags & 0x01) ? 0 : bits.rd();
    v.insertion = bits.rd2();
    v.insertion.z = elevation;
    if (!(flags & 0x02)) {
      v.alignment.x = bits.dd(v.insertion.x);
      v.alignment.y = bits.dd(v.insertion.y);
      v.alignment.z = elevation;
    }
    setExtrusion(e, bits.be());
    e.thickness = bits.bt();
    if (!(flags & 0x04)) v.obliqueAngle = bits.rd();
    if (!(flags & 0x08)) v.rotation = bits.rd();
    v.height = bits.rd();
    if (!(flags & 0x10)) v.widthFactor = bits.rd();
    v.text = bits.t();
    if (!(flags & 0x20)) v.generationFlags = bits.bs();
    if (!(flags & 0x40)) v.horizontal = static_cast<uint8_t>(bits.bs());
    if (!(flags & 0x80)) v.vertical = static_cast<uint8_t>(bits.bs());
  } else {
    const double elevation = bits.bd();
    v.insertion = bits.rd2();
    v.insertion.z = elevation;
    v.alignment = bits.rd2();
    v.alignment.z = elevation;
    setExtrusion(e, bits.bd3());
    e.thickness = bits.bd();
    v.obliqueAngle = bits.bd();
    v.rotation = bits.bd();
    v.height = bits.bd();
    v.widthFactor = bits.bd();
    v.text = bits.t();
    v.generationFlags = bits.bs();
    v.horizontal = static_cast<uint8_t>(bits.bs());
    v.vertical = static_cast<uint8_t>(bits.bs());
  }
  // Left-aligned text on the base line has no alignment point of its own.
  if (v.horizontal == 0 && v.vertical == 0) v.alignment = {};
}

void readInsertCommon(DwgBits& bits, KitEntity& e, KitInsertData& v, bool r2000, bool& hasAttributes) {
  v.insertion = bits.bd3();
  if (r2000) {
    switch (bits.bb()) {
      case 3: break;
      case 1:
        v.scaleY = bits.dd(1.0);
        v.scaleZ = bits.dd(1.0);
        break;
      case 2:
        v.scaleX = bits.rd();
        v.scaleY = v.scaleZ = v.scaleX;
        break;
      default:
        v.scaleX = bits.rd();
        v.scaleY = bits.dd(v.scaleX);
        v.scaleZ = bits.dd(v.scaleX);
        break;
    }
  } else {
    v.scaleX = bits.bd();
    v.scaleY = bits.bd();
    v.scaleZ = bits.bd();
  }
  v.rotation = bits.bd();
  setExtrusion(e, bits.bd3());
  hasAttributes = bits.b();
  v.attributesFollow = hasAttributes ? 1 : 0;
}

void DwgReader::readEntityData(DwgBits& bits, Pending& p) {
  KitEntity& e = p.entity;
  const int type = p.dwgType;
  const bool r2000 = r2000_;
  switch (type) {
    case kText:
    case kAttrib:
    case kAttdef: {
      KitTextData v;
      readTextCommon(bits, e, v, r2000);
      if (type != kText) {
        if (r2010_) bits.rc();  // version
        // From 2018 on an attribute may hold paragraph text: the kit reads
        // only its single-line form.
        if (r2018_ && bits.rc() > 1) bits.count(-1, 0);
        v.tag = bits.t();
        bits.bs();  // field length
        v.attributeFlags = bits.rc();
        if (r2007_) bits.b();  // locked position
        if (type == kAttdef) {
          if (r2010_) bits.rc();  // version
          v.prompt = bits.t();
        }
      }
      e.data.geometry = std::move(v);
      break;
    }
    case kBlock: {
      KitBlockData v;
      v.name = bits.t();
      e.data.geometry = std::move(v);
      break;
    }
    case kInsert:
    case kMinsert: {
      KitInsertData v;
      bool attributes = false;
      readInsertCommon(bits, e, v, r2000, attributes);
      if (r2004_ && attributes) p.ownedCount = bits.count(bits.bl(), 0);
      if (type == kMinsert) {
        v.columnCount = bits.bs();
        v.rowCount = bits.bs();
        v.columnSpacing = bits.bd();
        v.rowSpacing = bits.bd();
      }
      p.first = attributes ? 1 : 0;  // marks that attribute handles follow
      e.data.geometry = std::move(v);
      break;
    }
    case kVertex2d: {
      KitVertexData v;
      v.flags = bits.rc();
      v.location = bits.bd3();
      v.startWidth = bits.bd();
      if (v.startWidth < 0) v.startWidth = v.endWidth = -v.startWidth;
      else v.endWidth = bits.bd();
      v.bulge = bits.bd();
      v.tangentDirection = bits.bd();
      e.data.geometry = v;
      break;
    }
    case kVertex3d:
    case kVertexMesh:
    case kVertexPface: {
      KitVertexData v;
      v.flags = bits.rc();
      v.location = bits.bd3();
      v.flags |= type == kVertex3d ? 32 : type == kVertexMesh ? 64 : 192;
      e.data.geometry = v;
      break;
    }
    case kVertexPfaceFace: {
      KitVertexData v;
      v.flags = 128;
      for (int16_t& i : v.faceIndices) i = bits.bs();
      e.data.geometry = v;
      break;
    }
    case kPolyline2d: {
      KitPolylineData v;
      v.flags = bits.bs();
      v.surfaceType = bits.bs();
      v.startWidth = bits.bd();
      v.endWidth = bits.bd();
      e.thickness = bits.bt();
      v.elevation.z = bits.bd();
      setExtrusion(e, bits.be());
      if (r2004_) p.ownedCount = bits.count(bits.bl(), 0);
      e.data.geometry = v;
      p.first = 1;
      break;
    }
    case kPolyline3d: {
      KitPolylineData v;
      const uint8_t curve = bits.rc();
      const uint8_t closed = bits.rc();
      v.flags = static_cast<int16_t>(8 | (closed & 1) | ((curve & 3) ? 4 : 0));
      v.surfaceType = (curve & 3) == 1 ? 5 : (curve & 3) == 2 ? 6 : 0;
      if (r2004_) p.ownedCount = bits.count(bits.bl(), 0);
      e.data.geometry = v;
      p.first = 1;
      break;
    }
    case kPolylinePface: {
      KitPolylineData v;
      v.flags = 64;
      v.mCount = bits.bs();
      v.nCount = bits.bs();
      if (r2004_) p.ownedCount = bits.count(bits.bl(), 0);
      e.data.geometry = v;
      p.first = 1;
      break;
    }
    case kPolylineMesh: {
      KitPolylineData v;
      v.flags = static_cast<int16_t>(bits.bs() | 16);
      v.surfaceType = bits.bs();
      v.mCount = bits.bs();
      v.nCount = bits.bs();
      v.smoothMDensity = bits.bs();
      v.smoothNDensity = bits.bs();
      if (r2004_) p.ownedCount = bits.count(bits.bl(), 0);
      e.data.geometry = v;
      p.first = 1;
      break;
    }
    case kArc:
    case kCircle: {
      const KitPoint centre = bits.bd3();
      const double radius = bits.bd();
      e.thickness = bits.bt();
      setExtrusion(e, bits.be());
      if (type == kCircle) {
        e.data.geometry = KitCircleData{centre, radius};
      } else {
        KitArcData v{centre, radius};
        v.startAngle = bits.bd();
        v.endAngle = bits.bd();
        e.data.geometry = v;
      }
      break;
    }
    case kLine: {
      KitLineData v;
      if (r2000) {
        const bool flat = bits.b();
        v.start.x = bits.rd();
        v.end.x = bits.dd(v.start.x);
        v.start.y = bits.rd();
        v.end.y = bits.dd(v.start.y);
        if (!flat) {
          v.start.z = bits.rd();
          v.end.z = bits.dd(v.start.z);
        }
        e.thickness = bits.bt();
        setExtrusion(e, bits.be());
      } else {
        v.start = bits.bd3();
        v.end = bits.bd3();
        e.thickness = bits.bd();
        setExtrusion(e, bits.bd3());
      }
      e.data.geometry = v;
      break;
    }
    case kPoint: {
      KitPointData v;
      v.position = bits.bd3();
      e.thickness = bits.bt();
      setExtrusion(e, bits.be());
      v.xAxisAngle = bits.bd();
      e.data.geometry = v;
      break;
    }
    case k3dFace: {
      KitCornersData v;
      if (r2000) {
        const bool noFlags = bits.b();
        const bool flat = bits.b();
        v.corners[0].x = bits.rd();
        v.corners[0].y = bits.rd();
        if (!flat) v.corners[0].z = bits.rd();
        for (int k = 1; k < 4; ++k) {
          v.corners[k].x = bits.dd(v.corners[k - 1].x);
          v.corners[k].y = bits.dd(v.corners[k - 1].y);
          v.corners[k].z = bits.dd(v.corners[k - 1].z);
        }
        if (!noFlags) v.invisibleEdges = bits.bs();
      } else {
        for (KitPoint& c : v.corners) c = bits.bd3();
        v.invisibleEdges = bits.bs();
      }
      e.data.geometry = v;
      break;
    }
    case kSolid:
    case kTrace: {
      KitCornersData v;
      e.thickness = bits.bt();
      const double elevation = bits.bd();
      for (KitPoint& c : v.corners) {
        c = bits.rd2();
        c.z = elevation;
      }
      setExtrusion(e, bits.be());
      e.data.geometry = v;
      break;
    }
    case kViewport: {
      KitViewportData v;
      v.centre = bits.bd3();
      v.width = bits.bd();
      v.height = bits.bd();
      e.data.geometry = v;
      break;
    }
    case kEllipse: {
      KitEllipseData v;
      v.centre = bits.bd3();
      v.majorAxis = bits.bd3();
      setExtrusion(e, bits.bd3());
      v.ratio = bits.bd();
      v.startParameter = bits.bd();
      v.endParameter = bits.bd();
      e.data.geometry = v;
      break;
    }
    case kSpline: {
      KitSplineData v;
      dwgReadSplineFields(bits, d_->version, v);
      if (!bits.failed()) interpolateFitPoints(v);
      e.data.geometry = std::move(v);
      break;
    }
    case kRay:
    case kXline: {
      KitRayData v;
      v.base = bits.bd3();
      v.direction = bits.bd3();
      e.data.geometry = v;
      break;
    }
    case kMtext: {
      KitMtextData v;
      v.insertion = bits.bd3();
      setExtrusion(e, bits.bd3());
      v.xDirection = bits.bd3();
      v.referenceWidth = bits.bd();
      if (r2007_) bits.bd();  // reference height
      v.height = bits.bd();
      v.attachment = static_cast<uint8_t>(bits.bs());
      v.drawingDirection = bits.bs();
      bits.bd();  // extents height
      bits.bd();  // extents width
      v.text = bits.t();
      if (r2018_) readMtextColumns(bits, v);
      e.data.geometry = std::move(v);
      break;
    }
    case kLeader: {
      KitLeaderData v;
      KitPoint extrusion;
      dwgReadLeaderFields(bits, d_->version, v, extrusion);
      setExtrusion(e, extrusion);
      e.data.geometry = std::move(v);
      break;
    }
    case kDimOrdinate: case kDimLinear: case kDimAligned: case kDimAng3Pt:
    case kDimAng2Ln: case kDimRadius: case kDimDiameter: {
      KitDimensionData v;
      if (r2010_) bits.rc();  // version
      setExtrusion(e, bits.bd3());
      v.textMidpoint = bits.rd2();
      const double elevation = bits.bd();
      v.textMidpoint.z = elevation;
      const uint8_t flags = bits.rc();
      v.text = bits.t();
      bits.bd();  // text rotation
      bits.bd();  // horizontal direction
      bits.bd3(); // insertion scale
      bits.bd();  // insertion rotation
      if (r2000) {
        bits.bs();  // attachment
        bits.bs();  // line spacing style
        bits.bd();  // line spacing factor
        bits.bd();  // actual measurement
      }
      if (r2007_) bits.b(), bits.b(), bits.b();  // unknown, arrows flipped
      v.blockInsertion = bits.rd2();
      v.blockInsertion.z = elevation;
      static constexpr int16_t kSubtypes[] = {6, 0, 1, 5, 2, 4, 3};
      v.dimensionType = kSubtypes[type - kDimOrdinate];
      if (!(flags & 1)) v.dimensionType |= 128;
      if (flags & 2) v.dimensionType |= 32;
      switch (type) {
        case kDimOrdinate:
          v.definitionPoint = bits.bd3();
          bits.bd3(), bits.bd3();
          if (bits.rc() & 1) v.dimensionType |= 64;
          break;
        case kDimLinear:
        case kDimAligned:
          bits.bd3(), bits.bd3();
          v.definitionPoint = bits.bd3();
          break;
        case kDimAng3Pt:
          v.definitionPoint = bits.bd3();
          break;
        case kDimAng2Ln:
          bits.rd2(), bits.bd3(), bits.bd3(), bits.bd3();
          v.definitionPoint = bits.bd3();
          break;
        default:
          v.definitionPoint = bits.bd3();
          break;
      }
      e.data.geometry = std::move(v);
      break;
    }
    default:
      if (e.type == kitTypeLwPolyline) {
        KitLwPolylineData v;
        const int16_t flags = bits.bs();
        if (flags & 4) v.constantWidth = bits.bd();
        if (flags & 8) v.elevation = bits.bd();
        if (flags & 2) e.thickness = bits.bd();
        if (flags & 1) setExtrusion(e, bits.bd3());
        v.flags = static_cast<int16_t>(((flags & 512) ? 1 : 0) | ((flags & 256) ? 128 : 0));
        const uint32_t points = bits.count(bits.bl(), 2 * 2);
        const uint32_t bulges = (flags & 16) ? bits.count(bits.bl(), 2) : 0;
        const uint32_t ids = r2010_ && (flags & 1024) ? bits.count(bits.bl(), 2) : 0;
        const uint32_t widths = (flags & 32) ? bits.count(bits.bl(), 4) : 0;
        v.vertices.resize(points);
        for (uint32_t i = 0; i < points && !bits.failed(); ++i) {
          if (i == 0 || !r2000) {
            v.vertices[i].x = bits.rd();
            v.vertices[i].y = bits.rd();
          } else {
            v.vertices[i].x = bits.dd(v.vertices[i - 1].x);
            v.vertices[i].y = bits.dd(v.vertices[i - 1].y);
          }
        }
        for (uint32_t i = 0; i < bulges && !bits.failed(); ++i) {
          const double bulge = bits.bd();
          if (i < points) v.vertices[i].bulge = bulge;
        }
        for (uint32_t i = 0; i < ids && !bits.failed(); ++i) bits.bl();
        for (uint32_t i = 0; i < widths && !bits.failed(); ++i) {
          const double start = bits.bd(), end = bits.bd();
          if (i < points) v.vertices[i].startWidth = start, v.vertices[i].endWidth = end;
        }
        if (v.constantWidth != 0)
          for (KitLwVertex& w : v.vertices)
            if (!widths) w.startWidth = w.endWidth = 0;
        e.data.geometry = std::move(v);
      } else if (e.type == kitTypeHatch) {
        KitHatchData v;
        if (r2004_) {
          // The gradient: kind, angle, shift, tint and colours, and its name.
          bits.bl(), bits.bl();
          bits.bd(), bits.bd();
          bits.bl();
          bits.bd();
          const uint32_t colours = bits.count(bits.bl(), 8);
          for (uint32_t i = 0; i < colours && !bits.failed(); ++i) {
            bits.bd();
            bits.bs(), bits.bl(), bits.rc();
          }
          bits.t();
        }
        v.elevation.z = bits.bd();
        setExtrusion(e, bits.bd3());
        v.patternName = bits.t();
        v.solid = bits.b();
        v.associative = bits.b();
        const uint32_t paths = bits.count(bits.bl(), 8);
        bool pixelSize = false;
        for (uint32_t i = 0; i < paths && !bits.failed(); ++i) {
          KitHatchLoop& loop = v.loops.emplace_back();
          loop.flags = bits.bl();
          pixelSize |= (loop.flags & 4) != 0;
          if (!(loop.flags & 2)) {
            const uint32_t segments = bits.count(bits.bl(), 8);
            for (uint32_t s = 0; s < segments && !bits.failed(); ++s) {
              switch (bits.rc()) {
                case 1: {
                  KitEdgeLine l{bits.rd2(), {}};
                  l.end = bits.rd2();
                  loop.edges.emplace_back(l);
                  break;
                }
                case 2: {
                  KitEdgeArc a;
                  a.centre = bits.rd2();
                  a.radius = bits.bd();
                  a.startAngle = bits.bd();
                  a.endAngle = bits.bd();
                  a.counterClockwise = bits.b();
                  loop.edges.emplace_back(a);
                  break;
                }
                case 3: {
                  KitEdgeEllipse el;
                  el.centre = bits.rd2();
                  el.majorAxis = bits.rd2();
                  el.ratio = bits.bd();
                  el.startAngle = bits.bd();
                  el.endAngle = bits.bd();
                  el.counterClockwise = bits.b();
                  loop.edges.emplace_back(el);
                  break;
                }
                case 4: {
                  KitEdgeSpline sp;
                  sp.degree = bits.bl();
                  sp.rational = bits.b();
                  sp.periodic = bits.b();
                  const uint32_t knots = bits.count(bits.bl(), 2);
                  const uint32_t controls = bits.count(bits.bl(), 2 * 64);
                  for (uint32_t k = 0; k < knots && !bits.failed(); ++k) sp.knots.push_back(bits.bd());
                  for (uint32_t k = 0; k < controls && !bits.failed(); ++k) {
                    sp.controlPoints.push_back(bits.rd2());
                    if (sp.rational) sp.weights.push_back(bits.bd());
                  }
                  loop.edges.emplace_back(std::move(sp));
                  break;
                }
                default: bits.count(-1, 0); break;
              }
            }
          } else {
            const bool bulges = bits.b();
            loop.closed = bits.b();
            const uint32_t count = bits.count(bits.bl(), 128);
            for (uint32_t k = 0; k < count && !bits.failed(); ++k) {
              KitLwVertex& w = loop.vertices.emplace_back();
              const KitPoint at = bits.rd2();
              w.x = at.x, w.y = at.y;
              if (bulges) w.bulge = bits.bd();
            }
          }
          const uint32_t boundaries = bits.count(bits.bl(), 0);
          (void)boundaries;
        }
        v.style = bits.bs();
        v.patternType = bits.bs();
        if (!v.solid) {
          v.patternAngle = bits.bd();
          v.patternScale = bits.bd();
          v.patternDouble = bits.b();
          const uint32_t lines = bits.count(static_cast<uint16_t>(bits.bs()), 10);
          for (uint32_t i = 0; i < lines && !bits.failed(); ++i) {
            KitPatternLine& l = v.patternLines.emplace_back();
            l.angle = bits.bd() * 57.29577951308232;
            l.base.x = bits.bd(), l.base.y = bits.bd();
            l.offset.x = bits.bd(), l.offset.y = bits.bd();
            const uint32_t dashes = bits.count(static_cast<uint16_t>(bits.bs()), 2);
            for (uint32_t k = 0; k < dashes && !bits.failed(); ++k) l.dashes.push_back(bits.bd());
          }
        }
        e.data.geometry = std::move(v);
        (void)pixelSize;
      } else if (e.type == kitTypeImage) {
        KitImageData v;
        bits.bl();  // class version
        v.insertion = bits.bd3();
        v.uVector = bits.bd3();
        v.vVector = bits.bd3();
        v.pixelsU = bits.rd();
        v.pixelsV = bits.rd();
        v.displayFlags = bits.bs();
        e.data.geometry = v;
      } else if (e.type == kitTypeProxy) {
        KitClassData v;
        v.classNumber = bits.bl();
        e.data.geometry = v;
      } else if (e.type == kitTypeMLeader) {
        // Read on a copy: a multileader the reader cannot follow keeps its
        // proxy graphics.
        KitMLeaderData v;
        if (readMLeader(bits, v)) e.data.geometry = std::move(v);
      } else if (e.typeName == "ACAD_TABLE") {
        // A table begins as an insert of its anonymous block ("*T..."),
        // which holds the drawn cells: it is read as that insert.
        KitInsertData v;
        bool attributes = false;
        readInsertCommon(bits, e, v, r2000, attributes);
        if (r2004_ && attributes) p.ownedCount = bits.count(bits.bl(), 0);
        p.first = attributes ? 1 : 0;
        p.table = true;
        e.type = kitTypeInsert;
        e.data.geometry = std::move(v);
      } else if (e.type >= 500) {
        e.data.geometry = KitClassData{e.type};
      }
      break;
  }
}

// From 2018 on an MTEXT ends with its columns, after its line spacing and
// background, and a copy of its frame: read on a copy of the stream, and
// taken only when that copy's insertion point is the text's own.
void DwgReader::readMtextColumns(DwgBits bits, KitMtextData& m) {
  DwgBits strings = bits.strings ? *bits.strings : DwgBits(nullptr, 0);
  if (bits.strings) bits.strings = &strings;
  bits.bs(), bits.bd(), bits.b();  // line spacing style and factor
  const int32_t background = bits.bl();
  if (background & 0x11) {
    bits.bd();  // its scale
    skipColour(bits, true);
    bits.bl();  // its transparency
  }
  if (!bits.b()) return;  // annotative: no columns of its own
  bits.bs(), bits.b();    // version, default flag
  bits.bl();              // attachment
  bits.bd3();             // x direction
  const KitPoint insertion = bits.bd3();
  bits.bd(), bits.bd(), bits.bd(), bits.bd();  // frame and extents
  const int16_t type = bits.bs();
  if (bits.failed() || strings.failed() || !(insertion == m.insertion) || type < 1 || type > 2) return;
  const uint32_t count = bits.count(bits.bl(), 2);
  const double width = bits.bd(), gutter = bits.bd();
  const bool autoHeight = bits.b(), reversed = bits.b();
  std::vector<double> heights;
  if (!autoHeight && type == 2)
    for (uint32_t k = 0; k < count && !bits.failed(); ++k) heights.push_back(bits.bd());
  if (bits.failed()) return;
  m.columnType = type;
  m.columnCount = static_cast<int16_t>(std::min<uint32_t>(count, 32767));
  m.columnWidth = width, m.columnGutter = gutter;
  m.columnAutoHeight = autoHeight, m.columnFlowReversed = reversed;
  m.columnHeights = std::move(heights);
}

// A multileader's context: its leader roots with their lines, then its
// content, paragraph text or block; then the entity's own settings. The
// handles it names lie in the handle stream: its text style or block and its
// arrowhead are read with the entity's handles.
bool DwgReader::readMLeader(DwgBits bits, KitMLeaderData& m) {
  DwgBits strings = bits.strings ? *bits.strings : DwgBits(nullptr, 0);
  if (bits.strings) bits.strings = &strings;
  auto colour = [&] { skipColour(bits, r2004_); };
  if (r2010_) bits.bs();  // version
  const uint32_t roots = bits.count(bits.bl(), 2 + 6 * 2 + 32);
  for (uint32_t i = 0; i < roots && !bits.failed(); ++i) {
    KitMLeaderRoot& r = m.roots.emplace_back();
    r.hasLanding = bits.b();
    bits.b();  // the dogleg vector is set
    r.landing = bits.bd3();
    r.doglegDirection = bits.bd3();
    const uint32_t breaks = bits.count(bits.bl(), 12);
    for (uint32_t k = 0; k < breaks && !bits.failed(); ++k) bits.bd3(), bits.bd3();
    bits.bl();  // index
    r.doglegLength = bits.bd();
    const uint32_t lines = bits.count(bits.bl(), 2 * 3);
    for (uint32_t k = 0; k < lines && !bits.failed(); ++k) {
      KitMLeaderLine& l = r.lines.emplace_back();
      const uint32_t points = bits.count(bits.bl(), 6);
      for (uint32_t n = 0; n < points && !bits.failed(); ++n) l.vertices.push_back(bits.bd3());
      const uint32_t breakInfo = bits.count(bits.bl(), 2);
      if (breakInfo > 0) {
        bits.bl();  // segment index
        const uint32_t pairs = bits.count(bits.bl(), 12);
        for (uint32_t n = 0; n < pairs && !bits.failed(); ++n) bits.bd3(), bits.bd3();
      }
      bits.bl();  // index
      if (r2010_) {
        bits.bs();  // type
        colour();
        bits.bl();  // lineweight
        bits.bd();  // arrowhead size
        bits.bl();  // flags
      }
    }
    if (r2010_) bits.bs();  // attachment direction
  }
  bits.bd();     // overall scale
  bits.bd3();    // content base point
  m.text.height = bits.bd();
  m.arrowheadSize = bits.bd();
  bits.bd();     // landing gap
  for (int k = 0; k < 4; ++k) bits.bs();  // attachments and alignment
  m.hasText = bits.b();
  if (m.hasText) {
    m.text.text = bits.t();
    bits.bd3();  // normal
    m.text.insertion = bits.bd3();
    m.text.xDirection = bits.bd3();
    m.text.rotation = bits.bd();
    m.text.referenceWidth = bits.bd();
    bits.bd();   // boundary height
    bits.bd();   // line spacing factor
    bits.bs();   // line spacing style
    colour();
    m.text.attachment = static_cast<uint8_t>(bits.bs());
    bits.bs();   // flow direction
    colour();    // background
    bits.bd();   // background scale
    bits.bl();   // background transparency
    bits.b(), bits.b();
    bits.bs();   // column type
    bits.b();    // automatic height
    bits.bd(), bits.bd();
    bits.b();    // flow reversed
    const uint32_t sizes = bits.count(bits.bl(), 2);
    for (uint32_t k = 0; k < sizes && !bits.failed(); ++k) bits.bd();
    bits.b();    // word break
  }
  m.hasBlock = bits.b();
  if (m.hasBlock) {
    bits.bd3();  // normal
    m.blockPosition = bits.bd3();
    m.blockScale = bits.bd3();
    m.blockRotation = bits.bd();
    colour();
    for (int k = 0; k < 16; ++k) bits.bd();
  }
  bits.bd3(), bits.bd3(), bits.bd3();  // the plane
  bits.b();                            // its normal reversed
  if (r2010_) bits.bs(), bits.bs();    // top and bottom attachments
  bits.bl();                           // override flags
  m.leaderType = bits.bs();
  colour();
  bits.bl();                           // lineweight
  m.landing = bits.b();
  m.dogleg = bits.b();
  bits.bd();                           // landing distance
  const double arrowheadSize = bits.bd();
  m.contentType = bits.bs();
  if (m.arrowheadSize <= 0) m.arrowheadSize = arrowheadSize;
  if (bits.failed() || strings.failed()) return false;
  // The text's attachments, angle and alignment, its colour, then whether it
  // is framed: read on a copy, so that what follows never costs the rest.
  DwgBits tail = bits;
  for (int k = 0; k < 4; ++k) tail.bs();
  skipColour(tail, r2004_);
  const bool framed = tail.b();
  if (!tail.failed()) m.textFrame = framed;
  // What the entity's data say must make sense before they replace its
  // proxy graphics.
  if (m.leaderType < 0 || m.leaderType > 2 || m.contentType < 0 || m.contentType > 3) return false;
  for (const KitMLeaderRoot& r : m.roots)
    for (const KitMLeaderLine& l : r.lines)
      for (const KitPoint& p : l.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

// Vertices or attributes: up to 2000 the first and the last, linked; from
// 2004 on each by its handle.
void DwgReader::readOwned(DwgBits& handles, Pending& p) {
  const KitHandle own = p.entity.handle;
  if (!r2004_) {
    p.first = handles.h().absolute(own);
    p.last = handles.h().absolute(own);
    return;
  }
  for (uint32_t i = 0; i < p.ownedCount && handles.bitsLeft() >= 8 && !handles.failed(); ++i)
    p.owned.push_back(handles.h().absolute(own));
}

void DwgReader::readEntityHandles(DwgBits& handles, Pending& p) {
  const KitHandle own = p.entity.handle;
  // An insert's block header, then its attributes and their sequence end.
  const auto insertHandles = [&] {
    p.reference = handles.h().absolute(own);
    const bool attributes = p.first != 0;
    p.first = 0;
    if (attributes) {
      readOwned(handles, p);
      p.seqend = handles.h().absolute(own);
    }
  };
  switch (p.dwgType) {
    case kText: case kAttrib: case kAttdef: case kMtext:
      p.reference = handles.h().absolute(own);
      break;
    case kInsert:
    case kMinsert:
      insertHandles();
      break;
    case kPolyline2d: case kPolyline3d: case kPolylinePface: case kPolylineMesh:
      p.first = 0;
      readOwned(handles, p);
      p.seqend = handles.h().absolute(own);
      break;
    case kDimOrdinate: case kDimLinear: case kDimAligned: case kDimAng3Pt:
    case kDimAng2Ln: case kDimRadius: case kDimDiameter:
      handles.h();  // dimension style
      p.reference = handles.h().absolute(own);
      break;
    default:
      if (p.entity.type == kitTypeImage) p.reference = handles.h().absolute(own);
      if (p.table) insertHandles();
      if (auto* m = std::get_if<KitMLeaderData>(&p.entity.data.geometry)) {
        // From 2010 on each leader line names its line type and arrowhead
        // first; then the content's text style or block, the multileader's
        // style, its lines' line type and its arrowhead's block.
        if (r2010_)
          for (const KitMLeaderRoot& r : m->roots)
            for (size_t i = 0; i < r.lines.size() * 2 && !handles.failed(); ++i) handles.h();
        const KitHandle content = m->hasText || m->hasBlock ? handles.h().absolute(own) : 0;
        handles.h(), handles.h();
        const KitHandle arrowhead = handles.h().absolute(own);
        if (!handles.failed()) {
          (m->hasText ? m->text.styleHandle : m->block) = content;
          m->arrowhead = arrowhead;
        }
      }
      break;
  }
}

void DwgReader::readTableObject(DwgBits& bits, DwgBits& handles, int type, KitHandle handle) {
  const bool control = type == kBlockControl || type == kLayerControl || type == kStyleControl ||
                       type == kLtypeControl;
  const bool entry = type == kBlockHeader || type == kLayer || type == kStyle || type == kLtype;
  if (!control && !entry) return;
  const uint32_t reactors = bits.count(bits.bl(), 0);
  const bool noDictionary = r2004_ && bits.b();
  if (r2013_) bits.b();  // has binary data
  // The owner, the reactors and the extension dictionary.
  handles.h();
  for (uint32_t i = 0; i < reactors && i < handles.bitsLeft() / 8; ++i) handles.h();
  if (!noDictionary) handles.h();
  if (control) {
    const uint32_t count = bits.count(static_cast<uint16_t>(bits.bs()), 0);
    Control& c = controls_[type];
    for (uint32_t i = 0; i < count && handles.bitsLeft() >= 8 && !handles.failed(); ++i)
      c.entries.push_back(handles.h().absolute(handle));
    if (type == kBlockControl || type == kLtypeControl) {
      c.extra[0] = handles.h().absolute(handle);
      c.extra[1] = handles.h().absolute(handle);
    }
    if (bits.failed() || handles.failed()) note("Table control " + std::to_string(handle) + " has bad data");
    return;
  }
  TableEntry t;
  t.type = type;
  t.handle = handle;
  t.name = bits.t();
  const bool referenced = bits.b();
  if (!r2007_) bits.bs();  // external reference index
  const bool dependent = bits.b();
  (void)referenced;  // not kept: DXF files give it for no entry
  t.flags = static_cast<int16_t>(dependent ? 16 : 0);
  handles.h();  // the external reference's block
  switch (type) {
    case kLayer: {
      KitLayer& l = t.layer;
      bool off = false;
      if (r2000_) {
        const int16_t flags = bits.bs();
        t.flags |= static_cast<int16_t>((flags & 1) | ((flags & 4) ? 2 : 0) | ((flags & 8) ? 4 : 0));
        off = (flags & 2) != 0;
        l.plot = (flags & 16) != 0;
        l.lineweight = lineweightOf(static_cast<uint8_t>((flags & 0x3E0) >> 5));
      } else {
        const bool frozen = bits.b();
        off = bits.b();
        const bool frozenNew = bits.b();
        const bool locked = bits.b();
        t.flags |= static_cast<int16_t>((frozen ? 1 : 0) | (frozenNew ? 2 : 0) | (locked ? 4 : 0));
      }
      int16_t colour = bits.bs();
      if (r2004_) {
        // The index is kept in the colour value: its high byte says how.
        const uint32_t value = static_cast<uint32_t>(bits.bl());
        const uint8_t names = bits.rc();
        if (names & 1) bits.t();
        if (names & 2) bits.t();
        switch (value >> 24) {
          case 0xC0: colour = 256; break;
          case 0xC1: colour = 0; break;
          case 0xC3: colour = static_cast<int16_t>(value & 0xFF); break;
          default: break;  // an RGB colour: the index as stored
        }
      }
      l.colour = static_cast<int16_t>(off ? -std::abs(colour) : std::abs(colour));
      if (r2000_) handles.h();  // plot style
      if (r2007_) handles.h();  // material
      t.lineType = handles.h().absolute(handle);
      break;
    }
    case kLtype: {
      KitLineType& lt = t.lineTypeRecord;
      lt.description = bits.t();
      lt.patternLength = bits.bd();
      bits.rc();  // alignment
      const uint32_t dashes = bits.rc();
      for (uint32_t i = 0; i < dashes && !bits.failed(); ++i) {
        lt.elements.push_back(bits.bd());
        bits.bs();  // shape
        bits.rd(), bits.rd();  // offset
        bits.bd();  // scale
        bits.bd();  // rotation
        bits.bs();  // shape flags
      }
      break;
    }
    case kStyle: {
      KitTextStyle& s = t.style;
      const bool vertical = bits.b();
      const bool shapeFile = bits.b();
      t.flags |= static_cast<int16_t>((vertical ? 4 : 0) | (shapeFile ? 1 : 0));
      s.height = bits.bd();
      s.widthFactor = bits.bd();
      s.obliqueAngle = bits.bd();
      s.generationFlags = bits.rc();
      bits.bd();  // last height used
      s.font = bits.t();
      s.bigFont = bits.t();
      break;
    }
    case kBlockHeader: {
      const bool anonymous = bits.b(), attributes = bits.b(), xref = bits.b(), overlaid = bits.b();
      if (r2000_) bits.b();  // loaded
      t.flags |= static_cast<int16_t>((anonymous ? 1 : 0) | (attributes ? 2 : 0) | (xref ? 4 : 0) |
                                      (overlaid ? 8 : 0));
      const uint32_t owned = r2004_ && !xref && !overlaid ? bits.count(bits.bl(), 0) : 0;
      t.base = bits.bd3();
      t.xrefPath = bits.t();
      t.blockEntity = handles.h().absolute(handle);
      if (r2004_) {
        for (uint32_t i = 0; i < owned && handles.bitsLeft() >= 8 && !handles.failed(); ++i)
          t.owned.push_back(handles.h().absolute(handle));
      } else if (!xref && !overlaid) {
        t.first = handles.h().absolute(handle);
        t.last = handles.h().absolute(handle);
      }
      t.endBlock = handles.h().absolute(handle);
      break;
    }
  }
  if (bits.failed() || handles.failed()) {
    note("Table entry " + std::to_string(handle) + " has bad data");
    if (t.name.empty()) return;
  }
  entries_.insert_or_assign(handle, std::move(t));
}

void DwgReader::readImageDef(DwgBits& bits, KitHandle handle) {
  KitImageDef def;
  def.handle = handle;
  bits.bl();  // class version
  def.pixelsU = bits.rd();
  def.pixelsV = bits.rd();
  def.fileName = bits.t();
  if (!bits.failed()) d_->imageDefs.push_back(std::move(def));
}

void DwgReader::place(KitBlockHeader& block, Pending& p, std::unordered_set<KitHandle>& placed, int depth) {
  KitEntity& e = d_->entities.emplace_back(std::move(p.entity));
  block.entities.push_back(&e);
  // The entity's names: layer, line type, and the objects it refers to.
  const std::string layer = nameOf(p.layer);
  if (!layer.empty()) e.layer = layer;
  switch (p.lineTypeFlags) {
    case 0: e.lineType.clear(); break;
    case 1: e.lineType = "BYBLOCK"; break;
    case 2: e.lineType = "CONTINUOUS"; break;
    default: e.lineType = nameOf(p.lineType); break;
  }
  if (kitNameKey(e.lineType) == "BYLAYER") e.lineType.clear();
  if (auto* t = std::get_if<KitTextData>(&e.data.geometry)) {
    t->styleHandle = p.reference;
    if (auto name = nameOf(p.reference); !name.empty()) t->style = name;
  } else if (auto* m = std::get_if<KitMtextData>(&e.data.geometry)) {
    m->styleHandle = p.reference;
    if (auto name = nameOf(p.reference); !name.empty()) m->style = name;
  } else if (auto* i = std::get_if<KitInsertData>(&e.data.geometry)) {
    i->block = p.reference;  // the name follows once the blocks are named
  } else if (auto* dim = std::get_if<KitDimensionData>(&e.data.geometry)) {
    dim->block = p.reference;
  } else if (auto* img = std::get_if<KitImageData>(&e.data.geometry)) {
    img->imageDef = p.reference;
  } else if (auto* b = std::get_if<KitBlockData>(&e.data.geometry)) {
    b->base = block.base;
    b->flags = block.flags;
  }
  // Vertices or attributes, then their sequence end.
  if (p.seqend && depth < 2) {
    placeOwned(block, e.handle, p.first, p.last, p.owned, placed, depth + 1);
    if (auto it = entities_.find(p.seqend); it != entities_.end() && placed.insert(p.seqend).second)
      place(block, it->second, placed, depth + 1);
  }
}

// Puts the entities an owner holds into a block's list: those it lists, or
// along the next links from the first to the last, then, in file order, any
// the list or the links missed.
void DwgReader::placeOwned(KitBlockHeader& block, KitHandle owner, KitHandle first, KitHandle last,
                           const std::vector<KitHandle>& listed, std::unordered_set<KitHandle>& placed,
                           int depth) {
  for (KitHandle h : listed) {
    auto it = entities_.find(h);
    if (it == entities_.end() || it->second.dwgType == kSeqend || it->second.dwgType == kEndBlk ||
        it->second.dwgType == kBlock || !placed.insert(h).second)
      continue;
    place(block, it->second, placed, depth);
  }
  KitHandle at = first;
  while (at) {
    auto it = entities_.find(at);
    if (it == entities_.end() || !placed.insert(at).second) break;
    Pending& p = it->second;
    const KitHandle next = p.links ? p.next : at + 1;
    if (p.dwgType == kSeqend || p.dwgType == kEndBlk || p.dwgType == kBlock) break;
    place(block, p, placed, depth);
    if (at == last) break;
    at = next;
  }
  auto owned = owned_.find(owner);
  if (owned == owned_.end()) return;
  for (KitHandle h : owned->second) {
    auto it = entities_.find(h);
    if (it == entities_.end() || it->second.dwgType == kSeqend || it->second.dwgType == kEndBlk ||
        it->second.dwgType == kBlock || !placed.insert(h).second)
      continue;
    place(block, it->second, placed, depth);
  }
}

void DwgReader::assemble() {
  KitDrawing& d = *d_;
  auto control = [&](int type) -> const Control& { return controls_[type]; };
  auto entry = [&](KitHandle h, int type) -> TableEntry* {
    auto it = entries_.find(h);
    return it != entries_.end() && it->second.type == type ? &it->second : nullptr;
  };
  for (KitHandle h : control(kLayerControl).entries) {
    if (TableEntry* t = entry(h, kLayer)) {
      KitLayer l = t->layer;
      l.handle = h;
      l.name = t->name;
      l.flags = t->flags;
      l.lineType = nameOf(t->lineType);
      d.layers.push_back(std::move(l));
    }
  }
  const Control& lineTypes = control(kLtypeControl);
  std::vector<KitHandle> lineTypeOrder(lineTypes.extra, lineTypes.extra + 2);
  lineTypeOrder.insert(lineTypeOrder.end(), lineTypes.entries.begin(), lineTypes.entries.end());
  for (KitHandle h : lineTypeOrder) {
    if (TableEntry* t = entry(h, kLtype)) {
      KitLineType lt = t->lineTypeRecord;
      lt.handle = h;
      lt.name = t->name;
      lt.flags = t->flags;
      d.lineTypes.push_back(std::move(lt));
    }
  }
  for (KitHandle h : control(kStyleControl).entries) {
    if (TableEntry* t = entry(h, kStyle)) {
      KitTextStyle s = t->style;
      s.handle = h;
      s.name = t->name;
      s.flags = t->flags;
      d.textStyles.push_back(std::move(s));
    }
  }
  const Control& blocks = control(kBlockControl);
  std::vector<KitHandle> blockOrder(blocks.extra, blocks.extra + 2);
  blockOrder.insert(blockOrder.end(), blocks.entries.begin(), blocks.entries.end());
  std::unordered_set<KitHandle> seenBlocks, placed;
  int paperSpaces = 0;
  for (size_t i = 0; i < blockOrder.size(); ++i) {
    const KitHandle h = blockOrder[i];
    TableEntry* t = entry(h, kBlockHeader);
    if (!t || !seenBlocks.insert(h).second) continue;
    KitBlockHeader& b = d.blocks.emplace_back();
    b.handle = h;
    b.name = t->name;
    // The file keeps anonymous blocks as "*D", "*U", ...: they are numbered
    // by their place in the table; further paper spaces count from 0.
    if (i >= 2 && b.name.size() == 2 && b.name[0] == '*') b.name += std::to_string(d.blocks.size() - 2);
    if (i >= 2 && kitNameKey(b.name) == "*PAPER_SPACE") b.name += std::to_string(paperSpaces++);
    b.flags = static_cast<int16_t>(t->flags & 0x1F);
    b.base = t->base;
    b.xrefPath = t->xrefPath;
    if (i == 0) d.modelSpace = &b;
    if (i == 1) d.paperSpace = &b;
    if (auto it = entities_.find(t->blockEntity); it != entities_.end() && placed.insert(t->blockEntity).second)
      place(b, it->second, placed, 0);
    placeOwned(b, h, t->first, t->last, t->owned, placed, 0);
    // Entities of the two spaces carry no owner handle of their own.
    if (i < 2) {
      const uint8_t mode = i == 0 ? 2 : 1;
      for (const auto& [handle, _] : map_) {
        auto it = entities_.find(handle);
        if (it == entities_.end() || it->second.entMode != mode || it->second.dwgType == kSeqend ||
            it->second.dwgType == kBlock || it->second.dwgType == kEndBlk || !placed.insert(handle).second)
          continue;
        place(b, it->second, placed, 0);
      }
    }
    if (auto it = entities_.find(t->endBlock); it != entities_.end() && placed.insert(t->endBlock).second)
      place(b, it->second, placed, 0);
  }
}

void DwgReader::index() {
  KitDrawing& d = *d_;
  for (const KitTextStyle& s : d.textStyles) {
    d.stylesByHandle.try_emplace(s.handle, &s);
    d.stylesByName.try_emplace(kitNameKey(s.name), &s);
  }
  for (const KitBlockHeader& b : d.blocks) {
    d.blocksByHandle.try_emplace(b.handle, &b);
    d.blocksByName.try_emplace(kitNameKey(b.name), &b);
  }
  for (const KitLayer& l : d.layers) d.layersByName.try_emplace(kitNameKey(l.name), &l);
  for (const KitLineType& t : d.lineTypes) d.lineTypesByName.try_emplace(kitNameKey(t.name), &t);
  for (const KitImageDef& i : d.imageDefs) d.imageDefsByHandle.try_emplace(i.handle, &i);
  auto blockName = [&](KitHandle h) {
    auto it = d.blocksByHandle.find(h);
    return it == d.blocksByHandle.end() ? std::string() : it->second->name;
  };
  for (KitEntity& e : d.entities) {
    // A multileader whose content block is not found is left to its proxy
    // graphics.
    if (auto* m = std::get_if<KitMLeaderData>(&e.data.geometry);
        m && m->hasBlock && (!m->block || blockName(m->block).empty())) {
      e.data.geometry = std::monostate{};
      continue;
    }
    // A table whose block is not found is left to its proxy graphics.
    if (auto* i = std::get_if<KitInsertData>(&e.data.geometry);
        i && e.typeName == "ACAD_TABLE" && blockName(i->block).empty()) {
      e.type = kitClassTypeNumber(&d, e.typeName);
      e.data.geometry = KitClassData{e.type};
      continue;
    }
    if (auto* i = std::get_if<KitInsertData>(&e.data.geometry)) i->blockName = blockName(i->block);
    if (auto* m = std::get_if<KitDimensionData>(&e.data.geometry)) m->blockName = blockName(m->block);
  }
}

}  // namespace

std::string dwgVersionOf(const uint8_t* bytes, size_t size) {
  static constexpr const char* kVersions[] = {"AC1002", "AC1003", "AC1004", "AC1006", "AC1009",
                                              "AC1012", "AC1013", "AC1014", "AC1015", "AC1018",
                                              "AC1021", "AC1024", "AC1027", "AC1032", "AC1500"};
  if (size < 6) return {};
  std::string head(reinterpret_cast<const char*>(bytes), 6);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* v : kVersions)
    if (head == v) return head;
  // A later version than the kit knows: still a DWG file, refused by its version.
  if (head.compare(0, 3, "AC1") == 0 && head > "AC1032" && head < "AC1500" &&
      std::all_of(head.begin() + 3, head.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return head;
  return {};
}

std::unique_ptr<KitDrawing> dwgReadDrawing(const uint8_t* bytes, size_t size, bool checkCrcs) {
  const std::string version = dwgVersionOf(bytes, size);
  if (version == "AC1018" || version == "AC1024" || version == "AC1027" || version == "AC1032") {
    // The page container is read and checked first: a damaged file gives
    // the bad-data error naming its section.
    DwgContainer container;
    if (!dwgRead2004Container(bytes, size, container, checkCrcs)) return nullptr;
    DwgReader reader(bytes, size, checkCrcs);
    return reader.read(container);
  }
  if (version == "AC1021") {
    DwgContainer container;
    if (!dwgRead2007Container(bytes, size, container)) return nullptr;
    DwgReader reader(bytes, size, checkCrcs);
    return reader.read(container);
  }
  if (version < "AC1012" || version > "AC1015") {
    kitReportErrorText(kitErrDwg, 0, "DWG version " + version + " is not supported; save the drawing as DXF");
    return nullptr;
  }
  DwgReader reader(bytes, size, checkCrcs);
  return reader.read();
}

void dwgReadLeaderFields(DwgBits& bits, int version, KitLeaderData& v, KitPoint& extrusion) {
  bits.b();
  bits.bs();  // annotation type
  v.pathType = static_cast<int16_t>(bits.bs());
  const uint32_t count = bits.count(bits.bl(), 6);
  v.vertices.reserve(count);
  for (uint32_t i = 0; i < count && !bits.failed(); ++i) v.vertices.push_back(bits.bd3());
  bits.bd3();  // the plane's origin
  extrusion = bits.bd3();
  bits.bd3();  // x direction
  if (version >= 1014) bits.bd3();  // offset to the block's insertion point
  // The end point's projection onto the annotation: R14 to 2007 only.
  if (version >= 1014 && version < 1024) bits.bd3();
  if (version < 1015) bits.bd();  // text gap
  bits.bd(), bits.bd();            // the annotation's box
  bits.b();  // hook line on the x direction
  v.arrowhead = bits.b() ? 1 : 0;
}

void dwgReadSplineFields(DwgBits& bits, int version, KitSplineData& v) {
  int32_t scenario = bits.bl();
  if (version >= 1027) {
    const int32_t splineFlags = bits.bl(), knotParameter = bits.bl();
    if (splineFlags & 1) scenario = 2;
    if (knotParameter == 15) scenario = 1;
  }
  v.degree = static_cast<int16_t>(bits.bl());
  if (scenario == 2) {
    bits.bd();  // fit tolerance
    v.startTangent = bits.bd3();
    v.endTangent = bits.bd3();
    const uint32_t fits = bits.count(bits.bl(), 6);
    v.fitPoints.reserve(fits);
    for (uint32_t i = 0; i < fits && !bits.failed(); ++i) v.fitPoints.push_back(bits.bd3());
  } else if (scenario == 1) {
    const bool rational = bits.b(), closed = bits.b(), periodic = bits.b();
    v.flags = static_cast<int16_t>((closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0));
    bits.bd();  // knot tolerance
    bits.bd();  // control tolerance
    const uint32_t knots = bits.count(bits.bl(), 2);
    const uint32_t controls = bits.count(bits.bl(), 6);
    const bool weighted = bits.b();
    v.knots.reserve(knots);
    for (uint32_t i = 0; i < knots && !bits.failed(); ++i) v.knots.push_back(bits.bd());
    v.controlPoints.reserve(controls);
    for (uint32_t i = 0; i < controls && !bits.failed(); ++i) {
      v.controlPoints.push_back(bits.bd3());
      if (weighted) v.weights.push_back(bits.bd());
    }
  } else {
    bits.count(-1, 0);  // neither: the entity is unreadable
  }
}
