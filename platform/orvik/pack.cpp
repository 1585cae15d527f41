#include "platform/orvik/pack.h"

#include <cstring>

PackItem::PackItem(const PackItem& other)
    : key(other.key), type(other.type), data(other.data),
      pack(other.pack ? std::make_unique<CPack>(*other.pack) : nullptr) {}

PackItem& PackItem::operator=(const PackItem& other) {
  if (this != &other) {
    key = other.key;
    type = other.type;
    data = other.data;
    pack = other.pack ? std::make_unique<CPack>(*other.pack) : nullptr;
  }
  return *this;
}

size_t PackItem::size() const { return pack ? pack->flatSize() : data.size(); }

PackItem* CPack::findMutable(DWORD key) {
  if (m_list) return nullptr;
  for (auto& item : m_items)
    if (item.key == key) return &item;
  return nullptr;
}

const PackItem* CPack::find(DWORD key) const { return const_cast<CPack*>(this)->findMutable(key); }

void CPack::put(DWORD key, DWORD type, const void* data, size_t size) {
  PackItem fresh;
  fresh.key = m_list ? 0 : key;
  fresh.type = type;
  if (size) fresh.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (PackItem* old = findMutable(key)) *old = std::move(fresh);
  else m_items.push_back(std::move(fresh));
}

void CPack::putPack(DWORD key, const CPack& pack) {
  PackItem fresh;
  fresh.key = m_list ? 0 : key;
  fresh.type = kPackTypePack;
  fresh.pack = std::make_unique<CPack>(pack);
  if (PackItem* old = findMutable(key)) *old = std::move(fresh);
  else m_items.push_back(std::move(fresh));
}

bool CPack::remove(DWORD key) {
  for (auto it = m_items.begin(); !m_list && it != m_items.end(); ++it)
    if (it->key == key) {
      m_items.erase(it);
      return true;
    }
  return false;
}

const PackItem* CPack::at(size_t position) const { return position < m_items.size() ? &m_items[position] : nullptr; }

bool CPack::removeAt(size_t position) {
  if (position >= m_items.size()) return false;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

void CPack::putBool(DWORD key, bool v) {
  int32_t i = v ? 1 : 0;
  put(key, kPackTypeBool, &i, 4);
}

namespace {

template <class T>
bool readValue(const PackItem* item, std::initializer_list<DWORD> types, T& out) {
  if (!item || item->pack || item->data.size() != sizeof(T)) return false;
  for (DWORD t : types)
    if (item->type == t) {
      std::memcpy(&out, item->data.data(), sizeof(T));
      return true;
    }
  return false;
}

}  // namespace

bool CPack::getInt8(DWORD key, int8_t& v) const { return readValue(find(key), {kPackTypeInt8, kPackTypeBytes}, v); }
bool CPack::getInt16(DWORD key, int16_t& v) const { return readValue(find(key), {kPackTypeShort}, v); }
bool CPack::getInt32(DWORD key, int32_t& v) const { return readValue(find(key), {kPackTypeLong, kPackTypeBool}, v); }
bool CPack::getInt64(DWORD key, int64_t& v) const { return readValue(find(key), {kPackTypeInt64}, v); }
bool CPack::getFloat64(DWORD key, double& v) const { return readValue(find(key), {kPackTypeDouble}, v); }
bool CPack::getGuid(DWORD key, GUID& v) const { return readValue(find(key), {kPackTypeGuid}, v); }

bool CPack::getBool(DWORD key, bool& v) const {
  int32_t i = 0;
  if (!readValue(find(key), {kPackTypeBool, kPackTypeLong}, i)) return false;
  v = i != 0;
  return true;
}

bool CPack::getUString(DWORD key, std::u16string& v) const {
  const PackItem* item = find(key);
  if (!item || item->type != kPackTypeUChr || item->data.size() % 2) return false;
  v.resize(item->data.size() / 2);
  if (!v.empty()) std::memcpy(v.data(), item->data.data(), item->data.size());
  return true;
}

bool CPack::getIsoString(DWORD key, std::string& latin1) const {
  const PackItem* item = find(key);
  if (!item) return false;
  if (item->type == kPackTypeIChr) {
    latin1.assign(item->data.begin(), item->data.end());
    return true;
  }
  std::u16string wide;
  if (!getUString(key, wide)) return false;
  latin1.clear();
  for (char16_t u : wide) latin1 += static_cast<char>(u <= 0xFF ? u : '?');
  return true;
}

bool CPack::getInt32Array(DWORD key, std::vector<int32_t>& v) const {
  const PackItem* item = find(key);
  if (!item || item->type != kPackTypeLong || item->data.size() % 4) return false;
  v.resize(item->data.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), item->data.data(), item->data.size());
  return true;
}

const CPack* CPack::getPack(DWORD key) const {
  const PackItem* item = find(key);
  return item ? item->pack.get() : nullptr;
}

bool CPack::operator==(const CPack& other) const {
  if (m_list != other.m_list || m_type != other.m_type || m_items.size() != other.m_items.size()) return false;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const PackItem& a = m_items[i];
    const PackItem& b = other.m_items[i];
    if (a.key != b.key || a.type != b.type || a.data != b.data || bool(a.pack) != bool(b.pack)) return false;
    if (a.pack && !(*a.pack == *b.pack)) return false;
  }
  return true;
}

std::string packCodeText(DWORD code) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    if (c >= 0x20 && c <= 0x7E) s[i] = c;
  }
  return s;
}
