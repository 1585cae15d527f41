#include "platform/qcore/asset_xref.h"

#include <cstring>

#include "platform/qcore/secret_store.h"

namespace qcore {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian numbers from a block, refusing to read past its end.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool take(size_t n, const uint8_t** at) {
    if (n > left) return false;
    *at = p;
    p += n;
    left -= n;
    return true;
  }
  bool u16(uint32_t* v) {
    const uint8_t* b = nullptr;
    if (!take(2, &b)) return false;
    *v = b[0] | (uint32_t{b[1]} << 8);
    return true;
  }
  bool u32(uint32_t* v) {
    const uint8_t* b = nullptr;
    if (!take(4, &b)) return false;
    *v = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
  }
};

constexpr char kReferenceMagic[4] = {'Q', 'C', 'R', 'F'};
constexpr char kFieldMagic[4] = {'Q', 'X', 'R', 'F'};

std::string loginKey(const std::string& server) { return "server-login:" + server; }

}  // namespace

std::vector<uint8_t> duMakeCatalogReference(const std::string& serverName, int32_t serverCatalogID) {
  std::vector<uint8_t> out(kReferenceMagic, kReferenceMagic + 4);
  put16(out, 1);
  const size_t n = std::min<size_t>(serverName.size(), 0xFFFF);
  put16(out, static_cast<uint32_t>(n));
  out.insert(out.end(), serverName.begin(), serverName.begin() + static_cast<long>(n));
  put32(out, static_cast<uint32_t>(serverCatalogID));
  return out;
}

Status duGetConnectInfoByReference(const void* block, size_t size, int32_t* serverCatalogID, std::string* serverName) {
  if (!block) return fail(Error::InvalidArgument, "no catalog reference");
  Reader r{static_cast<const uint8_t*>(block), size};
  const uint8_t* magic = nullptr;
  uint32_t version = 0, n = 0, id = 0;
  const uint8_t* name = nullptr;
  if (!r.take(4, &magic) || std::memcmp(magic, kReferenceMagic, 4) != 0 || !r.u16(&version) || version != 1 ||
      !r.u16(&n) || n == 0 || !r.take(n, &name) || !r.u32(&id) || r.left != 0)
    return fail(Error::InvalidArgument, "not a catalog reference");
  if (serverName) serverName->assign(reinterpret_cast<const char*>(name), n);
  if (serverCatalogID) *serverCatalogID = static_cast<int32_t>(id);
  return Status::ok();
}

Status qcSaveServerLogin(const std::string& serverName, const std::string& login, const std::string& password) {
  if (serverName.empty() || login.empty() || login.find('\n') != std::string::npos)
    return fail(Error::InvalidArgument, "a saved login needs a server and a user name");
  return SecretStore().put(loginKey(serverName), login + '\n' + password);
}

std::optional<SavedServerLogin> qcSavedServerLogin(const std::string& serverName) {
  std::optional<std::string> secret = SecretStore().get(loginKey(serverName));
  if (!secret) return std::nullopt;
  const size_t cut = secret->find('\n');
  if (cut == std::string::npos || cut == 0) return std::nullopt;
  return SavedServerLogin{secret->substr(0, cut), secret->substr(cut + 1)};
}

Status qcForgetServerLogin(const std::string& serverName) { return SecretStore().erase(loginKey(serverName)); }

}  // namespace qcore

qcore::Status CAssetXRefField::setData(const void* data, size_t size) {
  using qcore::Error;
  m_assets.clear();
  if (!data) return qcore::fail(Error::InvalidArgument, "no cross-reference value");
  qcore::Reader r{static_cast<const uint8_t*>(data), size};
  const uint8_t* magic = nullptr;
  uint32_t version = 0, reserved = 0, assets = 0;
  auto bad = [&] {
    m_assets.clear();
    return qcore::fail(Error::InvalidArgument, "not a cross-reference value");
  };
  if (!r.take(4, &magic) || std::memcmp(magic, qcore::kFieldMagic, 4) != 0 || !r.u16(&version) ||
      (version != 1 && version != 2) || !r.u16(&reserved) || reserved != 0 || !r.u32(&assets))
    return bad();
  const bool named = version >= 2;
  // Every asset takes at least 4 bytes (8 with its name's count): a count
  // beyond what is left is a lie.
  if (assets > r.left / (named ? 8 : 4)) return bad();
  m_assets.reserve(assets);
  for (uint32_t a = 0; a < assets; ++a) {
    Asset& asset = m_assets.emplace_back();
    if (named) {
      uint32_t length = 0;
      const uint8_t* name = nullptr;
      if (!r.u32(&length) || !r.take(length, &name)) return bad();
      asset.name.assign(reinterpret_cast<const char*>(name), length);
    }
    uint32_t refs = 0;
    if (!r.u32(&refs) || refs > r.left / 8) return bad();
    asset.references.reserve(refs);
    for (uint32_t i = 0; i < refs; ++i) {
      uint32_t blockSize = 0, record = 0;
      const uint8_t* block = nullptr;
      if (!r.u32(&blockSize) || !r.take(blockSize, &block) || !r.u32(&record)) return bad();
      asset.references.push_back({std::vector<uint8_t>(block, block + blockSize), static_cast<int32_t>(record)});
    }
  }
  if (r.left != 0) return bad();
  return qcore::Status::ok();
}

long CAssetXRefField::getXRefIndAssetName(long asset, std::string* name) const {
  if (asset < 0 || asset >= countXRefAssets()) return 0;
  if (name) *name = m_assets[static_cast<size_t>(asset)].name;
  return 1;
}

long CAssetXRefField::countXRefIndAssetRefs(long asset) const {
  return asset >= 0 && asset < countXRefAssets()
             ? static_cast<long>(m_assets[static_cast<size_t>(asset)].references.size())
             : 0;
}

long CAssetXRefField::getXRefIndAssetIndRef(long asset, long index, void* buffer, size_t* size,
                                            int32_t* recordID) const {
  if (!size || index < 0 || index >= countXRefIndAssetRefs(asset)) return 0;
  const Reference& ref = m_assets[static_cast<size_t>(asset)].references[static_cast<size_t>(index)];
  if (buffer) {
    if (*size < ref.catalog.size()) return 0;
    if (!ref.catalog.empty()) std::memcpy(buffer, ref.catalog.data(), ref.catalog.size());
  }
  *size = ref.catalog.size();
  if (recordID) *recordID = ref.recordID;
  return 1;
}

void CAssetXRefField::addReference(long asset, std::vector<uint8_t> catalog, int32_t recordID) {
  if (asset < 0 || asset >= countXRefAssets()) return;
  m_assets[static_cast<size_t>(asset)].references.push_back({std::move(catalog), recordID});
}

std::vector<uint8_t> CAssetXRefField::toData() const {
  std::vector<uint8_t> out(qcore::kFieldMagic, qcore::kFieldMagic + 4);
  qcore::put16(out, 2);
  qcore::put16(out, 0);
  qcore::put32(out, static_cast<uint32_t>(m_assets.size()));
  for (const Asset& asset : m_assets) {
    qcore::put32(out, static_cast<uint32_t>(asset.name.size()));
    out.insert(out.end(), asset.name.begin(), asset.name.end());
    qcore::put32(out, static_cast<uint32_t>(asset.references.size()));
    for (const Reference& ref : asset.references) {
      qcore::put32(out, static_cast<uint32_t>(ref.catalog.size()));
      out.insert(out.end(), ref.catalog.begin(), ref.catalog.end());
      qcore::put32(out, static_cast<uint32_t>(ref.recordID));
    }
  }
  return out;
}
