// Text records of enhanced metafiles from another process: the input is the
// body of one EMR_EXTTEXTOUTW record, played inside an otherwise valid
// metafile (a font selected, then the record) into a small memory DC.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/fonts/fonts.h"

namespace {

constexpr DWORD kTextRecord = 84;  // EMR_EXTTEXTOUTW
constexpr DWORD kEndRecord = 14;   // EMR_EOF

struct Prefix {
  std::vector<uint8_t> head;  // every record before the text
  std::vector<uint8_t> eof;
};

// A metafile with a font and one line of text, cut before its text record.
Prefix makePrefix() {
  Prefix p;
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(dc, font);
  TextOutW(dc, 5, 5, u"x", 1);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  DeleteObject(font);
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(emf);
  for (size_t at = 0; at + 8 <= bytes.size();) {
    DWORD type, size;
    std::memcpy(&type, bytes.data() + at, 4);
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (size < 8 || size > bytes.size() - at) break;
    auto& to = type == kEndRecord ? p.eof : p.head;
    if (type != kTextRecord) to.insert(to.end(), bytes.begin() + at, bytes.begin() + at + size);
    at += size;
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Prefix prefix = makePrefix();
  static HDC target = [] {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateCompatibleBitmap(dc, 64, 64));
    return dc;
  }();
  if (size > (1u << 20) || prefix.head.size() < 88) return 0;
  std::vector<uint8_t> emf = prefix.head;
  DWORD recordSize = static_cast<DWORD>(8 + ((size + 3) & ~size_t{3}));
  DWORD head[2] = {kTextRecord, recordSize};
  emf.insert(emf.end(), reinterpret_cast<uint8_t*>(head), reinterpret_cast<uint8_t*>(head) + 8);
  emf.insert(emf.end(), data, data + size);
  emf.resize(emf.size() + (recordSize - 8 - size), 0);
  emf.insert(emf.end(), prefix.eof.begin(), prefix.eof.end());
  // The header's byte and record counts.
  DWORD bytes = static_cast<DWORD>(emf.size()), records = 0;
  for (size_t at = 0; at + 8 <= emf.size(); ++records) {
    DWORD s;
    std::memcpy(&s, emf.data() + at + 4, 4);
    at += s;
  }
  std::memcpy(emf.data() + 48, &bytes, 4);
  std::memcpy(emf.data() + 52, &records, 4);
  HENHMETAFILE h = SetEnhMetaFileBits(bytes, emf.data());
  if (h) {
    RECT r{0, 0, 64, 64};
    PlayEnhMetaFile(target, h, &r);
    DeleteEnhMetaFile(h);
  }
  return 0;
}
