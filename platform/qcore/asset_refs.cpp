#include "platform/qcore/asset_refs.h"

#include <cstring>
#include <iterator>

#include "platform/orvik/prefs.h"

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"

namespace qcore {

AssetRef assetRefForFile(const std::string& path) {
  AssetRefPart part;
  part.storage = kNativeFileStorage;
  auto slash = path.find_last_of('/');
  part.name = slash == std::string::npos ? path : path.substr(slash + 1);
  part.data.assign(path.begin(), path.end());
  return AssetRef{{part}};
}

namespace {

// A version-4 location's data start with a NUL byte, which no path does.
constexpr char kVersion4Mark[] = {'\0', 'Q', 'V', '4'};
constexpr char kVolumeTablePref[] = "Version4Volumes";

void putText(Bytes& out, const std::string& s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  out.insert(out.end(), s.begin(), s.end());
}

bool takeText(const Bytes& in, size_t* at, std::string* out) {
  if (in.size() - *at < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(in[*at + i]) << (8 * i);
  *at += 4;
  if (in.size() - *at < n) return false;
  out->assign(in.begin() + static_cast<std::ptrdiff_t>(*at), in.begin() + static_cast<std::ptrdiff_t>(*at + n));
  *at += n;
  return true;
}

bool safeName(const std::string& name) { return name != "." && name != ".." && name.find('/') == std::string::npos; }

std::string resolveVersion4(const Version4Location& where) {
  if (where.file.empty() || !safeName(where.file)) return {};
  std::string path = version4VolumeMountPoint(where.volume);
  if (path.empty()) return {};
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string& folder : where.folders) {
    if (folder.empty() || !safeName(folder)) return {};
    path += (path == "/" ? "" : "/") + folder;
  }
  return path + (path == "/" ? "" : "/") + where.file;
}

}  // namespace

std::string assetRefFilePath(const AssetRef& ref) {
  for (const AssetRefPart& p : ref.parts) {
    if (p.storage != kNativeFileStorage) continue;
    Version4Location where;
    if (assetRefVersion4Location(p, &where)) return resolveVersion4(where);
    return std::string(p.data.begin(), p.data.end());
  }
  return {};
}

AssetRefPart assetRefPartForVersion4(const Version4Location& where) {
  AssetRefPart part;
  part.storage = kNativeFileStorage;
  part.name = where.file;
  part.data.assign(std::begin(kVersion4Mark), std::end(kVersion4Mark));
  putText(part.data, where.volume);
  const uint32_t n = static_cast<uint32_t>(where.folders.size());
  for (int i = 0; i < 4; ++i) part.data.push_back(static_cast<uint8_t>(n >> (8 * i)));
  for (const std::string& f : where.folders) putText(part.data, f);
  putText(part.data, where.file);
  return part;
}

bool assetRefVersion4Location(const AssetRefPart& part, Version4Location* out) {
  const Bytes& d = part.data;
  if (part.storage != kNativeFileStorage || d.size() < sizeof kVersion4Mark ||
      std::memcmp(d.data(), kVersion4Mark, sizeof kVersion4Mark) != 0)
    return false;
  size_t at = sizeof kVersion4Mark;
  Version4Location where;
  if (!takeText(d, &at, &where.volume) || d.size() - at < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(d[at + i]) << (8 * i);
  at += 4;
  // Every folder takes at least its 4-byte length.
  if (n > (d.size() - at) / 4) return false;
  where.folders.resize(n);
  for (std::string& f : where.folders)
    if (!takeText(d, &at, &f)) return false;
  if (!takeText(d, &at, &where.file) || at != d.size()) return false;
  if (out) *out = std::move(where);
  return true;
}

std::string version4VolumeMountPoint(const std::string& volume) {
  CPack table;
  if (!CPrefs::getPrefPack(kVolumeTablePref, table) || !table.isList()) return {};
  for (const PackItem& item : table.items()) {
    if (!item.pack) continue;
    const PackItem* v = item.pack->find(fourCC("Volm"));
    const PackItem* m = item.pack->find(fourCC("Path"));
    if (!v || !m) continue;
    if (std::string(v->data.begin(), v->data.end()) == volume) return std::string(m->data.begin(), m->data.end());
  }
  return {};
}

Status setVersion4VolumeMountPoint(const std::string& volume, const std::string& mountPoint) {
  CPack table = CPack::list();
  CPack old;
  if (CPrefs::getPrefPack(kVolumeTablePref, old) && old.isList())
    for (const PackItem& item : old.items()) {
      const PackItem* v = item.pack ? item.pack->find(fourCC("Volm")) : nullptr;
      if (v && std::string(v->data.begin(), v->data.end()) != volume) table.appendPack(*item.pack);
    }
  if (!mountPoint.empty()) {
    CPack entry = CPack::record();
    entry.put(fourCC("Volm"), kPackTypeBytes, volume.data(), volume.size());
    entry.put(fourCC("Path"), kPackTypeBytes, mountPoint.data(), mountPoint.size());
    table.appendPack(entry);
  }
  if (!CPrefs::setPrefPack(kVolumeTablePref, table)) return fail(Error::Storage, "cannot store the volume table");
  return Status::ok();
}

namespace {
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBytes(Bytes& out, const uint8_t* p, size_t n) {
  put32(out, static_cast<uint32_t>(n));
  out.insert(out.end(), p, p + n);
}

struct Reader {
  const Bytes& b;
  size_t pos = 0;
  bool get32(uint32_t* v) {
    if (b.size() - pos < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= uint32_t(b[pos + i]) << (8 * i);
    pos += 4;
    return true;
  }
  bool getBytes(Bytes* out) {
    uint32_t n = 0;
    if (!get32(&n) || b.size() - pos < n) return false;
    out->assign(b.begin() + static_cast<ptrdiff_t>(pos), b.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
    return true;
  }
};
constexpr char kMagic[4] = {'Q', 'A', 'R', '1'};
}  // namespace

Bytes assetRefEncode(const AssetRef& ref) {
  Bytes out(kMagic, kMagic + 4);
  put32(out, static_cast<uint32_t>(ref.parts.size()));
  for (const AssetRefPart& p : ref.parts) {
    auto uid = guidToBytes(p.storage);
    out.insert(out.end(), uid.begin(), uid.end());
    put32(out, static_cast<uint32_t>(p.level));
    putBytes(out, reinterpret_cast<const uint8_t*>(p.name.data()), p.name.size());
    putBytes(out, p.data.data(), p.data.size());
  }
  return out;
}

Status assetRefDecode(const Bytes& bytes, AssetRef* out) {
  auto bad = [] { return fail(Error::InvalidArgument, "the asset reference is damaged"); };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) return bad();
  Reader r{bytes, 4};
  uint32_t count = 0;
  if (!r.get32(&count)) return bad();
  AssetRef ref;
  for (uint32_t i = 0; i < count; ++i) {
    // Each part takes at least 28 bytes; a count that cannot fit is damage.
    if (bytes.size() - r.pos < 28) return bad();
    AssetRefPart p;
    p.storage = guidFromBytes(bytes.data() + r.pos);
    r.pos += 16;
    uint32_t level = 0;
    Bytes name;
    if (!r.get32(&level) || !r.getBytes(&name) || !r.getBytes(&p.data)) return bad();
    p.level = static_cast<int32_t>(level);
    p.name.assign(name.begin(), name.end());
    ref.parts.push_back(std::move(p));
  }
  if (r.pos != bytes.size()) return bad();
  *out = std::move(ref);
  return Status::ok();
}

Status AssetRefs::set(int32_t record, const AssetRef& ref) {
  QCORE_TRY(catalog_.checkWritable());
  const bool isNew = catalog_.isNewInBatch(record);  // it exists and has no reference yet
  if (!isNew && !catalog_.records().exists(record)) return fail(Error::NotFound, "no record " + std::to_string(record));
  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  if (!isNew) QCORE_TRY(clear(record));
  SqlStatement* s = db.prepare(
      "INSERT INTO AssetReferenceParts(record_id, part, storage_uid, level, name, data) VALUES(?, ?, ?, ?, ?, ?)");
  if (!s) return db.storageError("cannot store an asset reference");
  for (size_t i = 0; i < ref.parts.size(); ++i) {
    const AssetRefPart& p = ref.parts[i];
    SqlQuery q(*s);
    auto uid = guidToBytes(p.storage);
    QCORE_TRY(q->bind(1, int64_t{record}).bind(2, static_cast<int64_t>(i)).bindBlob(3, uid)
                  .bind(4, int64_t{p.level}).bind(5, p.name).bindBlob(6, p.data).run());
  }
  return tx.commit();
}

Status AssetRefs::get(int32_t record, AssetRef* out) const {
  if (!catalog_.records().exists(record)) return fail(Error::NotFound, "no record " + std::to_string(record));
  SqlStatement* s = catalog_.db().prepare(
      "SELECT storage_uid, level, name, data FROM AssetReferenceParts WHERE record_id = ? ORDER BY part");
  if (!s) return catalog_.db().storageError("cannot read an asset reference");
  SqlQuery q(*s);
  q->bind(1, int64_t{record});
  AssetRef ref;
  while (q->step()) {
    AssetRefPart p;
    Bytes uid = q->getBlob(0);
    if (uid.size() != 16) return fail(Error::Storage, "a stored asset reference is damaged");
    p.storage = guidFromBytes(uid.data());
    p.level = static_cast<int32_t>(q->getInt(1));
    p.name = q->getText(2);
    p.data = q->getBlob(3);
    ref.parts.push_back(std::move(p));
  }
  QCORE_TRY(q->status());
  *out = std::move(ref);
  return Status::ok();
}

Status AssetRefs::clear(int32_t record) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare("DELETE FROM AssetReferenceParts WHERE record_id = ?");
  if (!s) return catalog_.db().storageError("cannot remove an asset reference");
  SqlQuery q(*s);
  return q->bind(1, int64_t{record}).run();
}

std::vector<int32_t> AssetRefs::findByFile(const std::string& path) const {
  std::vector<int32_t> out;
  SqlStatement* s = catalog_.db().prepare(
      "SELECT record_id FROM AssetReferenceParts WHERE storage_uid = ? AND data = ? ORDER BY record_id");
  if (!s) return out;
  SqlQuery q(*s);
  auto uid = guidToBytes(kNativeFileStorage);
  q->bindBlob(1, uid).bindBlob(2, std::span(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
  while (q->step()) out.push_back(static_cast<int32_t>(q->getInt(0)));
  return out;
}

}  // namespace qcore
