// Text records in file streams (big-endian), and the 8-bit text blocks of
// older documents with their run tables.

#include <bit>
#include <cstring>
#include <vector>

#include "viewer/base/byteorder.h"
#include "viewer/base/codepages.h"
#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/doc/doc_fonts.h"
#include "viewer/port/fontlist.h"
#include "viewer/text/text.h"

namespace {

constexpr uint8_t kWideRun = 0x55;    // "U"
constexpr uint8_t kNarrowRun = 0x41;  // "A"
constexpr uint8_t kAllFields = 0xFF;
constexpr uint32_t kRunEntrySize = 20;

Result writeF32(FileStream* s, float v) { return fsWriteU32BE(s, std::bit_cast<uint32_t>(v)); }

Result readF32(FileStream* s, float* v) {
  uint32_t bits = 0;
  Result r = fsReadU32BE(s, &bits);
  *v = std::bit_cast<float>(bits);
  return r;
}

Result writeRun(FileStream* s, const TextNode* run, bool wide) {
  RES_TRY(fsWriteU8(s, wide ? kWideRun : kNarrowRun));
  if (wide) {
    RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(run->chars.size())));
    RES_TRY(fsWriteU16ArrayBE(s, reinterpret_cast<const uint16_t*>(run->chars.data()),
                          static_cast<int32_t>(run->chars.size())));
  } else {
    std::vector<char> bytes(run->chars.size() * 2 + 1);
    const size_t n = run->chars.empty() ? 0 : wstrToAnsi(run->chars.c_str(), bytes.data(), bytes.size());
    RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(n)));
    RES_TRY(fsWrite(s, bytes.data(), static_cast<int32_t>(n)));
  }
  if (!run->format) return fsWriteU8(s, 0);
  const CharFormat& f = *run->format;
  RES_TRY(fsWriteU8(s, kAllFields));
  RES_TRY(fsWriteU16BE(s, f.fontId));
  RES_TRY(fsWriteU16BE(s, f.styleBits));
  RES_TRY(writeF32(s, f.size));
  RES_TRY(writeF32(s, f.leading));
  RES_TRY(writeF32(s, f.baselineShift));
  RES_TRY(writeF32(s, f.spacing));
  return fsWriteU32BE(s, f.extra);
}

Result writeParagraph(FileStream* s, TextRecord* record, const TextNode* p, bool wide) {
  uint32_t children = 0;
  for (const TextNode* n = p->firstChild; n; n = n->next) ++children;
  RES_TRY(fsWriteU32BE(s, TextNodeParagraph));
  RES_TRY(fsWriteU32BE(s, children));
  RES_TRY(fsWriteU32BE(s, static_cast<uint32_t>(p->styleId)));
  RES_TRY(fsWriteU16BE(s, p->alignment));
  RES_TRY(txtWriteTabStops(s, p->tabStops.get()));
  for (const TextNode* n = p->firstChild; n; n = n->next) {
    if (n->kind != TextNodeRun && n->kind != TextNodeFormat) return resBadArgument;
    RES_TRY(fsWriteU32BE(s, n->kind));
    if (n->kind == TextNodeRun) {
      RES_TRY(writeRun(s, n, wide));
      continue;
    }
    const uint32_t flag = n->data ? 1 : 0;
    RES_TRY(fsWriteU32BE(s, flag));
    // A format data the client cannot write would leave the stream unreadable.
    if (flag && !fntCallTextHook(record, TextMsgWriteFormat, s, reinterpret_cast<intptr_t>(n->data)))
      return resWriteError;
  }
  return resOk;
}

Result readRun(FileStream* s, TextNode** out) {
  *out = nullptr;
  RES_TRY(txtNewRun(out, nullptr, 0, nullptr));
  TextNode* run = *out;
  uint8_t encoding = 0;
  RES_TRY(fsReadU8(s, &encoding));
  uint8_t mask = encoding;
  if (encoding == kWideRun || encoding == kNarrowRun) {
    uint32_t length = 0;
    RES_TRY(fsReadU32BE(s, &length));
    if (length > 0x7FFFFFFFu / 2) return resReadError;
    if (encoding == kWideRun) {
      std::vector<uint16_t> chars;
      // grow as data arrives, so that a damaged length cannot claim memory up front
      for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min<uint32_t>(length - done, 4096);
        chars.resize(done + n);
        RES_TRY(fsReadU16ArrayBE(s, chars.data() + done, static_cast<int32_t>(n)));
        done += n;
      }
      run->chars.assign(chars.begin(), chars.end());
    } else {
      std::vector<char> bytes;
      for (uint32_t done = 0; done < length;) {
        const uint32_t n = std::min<uint32_t>(length - done, 4096);
        bytes.resize(done + n);
        RES_TRY(fsRead(s, bytes.data() + done, static_cast<int32_t>(n)));
        done += n;
      }
      if (length) {
        // sizes of the converter are in bytes
        std::vector<char16_t> wide(static_cast<size_t>(length) + 1);
        const size_t n = wstrFromAnsi(bytes.data(), wide.data(), length, wide.size() * 2) / 2;
        run->chars.assign(wide.data(), std::min(n, static_cast<size_t>(length)));
      }
    }
    RES_TRY(fsReadU8(s, &mask));
  }
  if (!mask) return resOk;
  CharFormat f{};
  if (mask & 0x01) RES_TRY(fsReadU16BE(s, &f.fontId));
  if (mask & 0x02) RES_TRY(fsReadU16BE(s, &f.styleBits));
  if (mask & 0x04) RES_TRY(readF32(s, &f.size));
  if (mask & 0x08) RES_TRY(readF32(s, &f.leading));
  if (mask & 0x10) RES_TRY(readF32(s, &f.baselineShift));
  if (mask & 0x20) RES_TRY(readF32(s, &f.spacing));
  if (mask & 0x30) RES_TRY(fsReadU32BE(s, &f.extra));
  txtSetRunFormat(run, &f);
  return resOk;
}

Result readFormat(FileStream* s, TextRecord* record, TextNode** out) {
  *out = nullptr;
  uint32_t flag = 0;
  RES_TRY(fsReadU32BE(s, &flag));
  RES_TRY(txtNewFormatNode(out, 0, nullptr));
  if (flag != 1) return resOk;
  Handle data = nullptr;
  if (fntCallTextHook(record, TextMsgReadFormat, s, reinterpret_cast<intptr_t>(&data)) && data) {
    (*out)->flag = 1;
    Result r = memDuplicateHandle(data, &(*out)->data);
    txtFreeFormatData(record, &data);
    return r;
  }
  return resOk;
}

// Drops a paragraph that does not begin with a format node or end with a
// run, and keeps the later of two consecutive format nodes.
bool checkParagraph(TextRecord* record, TextNode* p) {
  if (!p->firstChild || p->firstChild->kind != TextNodeFormat) return false;
  for (TextNode* n = p->firstChild; n && n->next;) {
    TextNode* next = n->next;
    if (n->kind == TextNodeFormat && next->kind == TextNodeFormat) txtFreeNode(record, n);
    n = next;
  }
  TextNode* last = txtLastNode(p->firstChild);
  return last && last->kind == TextNodeRun;
}

Result readParagraph(FileStream* s, TextRecord* record) {
  uint32_t kind = 0, children = 0, style = 0;
  uint16_t alignment = 0;
  RES_TRY(fsReadU32BE(s, &kind));
  if (kind != TextNodeParagraph) return resBadArgument;
  RES_TRY(fsReadU32BE(s, &children));
  RES_TRY(fsReadU32BE(s, &style));
  RES_TRY(fsReadU16BE(s, &alignment));
  std::unique_ptr<TabStops> tabs;
  RES_TRY(txtReadTabStops(s, &tabs));
  if (children == 0) return resOk;
  TextNode* p = nullptr;
  RES_TRY(txtNewParagraph(&p, nullptr));
  p->parent = record;  // for the hook of freed format data; linked only when kept
  p->styleId = static_cast<int32_t>(style);
  p->alignment = alignment;
  p->tabStops = std::move(tabs);
  Result r = resOk;
  for (uint32_t i = 0; i < children && r == resOk; ++i) {
    uint32_t childKind = 0;
    r = fsReadU32BE(s, &childKind);
    if (r != resOk) break;
    TextNode* child = nullptr;
    if (childKind == TextNodeRun)
      r = readRun(s, &child);
    else if (childKind == TextNodeFormat)
      r = readFormat(s, record, &child);
    if (child) txtAppendChild(p, child);
  }
  if (r != resOk || !checkParagraph(record, p)) {
    p->parent = nullptr;
    for (TextNode* n = p->firstChild; n; n = n->next) n->parent = p;
    txtFreeNode(record, p);
    return r;
  }
  p->parent = nullptr;
  return txtAppendParagraph(record, p);
}

}  // namespace

Result txtWriteTabStops(FileStream* stream, const TabStops* tabs) {
  const uint32_t n = tabs ? static_cast<uint32_t>(tabs->size()) : 0;
  RES_TRY(fsWriteU32BE(stream, n));
  for (uint32_t i = 0; i < n; ++i) {
    RES_TRY(writeF32(stream, (*tabs)[i].position));
    RES_TRY(fsWriteU16BE(stream, (*tabs)[i].kind));
  }
  return resOk;
}

Result txtReadTabStops(FileStream* stream, std::unique_ptr<TabStops>* out) {
  out->reset();
  uint32_t n = 0;
  RES_TRY(fsReadU32BE(stream, &n));
  if (n == 0) return resOk;
  auto tabs = std::make_unique<TabStops>();
  for (uint32_t i = 0; i < n; ++i) {
    TabStop t{};
    RES_TRY(readF32(stream, &t.position));
    RES_TRY(fsReadU16BE(stream, &t.kind));
    tabs->push_back(t);
  }
  *out = std::move(tabs);
  return resOk;
}

Result txtWriteTextRecord(FileStream* stream, TextRecord* record, bool wide) {
  if (!stream || !record) return resBadArgument;
  const TextBox& b = record->layout;
  for (float v : {b.bottom, b.left, b.top, b.right}) RES_TRY(writeF32(stream, v));
  uint32_t count = 0;
  for (TextNode* p = record->first; p; p = p->next) ++count;
  RES_TRY(fsWriteU32BE(stream, count));
  for (TextNode* p = record->first; p; p = p->next) RES_TRY(writeParagraph(stream, record, p, wide));
  return resOk;
}

Result txtReadTextRecord(FileStream* stream, TextRecord** out, TextHook hook) {
  if (!out) return resBadArgument;
  *out = nullptr;
  if (!stream) return resBadArgument;
  TextRecord* record = nullptr;
  RES_TRY(txtNewTextRecord(&record, nullptr, hook));
  auto fail = [&](Result r) {
    txtDisposeTextNodes(&record);
    return r;
  };
  TextBox& b = record->layout;
  for (float* v : {&b.bottom, &b.left, &b.top, &b.right})
    if (Result r = readF32(stream, v); r != resOk) return fail(r);
  uint32_t count = 0;
  if (Result r = fsReadU32BE(stream, &count); r != resOk) return fail(r);
  for (uint32_t i = 0; i < count; ++i)
    if (Result r = readParagraph(stream, record); r != resOk) return fail(r);
  txtMovePosition(record, &record->a, CaretTextStart, 1);
  *out = record;
  return resOk;
}

Result txtDecodeTextBlock(const uint8_t* stored, Handle* out, uint32_t storedSize) {
  if (!out) return resBadArgument;
  *out = nullptr;
  if (!stored || storedSize < 2) return resBadArgument;
  const uint32_t count = static_cast<uint32_t>(stored[0]) << 8 | stored[1];
  // The entries come after the count; a stored size beyond the table it
  // announces is damaged.
  if (storedSize - 2 > count * kRunEntrySize) return resBadArgument;
  if (Result r = memNewHandleClear(out, count * kRunEntrySize + 4); r != resOk) {
    *out = nullptr;
    return resOutOfMemory;
  }
  auto* bytes = memHandleAs<uint8_t>(*out);
  std::memcpy(bytes, stored, 2);
  std::memcpy(bytes + 4, stored + 2, storedSize - 2);
  return resOk;
}

void txtSwapRunTable(Handle table, bool hostOrder) {
  if (!table || memGetHandleSize(table) < 4) return;
  auto* bytes = memHandleAs<uint8_t>(table);
  auto swap16 = [](uint8_t* p) { std::swap(p[0], p[1]); };
  uint16_t count = 0;
  if (hostOrder) std::memcpy(&count, bytes, 2);
  swap16(bytes);
  if (!hostOrder) std::memcpy(&count, bytes, 2);
  const uint32_t fit = (memGetHandleSize(table) - 4) / kRunEntrySize;
  for (uint32_t i = 0; i < count && i < fit; ++i) {
    uint8_t* e = bytes + 4 + i * kRunEntrySize;
    std::swap(e[0], e[3]);
    std::swap(e[1], e[2]);
    for (int off : {4, 6, 8, 12, 14, 16, 18}) swap16(e + off);
  }
}

namespace {

constexpr float kSmallestSteadySize = 6.0f;

std::u16string convertLegacy(const char* bytes, uint32_t count) {
  if (count == 0) return {};
  std::vector<char16_t> out(static_cast<size_t>(count) + 1);
  const size_t size = out.size() * 2;  // the converters count bytes
  const size_t n = appGetTextConversionMode() ? wstrFromShiftJis(bytes, out.data(), count, size)
                                              : wstrFromLegacyBytes(bytes, out.data(), count, size);
  return std::u16string(out.data(), std::min(n / 2, static_cast<size_t>(count)));
}

Result appendPiece(TextRecord* record, const std::u16string& text, TextAttributes* attributes, bool layout) {
  if (text.empty()) return resOk;
  const auto n = static_cast<int32_t>(text.size());
  return layout ? txtAppendAndLayout(record, text.data(), n, attributes)
                : txtAppendCharacters(record, text.data(), n, attributes);
}

uint32_t readU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t readU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

Result txtBuildTextRecord(HWND document, TextRecord* record, TextAttributes* attributes, const char* text,
                          uint32_t count, Handle runTable) {
  if (!record || !attributes || (!text && count)) return resBadArgument;
  const uint32_t tableSize = runTable ? memGetHandleSize(runTable) : 0;
  if (tableSize < 4) {
    return appendPiece(record, convertLegacy(text, count), attributes,
                       attributes->format.size < kSmallestSteadySize);
  }
  const auto* table = memHandleAs<uint8_t>(runTable);
  const uint32_t entries = std::min<uint32_t>(readU16(table), (tableSize - 4) / kRunEntrySize);
  bool small = false;
  for (uint32_t i = 0; i < entries; ++i)
    small |= static_cast<int16_t>(readU16(table + 4 + i * kRunEntrySize + 12)) < kSmallestSteadySize;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = table + 4 + i * kRunEntrySize;
    attributes->format.fontId = tblMapDocumentFont(document, readU16(e + 8));
    attributes->format.size = static_cast<int16_t>(readU16(e + 12));
    const uint8_t flags = e[10];
    uint16_t bits = (flags & 1 ? 1 : 0) | (flags & 2 ? 2 : 0);
    uint16_t styles = 0;
    fntGetFontStyles(attributes->format.fontId, &styles);
    if (!(styles & kFontHasBold)) bits &= ~1u;
    if (!(styles & kFontHasItalic)) bits &= ~2u;
    attributes->format.styleBits = bits;
    const uint32_t start = std::min(readU32(e), count);
    const uint32_t end = i + 1 < entries ? std::min(readU32(e + kRunEntrySize), count) : count;
    if (end <= start) continue;
    if (Result r = appendPiece(record, convertLegacy(text + start, end - start), attributes, small); r != resOk)
      return r;
  }
  return resOk;
}
