#pragma once
// Makes catalog files for the catalog window's tests: records with a name,
// format, size and modification time, every other value kind on some fields,
// and categories.

#include <memory>
#include <string>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/view_sets.h"

namespace cattest {

// {C0FFEE0x-...}: the test catalogs' own fields.
constexpr GUID testField(unsigned char n) {
  return {0xC0FFEE00u | n, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
}
constexpr GUID kFieldApproved = testField(1);   // boolean
constexpr GUID kFieldTaken = testField(2);      // integer, date only
constexpr GUID kFieldClock = testField(3);      // integer, time only
constexpr GUID kFieldRating = testField(4);     // real
constexpr GUID kFieldCount = testField(5);      // plain integer
constexpr GUID kFieldKeyword = testField(6);    // string list

inline int32_t addField(qcore::Catalog& c, const GUID& uid, qcore::FieldType type, const char* name,
                        uint32_t interpretation = 4, int32_t list = 0) {
  qcore::NewField f;
  f.uid = uid;
  f.type = type;
  f.name = name;
  f.interpretation = interpretation;
  f.stringList = list;
  int32_t id = 0;
  return c.fields().add(qcore::TableKind::Records, f, &id).isOk() ? id : -1;
}

// One of 16 small pictures (PNG): a colour of its own with a dark frame.
inline const std::vector<uint8_t>& thumbnailPNG(int64_t n) {
  static const std::vector<std::vector<uint8_t>> pictures = [] {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < 16; ++k) {
      const int w = 48, h = 36;
      std::vector<uint32_t> pixels(size_t(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
          pixels[size_t(y) * w + x] = frame ? 0x202020u : uint32_t((k * 16) << 16 | (255 - k * 12) << 8 | (x * 5));
        }
      IPixmap* p = opmNewPixmap(pixels.data(), w, h);
      out.push_back(opmPixmapToPNG(p));
      if (p) p->Release();
    }
    return out;
  }();
  return pictures[size_t(n) % pictures.size()];
}

// A catalog of `count` records named "Asset <n>" in a scrambled order; the
// failure's message, empty on success.
inline std::string makeCatalog(const std::string& path, const std::string& name, int64_t count) {
  std::unique_ptr<qcore::Catalog> c;
  qcore::Status made = qcore::Catalog::create(path, name, &c);
  if (!made) return made.message();
  const int32_t size = addField(*c, qcore::kFieldFileSize, qcore::FieldType::Integer, "Size", 4);
  const int32_t modified = addField(*c, qcore::kFieldFileModified, qcore::FieldType::Date, "Modified");
  if (size < 0 || modified < 0) return "the fields could not be added";
  const int32_t nameField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
  const int32_t format = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldFormat)->shortId;
  const int32_t thumbnail = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId;
  const qcore::Status st = c->batch([&]() -> qcore::Status {
    for (int64_t i = 0; i < count; ++i) {
      int32_t id = 0;
      QCORE_TRY(c->records().create(&id));
      // A scrambled order: 7919 is prime, so i -> n is a permutation unless
      // the count is a multiple of it; the product is taken in 64 bits.
      const int64_t n = (i * 7919) % count;
      std::vector<qcore::FieldAssignment> values = {
          {nameField, std::string((n % 3) ? "asset " : "Asset ") + std::to_string(n)},
          {format, std::string(i % 2 ? "TIFF" : "JPEG")},
          {size, int32_t(1000 + n)},
          {modified, qcore::DateValue{uint32_t(1700000000u + n)}},
          {thumbnail, thumbnailPNG(n)}};
      QCORE_TRY(c->records().setValues(qcore::TableKind::Records, id, values));
    }
    return qcore::Status::ok();
  });
  return st.message();
}

}  // namespace cattest
