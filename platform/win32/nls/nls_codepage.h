#pragma once
// The tables of one code page: what every byte and every lead/trail pair means,
// and how every UTF-16 character is written. Built once, on first use, from the
// system's iconv converters, with the few places where Windows' own tables
// differ from iconv's set right.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

namespace nls {

// Marks a byte, pair or character that has no counterpart.
constexpr char16_t kUnmapped = 0xFFFF;
constexpr uint16_t kNoBytes = 0xFFFF;

struct CodePage {
  UINT id = 0;
  bool doubleByte = false;
  BYTE defaultByte = '?';           // what unmappable characters are written as
  char16_t defaultChar = u'?';      // what undecodable bytes are read as
  std::array<char16_t, 256> single;  // kUnmapped for lead bytes and undefined bytes
  std::array<bool, 256> lead{};
  std::array<bool, 256> trail{};
  std::vector<char16_t> pairs;   // [lead << 8 | trail]; double-byte pages only
  std::vector<uint16_t> encode;  // [character]: a byte, lead << 8 | trail, or kNoBytes

  char16_t decodePair(BYTE l, BYTE t) const { return pairs[static_cast<size_t>(l) << 8 | t]; }
};

// The tables of a Windows code page number (not CP_ACP and friends); null for a
// page this system does not convert. Safe to call from any thread.
const CodePage* codePage(UINT id);

}  // namespace nls
