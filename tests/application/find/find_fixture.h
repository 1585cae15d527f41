#pragma once
// A generated catalog for the find window's tests: records with a name, a
// note on some, a count, a rating, a date, a truth value and a keyword of a
// string list, every field indexed for every operator; and the values read
// back from the catalog file with sqlite3, to filter them by hand.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/catalog.h"

namespace findtest {

constexpr GUID testField(unsigned char n) {
  return {0xF1D0E500u | n, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
}
// Every index bit, and editable.
constexpr uint32_t kAllIndexes = 0x1 | 0x2 | 0x4;
constexpr uint32_t kFirstDay = 1700000000u;

inline int32_t addField(qcore::Catalog& c, unsigned char n, qcore::FieldType type, const char* name, int32_t list = 0) {
  qcore::NewField f;
  f.uid = testField(n);
  f.type = type;
  f.name = name;
  f.flags = kAllIndexes;
  f.stringList = list;
  int32_t id = 0;
  return c.fields().add(qcore::TableKind::Records, f, &id).isOk() ? id : -1;
}

// The grey thumbnail of record i (0-based): half its pixels at mean - deviation,
// half at mean + deviation, so that its luminance has exactly that mean and
// standard deviation. The first ones sit at the edges of the likeness ranges
// (10 and 30) around the first: in, out by one on the mean, out by one on the
// deviation, in at the lower mean.
inline void thumbnailStatistics(int i, int32_t* mean, int32_t* deviation) {
  static const int32_t edges[5][2] = {{60, 0}, {70, 30}, {71, 0}, {50, 31}, {50, 0}};
  if (i < 5) *mean = edges[i][0], *deviation = edges[i][1];
  else *mean = 60 + (i * 37) % 130, *deviation = (i * 11) % 60;
}
inline std::vector<uint8_t> thumbnailOf(int i) {
  int32_t mean = 0, deviation = 0;
  thumbnailStatistics(i, &mean, &deviation);
  std::vector<uint32_t> pixels(16);
  for (size_t p = 0; p < pixels.size(); ++p) {
    const uint32_t v = static_cast<uint32_t>(p % 2 ? mean + deviation : mean - deviation);
    pixels[p] = (v << 16) | (v << 8) | v;
  }
  IPixmap* pixmap = opmNewPixmap(pixels.data(), 4, 4);
  if (!pixmap) return {};
  std::vector<uint8_t> png = opmPixmapToPNG(pixmap);
  pixmap->Release();
  return png;
}

struct FieldIds {
  int32_t name = 0, note = 0, count = 0, rating = 0, taken = 0, approved = 0, keyword = 0;
};

// `count` records; the failure's message, empty on success.
// The categories of the first `categorised` records, by i % 5: "animals/cats",
// "animals/dogs", "animals", "plants", none.
inline const char* categoryPathOf(int i) {
  static const char* const paths[] = {"animals/cats", "animals/dogs", "animals", "plants", nullptr};
  return paths[i % 5];
}

// The first `thumbnails` records get the thumbnails of thumbnailOf, and the
// first `categorised` the categories of categoryPathOf.
inline std::string makeFindCatalog(const std::string& path, int count, FieldIds* ids, int thumbnails = 0,
                                   int categorised = 0) {
  std::unique_ptr<qcore::Catalog> c;
  if (qcore::Status made = qcore::Catalog::create(path, "Finds", &c); !made) return made.message();
  int32_t list = 0, entries[3] = {};
  if (!c->stringLists().create("Keywords of the test", &list)) return "no string list";
  const char* words[3] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i)
    if (!c->stringLists().addEntry(list, words[i], &entries[i])) return "no list entry";
  ids->name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
  if (!c->fields().setFlags(ids->name, kAllIndexes)) return "the name cannot be indexed";
  ids->note = addField(*c, 1, qcore::FieldType::Text, "Note");
  ids->count = addField(*c, 2, qcore::FieldType::Integer, "Count");
  ids->rating = addField(*c, 3, qcore::FieldType::Real, "Rating");
  ids->taken = addField(*c, 4, qcore::FieldType::Date, "Taken");
  ids->approved = addField(*c, 5, qcore::FieldType::Boolean, "Approved");
  ids->keyword = addField(*c, 6, qcore::FieldType::StringList, "Keyword", list);
  if (ids->note < 0 || ids->count < 0 || ids->rating < 0 || ids->taken < 0 || ids->approved < 0 || ids->keyword < 0)
    return "the fields could not be added";
  const int32_t thumbnailField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId;
  const qcore::Status st = c->batch([&]() -> qcore::Status {
    for (int i = 0; i < count; ++i) {
      int32_t id = 0;
      QCORE_TRY(c->records().create(&id));
      static const char* const kinds[] = {"Asset ", "asset ", "Photo "};
      std::vector<qcore::FieldAssignment> values;
      values.emplace_back(ids->name, qcore::Value(std::string(kinds[i % 3]) + std::to_string(i)));
      values.emplace_back(ids->count, qcore::Value(int32_t((i * 37) % 1000 - 200)));
      values.emplace_back(ids->rating, qcore::Value(double((i * 13) % 1000) / 8.0));
      values.emplace_back(ids->taken, qcore::Value(qcore::DateValue{kFirstDay + uint32_t(i % 500) * 86400u +
                                                                    (i % 3 ? 0u : 5u * 3600u)}));
      values.emplace_back(ids->approved, qcore::Value(i % 4 == 0));
      if (i % 5 == 0) values.push_back({ids->note, "note " + std::to_string(i % 11)});
      if (i % 7 != 0) values.push_back({ids->keyword, qcore::ListEntry{entries[i % 3]}});
      if (i < thumbnails) values.push_back({thumbnailField, qcore::Value(thumbnailOf(i))});
      QCORE_TRY(c->records().setValues(qcore::TableKind::Records, id, values));
      if (i < categorised && categoryPathOf(i)) {
        int32_t category = 0;
        QCORE_TRY(c->categories().createPath(categoryPathOf(i), 0, &category));
        QCORE_TRY(c->categories().assign(id, category));
      }
    }
    return qcore::Status::ok();
  });
  return st.message();
}

// The values of every record, as sqlite3 prints them: record -> field -> text.
using Values = std::map<int32_t, std::map<int32_t, std::string>>;
inline Values readValues(const std::string& file) {
  Values out;
  const std::string command = "sqlite3 -readonly -separator '\x1f' '" + file +
                              "' \"SELECT r.id, v.field_id, CASE WHEN typeof(v.value) = 'blob' THEN 'picture' ELSE v.value END"
                              " FROM AssetRecords r LEFT JOIN RecordValues v ON "
                              "v.record_id = r.id\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[1024];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const size_t a = line.find('\x1f'), b = a == std::string::npos ? a : line.find('\x1f', a + 1);
    if (b == std::string::npos) continue;
    auto& record = out[std::atoi(line.substr(0, a).c_str())];
    if (b > a + 1) record[std::atoi(line.substr(a + 1, b - a - 1).c_str())] = line.substr(b + 1);
  }
  return out;
}

// The categories of each record with the names of the categories above
// them, "/"-joined from the top, read with sqlite3.
inline std::map<int32_t, std::vector<std::string>> readCategoryPaths(const std::string& file) {
  std::map<int32_t, std::vector<std::string>> out;
  const std::string command =
      "sqlite3 -readonly -separator '\x1f' '" + file +
      "' \"WITH RECURSIVE p(id, path) AS (SELECT id, name FROM Categories WHERE parent_id IS NULL UNION ALL"
      " SELECT k.id, p.path || '/' || k.name FROM Categories k JOIN p ON k.parent_id = p.id)"
      " SELECT r.record_id, p.path FROM RecordCategoryRelations r JOIN p ON p.id = r.category_id\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[1024];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const size_t a = line.find('\x1f');
    if (a != std::string::npos) out[std::atoi(line.substr(0, a).c_str())].push_back(line.substr(a + 1));
  }
  return out;
}

// The entry ID of a keyword text, read with sqlite3.
inline std::string sqliteOne(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 -readonly '" + file + "' \"" + sql + "\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace findtest
