// Sorting a collection's rows by one field. Each catalog orders its records
// in SQL, texts through a collation that equals CXString::compareTo in mode
// 1; the rows of several catalogs are then merged by the same order.

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <variant>

#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

namespace qcore {
namespace {

constexpr char kCollationName[] = "QUORVEL_MODE1";

bool isAscii(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

int compareMode1(int na, const void* a, int nb, const void* b) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  if (isAscii(pa, na) && isAscii(pb, nb)) {
    // Mode 1 folds a-z to A-Z and leaves every other ASCII unit as it is.
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
      int ca = pa[i], cb = pb[i];
      if (ca >= 'a' && ca <= 'z') ca -= 32;
      if (cb >= 'a' && cb <= 'z') cb -= 32;
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : na < nb ? -1 : 1;
  }
  const CXString sa = CXString::fromUTF8(std::string_view(reinterpret_cast<const char*>(pa), na));
  const CXString sb = CXString::fromUTF8(std::string_view(reinterpret_cast<const char*>(pb), nb));
  return sa.compareTo(sb, 1);
}

int collate(void*, int na, const void* a, int nb, const void* b) { return compareMode1(na, a, nb, b); }

// One row's sort key as SQLite orders values: null, numbers, text, blobs.
struct SortKey {
  std::variant<std::monostate, double, std::string, std::vector<uint8_t>> value;
  RecordKey row;
};

int compareKeys(const SortKey& a, const SortKey& b) {
  if (a.value.index() != b.value.index()) return a.value.index() < b.value.index() ? -1 : 1;
  switch (a.value.index()) {
    case 1: {
      const double x = std::get<1>(a.value), y = std::get<1>(b.value);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
      const std::string& x = std::get<2>(a.value);
      const std::string& y = std::get<2>(b.value);
      return compareMode1(static_cast<int>(x.size()), x.data(), static_cast<int>(y.size()), y.data());
    }
    case 3: {
      const auto& x = std::get<3>(a.value);
      const auto& y = std::get<3>(b.value);
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : x == y ? 0 : 1;
    }
    default:
      return 0;
  }
}

bool sortableType(FieldType type) {
  return type != FieldType::Binary && type != FieldType::Pixmap && type != FieldType::Sound;
}

// The records of one catalog that are rows of the collection, in the field's
// order, with their values when `withValues`.
Status orderCatalog(Catalog& catalog, int32_t catalogId, const GUID& field, bool withValues,
                    const std::function<bool(int32_t)>& isRow, std::vector<SortKey>* out) {
  const FieldDef* def = catalog.fields().byUid(TableKind::Records, field);
  std::string sql;
  if (def && catalog.db().dialect().postgres()) {
    // A server orders texts by the sort key this library stored with them.
    const std::string column = valueColumn(catalog.db().dialect(), def->type);
    sql = "SELECT r.id, v." + column + " FROM AssetRecords r LEFT JOIN RecordValues v ON v.record_id = r.id "
          "AND v.field_id = ?1 ORDER BY v." + (def->type == FieldType::Text ? std::string("sort_key") : column) +
          " NULLS FIRST, r.id";
  } else if (def) {
    sqlite3* db = catalog.db().raw();
    if (sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, collate, nullptr) != SQLITE_OK)
      return catalog.db().storageError("the sort order could not be set up");
    sql = std::string("SELECT r.id, v.value FROM AssetRecords r LEFT JOIN RecordValues v ON v.record_id = r.id "
                      "AND v.field_id = ?1 ORDER BY v.value COLLATE ") +
          kCollationName + ", r.id";
  } else
    sql = "SELECT id, NULL FROM AssetRecords ORDER BY id";
  SqlStatement* s = catalog.db().prepare(sql);
  if (!s) return catalog.db().storageError("the records could not be sorted");
  s->reset();
  if (def) s->bind(1, static_cast<int64_t>(def->shortId));
  while (s->step()) {
    const auto id = static_cast<int32_t>(s->getInt(0));
    if (!isRow(id)) continue;
    SortKey key;
    key.row = {catalogId, id};
    if (withValues) switch (s->columnType(1)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
          key.value = s->getReal(1);
          break;
        case SQLITE_TEXT:
          key.value = s->getText(1);
          break;
        case SQLITE_BLOB:
          key.value = s->getBlob(1);
          break;
        default:
          break;
      }
    out->push_back(std::move(key));
  }
  Status st = s->status();
  s->reset();
  return st;
}

}  // namespace
}  // namespace qcore

using namespace qcore;

bool CSuperCollection::canSortByField(const GUID& field) const {
  if (field == kFieldCategories) return false;
  for (const auto& cc : catalogs_) {
    Catalog* c = cc->getCatalog();
    if (!c) continue;
    CatalogLock lock(cc->getCatalogID());
    if (const FieldDef* def = c->fields().byUid(TableKind::Records, field)) return sortableType(def->type);
  }
  return false;
}

Status CSuperCollection::sortByField(const GUID& field, bool resort, SortProgress progress, void* context) {
  if (!canSortByField(field)) return fail(Error::InvalidArgument, "the records cannot be sorted by this field");
  if (sorted_ && sortField_ == field && !resort) return Status::ok();
  QCORE_TRY(orderRows(field, progress, context));
  sorted_ = true;
  sortField_ = field;
  announceReset();
  return Status::ok();
}

Status CSuperCollection::orderRows(const GUID& field, SortProgress progress, void* context) {
  const bool merge = catalogs_.size() > 1;
  std::vector<SortKey> keys;
  keys.reserve(rows_.size());
  long done = 0;
  for (const auto& cc : catalogs_) {
    const int32_t id = cc->getCatalogID();
    Catalog* c = cc->getCatalog();
    if (c) {
      CatalogLock lock(id);
      auto isRow = [&](int32_t record) { return getAssetTagPosition(id, record) >= 0; };
      QCORE_TRY(orderCatalog(*c, id, field, merge, isRow, &keys));
    }
    if (progress) progress(context, ++done, static_cast<long>(catalogs_.size()));
  }
  if (merge) std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return compareKeys(a, b) < 0; });
  if (keys.size() != rows_.size()) return fail(Error::Storage, "the rows of the collection changed while sorting");
  if (sortDirection_ != 0) std::reverse(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i) rows_[i] = keys[i].row;
  rowsChanged();
  return Status::ok();
}

void CSuperCollection::setSortDirection(long direction) {
  const long next = direction != 0 ? 1 : 0;
  if (next == sortDirection_) return;
  sortDirection_ = next;
  if (!sorted_) return;
  std::reverse(rows_.begin(), rows_.end());
  rowsChanged();
  announceReset();
}

long CSuperCollection::getCurrentSort(GUID* field, long* direction) const {
  if (field) *field = sorted_ ? sortField_ : GUID{};
  if (direction) *direction = sortDirection_;
  return sorted_ ? 1 : 0;
}
