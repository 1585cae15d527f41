#include "platform/orvik/upk.h"

#include <bit>
#include <cstring>

namespace {

bool hostOrder(Handle h) {
  bool big = false;
  return h && CPack::blockOrder(*h, ommGetHdlSize(h), big) && big == (std::endian::native == std::endian::big);
}

// Runs `change` on the handle's pack and stores the result.
template <class F>
BYTE modify(Handle h, F&& change) {
  CPack p;
  if (!upkLoad(h, p) || !change(p)) return 0;
  return upkStore(h, p);
}

BYTE enumerate(Handle h, bool wantList, upkEnumProc proc, void* context) {
  CPack p;
  if (!proc || !upkLoad(h, p) || p.isList() != wantList) return 0;
  for (const PackItem& item : p.items()) {
    std::vector<uint8_t> nested;
    const void* data = item.data.data();
    size_t size = item.data.size();
    if (item.pack) {
      nested = item.pack->flatten();
      data = nested.data();
      size = nested.size();
    }
    if (proc(item.key, item.type, size, data, context) != 1) return 0;
  }
  return 1;
}

}  // namespace

Handle upkNewFromPack(const CPack& pack) {
  std::vector<uint8_t> bytes = pack.flatten();
  return ummNewHdlFromPtr(bytes.data(), bytes.size());
}

Handle upkNewRec(DWORD type) { return upkNewFromPack(CPack::record(type)); }
Handle upkNewList(DWORD type) { return upkNewFromPack(CPack::list(type)); }

bool upkLoad(Handle h, CPack& out) { return h && out.unflatten(*h, ommGetHdlSize(h)); }

BYTE upkStore(Handle h, const CPack& pack) {
  if (!h) return 0;
  std::vector<uint8_t> bytes = pack.flatten();
  if (!ommResizeHdl(h, bytes.size())) return 0;
  std::memcpy(*h, bytes.data(), bytes.size());
  return 1;
}

BYTE upkSwap(Handle h, BYTE fromOther) {
  CPack p;
  if (!upkLoad(h, p)) return 0;
  std::vector<uint8_t> bytes = p.flatten(fromOther ? kPackOrderHost : kPackOrderExchange);
  if (!ommResizeHdl(h, bytes.size())) return 0;
  std::memcpy(*h, bytes.data(), bytes.size());
  return 1;
}

BYTE upkIsPack(Handle h) {
  CPack p;
  return upkLoad(h, p) ? 1 : 0;
}

BYTE upkGetPackType(Handle h, DWORD* type) {
  CPack p;
  if (!type || !upkLoad(h, p)) return 0;
  *type = p.type();
  return 1;
}

BYTE upkIsList(Handle h) {
  CPack p;
  return upkLoad(h, p) && p.isList() ? 1 : 0;
}

long upkCountItems(Handle h) {
  CPack p;
  return upkLoad(h, p) ? static_cast<long>(p.count()) : -1;
}

BYTE upkRecHasKey(Handle h, DWORD key) {
  CPack p;
  return upkLoad(h, p) && p.has(key) ? 1 : 0;
}

BYTE upkRecGetLong(Handle h, DWORD key, LONG* out) {
  CPack p;
  int32_t v = 0;
  if (!out || !upkLoad(h, p) || !p.getInt32(key, v)) return 0;
  *out = v;
  return 1;
}

BYTE upkRecGetBool(Handle h, DWORD key, BYTE* out) {
  CPack p;
  bool v = false;
  if (!out || !upkLoad(h, p) || !p.getBool(key, v)) return 0;
  *out = v ? 1 : 0;
  return 1;
}

BYTE upkRecGetIsoString(Handle h, DWORD key, char* buf, size_t size) {
  CPack p;
  std::string s;
  if (!buf || size == 0 || !upkLoad(h, p) || !p.getIsoString(key, s)) return 0;
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(buf, s.data(), n);
  buf[n] = 0;
  return 1;
}

BYTE upkRecGetHdl(Handle h, DWORD key, Handle* out) {
  CPack p;
  if (!out || !upkLoad(h, p)) return 0;
  const PackItem* item = p.find(key);
  if (!item) return 0;
  *out = item->pack ? upkNewFromPack(*item->pack) : ummNewHdlFromPtr(item->data.data(), item->data.size());
  return *out ? 1 : 0;
}

BYTE upkRecGetPack(Handle h, DWORD key, Handle* out) {
  CPack p;
  if (!out || !upkLoad(h, p)) return 0;
  const CPack* nested = p.getPack(key);
  if (!nested) return 0;
  *out = upkNewFromPack(*nested);
  return *out ? 1 : 0;
}

BYTE upkRecPutLong(Handle h, DWORD key, LONG value) {
  return modify(h, [&](CPack& p) { return !p.isList() && (p.putInt32(key, value), true); });
}

BYTE upkRecPutBool(Handle h, DWORD key, BYTE value) {
  return modify(h, [&](CPack& p) { return !p.isList() && (p.putBool(key, value != 0), true); });
}

BYTE upkRecPutIsoString(Handle h, DWORD key, const char* latin1) {
  return modify(h, [&](CPack& p) { return latin1 && !p.isList() && (p.putIsoString(key, latin1), true); });
}

BYTE upkRecPutData(Handle h, DWORD key, DWORD type, const void* data, size_t size) {
  if (type == kPackTypePack) {  // nested packs go in as packs, checked
    CPack nested;
    if (!nested.unflatten(static_cast<const uint8_t*>(data), size)) return 0;
    return modify(h, [&](CPack& p) { return !p.isList() && (p.putPack(key, nested), true); });
  }
  return modify(h, [&](CPack& p) { return (data || !size) && !p.isList() && (p.put(key, type, data, size), true); });
}

BYTE upkRecPutPack(Handle h, DWORD key, Handle pack) {
  CPack nested;
  if (!upkLoad(pack, nested)) return 0;
  return modify(h, [&](CPack& p) { return !p.isList() && (p.putPack(key, nested), true); });
}

BYTE upkRecDelete(Handle h, DWORD key) {
  return modify(h, [&](CPack& p) { return p.remove(key); });
}

BYTE upkRecEnumerate(Handle h, upkEnumProc proc, void* context) { return enumerate(h, false, proc, context); }
BYTE upkListEnumerate(Handle h, upkEnumProc proc, void* context) { return enumerate(h, true, proc, context); }

BYTE upkListAppend(Handle h, DWORD type, const void* data, size_t size) {
  return modify(h, [&](CPack& p) { return (data || !size) && p.isList() && (p.append(type, data, size), true); });
}

BYTE upkListAppendPack(Handle h, Handle pack) {
  CPack nested;
  if (!upkLoad(pack, nested)) return 0;
  return modify(h, [&](CPack& p) { return p.isList() && (p.appendPack(nested), true); });
}

BYTE upkListGetIndPack(Handle h, long index, Handle* out) {
  CPack p;
  if (!out || index < 0 || !upkLoad(h, p)) return 0;
  const PackItem* item = p.at(static_cast<size_t>(index));
  if (!item || !item->pack) return 0;
  *out = upkNewFromPack(*item->pack);
  return *out ? 1 : 0;
}

BYTE upkListGetIndPtr(Handle h, long index, const void** data, size_t* size, DWORD* type) {
  CPack p;
  if (!data || !size || index < 0 || !hostOrder(h) || !upkLoad(h, p) || static_cast<size_t>(index) >= p.count())
    return 0;
  // The block is good and in host order: walk the item heads to the index.
  size_t at = kPackHeadSize;
  for (long i = 0;; ++i) {
    DWORD itemType, itemSize;
    std::memcpy(&itemType, *h + at + 4, 4);
    std::memcpy(&itemSize, *h + at + 8, 4);
    if (i == index) {
      *data = *h + at + kPackItemHeadSize;
      *size = itemSize;
      if (type) *type = itemType;
      return 1;
    }
    at += kPackItemHeadSize + ((itemSize + 3u) & ~3u);
  }
}

BYTE upkListDeleteInd(Handle h, long index) {
  return modify(h, [&](CPack& p) { return index >= 0 && p.isList() && p.removeAt(static_cast<size_t>(index)); });
}
