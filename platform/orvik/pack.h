#pragma once
// CPack: the framework's typed key/value record. A pack is a record, whose items
// are found by key, or a list, whose items are found by position. Every item has
// a type code, a size and its bytes; an item of type 'Pack' holds a nested pack.
// Keys and type codes are four-character codes with the first character in the
// most significant byte ('Comp' = 0x436F6D70).
//
// The flat form: one block of bytes, all 32-bit words in the block's byte order.
//
//   block := magic  'OPak' (0x4F50616B; read as 0x6B61504F it marks the other order)
//            shape  'rec ' or 'list'
//            type   the pack's type code
//            count  number of items
//            size   bytes of the whole block, these 20 included
//            item * count
//   item  := key    (0 in lists)
//            type
//            size   bytes of data
//            data, then zero bytes up to a multiple of 4
//
// A nested pack's data is a whole block in the same byte order. The byte order
// turns the words above and, inside the data, the values of the typed kinds:
// 'Shrt' and 'UChr' in 16-bit units, 'Long' and 'Bool' in 32-bit units, 'LLng'
// and 'Dobl' in 64-bit units, 'gUid' as its three first fields, 'Pack' as a block.
// Other kinds ('Byte', 'IChr', the core library's own) are bytes and stay as
// they are. The exchange order is big-endian.
//
// Reading refuses a block whose sizes or counts disagree, that ends early, that
// nests deeper than kPackMaxDepth, or whose typed data is not a whole number of
// units; it never reads outside the block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/win32/types.h"

constexpr DWORD fourCC(const char (&s)[5]) {
  return (DWORD(BYTE(s[0])) << 24) | (DWORD(BYTE(s[1])) << 16) | (DWORD(BYTE(s[2])) << 8) | DWORD(BYTE(s[3]));
}

// Type codes of the framework.
constexpr DWORD kPackTypeLong = fourCC("Long");   // 32-bit integers (one or an array)
constexpr DWORD kPackTypeShort = fourCC("Shrt");  // 16-bit integers
constexpr DWORD kPackTypeInt8 = fourCC("Int8");   // 8-bit integers
constexpr DWORD kPackTypeInt64 = fourCC("LLng");  // 64-bit integers
constexpr DWORD kPackTypeBool = fourCC("Bool");   // 32-bit, 0 or 1
constexpr DWORD kPackTypeDouble = fourCC("Dobl"); // 64-bit IEEE reals
constexpr DWORD kPackTypeBytes = fourCC("Byte");  // raw bytes
constexpr DWORD kPackTypeUChr = fourCC("UChr");   // UTF-16 text, no terminator
constexpr DWORD kPackTypeIChr = fourCC("IChr");   // Latin-1 text, no terminator
constexpr DWORD kPackTypeGuid = fourCC("gUid");   // a GUID, 16 bytes
constexpr DWORD kPackTypePack = fourCC("Pack");   // a nested pack
constexpr DWORD kPackTypeList = fourCC("list");   // the type of a new list
constexpr DWORD kPackTypeRecord = fourCC("rec "); // the type of a new record

constexpr DWORD kPackMagic = fourCC("OPak");
constexpr size_t kPackHeadSize = 20;
constexpr size_t kPackItemHeadSize = 12;
constexpr int kPackMaxDepth = 32;

// Byte orders of the flat form (tPackByteOrder).
enum tPackByteOrder : long { kPackOrderHost = 0, kPackOrderExchange = 1, kPackOrderLittle = 2 };

class CPack;

struct PackItem {
  DWORD key = 0;
  DWORD type = 0;
  std::vector<uint8_t> data;     // host order; empty for a nested pack
  std::unique_ptr<CPack> pack;   // the nested pack of a 'Pack' item

  PackItem() = default;
  PackItem(const PackItem& other);
  PackItem& operator=(const PackItem& other);
  PackItem(PackItem&&) = default;
  PackItem& operator=(PackItem&&) = default;
  size_t size() const;  // bytes of data in the flat form
};

class CPack {
 public:
  static CPack record(DWORD type = kPackTypeRecord) { return CPack(false, type); }
  static CPack list(DWORD type = kPackTypeList) { return CPack(true, type); }
  CPack() = default;

  bool isList() const { return m_list; }
  DWORD type() const { return m_type; }
  void setType(DWORD type) { m_type = type; }
  size_t count() const { return m_items.size(); }
  const std::vector<PackItem>& items() const { return m_items; }

  // Records: the item of a key (nullptr when none); put replaces the item of the
  // same key in place, or appends. In a list put appends (the key is kept as 0).
  const PackItem* find(DWORD key) const;
  bool has(DWORD key) const { return find(key) != nullptr; }
  void put(DWORD key, DWORD type, const void* data, size_t size);
  void putPack(DWORD key, const CPack& pack);
  bool remove(DWORD key);
  // Positions count from 0.
  const PackItem* at(size_t position) const;
  void append(DWORD type, const void* data, size_t size) { put(0, type, data, size); }
  void appendPack(const CPack& pack) { putPack(0, pack); }
  bool removeAt(size_t position);
  void clear() { m_items.clear(); }
  // Appends an item as it stands, without looking for its key: for readers
  // that keep keys unique themselves.
  void appendUnchecked(PackItem&& item) { m_items.push_back(std::move(item)); }
  // The items themselves, for code that edits them in place (positions, byte
  // order); keys of a record stay unique only as long as the editor keeps them so.
  std::vector<PackItem>& editItems() { return m_items; }

  // Typed values. Getters give false when the item is missing or of another kind
  // or size (an Int32 getter also reads 'Bool'; getIsoString reads 'UChr' too).
  void putInt8(DWORD key, int8_t v) { put(key, kPackTypeInt8, &v, 1); }
  void putInt16(DWORD key, int16_t v) { put(key, kPackTypeShort, &v, 2); }
  void putInt32(DWORD key, int32_t v) { put(key, kPackTypeLong, &v, 4); }
  void putInt64(DWORD key, int64_t v) { put(key, kPackTypeInt64, &v, 8); }
  void putBool(DWORD key, bool v);
  void putFloat64(DWORD key, double v) { put(key, kPackTypeDouble, &v, 8); }
  void putGuid(DWORD key, const GUID& v) { put(key, kPackTypeGuid, &v, 16); }
  void putUString(DWORD key, std::u16string_view v) { put(key, kPackTypeUChr, v.data(), v.size() * 2); }
  void putIsoString(DWORD key, std::string_view latin1) { put(key, kPackTypeIChr, latin1.data(), latin1.size()); }
  void putInt32Array(DWORD key, const std::vector<int32_t>& v) { put(key, kPackTypeLong, v.data(), v.size() * 4); }
  bool getInt8(DWORD key, int8_t& v) const;
  bool getInt16(DWORD key, int16_t& v) const;
  bool getInt32(DWORD key, int32_t& v) const;
  bool getInt64(DWORD key, int64_t& v) const;
  bool getBool(DWORD key, bool& v) const;
  bool getFloat64(DWORD key, double& v) const;
  bool getGuid(DWORD key, GUID& v) const;
  bool getUString(DWORD key, std::u16string& v) const;
  bool getIsoString(DWORD key, std::string& latin1) const;
  bool getInt32Array(DWORD key, std::vector<int32_t>& v) const;
  const CPack* getPack(DWORD key) const;

  bool operator==(const CPack& other) const;

  // The flat form.
  std::vector<uint8_t> flatten(tPackByteOrder order = kPackOrderHost) const;
  size_t flatSize() const;
  // Reads a block in either byte order; false (the pack untouched) when it is bad.
  bool unflatten(const uint8_t* data, size_t size);
  // The byte order a block is in, read from its magic; false when it has none.
  static bool blockOrder(const uint8_t* data, size_t size, bool& bigEndian);

 private:
  CPack(bool list, DWORD type) : m_list(list), m_type(type) {}
  PackItem* findMutable(DWORD key);

  bool m_list = false;
  DWORD m_type = kPackTypeRecord;
  std::vector<PackItem> m_items;
};

// Turns the data of an item of a typed kind between host order and the other
// byte order, unit by unit (the same call both ways); bytes stay as they are.
void packTurnData(DWORD type, uint8_t* data, size_t size);

// Text of a four-character code ("Comp"); bytes outside 0x20-0x7E become '?'.
std::string packCodeText(DWORD code);
