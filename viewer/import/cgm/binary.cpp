/*
 * Reads a binary CGM file one element at a time and turns its parameters into a
 * CgmParameterRecord. cgmDecodeBinaryElement reads the header word, gathers the parameter bytes of
 * the element in r->params, and decode picks the readers by class and id. There are two positions,
 * filePos in the file and paramPos in the gathered bytes, so a parameter read wrongly does not
 * move the start of the next element. The precisions, modes and producer flags in the reader
 * decide how many bytes a value takes; they must therefore be up to date before an element that
 * depends on them is decoded.
 */
#include "viewer/import/cgm/binary.h"

#include <cstring>

#include "viewer/base/codepages.h"
#include "viewer/import/cgm/element_shapes.h"

namespace {

constexpr Result kEnd = resCgmEndOfParameters;

// Bytes of the file still to come.
size_t fileLeft(const CgmReader* r) { return r->file.size() - r->filePos; }

// Words are stored high byte first. A single byte left at the end is given up, so later reads also
// report the end of the file.
Result readFileWord(CgmReader* r, uint16_t* w) {
  if (fileLeft(r) < 2) {
    r->filePos = r->file.size();
    return resEndOfFile;
  }
  *w = static_cast<uint16_t>(r->file[r->filePos] << 8 | r->file[r->filePos + 1]);
  r->filePos += 2;
  return resOk;
}

// Appends n bytes of the file to the parameters; a file that ends first
// gives what it has and the end-of-file code.
Result appendFileBytes(CgmReader* r, size_t n) {
  const size_t take = n < fileLeft(r) ? n : fileLeft(r);
  // The buffer is kept from element to element and grows with a quarter to spare, so 1000 bytes
  // make it 1250 long and many partitions cause few reallocations. Its size is thus not the amount
  // of data; paramLength is.
  if (r->params.size() < r->paramLength + take) r->params.resize(r->paramLength + take + (r->paramLength + take) / 4);
  std::memcpy(r->params.data() + r->paramLength, r->file.data() + r->filePos, take);
  r->paramLength += take;
  r->filePos += take;
  if (take < n) {
    r->incomplete = true;
    return resEndOfFile;
  }
  return resOk;
}

// Bits of a single coordinate. A point has two, which is why its size in bytes is this number
// divided by 4: 32 bits give 8 bytes.
uint32_t pointBits(const CgmReader* r) {
  return r->vdcType == 1 ? r->vdc.integerBits : r->vdc.wholeBits + r->vdc.fractionBits;
}

size_t paramLeft(const CgmReader* r) { return r->paramLength - r->paramPos; }

// True while parameters other than the pad byte of an odd length remain.
bool moreParams(const CgmReader* r) {
  const size_t left = paramLeft(r);
  return left > 1 || (left == 1 && r->params[r->paramPos] != 0);
}

// Puts up to eight bytes together, high byte first. The bytes are taken all or not at all, so
// paramPos stays put on failure.
Result readU(CgmReader* r, size_t bytes, uint64_t* out) {
  uint8_t b[8];
  if (Result e = cgmReadParamBytes(r, b, bytes)) return e;
  uint64_t v = 0;
  for (size_t k = 0; k < bytes; ++k) v = v << 8 | b[k];
  *out = v;
  return resOk;
}

// Reads at the index precision but keeps 16 bits; Decoder::index32 is there for indexes that need
// the full width.
Result readIndex(CgmReader* r, int16_t* out) {
  int64_t v;
  if (Result e = cgmReadInteger(r, &v, r->indexBits, true)) return e;
  *out = static_cast<int16_t>(v);
  return resOk;
}

// Enumerations have 16 bits whatever integer precision is set.
Result readEnum(CgmReader* r, int16_t* out) {
  int64_t v;
  if (Result e = cgmReadInteger(r, &v, 16, true)) return e;
  *out = static_cast<int16_t>(v);
  return resOk;
}

// Copies the bits into a floating-point value, so the width must be 32 or 64; other widths give
// resNoFormat.
Result readFloat(CgmReader* r, uint32_t bits, double* out) {
  uint64_t u;
  if (bits == 32) {
    if (Result e = readU(r, 4, &u)) return e;
    const uint32_t w = static_cast<uint32_t>(u);
    float f;
    std::memcpy(&f, &w, 4);
    *out = f;
    return resOk;
  }
  if (bits == 64) {
    if (Result e = readU(r, 8, &u)) return e;
    std::memcpy(out, &u, 8);
    return resOk;
  }
  return resNoFormat;
}

// Form 0 is floating point, with the two widths added up to the total. Other forms are fixed
// point, where the whole part alone selects the layout.
Result readRealForm(CgmReader* r, uint32_t form, uint32_t whole, uint32_t fraction, double* out) {
  if (form == 0) return readFloat(r, whole + fraction, out);
  uint64_t u;
  // A 16-bit whole part and a 16-bit fraction are read as one signed number: 0x00018000 is 98304 /
  // 65536 = 1.5, and 0xFFFF8000 is -0.5.
  if (whole == 16) {
    if (Result e = readU(r, 4, &u)) return e;
    *out = static_cast<int32_t>(static_cast<uint32_t>(u)) / 65536.0;
    return resOk;
  }
  if (whole == 32) {
    if (Result e = readU(r, 8, &u)) return e;
    // The whole part is signed and the fraction is added as unsigned: a whole part of -1 with the
    // fraction 0x80000000 gives -0.5.
    const int32_t w = static_cast<int32_t>(static_cast<uint32_t>(u >> 32));
    *out = w + static_cast<uint32_t>(u) / 4294967296.0;
    return resOk;
  }
  return resNoFormat;
}

// The record and the readers bound together, for the element table.
struct Decoder {
  CgmReader* r;
  CgmParameterRecord& rec;
  // The first error sticks: the readers below do nothing once it is set. Sequences of calls can
  // therefore go unchecked until a value is needed from the record, and the record then holds what
  // was read before the error.
  Result e = resOk;

  bool ok() const { return e == resOk; }
  void integer() {
    int64_t v;
    if (ok() && !(e = cgmReadInteger(r, &v, r->integerBits, true))) rec.addInteger(v);
  }
  void index() {
    int16_t v;
    if (ok() && !(e = readIndex(r, &v))) rec.addIndex(v);
  }
  void index32() {
    int64_t v;
    if (ok() && !(e = cgmReadInteger(r, &v, r->indexBits, true))) rec.addInteger(v);
  }
  void enumeration() {
    int16_t v;
    if (ok() && !(e = readEnum(r, &v))) rec.addEnum(v);
  }
  void enumNumber() { enumeration(); }
  void name() {
    int64_t v;
    if (ok() && !(e = cgmReadInteger(r, &v, r->nameBits, true))) rec.addInteger(v);
  }
  void colourIndex() {
    int64_t v;
    if (ok() && !(e = cgmReadInteger(r, &v, r->colourIndexBits, false))) rec.addColourIndex(v);
  }
  void real() {
    double v;
    if (ok() && !(e = cgmReadReal(r, &v))) rec.addReal(v);
  }
  void vdc() {
    double v;
    if (ok() && !(e = cgmReadVdc(r, &v))) rec.addVdc(v);
  }
  void point(int n = 1) {
    for (int k = 0; k < n && ok(); ++k) {
      float p[2];
      if (!(e = cgmReadPoint(r, p))) rec.addPoint(p[0], p[1]);
    }
  }
  void colour() {
    CgmColour c;
    if (ok() && !(e = cgmReadColour(r, &c))) rec.addColour(c);
  }
  void direct() {
    CgmColour c;
    if (ok() && !(e = cgmReadDirectColour(r, &c))) rec.addColour(c);
  }
  // The value is stored as a VDC whatever mode it was read in, so the interpreter has to look at
  // the mode to know its unit.
  void size(uint16_t mode, double nominal) {
    double v;
    if (ok() && !(e = cgmReadSize(r, &v, mode, nominal))) rec.addVdc(v);
  }
  void string(size_t max, uint32_t coding) {
    std::u16string s;
    if (ok() && !(e = cgmReadString(r, &s, max, coding))) rec.addString(std::move(s));
  }
  void string(size_t max) { string(max, r->elementCoding); }
  void sdr() {
    // The SDR is added to the record before it is read, so a failed read leaves it there with the
    // members it got.
    if (ok()) e = cgmReadSdr(r, &rec.addSdr());
  }
  // Points up to the end of the parameters, behind their count.
  void pointList(size_t headBytes = 0) {
    // The count is derived from the bytes that remain: with 8 bytes a point, 40 bytes give 5
    // points, and a rest too short for a point is ignored. A size of 0 must be caught before the
    // division.
    const size_t size = pointBits(r) / 4;
    if (!ok() || size == 0) return;
    const size_t n = (r->paramLength - r->paramPos - headBytes) / size;
    rec.addInteger(static_cast<int64_t>(n));
    point(static_cast<int>(n));
  }
};

// Tells the caller not to interpret this element; it is no error.
void skip(CgmReader* r) { r->interpretThis = 0; }

// The largest element id of every class.
constexpr int16_t kLastId[10] = {23, 24, 20, 20, 29, 51, 1, 2, 7, 1};

// Translates the compression type of a tile into the code kept in the record. Type 9 becomes 14,
// which decodeTile treats as PNG; types 6 and 7 become 8 and 15, for which readTileMethod looks
// into the SDR. Types without a code end the element.
Result mapTileCompression(int16_t type, int16_t* code) {
  switch (type) {
    case 0: *code = 9; return resOk;
    case 1: *code = 10; return resOk;
    case 2: *code = 4; return resOk;
    case 3: *code = 2; return resOk;
    case 5: *code = 1; return resOk;
    case 6: *code = 8; return resOk;
    case 7: *code = 15; return resOk;
    case 9: *code = 14; return resOk;
    default: return kEnd;
  }
}

// The PNG bit stream of a tile: the data blocks of its type-20 members,
// joined. Every block is bounded by the parameter data that holds it.
Result readPngStream(CgmReader* r, CgmParameterRecord& rec) {
  size_t length;
  bool continued;
  if (Result e = cgmReadStringLength(r, &length, &continued)) return e;
  if (continued) return resBadArgument;
  // The stated length is clipped to the data present, so a record that claims too much does not
  // carry the loop past the parameters.
  const size_t end = r->paramPos + length < r->paramLength ? r->paramPos + length : r->paramLength;
  std::vector<uint8_t>& out = rec.data();
  // A block may run past the record's end: the members end with it.
  while (r->paramPos < end && end - r->paramPos > 12) {
    int16_t type;
    int64_t count;
    if (Result e = readIndex(r, &type)) return e;
    if (Result e = cgmReadInteger(r, &count, r->integerBits, true)) return e;
    if (type != 20 || count != 1) return kEnd;
    uint64_t n, second;
    if (Result e = readU(r, 4, &n)) return e;
    if (Result e = readU(r, 4, &second)) return e;
    (void)second;
    // The length must be checked before the resize, or a damaged file could ask for up to 4 GB.
    if (n > paramLeft(r)) return kEnd;
    const size_t at = out.size();
    out.resize(at + n);
    if (Result e = cgmReadParamBytes(r, out.data() + at, n)) return e;
    // An odd block is padded when a further member follows.
    if ((n & 1) && paramLeft(r) >= 3 && r->params[r->paramPos + 1] == 0 && r->params[r->paramPos + 2] == 20)
      ++r->paramPos;
  }
  // What follows the record is tile data too.
  const size_t rest = paramLeft(r);
  const size_t at = out.size();
  out.resize(at + rest);
  return cgmReadParamBytes(r, out.data() + at, rest);
}

// The method parameters of a tile other than PNG, as one 16-bit value.
Result readTileMethod(CgmReader* r, CgmParameterRecord& rec, int16_t code) {
  // 65535 is recorded when no method value applies: for denebaProducer files, which have no SDR
  // here, and for codes other than 8 and 15.
  int64_t value = 65535;
  if (!r->denebaProducer) {
    SdrRecord sdr;
    if (Result e = cgmReadSdr(r, &sdr)) return e;
    if (code == 8) {
      // Older ownProducer versions write the value as member type 11 instead of 6. One value of
      // the expected type must come first, or the element ends.
      const int16_t want = r->ownProducer && r->ownProducerVersion < 500 ? 11 : 6;
      if (sdr.empty() || sdr[0].type != want || sdr[0].count() != 1) return kEnd;
      value = sdr[0].integers[0];
    } else if (code == 15) {
      // A leading member of type 6 is passed over. The one or two members of type 11 after it form
      // the high and the low byte: 4 and 2 give 4 * 256 + 2 = 1026. If the second is absent, the
      // low byte stays 0.
      size_t m = 0;
      if (m < sdr.size() && sdr[m].type == 6 && sdr[m].count() == 1) ++m;
      value = 0;
      for (int k = 0; k < 2 && m < sdr.size(); ++k, ++m) {
        if (sdr[m].type != 11 || sdr[m].count() != 1) break;
        value = k == 0 ? sdr[m].integers[0] << 8 : value | sdr[m].integers[0];
      }
      // In files of these versions, 1 in the high byte is replaced by 5: 256 becomes 5 * 256 =
      // 1280.
      if (r->ownProducer && r->ownProducerVersion < 600 && value == 256) value = 1280;
    }
  }
  rec.addInteger(static_cast<uint16_t>(value));
  const size_t rest = paramLeft(r);
  // What is left after the method parameters is the compressed data, copied unchanged.
  rec.data().resize(rest);
  return cgmReadParamBytes(r, rec.data().data(), rest);
}

// The order of the reads is the order in the file: compression type, an integer, then two colours
// for a bitonal tile or one more integer for others, and the method parameters last. The record
// gets the translated code, not the type from the file.
void decodeTile(Decoder& d, bool bitonal) {
  int16_t type;
  if ((d.e = readIndex(d.r, &type))) return;
  int16_t code;
  if ((d.e = mapTileCompression(type, &code))) return;
  d.rec.addIndex(code);
  d.integer();
  if (bitonal) {
    d.colour();
    d.colour();
  } else {
    d.integer();
  }
  if (!d.ok()) return;
  d.e = code == 14 ? readPngStream(d.r, d.rec) : readTileMethod(d.r, d.rec, code);
}

// The identifier is read for each escape, but its data only for two producer-specific cases. Other
// escapes leave a record with just the identifier and no error.
void decodeEscape(Decoder& d) {
  d.integer();
  if (!d.ok()) return;
  const int64_t identifier = d.rec.integer(0);
  CgmReader* r = d.r;
  if (r->ownProducer || (r->interCap && identifier == -4000)) {
    if (identifier != -4000) return;
    // The interCap flag without ownProducer means that a plain string follows here instead of an
    // SDR.
    if (r->interCap && !r->ownProducer) {
      d.string(64);
      return;
    }
    SdrRecord& sdr = d.rec.addSdr();
    if ((d.e = cgmReadSdr(r, &sdr))) return;
    // The SDR must start with a single value of type 6 or 14, followed by four values of type 9.
    // Checking this here lets later code index the members without tests of its own.
    const bool named = sdr.size() >= 1 && sdr[0].count() == 1 && (sdr[0].type == 6 || sdr[0].type == 14);
    const bool coloured = sdr.size() >= 2 && sdr[1].type == 9 && sdr[1].count() == 4;
    if (!named || !coloured) d.e = kEnd;
    return;
  }
  if (identifier == 22 && r->transparentCellProducer) {
    SdrRecord& sdr = d.rec.addSdr();
    if ((d.e = cgmReadSdr(r, &sdr))) return;
    const bool flag = sdr.size() >= 1 && sdr[0].type == 5 && sdr[0].count() == 1 &&
                      (sdr[0].integers[0] == 0 || sdr[0].integers[0] == 1);
    const bool colour = sdr.size() >= 2 && (sdr[1].type == 2 || sdr[1].type == 3) && sdr[1].count() == 1;
    if (!flag || !colour) d.e = kEnd;
  }
}

// The factor follows the mode when the mode is 1; ownProducer files have it in the other modes
// too.
void decodeScalingMode(Decoder& d) {
  d.enumeration();
  CgmReader* r = d.r;
  if (!d.ok() || (!r->ownProducer && d.rec.integer(0) != 1)) return;
  double factor;
  if (r->realForm == 0) {
    d.e = readFloat(r, r->realWholeBits + r->realFractionBits, &factor);
  } else {
    // The factor is a 32-bit float even when other reals are in fixed point.
    d.e = readFloat(r, 32, &factor);
    // Files of imageMarkProducer may hold a fixed-point number here. Read as a float it is tiny:
    // 1.0 is 0x00010000, which makes about 9e-41. The four bytes are then taken back and read
    // again as a signed number over 65536.
    if (d.ok() && factor < 1e-10 && r->imageMarkProducer) {
      uint64_t u;
      r->paramPos -= 4;
      d.e = readU(r, 4, &u);
      factor = static_cast<int32_t>(static_cast<uint32_t>(u)) / 65536.0;
    }
  }
  if (d.ok()) d.rec.addReal(factor);
}

void decodeBeginMetafile(Decoder& d) {
  CgmReader* r = d.r;
  if (r->paramLength == 0) return;
  size_t length;
  bool continued;
  if ((d.e = cgmReadStringLength(r, &length, &continued))) return;
  if (continued) {
    d.e = kEnd;
    return;
  }
  if (length > paramLeft(r)) {
    d.e = kEnd;
    return;
  }
  const uint8_t* p = r->params.data() + r->paramPos;
  r->paramPos += length;
  uint32_t coding = r->elementCoding;
  if (length >= 4 && p[0] == 0x1B && p[1] == '%' && p[2] == '/') {
    if (p[3] == 'I' || p[3] == 'L') {
      d.rec.data().assign(p, p + 4);
      coding = p[3] == 'I' ? 3 : 4;
    }
    p += 4;
    length -= 4;
  }
  std::u16string s = cgmConvertString(p, length, coding, r->utf16Swap);
  if (s.size() > 255) s.resize(255);
  d.rec.addString(std::move(s));
}

// Reads the description normally, then tests UTF-16 text once more in the other byte order. An
// exact match with one known text shows that the order was wrong.
void decodeDescription(Decoder& d) {
  CgmReader* r = d.r;
  const size_t start = r->paramPos;
  d.string(256);
  if (!d.ok() || r->elementCoding != 4) return;
  // A writer that put UTF-16 in the wrong byte order.
  r->paramPos = start;
  std::u16string swapped;
  size_t length;
  bool continued;
  // Failures of this second reading are ignored, as the first one has already filled the record.
  if (cgmReadStringLength(r, &length, &continued) || continued || length > paramLeft(r)) return;
  swapped = cgmConvertString(r->params.data() + r->paramPos, length, 4, !r->utf16Swap);
  r->paramPos += length;
  if (swapped == u"Created by DyoDraw 5,CGM Filter 5.01") {
    // Holds for the later strings of the file too, since cgmReadString takes the byte order from
    // the reader.
    r->utf16Swap = 0;
    d.rec.clear();
    d.rec.addString(swapped);
  }
}

void decodeLineEdgeTypeDefinition(Decoder& d) {
  CgmReader* r = d.r;
  d.index32();
  const uint16_t mode = r->modes[1];
  d.size(mode, r->nominalLineWidth);
  if (!d.ok()) return;
  // The length just read took the width of a coordinate in mode 0 and of a real otherwise; the
  // element count below needs the same figure.
  uint32_t sizeBits;
  if (mode == 0)
    sizeBits = pointBits(r);
  else
    sizeBits = r->realWholeBits + r->realFractionBits;
  // The pad byte of an odd length holds no element.
  const int64_t bits = static_cast<int64_t>(r->paramLength - r->paramPadded) * 8 - r->indexBits - sizeBits;
  const int64_t n = r->integerBits ? bits / static_cast<int64_t>(r->integerBits) : 0;
  // Parameters too short for the type and the repeat length.
  if (bits < 0) {
    d.e = resCgmEndOfParameters;
    return;
  }
  for (int64_t k = 0; k < n && d.ok(); ++k) d.integer();
}

void decodeHatchStyleDefinition(Decoder& d) {
  CgmReader* r = d.r;
  d.index();
  d.enumeration();
  // These five are read in the mode of interiors, modes[0]; in mode 1 they are multiples of 0.1.
  for (int k = 0; k < 5; ++k) d.size(r->modes[0], 0.1);
  d.integer();
  if (!d.ok()) return;
  // The last integer read is the number of hatch lines: that many gap widths follow, then as many
  // line types. The limit by paramLength stops absurd counts before the loops.
  const int64_t n = d.rec.integer(d.rec.size() - 1);
  if (n < 0 || n > static_cast<int64_t>(r->paramLength)) {
    d.e = kEnd;
    return;
  }
  for (int64_t k = 0; k < n && d.ok(); ++k) d.integer();
  for (int64_t k = 0; k < n && d.ok(); ++k) d.index();
}

void decodeColourTable(Decoder& d) {
  CgmReader* r = d.r;
  d.colourIndex();
  const uint32_t components = r->colourModel == 4 ? 4 : 3;
  // The number of colours comes from the size: three 8-bit components take 3 bytes, so 10
  // remaining bytes give 3 colours and the last byte is left as padding.
  const size_t size = components * r->colourBits / 8;
  if (!d.ok() || size == 0) return;
  const size_t n = paramLeft(r) / size;
  // Table entries are direct colours even while the colour selection is indexed, hence direct and
  // not colour.
  for (size_t k = 0; k < n && d.ok(); ++k) d.direct();
}

void decodePatternTable(Decoder& d) {
  CgmReader* r = d.r;
  d.index();
  d.integer();
  d.integer();
  d.integer();
  if (!d.ok()) return;
  const int64_t nx = d.rec.integer(1), ny = d.rec.integer(2), local = d.rec.integer(3);
  // A cell needs at least one bit, so more cells than the parameters have bits cannot be right.
  if (nx < 0 || ny < 0 || nx * ny > static_cast<int64_t>(r->paramLength) * 8) {
    d.e = kEnd;
    return;
  }
  // A local precision other than 0 replaces both colour precisions for this one element. The loop
  // has no early return, so the saved values are put back after an error as well.
  const uint16_t savedColour = r->colourBits, savedIndex = r->colourIndexBits;
  if (local) r->colourBits = r->colourIndexBits = static_cast<uint16_t>(local);
  for (int64_t k = 0; k < nx * ny && d.ok(); ++k) d.colour();
  r->colourBits = savedColour;
  r->colourIndexBits = savedIndex;
}

void decodeAspectFlags(Decoder& d) {
  CgmReader* r = d.r;
  // The record starts with the flags now in force, and the pairs of the element overwrite those
  // they name. Flags that are not named thus keep their value; types outside 0 to 17 are read but
  // ignored.
  for (uint16_t f : r->aspectFlags) d.rec.addEnum(static_cast<int16_t>(f));
  const size_t pairs = r->paramLength / 4;
  for (size_t k = 0; k < pairs && d.ok(); ++k) {
    int16_t type, value;
    if ((d.e = readEnum(r, &type)) || (d.e = readEnum(r, &value))) return;
    if (type >= 0 && type <= 17) d.rec.setInteger(static_cast<size_t>(type), value);
  }
}

// The two leading integers m and n fix the rest: n points, m + n reals, two more reals and, for
// the rational form, n further ones. Both are checked against the parameter size before the loops.
void decodeSpline(Decoder& d, bool rational) {
  d.integer();
  d.integer();
  if (!d.ok()) return;
  const int64_t m = d.rec.integer(0), n = d.rec.integer(1);
  if (m < 0 || n < 0 || m + n > static_cast<int64_t>(d.r->paramLength)) {
    d.e = kEnd;
    return;
  }
  d.point(static_cast<int>(n));
  for (int64_t k = 0; k < m + n && d.ok(); ++k) d.real();
  d.real();
  d.real();
  if (rational)
    for (int64_t k = 0; k < n && d.ok(); ++k) d.real();
}

void decodeCellArray(Decoder& d) {
  d.point(3);
  d.integer();
  d.integer();
  d.integer();
  d.enumeration();
  if (!d.ok()) return;
  CgmReader* r = d.r;
  // The cells stay packed as in the file; their precision and layout are in the values read
  // before.
  std::vector<uint8_t>& data = d.rec.data();
  data.assign(r->params.begin() + static_cast<ptrdiff_t>(r->paramPos), r->params.begin() + static_cast<ptrdiff_t>(r->paramLength));
  r->paramPos = r->paramLength;
  // Mirrors the bits of whole 32-bit groups, which turns the byte order round as well: 01 00 00 00
  // becomes 00 00 00 80. One to three bytes left at the end stay as they are.
  if (r->options.revertBitOrder) {
    for (size_t k = 0; k + 4 <= data.size(); k += 4) {
      uint32_t w = static_cast<uint32_t>(data[k] << 24 | data[k + 1] << 16 | data[k + 2] << 8 | data[k + 3]);
      uint32_t v = 0;
      for (int b = 0; b < 32; ++b) v |= ((w >> b) & 1u) << (31 - b);
      for (int b = 0; b < 4; ++b) data[k + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
    }
  }
}

void decodePolygonSet(Decoder& d) {
  CgmReader* r = d.r;
  size_t size = r->vdcType == 1 ? r->vdc.integerBits / 4 : ((r->vdc.wholeBits + r->vdc.fractionBits) / 4) & ~size_t{1};
  if (size == 0) return;
  // Each vertex is a point and a 16-bit flag: with 16-bit coordinates that is 4 + 2 = 6 bytes, so
  // 24 bytes give 4 vertices.
  const size_t n = r->paramLength / (size + 2);
  d.rec.addInteger(static_cast<int64_t>(n));
  for (size_t k = 0; k < n && d.ok(); ++k) {
    d.point();
    d.enumeration();
  }
}

void decodeListOfStrings(Decoder& d, bool withType, size_t max) {
  // A placeholder, because the number of strings is known only at the end. It must be added first
  // so that the count stands at position 0; the last line fills it in, also after an error.
  d.rec.addInteger(0);
  int64_t count = 0;
  while (d.ok() && moreParams(d.r)) {
    if (withType) {
      if (paramLeft(d.r) < 2) break;
      d.enumeration();
    }
    d.string(max);
    if (d.ok()) ++count;
  }
  d.rec.setInteger(0, count);
}

// One element's parameters by the table of elements.
void decode(Decoder& d, int16_t cls, int16_t id) {
  CgmReader* r = d.r;
  if (const CgmElementShape* shape = cgmElementShape(cls, id)) {
    cgmDecodeByShape(d, *shape);
    return;
  }
  switch (cls) {
    case 0:
      switch (id) {
        case 1: decodeBeginMetafile(d); return;
        case 3:
          d.string(128);
          // An unreadable string here is replaced by an empty one and the error is dropped, so the
          // import goes on.
          if (!d.ok()) {
            d.rec.clear();
            d.rec.addString(u"");
            d.e = resOk;
          }
          return;
        case 6: d.name(); return;
        case 21:
          d.string(256);
          d.string(256);
          d.enumeration();
          return;
      }
      break;
    case 1:
      switch (id) {
        case 4: case 6: d.integer(); return;
        case 2: decodeDescription(d); return;
        case 3: case 15: d.enumeration(); return;
        case 5: d.enumeration(); d.integer(); d.integer(); return;
        case 10: {
          const uint16_t m = r->colourModel;
          if (m != 1 && m != 4 && m != 5) {
            d.e = resNoFormat;
            return;
          }
          // Lower and upper limits for each component: 2 * 3 = 6 values for model 1, 2 * 4 = 8 for
          // the others.
          const int n = m == 1 ? 6 : 8;
          for (int k = 0; k < n && d.ok(); ++k) {
            uint32_t c;
            if (!(d.e = cgmReadColourComponent(r, &c))) d.rec.addInteger(c);
          }
          return;
        }
        case 11: {
          d.integer();
          if (!d.ok()) return;
          const int64_t n = d.rec.integer(0);
          for (int64_t k = 0; k < 2 * n && d.ok(); ++k) d.index();
          return;
        }
        case 13: decodeListOfStrings(d, false, 64); return;
        case 14: decodeListOfStrings(d, true, 8); return;
        case 16: {
          int64_t v;
          if ((d.e = cgmReadInteger(r, &v, r->nameBits, true))) return;
          // A zero may be the upper half of a wider number. With 16-bit names and 32-bit integers,
          // the bytes 00 00 00 05 give 0 at first; taken back and read again, they give 5.
          if (v == 0) {
            if ((d.e = cgmUnreadParamBytes(r, r->nameBits / 8))) return;
            if ((d.e = cgmReadInteger(r, &v, r->integerBits, true))) return;
          }
          d.rec.addInteger(v);
          return;
        }
        case 21: cgmDecodeFontProperties(d, [r] { return moreParams(r); }); return;
      }
      break;
    case 2:
      switch (id) {
        case 1: decodeScalingMode(d); return;
        case 2: case 3: case 4: case 5: case 16: d.enumeration(); return;
        case 8:
          for (int k = 0; k < 4; ++k) r->viewportMode ? d.integer() : d.real();
          return;
        case 9: {
          d.enumeration();
          if (!d.ok() || d.rec.integer(0) != 1) return;
          double f;
          // As with the scaling mode, the factor is a 32-bit float when reals are in fixed point.
          d.e = r->realForm == 0 ? readFloat(r, r->realWholeBits + r->realFractionBits, &f) : readFloat(r, 32, &f);
          if (d.ok()) d.rec.addReal(f);
          return;
        }
        case 10: d.enumeration(); d.enumeration(); d.enumeration(); return;
        case 11: case 12: case 15: {
          d.index();
          d.index();
          // The size is read in the mode of the kind it belongs to: modes[2] for markers, modes[3]
          // for edges and modes[1] for lines.
          if (id == 12)
            d.size(r->modes[2], r->nominalMarkerSize);
          else if (id == 15)
            d.size(r->modes[3], r->nominalEdgeWidth);
          else
            d.size(r->modes[1], r->nominalLineWidth);
          d.colour();
          return;
        }
        case 13: d.index(); d.index(); d.enumeration(); d.real(); d.real(); d.colour(); return;
        case 14: d.index(); d.index(); d.colour(); d.index(); d.index(); return;
        case 17: decodeLineEdgeTypeDefinition(d); return;
        case 18: decodeHatchStyleDefinition(d); return;
        case 19: d.index(); d.name(); d.point(2); return;
      }
      break;
    case 3:
      switch (id) {
        case 1: d.integer(); return;
        case 2: d.enumeration(); d.integer(); d.integer(); return;
        case 4: case 6: case 7: case 8: case 9: case 18: d.enumeration(); return;
        case 11: case 12: d.name(); return;
        case 19: d.real(); return;
        case 20: d.enumeration(); d.colour(); return;
      }
      break;
    case 4:
      switch (id) {
        // Text shown in the picture uses textCoding, which a character set element can change,
        // while descriptive strings use elementCoding.
        case 4: d.point(); d.enumeration(); d.string(512, r->textCoding); return;
        case 5: d.vdc(); d.vdc(); d.point(); d.enumeration(); d.string(512, r->textCoding); return;
        case 6: d.enumeration(); d.string(512, r->textCoding); return;
        case 8: decodePolygonSet(d); return;
        case 9: decodeCellArray(d); return;
        case 14: d.point(3); d.enumeration(); return;
        case 16: d.point(3); d.vdc(); d.enumeration(); return;
        case 19: d.point(5); d.enumeration(); return;
        case 24: decodeSpline(d, false); return;
        case 25: decodeSpline(d, true); return;
        case 26: case 27: {
          d.index();
          const size_t size = r->vdcType == 1 ? r->vdc.integerBits / 4 : ((r->vdc.wholeBits + r->vdc.fractionBits) / 4) & ~size_t{1};
          if (!d.ok() || size == 0) return;
          const size_t n = paramLeft(r) / size;
          d.rec.addInteger(static_cast<int64_t>(n));
          d.point(static_cast<int>(n));
          return;
        }
        case 28: decodeTile(d, true); return;
        case 29: decodeTile(d, false); return;
      }
      break;
    case 5:
      switch (id) {
        case 2: case 27: d.index32(); return;
        case 11: case 17: case 22: case 30: d.enumeration(); return;
        case 18: d.enumeration(); d.enumeration(); d.real(); d.real(); return;
        // Without the option the record stays empty and no error is raised.
        case 32: if (r->options.importPatterns) decodePatternTable(d); return;
        case 34: decodeColourTable(d); return;
        case 35: decodeAspectFlags(d); return;
        case 36: d.name(); return;
        case 37: case 44: d.index(); d.index(); return;
        case 50: d.enumeration(); d.vdc(); d.vdc(); return;
      }
      break;
    case 6:
      if (id == 1) {
        decodeEscape(d);
        return;
      }
      break;
    case 7:
      if (id == 1) {
        d.enumeration();
        d.string(256);
        return;
      }
      if (id == 2) {
        d.integer();
        if (!d.ok()) return;
        const int64_t identifier = d.rec.integer(0);
        // Application data with other identifiers is skipped before its string is read, so unknown
        // content cannot cause an error.
        if (identifier != -5138 && identifier != 3284 && identifier != 3285) {
          skip(r);
          return;
        }
        d.string(256);
        return;
      }
      break;
    case 8:
      switch (id) {
        case 1: d.name(); for (int k = 0; k < 4; ++k) d.real(); d.vdc(); d.vdc(); d.enumeration(); return;
        case 2: {
          const size_t n = r->paramLength >= 2 ? (r->paramLength - 2) / 2 : 0;
          for (size_t k = 0; k < n && d.ok(); ++k) d.enumeration();
          d.enumeration();
          return;
        }
        case 3: d.enumeration(); return;
        case 4: d.name(); for (int k = 0; k < 4; ++k) d.real(); d.vdc(); d.vdc(); return;
        case 5: d.name(); d.enumeration(); return;
        case 6: case 7: d.name(); d.integer(); return;
      }
      break;
    case 9:
      if (id == 1) {
        d.string(256);
        d.sdr();
        return;
      }
      break;
  }
  skip(r);
}

}  // namespace

// Turns bytes into UTF-16 by the coding number: 1 is ANSI, 3 UTF-8 and 4 UTF-16, while other
// numbers give an empty string. Zero units at the end are removed, as some strings include their
// terminator.
std::u16string cgmConvertString(const uint8_t* bytes, size_t n, uint32_t coding, bool swap) {
  std::u16string s;
  const char* p = reinterpret_cast<const char*>(bytes);
  switch (coding) {
    case 1: {
      s.resize(n + 1);
      // The converters return a length in bytes, hence the halving; the buffer has one unit to
      // spare for a terminator.
      const size_t len = wstrFromAnsi(p, s.data(), n, (n + 1) * 2);
      s.resize(n ? len / 2 : 0);
      break;
    }
    case 3: {
      s.resize(n + 1);
      const size_t len = wstrFromUtf8(p, s.data(), n, (n + 1) * 2);
      s.resize(n ? len / 2 : 0);
      break;
    }
    case 4:
      // A last odd byte is dropped. With swap set, the high byte comes first.
      for (size_t k = 0; k + 1 < n; k += 2)
        s.push_back(swap ? static_cast<char16_t>(bytes[k] << 8 | bytes[k + 1])
                         : static_cast<char16_t>(bytes[k + 1] << 8 | bytes[k]));
      break;
    default: break;
  }
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

Result cgmReadElementHeader(CgmReader* r, int16_t* cls, int16_t* id, uint16_t* length) {
  uint16_t w;
  // A lone byte means a truncated file; an end exactly between two elements does not set this
  // flag.
  if (fileLeft(r) == 1) r->incomplete = true;
  // The word holds 4 bits of class, 7 of id and 5 of length. For 0x1022 this gives class 1, id 1
  // and 2 bytes of parameters.
  if (Result e = readFileWord(r, &w)) return e;
  *cls = static_cast<int16_t>(w >> 12);
  *id = static_cast<int16_t>((w >> 5) & 0x7F);
  *length = w & 0x1F;
  return resOk;
}

// Gathers the parameters of one element, whatever number of partitions they come in. A short
// length of 31 is no length but announces the long form.
Result cgmReadParameters(CgmReader* r, uint16_t shortLength) {
  r->paramLength = 0;
  r->paramPos = 0;
  r->paramPadded = false;
  if (shortLength == 0) return resOk;
  if (shortLength < 31) {
    // Parameters end on an even byte, so a length of 5 reads 6. The pad byte counts in
    // paramLength, and paramPadded lets the readers that derive a count from the size leave it
    // out.
    r->paramPadded = shortLength & 1;
    return appendFileBytes(r, (shortLength + 1u) & ~1u);
  }
  for (;;) {
    uint16_t w;
    if (Result e = readFileWord(r, &w)) {
      r->incomplete = true;
      return e;
    }
    const size_t n = w & 0x7FFF;
    // The top bit says that another partition follows: 0x8400 appends 1024 bytes and goes on,
    // 0x0005 appends 5 bytes and a pad byte and ends the element.
    if (w & 0x8000) {
      if (Result e = appendFileBytes(r, n)) return e;
    } else {
      r->paramPadded = n & 1;
      return appendFileBytes(r, (n + 1) & ~size_t{1});
    }
  }
}

// Takes n bytes or none. Comparing with the difference avoids an overflow for a huge n; it relies
// on paramPos not exceeding paramLength.
Result cgmReadParamBytes(CgmReader* r, uint8_t* destination, size_t n) {
  if (n > r->paramLength - r->paramPos) return kEnd;
  std::memcpy(destination, r->params.data() + r->paramPos, n);
  r->paramPos += n;
  return resOk;
}

Result cgmUnreadParamBytes(CgmReader* r, size_t n) {
  if (r->paramPos < n) return kEnd;
  r->paramPos -= n;
  return resOk;
}

Result cgmReadInteger(CgmReader* r, int64_t* out, uint32_t precision, bool isSigned) {
  uint64_t u;
  switch (precision) {
    case 8: case 16: case 24: case 32: break;
    default: return resNoFormat;
  }
  if (Result e = readU(r, precision / 8, &u)) return e;
  // Undoes two's complement: 0xFF with 8 bits is 255 - 256 = -1.
  if (isSigned && (u >> (precision - 1)) & 1) {
    *out = static_cast<int64_t>(u) - (int64_t{1} << precision);
  } else {
    *out = static_cast<int64_t>(u);
  }
  return resOk;
}

Result cgmReadReal(CgmReader* r, double* out) {
  return readRealForm(r, r->realForm, r->realWholeBits, r->realFractionBits, out);
}

// The result is already multiplied by vdcMultiplier, so callers must not scale it again.
Result cgmReadVdc(CgmReader* r, double* out) {
  double v;
  if (r->vdcType == 1) {
    int64_t i;
    // 8-bit coordinates are not supported; passing 0 makes cgmReadInteger refuse them with
    // resNoFormat.
    if (Result e = cgmReadInteger(r, &i, r->vdc.integerBits == 8 ? 0 : r->vdc.integerBits, true)) return e;
    v = static_cast<double>(i);
  } else {
    if (r->vdc.realForm == 1 && r->vdc.wholeBits != 16 && r->vdc.wholeBits != 32) return resNoFormat;
    if (Result e = readRealForm(r, r->vdc.realForm, r->vdc.wholeBits, r->vdc.fractionBits, &v)) return e;
  }
  *out = v * r->vdcMultiplier;
  return resOk;
}

Result cgmReadPoint(CgmReader* r, float out[2]) {
  double x, y;
  if (Result e = cgmReadVdc(r, &x)) return e;
  if (Result e = cgmReadVdc(r, &y)) return e;
  out[0] = static_cast<float>(x);
  out[1] = static_cast<float>(y);
  return resOk;
}

Result cgmReadColourComponent(CgmReader* r, uint32_t* out) {
  int64_t v;
  if (Result e = cgmReadInteger(r, &v, r->colourBits, false)) return e;
  if (v > 0xFFFF) return resNoFormat;
  *out = static_cast<uint32_t>(v);
  return resOk;
}

// Colour models other than 1 and 4 give a Fixed colour without reading a byte, which
// cgmColourToDescriptor then maps to id 2.
Result cgmReadDirectColour(CgmReader* r, CgmColour* out) {
  *out = CgmColour{};
  if (r->colourModel != 1 && r->colourModel != 4) {
    out->mode = CgmColour::Fixed;
    out->index = 2;
    return resOk;
  }
  out->mode = CgmColour::Direct;
  out->count = r->colourModel == 1 ? 3 : 4;
  for (int k = 0; k < out->count; ++k)
    if (Result e = cgmReadColourComponent(r, &out->component[k])) return e;
  return resOk;
}

Result cgmReadColour(CgmReader* r, CgmColour* out) {
  // A selection of 1 means direct components and 0 an index into the colour table; other values
  // are refused.
  if (r->colourSelection == 1) return cgmReadDirectColour(r, out);
  if (r->colourSelection != 0) return resNoFormat;
  *out = CgmColour{};
  return cgmReadInteger(r, &out->index, r->colourIndexBits, false);
}

// Mode 0 is a coordinate and gets the VDC multiplier, mode 1 a factor of the nominal size, and
// modes 2 and 3 are returned as read.
Result cgmReadSize(CgmReader* r, double* out, uint16_t mode, double nominal) {
  switch (mode) {
    case 0: return cgmReadVdc(r, out);
    case 1:
      if (Result e = cgmReadReal(r, out)) return e;
      *out *= nominal;
      return resOk;
    case 2: case 3: return cgmReadReal(r, out);
    default: return resNoFormat;
  }
}

// A length below 255 takes one byte. The byte 255 announces a 16-bit word with a continuation bit
// and 15 bits of length: FF 01 2C means 300. Continued strings are not read; they return the end
// code, although both outputs are set.
Result cgmReadStringLength(CgmReader* r, size_t* length, bool* continued) {
  uint8_t b;
  if (Result e = cgmReadParamBytes(r, &b, 1)) return e;
  *continued = false;
  if (b != 255) {
    *length = b;
    return resOk;
  }
  uint64_t w;
  if (Result e = readU(r, 2, &w)) return e;
  *continued = (w & 0x8000) != 0;
  *length = w & 0x7FFF;
  return *continued ? kEnd : resOk;
}

Result cgmReadString(CgmReader* r, std::u16string* out, size_t max, uint32_t coding) {
  size_t length;
  bool continued;
  if (Result e = cgmReadStringLength(r, &length, &continued)) return e;
  if (length > paramLeft(r)) return kEnd;
  *out = cgmConvertString(r->params.data() + r->paramPos, length, coding, r->utf16Swap);
  r->paramPos += length;
  // The limit includes a terminator, so 64 keeps at most 63 units, and 0 means no limit. The
  // position has already moved past the whole string, so cutting it does not disturb the next
  // parameter.
  if (max && out->size() > max - 1) out->resize(max - 1);
  return resOk;
}

Result cgmReadSdr(CgmReader* r, SdrRecord* record) {
  size_t length;
  bool continued;
  if (Result e = cgmReadStringLength(r, &length, &continued)) return e;
  const size_t start = r->paramPos;
  if (length > paramLeft(r)) return kEnd;
  // A member needs more than one byte, so a single byte left over counts as padding and ends the
  // loop.
  while (r->paramPos + 1 < start + length) {
    int16_t type;
    int64_t count;
    if (Result e = readIndex(r, &type)) return e;
    if (Result e = cgmReadInteger(r, &count, r->integerBits, true)) return e;
    // A value takes at least one byte, so a count above the remaining bytes cannot be right and is
    // refused before the members are read.
    if (count < 0 || count > static_cast<int64_t>(paramLeft(r))) return kEnd;
    SdrMember m;
    // The callback reads one value and puts it into the integer, the real or the string, depending
    // on the member's type.
    const Result e = cgmReadSdrMember(type, count, &m, [&](int64_t* v, double* d, std::u16string* s) -> Result {
      switch (type) {
        case 5: case 9: return cgmReadInteger(r, v, 16, true);
        case 22: return cgmReadInteger(r, v, 16, false);
        case 6: return cgmReadInteger(r, v, r->integerBits, true);
        case 10: return cgmReadInteger(r, v, 32, true);
        case 19: return cgmReadInteger(r, v, 32, false);
        case 11: {
          int16_t ix = 0;
          const Result read = readIndex(r, &ix);
          *v = ix;
          return read;
        }
        case 18: return cgmReadInteger(r, v, 8, false);
        case 12: return cgmReadReal(r, d);
        case 16: return cgmReadVdc(r, d);
        case 14: return cgmReadString(r, s, 0, r->elementCoding);
        default:
          // A type without a reader: its values cannot be stepped over, so
          // the record ends here with the members read before it.
          return kEnd;
      }
    });
    if (e) return e;
    record->push_back(std::move(m));
  }
  // The stated length decides where reading goes on, not the end of the last member, so padding
  // inside the record is passed over.
  r->paramPos = start + length;
  return resOk;
}

// Decodes the next element into r->record and returns its class and id. A result of resOk does not
// mean that there is something to interpret: skipped elements have interpretThis cleared, and
// elements that are not allowed leave an empty record.
Result cgmDecodeBinaryElement(CgmReader* r, int16_t* cls, int16_t* id) {
  const size_t startPos = r->filePos;
  uint16_t length;
  r->record.clear();
  r->paramLength = r->paramPos = 0;
  r->paramPadded = false;
  if (Result e = cgmReadElementHeader(r, cls, id, &length)) return e;
  // The defaults element contains whole elements, not parameters. Just its header is consumed and
  // id 101 reported; the next calls then decode the elements inside it one by one.
  if (*cls == 1 && *id == 12) {
    *id = 101;
    if (length == 31) {
      uint16_t w;
      if (Result e = readFileWord(r, &w)) {
        r->incomplete = true;
        return e;
      }
      if (w & 0x8000) return resNoFormat;
      length = w;
    }
    r->defaultsLeft = length;
    r->defaultsOpen = true;
    return resOk;
  }
  const Result read = cgmReadParameters(r, length);
  // Counts down the bytes inside the defaults, headers included. This comes before the error check
  // so that the count also holds after a failed read.
  if (r->defaultsOpen) r->defaultsLeft -= static_cast<int64_t>(r->filePos - startPos);
  if (read) return read;
  // The class is tested first because it indexes kLastId, which has ten entries.
  if (*cls > 9 || *id > kLastId[*cls]) {
    skip(r);
    return resOk;
  }
  if (!cgmElementAllowed(r, *cls, *id)) return resOk;
  int16_t decodeId = *id;
  // These files number the three tile elements differently: 27 stands for 28, 28 for 29 and 29 for
  // 27. The id handed back is corrected too, so the interpreter sees the same number as the
  // decoder.
  if (*cls == 4 && ((r->ownProducer && r->ownProducerVersion < 161) || r->denebaProducer)) {
    if (decodeId == 27) decodeId = 28;
    else if (decodeId == 28) decodeId = 29;
    else if (decodeId == 29) decodeId = 27;
    *id = decodeId;
  }
  if (*cls == 6 && *id == 0) return 1;
  Decoder d{r, r->record};
  decode(d, *cls, decodeId);
  return d.e;
}
