// The flat form of packs: writing in a chosen byte order, and a bounds-checked
// reader for blocks in either order.
#include <bit>
#include <cstring>
#include <algorithm>
#include <vector>

#include "platform/orvik/pack.h"

namespace {

constexpr bool kHostBig = std::endian::native == std::endian::big;
constexpr DWORD kShapeRecord = fourCC("rec ");
constexpr DWORD kShapeList = fourCC("list");

// Rounds up to a multiple of four: 5 gives (5 + 3) & ~3 = 8, while 0 and 4 stay as they are.
size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

// The unit width in which the data of a kind turns with the byte order; 0 for bytes.
size_t unitOf(DWORD type) {
  switch (type) {
    case kPackTypeShort:
    case kPackTypeUChr: return 2;
    case kPackTypeLong:
    case kPackTypeBool: return 4;
    case kPackTypeInt64:
    case kPackTypeDouble: return 8;
    case kPackTypeGuid: return 16;
    // Nested packs and kinds not named above keep their bytes as they are in either order.
    default: return 0;
  }
}

void reverse(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n / 2; ++i) std::swap(p[i], p[n - 1 - i]);
}

// Turns typed data between host and the other byte order (the same operation
// both ways).
void turnData(DWORD type, uint8_t* p, size_t size) {
  size_t unit = unitOf(type);
  if (unit == 16) {  // GUIDs: Data1, Data2, Data3 turn; Data4 are bytes
    for (size_t i = 0; i + 16 <= size; i += 16) {
      reverse(p + i, 4);
      reverse(p + i + 4, 2);
      reverse(p + i + 6, 2);
    }
    return;
  }
  // A unit of 0 stops the loop before its first step, and a tail shorter than one unit is left
  // unturned.
  for (size_t i = 0; unit && i + unit <= size; i += unit) reverse(p + i, unit);
}

class Writer {
 public:
  // Bytes turn only when the wanted order differs from the host's; otherwise they are copied
  // straight through.
  Writer(std::vector<uint8_t>& out, bool big) : m_out(out), m_turn(big != kHostBig) {}
  void word(DWORD v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    if (m_turn) reverse(b, 4);
    m_out.insert(m_out.end(), b, b + 4);
  }
  // Writes the head with a size of 0, then the items, and patches the size once the end is known.
  // Nested packs append to the same buffer through this method, so positions are kept as offsets:
  // a pointer into m_out would not survive the vector growing.
  void pack(const CPack& p) {
    size_t start = m_out.size();
    word(kPackMagic);
    word(p.isList() ? kShapeList : kShapeRecord);
    word(p.type());
    word(static_cast<DWORD>(p.count()));
    word(0);  // size, patched below
    for (const PackItem& item : p.items()) {
      word(item.key);
      word(item.type);
      word(static_cast<DWORD>(item.size()));
      if (item.pack) {
        pack(*item.pack);
      } else {
        // The data is copied first and turned inside the output, which leaves the pack being
        // written unchanged.
        size_t at = m_out.size();
        m_out.insert(m_out.end(), item.data.begin(), item.data.end());
        if (m_turn) turnData(item.type, m_out.data() + at, item.data.size());
      }
      // Pads with zeros, counted from this pack's start. The item's size word stays unpadded: 5
      // bytes of data are announced as 5 and take up 8.
      m_out.resize(start + padded(m_out.size() - start), 0);
    }
    // The size covers the head too and is its fifth word, at offset 16. It is turned by hand
    // because word() can only append.
    DWORD size = static_cast<DWORD>(m_out.size() - start);
    if (m_turn) size = __builtin_bswap32(size);
    std::memcpy(m_out.data() + start + 16, &size, 4);
  }

 private:
  std::vector<uint8_t>& m_out;
  bool m_turn;
};

class Reader {
 public:
  explicit Reader(bool turn) : m_turn(turn) {}

  // Reads one pack from the front of `p`, where `n` bounds what may be read. `out` is assigned
  // only at the very end, so a refused block leaves it alone.
  bool pack(const uint8_t* p, size_t n, CPack& out, int depth) {
    if (depth > kPackMaxDepth || n < kPackHeadSize) return false;
    DWORD magic = word(p), shape = word(p + 4), type = word(p + 8), count = word(p + 12), size = word(p + 16);
    if (magic != kPackMagic || (shape != kShapeRecord && shape != kShapeList)) return false;
    // From here on the pack's own size is the limit instead of `n`, so an item cannot reach into
    // bytes that follow its pack.
    if (size < kPackHeadSize || size > n) return false;
    // Every item needs at least its head: a count beyond that is a lie.
    if (count > (size - kPackHeadSize) / kPackItemHeadSize) return false;
    CPack result = shape == kShapeList ? CPack::list(type) : CPack::record(type);
    result.editItems().reserve(count);  // bounded by the size, checked above
    // The keys of a record, checked for one item a key once all are read.
    std::vector<DWORD> keys;
    if (shape == kShapeRecord) keys.reserve(count);
    size_t at = kPackHeadSize;
    for (DWORD i = 0; i < count; ++i) {
      // `at` never passes `size`, so this subtraction and those below cannot wrap around.
      if (size - at < kPackItemHeadSize) return false;
      DWORD key = word(p + at), itemType = word(p + at + 4), itemSize = word(p + at + 8);
      at += kPackItemHeadSize;
      if (itemSize > size - at) return false;
      const uint8_t* data = p + at;
      if (!result.isList()) keys.push_back(key);
      PackItem item;
      item.key = result.isList() ? 0 : key;
      item.type = itemType;
      if (itemType == kPackTypePack) {
        auto nested = std::make_unique<CPack>();
        // The call alone would accept spare bytes after the nested pack, so its recomputed flat
        // size must also equal the item's size.
        if (!pack(data, itemSize, *nested, depth + 1) || nested->flatSize() != itemSize) return false;
        item.pack = std::move(nested);
      } else {
        size_t unit = unitOf(itemType);
        // Typed data must be whole units: a Long item of 6 bytes is refused, as 6 % 4 is 2.
        if (unit && itemSize % unit) return false;
        item.data.assign(data, data + itemSize);
        if (m_turn) turnData(itemType, item.data.data(), item.data.size());
      }
      result.appendUnchecked(std::move(item));
      // The padding has to lie inside the pack as well, even after the last item.
      if (padded(itemSize) > size - at) return false;
      at += padded(itemSize);
    }
    if (at != size) return false;
    // Sorting brings equal keys side by side, where one pass finds them. For a list `keys` is
    // empty and the test passes.
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false;  // one item a key
    out = std::move(result);
    return true;
  }

 private:
  DWORD word(const uint8_t* p) const {
    DWORD v;
    // Copied rather than read through a DWORD pointer, because `p` need not be aligned.
    std::memcpy(&v, p, 4);
    return m_turn ? __builtin_bswap32(v) : v;
  }
  bool m_turn;
};

}  // namespace

void packTurnData(DWORD type, uint8_t* data, size_t size) { turnData(type, data, size); }

std::vector<uint8_t> CPack::flatten(tPackByteOrder order) const {
  // Orders other than exchange and host come out little-endian, as does host order on a
  // little-endian machine.
  bool big = order == kPackOrderExchange || (order == kPackOrderHost && kHostBig);
  std::vector<uint8_t> out;
  out.reserve(flatSize());
  Writer(out, big).pack(*this);
  return out;
}

size_t CPack::flatSize() const {
  // Has to add up just as Writer::pack lays a pack out, since the reader compares this sum with
  // the size of a nested item.
  size_t n = kPackHeadSize;
  for (const PackItem& item : m_items) n += kPackItemHeadSize + padded(item.size());
  return n;
}

bool CPack::blockOrder(const uint8_t* data, size_t size, bool& bigEndian) {
  if (!data || size < 4) return false;
  DWORD v;
  std::memcpy(&v, data, 4);
  // The magic word tells the order: it reads correctly in the host's order and reversed in the
  // other one. `bigEndian` is set only when one of the two matches.
  if (v == kPackMagic) bigEndian = kHostBig;
  else if (__builtin_bswap32(v) == kPackMagic) bigEndian = !kHostBig;
  else return false;
  return true;
}

bool CPack::unflatten(const uint8_t* data, size_t size) {
  bool big = false;
  if (!blockOrder(data, size, big)) return false;
  CPack result;
  // Reading into a local keeps this pack unchanged on failure. Bytes after the outermost pack's
  // own size are ignored.
  if (!Reader(big != kHostBig).pack(data, size, result, 0)) return false;
  *this = std::move(result);
  return true;
}
