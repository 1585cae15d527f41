/*
 * Turns a TIFF held in memory or in a file stream into a pixel map. The header gives the byte
 * order and the first directory; reading a directory fills the reader's fields from its 12-byte
 * entries; the pixel step checks those fields against the image's geometry and the stored bytes,
 * then hands each strip or tile to the raster decoder. TiffReader carries the state between these
 * steps, so they must run in that order. A directory read wipes what the one before it set and
 * keeps only the source, the bounds, the first directory and the byte order.
 */
#include "viewer/raster/tiff.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

#include "viewer/raster/decode.h"
#include "viewer/raster/pixcopy.h"

// The offset is tested first so that n_ - offset cannot wrap. With 10 bytes held, 4 bytes at
// offset 8 are refused because 4 > 2.
bool TiffMemorySource::readAt(uint64_t offset, void* out, uint32_t n) {
  if (offset > n_ || n > n_ - offset) return false;
  // An empty read skips memcpy, which may not be given a null pointer even for zero bytes.
  if (n) std::memcpy(out, data_ + offset, n);
  return true;
}

bool TiffFileSource::readAt(uint64_t offset, void* out, uint32_t n) {
  // The last test keeps the cast of n to int32_t from turning negative.
  if (offset > size_ || n > size_ - offset || n > 0x7FFFFFFF) return false;
  return fsReadAt(stream_, out, static_cast<int32_t>(n), static_cast<int64_t>(offset)) == resOk;
}

namespace {

constexpr uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5;

// One 12-byte directory entry. The last four bytes are kept twice: value is them decoded as a
// 32-bit number, for use as an offset, and raw is them as stored. Short values sit at the front of
// the field, so a big-endian SHORT 5 is 5 when read from raw but 0x00050000 in value.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
  uint8_t raw[4];
};

// Bytes per value of a field type. 0 marks an unknown type, which imgReadTiffDirectory refuses
// before readEntry sees the entry.
int typeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

uint16_t get16(const TiffReader& r, const uint8_t* p) {
  return r.bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
uint32_t get32(const TiffReader& r, const uint8_t* p) {
  return r.bigEndian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                     : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The offset and r.end both count from baseOffset, so the bound is tested before the base is
// added. The 64-bit sum keeps an offset near 4 GiB from wrapping round to a small one.
bool readFile(TiffReader& r, uint32_t offset, void* out, uint32_t n) {
  const uint64_t at = uint64_t{r.baseOffset} + offset;
  if (uint64_t{offset} + n > r.end) return false;
  return r.source->readAt(at, out, n);
}

// The entry's values: in the entry itself up to 4 bytes, else at its offset.
// The count is bounded by what the file can hold.
Result entryBytes(TiffReader& r, const Entry& e, std::vector<uint8_t>& out) {
  const uint64_t bytes = uint64_t{e.count} * typeSize(e.type);
  // This test comes before the resize, so a false count cannot ask for more memory than the file's
  // own size. It also makes the cast to 32 bits in the last line lossless, as r.end is a 32-bit
  // value.
  if (bytes > r.end) return resTiffStructure;
  out.resize(static_cast<size_t>(bytes));
  if (bytes <= 4) {
    if (bytes) std::memcpy(out.data(), e.raw, static_cast<size_t>(bytes));
    return resOk;
  }
  return readFile(r, e.value, out.data(), static_cast<uint32_t>(bytes)) ? resOk : resTiffStructure;
}

// The integer values of a SHORT or LONG entry.
Result integers(TiffReader& r, const Entry& e, std::vector<uint32_t>& out) {
  // Callers let only SHORT and LONG through. Whatever is not SHORT is read four bytes at a time,
  // which would run past the buffer of a one-byte type.
  std::vector<uint8_t> b;
  const Result res = entryBytes(r, e, b);
  if (res != resOk) return res;
  out.resize(e.count);
  for (uint32_t i = 0; i < e.count; ++i)
    out[i] = e.type == kShort ? get16(r, b.data() + 2 * i) : get32(r, b.data() + 4 * i);
  return resOk;
}

// Puts the reader back to its default members so that no tag of one directory shows up in the
// next. The object is rebuilt in its own storage, so callers' pointers to it stay good. The next
// and current directory are not kept; imgReadTiffDirectory sets them again.
void resetDirectory(TiffReader& r) {
  TiffSource* source = r.source;
  const uint32_t base = r.baseOffset, end = r.end, first = r.firstDirectory;
  const bool big = r.bigEndian;
  // The table is released while its handle is still known; rebuilding the reader loses it.
  imgDisposeColorTable(&r.colorMap);
  r.~TiffReader();
  new (&r) TiffReader;
  r.source = source, r.baseOffset = base, r.end = end, r.firstDirectory = first, r.bigEndian = big;
}

// The map holds all reds, then all greens, then all blues, each a third of the count. Its size
// depends on bitsPerSample, so tag 258 has to come earlier in the directory; without it the depth
// counts as 1 bit.
Result colourMap(TiffReader& r, const Entry& e) {
  std::vector<uint32_t> v;
  Result res = integers(r, e, v);
  if (res != resOk) return res;
  const uint32_t wideBits = r.bitsPerSample.empty() ? 1 : std::min<uint32_t>(r.bitsPerSample[0], 16);
  const uint32_t bits = std::min<uint32_t>(wideBits, 8);
  const uint32_t third = e.count / 3;
  // The smallest limit wins, so no index runs past a third of the map. A 4-bit image with 48
  // values gives min(16, 16, 256) = 16 colours.
  const uint32_t n = std::min({1u << bits, third, 256u});
  if ((res = imgNewColorTable(&r.colorMap, kEntryBgrx, 256)) != resOk) return res;
  // Maps written with 16-bit values give their high bytes; maps whose values
  // all fit a byte were written with 8-bit values.
  const bool eightBit = std::all_of(v.begin(), v.end(), [](uint32_t x) { return x <= 255; });
  // A 16-bit value of 0xFF00 becomes 255, while 200 in an 8-bit map stays 200.
  auto channel = [&](uint32_t value) { return static_cast<uint8_t>(eightBit ? value : value >> 8); };
  // Indices of more than 8 bits take the whole map, each index its own colour.
  r.wideColorMap.clear();
  // Packed as red in bits 16-23, green in 8-15 and blue in 0-7. A 12-bit image takes up to 4096
  // colours, fewer if the map is shorter.
  if (wideBits > 8) {
    r.wideColorMap.resize(std::min(1u << wideBits, third));
    for (uint32_t i = 0; i < r.wideColorMap.size(); ++i)
      r.wideColorMap[i] = uint32_t{channel(v[i])} << 16 | uint32_t{channel(v[third + i])} << 8 | channel(v[2 * third + i]);
  }
  // The table was made with 256 entries, so those the map does not supply are filled with white.
  for (uint32_t i = 0; i < 256; ++i) {
    const ColorQuad c = i < n ? ColorQuad{channel(v[2 * third + i]), channel(v[third + i]), channel(v[i]), 0}
                              : ColorQuad{255, 255, 255, 0};
    imgSetColorTableEntry(r.colorMap, static_cast<uint16_t>(i), c);
  }
  return resOk;
}

// One entry of a directory: -2 for a bad count, -811 for a value out of range;
// a value of the wrong type leaves the tag ignored.
Result readEntry(TiffReader& r, const Entry& e) {
  auto oneOf = [&](std::initializer_list<uint16_t> types) {
    return std::find(types.begin(), types.end(), e.type) != types.end();
  };
  // Reads an entry that must hold exactly one value. The result 1 is private to readEntry: it
  // differs from resOk, so the cases below leave their field alone, and the final return turns it
  // into resOk.
  auto single = [&](uint32_t* value, std::initializer_list<uint16_t> types) -> Result {
    if (!oneOf(types)) return 1;  // ignored
    if (e.count != 1) return resTiffStructure;
    *value = e.type == kShort ? get16(r, e.raw) : get32(r, e.raw);
    return resOk;
  };
  auto text = [&](std::string* out) -> Result {
    if (e.type != kAscii) return resOk;
    // Only zero bytes at the end are dropped; those between several strings in one entry stay in
    // the text.
    std::vector<uint8_t> b;
    const Result res = entryBytes(r, e, b);
    if (res != resOk) return res;
    while (!b.empty() && b.back() == 0) b.pop_back();
    out->assign(b.begin(), b.end());
    return resOk;
  };
  uint32_t v = 0;
  Result res = resOk;
  switch (e.tag) {
    case 254:
      // Bit 0 marks a reduced copy and bit 2 a transparency mask. Either gives state 0, which
      // imgChooseTiffImage uses only as a fallback; a plain page, v = 2, gives state 1.
      if ((res = single(&v, {kShort, kLong})) == resOk) r.imageState = (v & 5) ? 0 : 1;
      break;
    case 255:
      // The older form of the same tag is a number, not a set of bits: 2 is the reduced copy.
      if ((res = single(&v, {kShort})) == resOk) r.imageState = v == 2 ? 0 : 1;
      break;
    case 256:
      // The clamp keeps a huge width from turning negative in the cast; imgReadTiffPixMap then
      // refuses it as above 65535.
      if ((res = single(&v, {kShort, kLong})) == resOk) r.imageWidth = static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF));
      break;
    case 257:
      if ((res = single(&v, {kShort, kLong})) == resOk) r.imageLength = static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF));
      break;
    case 258: {
      if (!oneOf({kShort, kLong})) break;
      // Eight is also the number of sample depths that the raster descriptor is given.
      if (e.count < 1 || e.count > 8) return resTiffStructure;
      std::vector<uint32_t> bits;
      if ((res = integers(r, e, bits)) != resOk) return res;
      r.bitsPerSample.assign(bits.begin(), bits.end());
      break;
    }
    case 259:
      if ((res = single(&v, {kShort})) != resOk) break;
      // Codes 1 to 5 are stored as they are and later compared with the kRaster constants, so
      // those must keep the TIFF numbers.
      if (v >= 1 && v <= 5) r.compression = static_cast<uint16_t>(v);
      else if (v == 32773) r.compression = kRasterPackBits;
      else return resTiffUnsupported;
      break;
    case 262:
      if ((res = single(&v, {kShort})) != resOk) break;
      // More is accepted here than can be drawn: a directory with 8 or 32825 still reads, and
      // imgReadTiffPixMap refuses it.
      if (v != 0 && v != 1 && v != 2 && v != 3 && v != 5 && v != 8 && v != 32825) return resTiffUnsupported;
      r.photometric = static_cast<uint16_t>(v);
      break;
    case 266:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v != 1 && v != 2) return resTiffUnsupported;
      r.fillOrder = static_cast<uint16_t>(v);
      break;
    case 270: return text(&r.imageDescription);
    case 271: return text(&r.make);
    case 272: return text(&r.model);
    case 305: return text(&r.software);
    case 315: return text(&r.artist);
    case 316: return text(&r.hostComputer);
    case 273:
    case 324:
      // Strips and tiles share the offsets and byteCounts fields; the tiled flag tells later code
      // how to lay the blocks out.
      if (!oneOf({kShort, kLong})) break;
      if (e.tag == 324) r.tiled = true;
      return integers(r, e, r.offsets);
    case 279:
    case 325:
      if (!oneOf({kShort, kLong})) break;
      return integers(r, e, r.byteCounts);
    case 277:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v < 1 || v > 8) return resTiffUnsupported;
      r.samplesPerPixel = static_cast<uint16_t>(v);
      break;
    case 278:
    case 323:
      if ((res = single(&v, {kShort, kLong})) != resOk) break;
      // Tile height shares this field with strip height. The value 0xFFFFFFFF, used for a single
      // strip, becomes the largest int32_t, which the pixel step cuts to the image length.
      r.rowsPerStrip = static_cast<int32_t>(v == 0xFFFFFFFF || v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
      if (e.tag == 323) r.tiled = true;
      break;
    case 274:
      // Orientation: a value outside 1-8 leaves the rows as stored.
      if ((res = single(&v, {kShort})) == resOk) r.orientation = static_cast<uint16_t>(v >= 1 && v <= 8 ? v : 1);
      break;
    case 339: {
      // SampleFormat: unsigned integers are what the reader decodes; signed
      // and floating-point samples are refused rather than shown wrong.
      if (!oneOf({kShort})) break;
      std::vector<uint32_t> formats;
      if ((res = integers(r, e, formats)) != resOk) return res;
      for (uint32_t f : formats)
        if (f != 1) return resTiffUnsupported;
      break;
    }
    case 322:
      if ((res = single(&v, {kShort, kLong})) != resOk) break;
      r.tileWidth = static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF));
      r.tiled = true;
      break;
    case 282:
    case 283: {
      if (e.type != kRational) break;
      if (e.count != 1) return resTiffStructure;
      uint8_t b[8];
      // A rational takes 8 bytes and never fits in the entry, so value is always an offset here:
      // the numerator, then the denominator.
      if (!readFile(r, e.value, b, 8)) return resTiffStructure;
      uint32_t* target = e.tag == 282 ? r.xResolution : r.yResolution;
      target[0] = get32(r, b), target[1] = get32(r, b + 4);
      break;
    }
    case 284:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v != 1 && v != 2) return resTiffUnsupported;
      r.planarConfiguration = static_cast<uint16_t>(v);
      break;
    case 290:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v < 1 || v > 5) return resTiffUnsupported;
      r.grayResponseDivisor = v == 1 ? 10 : v == 2 ? 100 : v == 3 ? 1000 : v == 4 ? 10000 : 100000;
      break;
    case 296:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v < 1 || v > 3) return resTiffUnsupported;
      r.resolutionUnit = static_cast<uint16_t>(v);
      break;
    case 317:
      if ((res = single(&v, {kShort})) != resOk) break;
      if (v != 1 && v != 2) return resTiffUnsupported;
      r.predictor = static_cast<uint16_t>(v);
      break;
    case 320:
      if (e.type != kShort) break;
      return colourMap(r, e);
    case 338: {
      // ExtraSamples: 1 says the colours are premultiplied by this sample.
      if (!oneOf({kShort}) || e.count < 1 || e.count > 8) break;
      std::vector<uint32_t> kinds;
      if ((res = integers(r, e, kinds)) != resOk) return res;
      // The count test above makes sure there is a first kind; the others have no effect.
      r.associatedAlpha = kinds[0] == 1;
      break;
    }
    default: break;  // 300, 301 and the others: type checked only
  }
  return res == 1 ? resOk : res;
}

}  // namespace

// Sets the byte order before any number is decoded, since get16 and get32 depend on it. An end
// that the caller has already set is kept as the limit.
Result imgReadTiffHeader(TiffReader* r) {
  uint8_t h[8];
  if (!r || !r->source) return resBadArgument;
  // The inner min stops the subtraction from wrapping when the base lies past the end. Size 1000
  // with base 200 gives 800; with base 1200 it gives 0, and the header read below fails.
  if (r->end == 0) r->end = static_cast<uint32_t>(std::min<uint64_t>(r->source->size() - std::min<uint64_t>(r->source->size(), r->baseOffset), 0xFFFFFFFFu));
  if (!readFile(*r, 0, h, 8)) return resTiffStructure;
  if (h[0] == 'I' && h[1] == 'I') r->bigEndian = false;
  else if (h[0] == 'M' && h[1] == 'M') r->bigEndian = true;
  else return resTiffStructure;
  if (get16(*r, h + 2) != 42) return resTiffStructure;
  r->firstDirectory = r->nextDirectory = get32(*r, h + 4);
  return resOk;
}

Result imgReadTiffDirectory(TiffReader* r, uint32_t offset) {
  // The source, the end and the byte order must already be set, as they are what survives this
  // reset.
  resetDirectory(*r);
  // This result means the chain has ended, and imgChooseTiffImage stops quietly on it; it passes
  // other errors on to its caller.
  if (offset < 1 || offset >= r->end) return resTiffNoDirectory;
  r->currentDirectory = offset;
  uint8_t countBytes[2];
  if (!readFile(*r, offset, countBytes, 2)) return resTiffNoDirectory;
  const uint16_t count = get16(*r, countBytes);
  std::vector<uint8_t> entries(static_cast<size_t>(count) * 12 + 4);
  // offset + 2 cannot wrap, because the two count bytes before it were just read within r->end.
  if (!readFile(*r, offset + 2, entries.data(), static_cast<uint32_t>(count) * 12)) return resTiffStructure;
  uint8_t next[4] = {0, 0, 0, 0};
  // The result is ignored on purpose: if fewer than four bytes are left, next stays 0, which ends
  // the chain but keeps this directory usable.
  readFile(*r, offset + 2 + count * 12u, next, 4);
  r->nextDirectory = get32(*r, next);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = entries.data() + 12 * i;
    Entry e{get16(*r, p), get16(*r, p + 2), get32(*r, p + 4), get32(*r, p + 8), {p[8], p[9], p[10], p[11]}};
    // Skipped before the type check, so an odd type in a private tag does not fail the directory.
    // Tag 34152 has its type checked, but no case in readEntry uses it.
    if (e.tag > 32767 && e.tag != 34152) continue;
    if (typeSize(e.type) == 0) return resTiffBadType;
    const Result res = readEntry(*r, e);
    if (res != resOk) return res;
  }
  // State 2 makes imgChooseTiffImage pass over a directory without a size, both as the full image
  // and as the reduced one.
  if (r->imageWidth == 0 || r->imageLength == 0) r->imageState = 2;
  const uint16_t colour = r->photometric == 2 ? 3 : r->photometric == 5 ? 4 : r->photometric == 8 ? (r->samplesPerPixel == 1 ? 1 : 3) : 1;
  // The sample count may be absent or too low for the colour model, so RGB gets at least 3. Four
  // samples in an RGB image leave one extra sample.
  if (r->samplesPerPixel < colour) r->samplesPerPixel = colour;
  r->colourSamples = colour;
  r->extraSamples = static_cast<uint16_t>(r->samplesPerPixel - colour);
  // Missing depths repeat the last one given, so RGB with a single 8 becomes 8, 8, 8; with none at
  // all every sample has 1 bit. Later code can then index a depth for each sample.
  const uint16_t last = r->bitsPerSample.empty() ? 1 : r->bitsPerSample.back();
  while (r->bitsPerSample.size() < r->samplesPerPixel) r->bitsPerSample.push_back(last);
  for (uint16_t s = 0; s < colour; ++s)
    if (r->bitsPerSample[s] < 1 || r->bitsPerSample[s] > 32) return resTiffUnsupported;
  auto dpi = [&](const uint32_t q[2]) {
    // A zero denominator counts as 72 and is not divided by. Unit 3 is the centimetre, so 100 per
    // centimetre becomes 254 per inch.
    const double d = q[1] ? static_cast<double>(q[0]) / q[1] : 72.0;
    return r->resolutionUnit == 3 ? d * 2.54 : d;
  };
  r->xDpi = dpi(r->xResolution);
  r->yDpi = dpi(r->yResolution);
  return resOk;
}

// An image of 1 or more picks that directory, counted from 1 and capped at the last. Zero or less
// picks the first full-size image, or the first reduced one if there is none. On success the
// reader is left filled for imgReadTiffPixMap.
Result imgChooseTiffImage(TiffReader* r, int32_t image) {
  // Holds each offset visited, so a chain that links back to itself ends instead of looping for
  // ever.
  std::set<uint32_t> seen;
  if (image >= 1) {
    // Count the directories, then read image min(n, count).
    std::vector<uint32_t> at;
    for (uint32_t o = r->firstDirectory; o >= 1 && o < r->end && seen.insert(o).second;) {
      at.push_back(o);
      uint8_t b[2];
      if (!readFile(*r, o, b, 2)) break;
      uint8_t next[4];
      // The link follows the 2-byte count and the 12-byte entries: a directory at 8 with 10
      // entries has it at 8 + 2 + 120 = 130. If it cannot be read, the directory still counts, as
      // it is already in the list.
      if (!readFile(*r, o + 2 + 12u * get16(*r, b), next, 4)) break;
      o = get32(*r, next);
    }
    if (at.empty()) return resTiffStructure;
    return imgReadTiffDirectory(r, at[std::min<size_t>(static_cast<size_t>(image), at.size()) - 1]);
  }
  uint32_t firstReduced = 0;
  Result last = resTiffStructure;
  for (uint32_t o = r->firstDirectory; seen.insert(o).second;) {
    last = imgReadTiffDirectory(r, o);
    if (last == resTiffNoDirectory) break;
    // Damage met on the way ends the search, even if a reduced image was found before it.
    if (last != resOk) return last;
    if (r->imageState == 1) return resOk;
    if (r->imageState == 0 && !firstReduced) firstReduced = o;
    o = r->nextDirectory;
  }
  // Read again because the reader now holds whatever directory the walk visited last.
  if (firstReduced) return imgReadTiffDirectory(r, firstReduced);
  return resTiffStructure;
}

// The palette test comes before the 1-bit test, so a 1-bit palette image becomes direct colour and
// not black and white.
PixelType imgTiffPixelType(const TiffReader* r) {
  if (r->colourSamples >= 2 || r->photometric == 3) return PixDirect32;
  if (!r->bitsPerSample.empty() && r->bitsPerSample[0] == 1) return PixMono1;
  if (r->photometric == 0 || r->photometric == 1) return PixGray8;
  return PixIndexed8;
}

namespace {

// Decoded bytes any image may have whatever its stored size: small enough to
// be made and drawn at once.
constexpr uint64_t kTiffFreeBytes = uint64_t{1} << 20;

// The most decoded bytes one stored byte can give under each compression:
// a PackBits run gives 128 bytes for 2; an LZW code at most 2560 (3838 bytes
// for 12 bits, once its table is full); a bit of two-dimensional fax coding
// a whole row; raw bytes one each.
uint64_t tiffExpansion(uint16_t compression, uint64_t rowBytes) {
  // For fax coding each of the 8 bits in a byte may stand for a row: a row of 216 bytes gives 8 *
  // 216 = 1728. The max keeps the factor above zero.
  switch (compression) {
    case kRasterUncompressed: return 1;
    case kRasterPackBits: return 64;
    case kRasterLzw: return 2560;
    case kRasterHuffman:
    case kRasterGroup3:
    case kRasterGroup4: return 8 * std::max<uint64_t>(rowBytes, 1);
    default: return 2560;
  }
}

}  // namespace

// Refuses what cannot be decoded before any pixel memory is made, then decodes block by block and
// turns the result to its orientation. A type of zero takes the one from imgTiffPixelType. *out
// must hold a valid handle or null on entry; it is replaced only on success.
Result imgReadTiffPixMap(TiffReader* r, PixMap* out, PixelType type) {
  if (!r || !out) return resBadArgument;
  if (r->imageLength <= 0 || r->imageWidth < 1) return resTiffStructure;
  if (r->imageLength > 65535 || r->imageWidth > 65535) return resTiffUnsupported;
  const int32_t width = r->imageWidth, length = r->imageLength;
  // What the decoder cannot turn into the right pixels is refused: samples
  // of more than 16 bits, a difference predictor with fax coding, CIE L*a*b*.
  for (uint16_t s = 0; s < r->samplesPerPixel; ++s)
    if (r->bitsPerSample[s] > 16) return resTiffUnsupported;
  const bool differenced = r->predictor == 2;
  if (differenced && r->compression != kRasterLzw && r->compression != kRasterUncompressed &&
      r->compression != kRasterPackBits)
    return resTiffUnsupported;
  if (r->photometric == 8) return resTiffUnsupported;
  // Strips are as wide as the image; a tile keeps its own width, however far
  // it reaches past the image, as its rows are stored that wide.
  const int32_t tileWidth = !r->tiled || r->tileWidth <= 0 ? width : r->tileWidth;
  const int32_t rows = r->rowsPerStrip <= 0 || r->rowsPerStrip > length ? length : r->rowsPerStrip;
  const uint32_t across = static_cast<uint32_t>((width + tileWidth - 1) / tileWidth);
  // Rounds up so that a short last strip counts: length 100 in strips of 32 gives 131 / 32 = 4.
  const uint32_t down = static_cast<uint32_t>((length + rows - 1) / rows);
  // With one sample per pixel, separate planes and interleaved samples are the same bytes, so the
  // simpler path is taken.
  const bool planar = r->planarConfiguration == 2 && r->samplesPerPixel > 1;
  // Planes of extra samples are not decoded, but for a premultiplying alpha.
  const bool associated = r->associatedAlpha && r->extraSamples > 0;
  // Two tiles across and three down in planar RGB make 18 blocks, or 24 with a premultiplying
  // alpha.
  const uint64_t blocks = uint64_t{across} * down * (planar ? r->colourSamples + (associated ? 1 : 0) : 1);
  // The strips or tiles must be the ones the image's geometry makes: one
  // offset for each of every plane, and uncompressed ones holding all their
  // rows.
  if (r->offsets.size() != uint64_t{across} * down * (planar ? r->samplesPerPixel : 1)) return resTiffStructure;
  // A copy, because missing counts are filled in here without changing the reader.
  std::vector<uint32_t> counts = r->byteCounts;
  int bitsPerPixel = 0;
  for (uint16_t s = 0; s < r->samplesPerPixel; ++s) bitsPerPixel += r->bitsPerSample[s];
  if (counts.size() < blocks) {
    // A missing byte count can be worked out only when a single block holds the whole image.
    if (blocks != 1) return resTiffStructure;
    const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(width)} * bitsPerPixel + 7) / 8;
    if (r->compression == kRasterUncompressed) {
      counts.assign(1, static_cast<uint32_t>(std::min<uint64_t>(rowBytes * length, 0xFFFFFFFFu)));
    } else {
      // A lone strip runs to its directory when that follows it, else to the end.
      const uint32_t start = r->offsets[0];
      const uint32_t stop = r->currentDirectory > start ? r->currentDirectory : r->end;
      // The min keeps the difference from wrapping when the strip starts past the end; it then has
      // 0 bytes. A strip at 8 with its directory at 5000 gets 4992.
      counts.assign(1, stop - std::min(stop, start));
    }
  }
  // No image is larger than its stored bytes can decode to: a directory whose
  // sizes claim far more than the file holds is refused before the pixel map
  // is made, so a few bytes cannot cost seconds and a gigabyte.
  // A tile is decoded whole, however far it reaches past the image.
  {
    const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(tileWidth)} * bitsPerPixel + 7) / 8;
    // A planar block holds one sample of each pixel.
    const uint64_t decoded =
        (blocks == 1 ? rowBytes * static_cast<uint64_t>(length) : rowBytes * static_cast<uint64_t>(rows) * blocks) /
        (planar ? std::max<uint16_t>(r->colourSamples, 1) : 1);
    uint64_t stored = 0;
    for (uint64_t b = 0; b < blocks; ++b) {
      // Offsets are held between 8, just past the header, and the end, so that the subtraction
      // below cannot wrap. The uncompressed check and the decoding loop use the same limits and
      // must change together with this one, or they would judge other bytes than are decoded.
      const uint32_t offset = std::min(std::max<uint32_t>(r->offsets[b], 8), r->end);
      stored += std::min(counts[b], r->end - offset);
    }
    // With PackBits, 1000 stored bytes allow 1048576 + 64 * 1000 = 1112576 decoded bytes.
    if (decoded > kTiffFreeBytes + stored * tiffExpansion(r->compression, rowBytes)) return resTiffStructure;
  }
  if (r->compression == kRasterUncompressed)
    for (uint64_t b = 0; b < blocks; ++b) {
      const uint32_t plane = static_cast<uint32_t>(b / (uint64_t{across} * down));
      const int32_t top = static_cast<int32_t>(b % (uint64_t{across} * down) / across) * rows;
      // The last strip may be short: with length 100 and 32 rows per strip it starts at 96 and
      // needs only 4 rows. A tile is stored with all its rows.
      const int32_t blockRows = r->tiled ? rows : std::min(rows, length - top);
      const int planeBits = planar ? r->bitsPerSample[std::min<size_t>(plane, r->bitsPerSample.size() - 1)] : bitsPerPixel;
      const uint64_t need = (uint64_t{static_cast<uint32_t>(tileWidth)} * planeBits + 7) / 8 * static_cast<uint64_t>(blockRows);
      const uint32_t offset = std::min(std::max<uint32_t>(r->offsets[b], 8), r->end);
      if (std::min(counts[b], r->end - offset) < need) return resTiffStructure;
    }
  const PixelType pixelType = type ? type : imgTiffPixelType(r);
  uint16_t model;
  switch (r->photometric) {
    case 0: model = kModelAsIs; break;
    case 1: model = kModelInvert; break;
    case 2: model = kModelRgb; break;
    case 3: case 4: model = kModelAsIs; break;
    case 5: model = kModelCmyk; break;
    case 8: model = kModelLab; break;
    default: return resUnsupported;
  }
  // Greys of every depth follow one rule: the sample is scaled over its
  // range to 0-255; a grey map holds white as 0, so MinIsBlack is inverted
  // there, while direct colour holds black as 0, where MinIsWhite is.
  ColorTable table = nullptr;
  const uint16_t bits0 = r->bitsPerSample[0];
  const bool grey = r->photometric == 0 || r->photometric == 1;
  if (grey && pixelType >= PixDirect24) model = r->photometric == 0 ? kModelInvert : kModelAsIs;
  const bool widePalette = r->photometric == 3 && bits0 > 8 && !r->wideColorMap.empty();
  // An index of more than 8 bits does not fit an indexed pixel, so such images need both the wide
  // map and a direct-colour target.
  if (r->photometric == 3 && bits0 > 8 && (r->wideColorMap.empty() || pixelType < PixDirect24)) return resTiffUnsupported;
  if (pixelType < PixDirect24 && r->colorMap) {
    // The pixel map gets a copy, since the reader's own table goes away at its next reset. If
    // making the map fails, the copy is released here.
    if (imgCopyColorTable(r->colorMap, &table) != resOk) return resOutOfMemory;
  }
  const DeviceRect bounds{0, 0, length, width};
  PixMap pm = nullptr;
  Result res = imgNewPixMap(&pm, pixelType, &bounds, table);
  if (res != resOk) {
    imgDisposeColorTable(&table);
    imgDisposePixMap(&pm);
    return res;
  }
  // One descriptor serves all blocks: the fields set here hold for the whole image, while data,
  // rectangle, row bytes and plane change in the loop. It is ended once after the loop, also when
  // a block failed.
  RasterDescriptor d;
  d.pixMap = pm;
  // Differenced LZW has a compression code of its own; the other methods use the differenced flag
  // below, so the two are never set together.
  d.compression = r->compression == kRasterLzw && r->predictor == 2 ? kRasterLzwDifferenced : r->compression;
  d.colorModel = model;
  for (size_t s = 0; s < 8; ++s)
    d.bitsPerSample[s] = static_cast<uint8_t>(s < r->bitsPerSample.size() ? std::min<uint16_t>(r->bitsPerSample[s], 255) : 0);
  d.samplesPerPixel = static_cast<uint8_t>(r->samplesPerPixel);
  d.extraSamples = static_cast<uint8_t>(r->extraSamples);
  d.planes = static_cast<uint8_t>(planar ? r->samplesPerPixel : 1);
  // Indexed maps carry their colours in their own table; direct ones need the palette while
  // decoding. It still belongs to the reader, as do the wide colours, so the reader must outlive
  // the decoding.
  d.palette = pixelType >= PixDirect24 ? r->colorMap : nullptr;
  d.ccittContinuous = r->compression == kRasterGroup3;
  // Sixteen-bit samples follow the file's byte order, so a little-endian file stores the low byte
  // first.
  d.swapPairs = !r->bigEndian && bits0 == 16;
  d.scaleSamples = grey && r->colourSamples == 1;
  d.associatedAlpha = associated;
  d.differenced = differenced && r->compression != kRasterLzw;
  if (widePalette) {
    d.wideColours = r->wideColorMap.data();
    d.wideColourCount = static_cast<uint32_t>(r->wideColorMap.size());
  }
  std::vector<uint8_t> block;
  for (uint64_t b = 0; b < blocks && res == resOk; ++b) {
    // Blocks run plane by plane, then row by row. With 2 across and 3 down, block 9 is plane 1,
    // index 3: second row, second column.
    const uint32_t plane = static_cast<uint32_t>(b / (uint64_t{across} * down));
    const uint32_t index = static_cast<uint32_t>(b % (uint64_t{across} * down));
    const int32_t top = static_cast<int32_t>(index / across) * rows, left = static_cast<int32_t>(index % across) * tileWidth;
    uint32_t offset = std::max<uint32_t>(r->offsets[b], 8);
    offset = std::min(offset, r->end);
    const uint32_t count = std::min(counts[b], r->end - offset);
    // Caught here so that a failed allocation leaves through the common exit, which ends the
    // decoder and releases the pixel map.
    try {
      block.resize(count);
    } catch (const std::bad_alloc&) {
      res = resOutOfMemory;
      break;
    }
    if (count && !readFile(*r, offset, block.data(), count)) {
      res = resTiffStructure;
      break;
    }
    // Fill order 2 stores the lowest bit first, so each byte is reversed by swapping halves, then
    // pairs, then single bits: 0x01 becomes 0x10, 0x40 and at last 0x80.
    if (r->fillOrder == 2)
      for (uint8_t& c : block) {
        c = static_cast<uint8_t>((c & 0xF0) >> 4 | (c & 0x0F) << 4);
        c = static_cast<uint8_t>((c & 0xCC) >> 2 | (c & 0x33) << 2);
        c = static_cast<uint8_t>((c & 0xAA) >> 1 | (c & 0x55) << 1);
      }
    // An empty vector may give a null pointer, so a block without bytes points at this one with a
    // length of 0.
    static const uint8_t none = 0;
    d.data = count ? block.data() : &none;
    d.available = d.length = count;
    // Tiles keep their whole size (the job writes only what lies in the map);
    // strips end at the image's last row.
    d.rect = DeviceRect{top, left, r->tiled ? top + rows : std::min(top + rows, length), left + tileWidth};
    const int planeBits = planar ? r->bitsPerSample[std::min<size_t>(plane, r->bitsPerSample.size() - 1)] : bitsPerPixel;
    d.sourceRowBytes = static_cast<uint32_t>((static_cast<uint64_t>(tileWidth) * planeBits + 7) / 8);
    d.planeIndex = static_cast<uint8_t>(plane);
    const Result decoded = imgDecodeRaster(&d);
    // Bad runs do not stop the image: the remaining blocks are still decoded. Any other negative
    // result ends the loop.
    if (decoded < 0 && decoded != resBadRuns) res = decoded;
  }
  imgEndRasterDecode(&d);
  if (res == resOk) res = imgOrientPixMap(&pm, r->orientation);
  if (res != resOk) {
    imgDisposePixMap(&pm);
    return res;
  }
  // The caller's old map is released only now, so after a failure it is still there.
  imgDisposePixMap(out);
  *out = pm;
  return resOk;
}

// The number 42 has to be in the byte order that the first two letters announce; a file of fewer
// than 8 bytes is not taken for a TIFF.
bool imgSniffTiff(FileStream* stream) {
  uint8_t h[8];
  if (!stream || fsReadAt(stream, h, 8, 0) != resOk) return false;
  if (h[0] == 'I' && h[1] == 'I') return h[2] == 42 && h[3] == 0;
  if (h[0] == 'M' && h[1] == 'M') return h[2] == 0 && h[3] == 42;
  return false;
}

// Follows the links without decoding any entries, so directories that cannot be drawn count too.
// The stream is opened here and closed again after a failed header as well.
Result imgCountTiffImages(FileStream* stream, uint32_t* count) {
  if (!stream || !count) return resBadArgument;
  *count = 0;
  Result res = fsOpen(stream, 0, false);
  if (res != resOk) return res;
  int64_t length = 0;
  fsGetOpenFileLength(stream, &length);
  // A negative length counts as 0; cast directly, it would become a huge size.
  TiffFileSource source(stream, static_cast<uint64_t>(std::max<int64_t>(length, 0)));
  TiffReader r;
  r.source = &source;
  res = imgReadTiffHeader(&r);
  std::set<uint32_t> seen;
  for (uint32_t o = r.firstDirectory; res == resOk && o >= 1 && o < r.end && seen.insert(o).second;) {
    uint8_t b[2], next[4];
    if (!readFile(r, o, b, 2)) break;
    // Counted once its two count bytes can be read, even if the directory is cut off after them.
    ++*count;
    if (!readFile(r, o + 2 + 12u * get16(r, b), next, 4)) break;
    o = get32(r, next);
  }
  fsClose(stream);
  return res;
}

// Reads a TIFF that follows a 32-bit big-endian length at the stream's current position. It fills
// the reader itself instead of calling imgReadTiffHeader, which looks for the header at offset 0.
Result imgReadEmbeddedTiffPixMap(FileStream* stream, PixMap* out, PixelType type) {
  if (!stream || !out) return resBadArgument;
  uint32_t length = 0;
  Result res = fsReadU32BE(stream, &length);
  if (res != resOk) return res;
  int64_t position = 0;
  fsGetPosition(stream, &position);
  int64_t fileLength = 0;
  fsGetOpenFileLength(stream, &fileLength);
  // Offsets count from the start of the stream; nothing past the image is read.
  const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(position) + length, static_cast<uint64_t>(fileLength));
  // The end is the nearer of the image's end and the file's: position 100 and length 5000 in a
  // file of 4000 bytes give 4000.
  TiffFileSource source(stream, end);
  TiffReader r;
  r.source = &source;
  r.end = static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFFu));
  uint8_t h[8];
  if (!source.readAt(static_cast<uint64_t>(position), h, 8)) return resTiffStructure;
  // The header sits at the image's position, its offsets count from the stream's start.
  r.bigEndian = h[0] == 'M';
  if ((h[0] != 'I' && h[0] != 'M') || h[0] != h[1] || get16(r, h + 2) != 42) return resTiffStructure;
  r.firstDirectory = get32(r, h + 4);
  res = imgChooseTiffImage(&r, 0);
  if (res == resOk) res = imgReadTiffPixMap(&r, out, type);
  // Moves past the image by its stated length, also after a failed decode, so the caller can go on
  // with what follows.
  fsSetPosition(stream, 0, static_cast<int64_t>(position) + length);
  return res;
}
