#include "platform/win32/nls/nls_codepage.h"

#include <iconv.h>

#include <initializer_list>
#include <memory>
#include <mutex>

namespace nls {
namespace {

struct PageSource {
  UINT id;
  std::initializer_list<const char*> iconvNames;
  bool doubleByte;
  char16_t defaultChar;
};

const PageSource kPages[] = {
    {437, {"CP437", "IBM437"}, false, u'?'},
    {932, {"CP932", "WINDOWS-31J", "SHIFT_JIS"}, true, u'\u30FB'},
    {936, {"CP936", "GBK"}, true, u'?'},
    {949, {"CP949", "UHC"}, true, u'?'},
    {1251, {"CP1251"}, false, u'?'},
    {1252, {"CP1252"}, false, u'?'},
    {1253, {"CP1253"}, false, u'?'},
    {1255, {"CP1255"}, false, u'?'},
    {1256, {"CP1256"}, false, u'?'},
};

// Decodes one character with iconv; kUnmapped when the bytes are not exactly one
// UTF-16 unit.
char16_t decodeOne(iconv_t cd, const BYTE* bytes, size_t n) {
  char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t inLeft = n, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t rc = iconv(cd, &ip, &inLeft, &op, &outLeft);
  if (rc != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &op, &outLeft);  // pages that compose
  if (rc == static_cast<size_t>(-1) || inLeft != 0 || op - out != 2) return kUnmapped;
  return static_cast<char16_t>(static_cast<BYTE>(out[0]) | static_cast<BYTE>(out[1]) << 8);
}

void setLeadAndTrail(CodePage& cp) {
  auto range = [](std::array<bool, 256>& a, int lo, int hi) {
    for (int b = lo; b <= hi; ++b) a[b] = true;
  };
  switch (cp.id) {
    case 932:
      range(cp.lead, 0x81, 0x9F);
      range(cp.lead, 0xE0, 0xFC);
      range(cp.trail, 0x40, 0xFC);
      break;
    case 936:
      range(cp.lead, 0x81, 0xFE);
      range(cp.trail, 0x40, 0xFE);
      break;
    case 949:
      range(cp.lead, 0x81, 0xFE);
      range(cp.trail, 0x41, 0x5A);
      range(cp.trail, 0x61, 0x7A);
      range(cp.trail, 0x81, 0xFE);
      break;
  }
  cp.trail[0x7F] = false;
}

// Where Windows' tables define bytes that iconv leaves out.
void addWindowsBytes(CodePage& cp) {
  // The Windows pages 125x read their unassigned bytes 0x80-0x9F as the C1
  // control characters (1252: 0x81, 0x8D, 0x8F, 0x90, 0x9D).
  if (cp.id >= 1250 && cp.id <= 1258)
    for (int b = 0x80; b <= 0x9F; ++b)
      if (cp.single[b] == kUnmapped) cp.single[b] = static_cast<char16_t>(b);
  if (cp.id == 932) {
    cp.single[0x80] = 0x0080;
    cp.single[0xA0] = 0xF8F0;
    cp.single[0xFD] = 0xF8F1;
    cp.single[0xFE] = 0xF8F2;
    cp.single[0xFF] = 0xF8F3;
  }
}

// Code 0xED40-0xEEFC of code page 932 repeat characters found at 0xFA40-0xFC4B;
// Windows writes them with the later codes.
bool isSecondChoice(const CodePage& cp, uint16_t code) {
  return cp.id == 932 && code >= 0xED00 && code <= 0xEEFF;
}

void addEncoding(CodePage& cp, char16_t c, uint16_t code) {
  if (c == kUnmapped) return;
  uint16_t& slot = cp.encode[c];
  if (slot == kNoBytes || (isSecondChoice(cp, slot) && !isSecondChoice(cp, code))) slot = code;
}

std::unique_ptr<CodePage> build(const PageSource& source) {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  for (const char* name : source.iconvNames)
    if ((cd = iconv_open("UTF-16LE", name)) != reinterpret_cast<iconv_t>(-1)) break;
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;

  auto cp = std::make_unique<CodePage>();
  cp->id = source.id;
  cp->doubleByte = source.doubleByte;
  cp->defaultChar = source.defaultChar;
  cp->single.fill(kUnmapped);
  cp->encode.assign(0x10000, kNoBytes);
  setLeadAndTrail(*cp);
  for (int b = 0; b < 256; ++b) {
    if (cp->lead[b]) continue;
    const BYTE byte = static_cast<BYTE>(b);
    cp->single[b] = decodeOne(cd, &byte, 1);
  }
  addWindowsBytes(*cp);
  if (cp->doubleByte) {
    cp->pairs.assign(0x10000, kUnmapped);
    for (int l = 0; l < 256; ++l) {
      if (!cp->lead[l]) continue;
      for (int t = 0; t < 256; ++t) {
        if (!cp->trail[t]) continue;
        const BYTE pair[2] = {static_cast<BYTE>(l), static_cast<BYTE>(t)};
        cp->pairs[l << 8 | t] = decodeOne(cd, pair, 2);
      }
    }
  }
  iconv_close(cd);

  for (int b = 0; b < 256; ++b) addEncoding(*cp, cp->single[b], static_cast<uint16_t>(b));
  for (size_t code = 0; code < cp->pairs.size(); ++code)
    addEncoding(*cp, cp->pairs[code], static_cast<uint16_t>(code));
  return cp;
}

struct Slot {
  std::once_flag once;
  std::unique_ptr<CodePage> page;
};

}  // namespace

const CodePage* codePage(UINT id) {
  static Slot slots[std::size(kPages)];
  for (size_t i = 0; i < std::size(kPages); ++i) {
    if (kPages[i].id != id) continue;
    std::call_once(slots[i].once, [&] { slots[i].page = build(kPages[i]); });
    return slots[i].page.get();
  }
  return nullptr;
}

}  // namespace nls
