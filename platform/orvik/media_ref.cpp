#include "platform/orvik/media_ref.h"

#include <cstring>

#include "platform/orvik/upk.h"

namespace {

constexpr DWORD kOwner = fourCC("ORes");
constexpr DWORD kSlots = fourCC("Slts");
constexpr DWORD kKey = fourCC("RKey");
constexpr DWORD kVolume = fourCC("Volm");
constexpr DWORD kFolders = fourCC("Fldr");
constexpr DWORD kFile = fourCC("File");

bool load(Handle ref, CPack& out) { return upkLoad(ref, out) && !out.isList() && out.type() == kMediaRefType; }

const CPack* slotOf(const CPack& ref, long slot) {
  const CPack* slots = ref.getPack(kSlots);
  if (!slots || slot < 0) return nullptr;
  const PackItem* item = slots->at(static_cast<size_t>(slot));
  return item ? item->pack.get() : nullptr;
}

bool keyOf(const CPack& slot, umrResolverKey& key) {
  const PackItem* item = slot.find(kKey);
  if (!item || item->data.size() != 16) return false;
  std::memcpy(key.bytes, item->data.data(), 16);
  return true;
}

BYTE copyName(const PackItem* item, char* buffer, size_t size) {
  if (!item || item->type != kPackTypeIChr || !buffer || size == 0) return 0;
  size_t n = item->data.size() < size - 1 ? item->data.size() : size - 1;
  std::memcpy(buffer, item->data.data(), n);
  buffer[n] = 0;
  return 1;
}

template <class F>
BYTE withSlot(Handle ref, long slot, F&& f) {
  CPack p;
  if (!load(ref, p)) return 0;
  const CPack* s = slotOf(p, slot);
  return s ? f(*s) : 0;
}

}  // namespace

umrResolverKey umrKeyFromGuid(const GUID& g) {
  umrResolverKey k;
  k.bytes[0] = static_cast<BYTE>(g.Data1 >> 24);
  k.bytes[1] = static_cast<BYTE>(g.Data1 >> 16);
  k.bytes[2] = static_cast<BYTE>(g.Data1 >> 8);
  k.bytes[3] = static_cast<BYTE>(g.Data1);
  k.bytes[4] = static_cast<BYTE>(g.Data2 >> 8);
  k.bytes[5] = static_cast<BYTE>(g.Data2);
  k.bytes[6] = static_cast<BYTE>(g.Data3 >> 8);
  k.bytes[7] = static_cast<BYTE>(g.Data3);
  std::memcpy(k.bytes + 8, g.Data4, 8);
  return k;
}

Handle umrNewMediaRef() {
  CPack p = CPack::record(kMediaRefType);
  p.putPack(kSlots, CPack::list());
  return upkNewFromPack(p);
}

BYTE umrSetOwningResolverKey(Handle ref, const umrResolverKey& key) {
  CPack p;
  if (!load(ref, p)) return 0;
  p.put(kOwner, kPackTypeBytes, key.bytes, 16);
  return upkStore(ref, p);
}

BYTE umrAddSlot(Handle ref, const umrResolverKey& key, const std::string& volume,
                const std::vector<std::string>& folders, const std::string& file, long* slot) {
  CPack p;
  if (!load(ref, p)) return 0;
  CPack slots = p.getPack(kSlots) ? *p.getPack(kSlots) : CPack::list();
  CPack s = CPack::record();
  s.put(kKey, kPackTypeBytes, key.bytes, 16);
  s.putIsoString(kVolume, volume);
  CPack names = CPack::list();
  for (const auto& f : folders) names.append(kPackTypeIChr, f.data(), f.size());
  s.putPack(kFolders, names);
  s.putIsoString(kFile, file);
  slots.appendPack(s);
  p.putPack(kSlots, slots);
  if (!upkStore(ref, p)) return 0;
  if (slot) *slot = static_cast<long>(slots.count() - 1);
  return 1;
}

BYTE umrGetOwningResolverKey(Handle ref, umrResolverKey* key) {
  CPack p;
  if (!key || !load(ref, p)) return 0;
  const PackItem* item = p.find(kOwner);
  if (!item || item->data.size() != 16) return 0;
  std::memcpy(key->bytes, item->data.data(), 16);
  return 1;
}

BYTE umrGetKeyMediaRefSlot(Handle ref, const umrResolverKey& key, long* slot) {
  CPack p;
  if (!slot || !load(ref, p)) return 0;
  const CPack* slots = p.getPack(kSlots);
  for (size_t i = 0; slots && i < slots->count(); ++i) {
    umrResolverKey k;
    const PackItem* item = slots->at(i);
    if (item->pack && keyOf(*item->pack, k) && std::memcmp(k.bytes, key.bytes, 16) == 0) {
      *slot = static_cast<long>(i);
      return 1;
    }
  }
  return 0;
}

long umrCountMediaRefSlots(Handle ref) {
  CPack p;
  if (!load(ref, p)) return -1;
  const CPack* slots = p.getPack(kSlots);
  return slots ? static_cast<long>(slots->count()) : 0;
}

BYTE umrGetNthMediaRefSlot(Handle ref, long n, long* slot) {
  if (!slot || n < 0 || n >= umrCountMediaRefSlots(ref)) return 0;
  *slot = n;
  return 1;
}

BYTE umrGetNthMediaRefSlotKey(Handle ref, long n, umrResolverKey* key) {
  if (!key) return 0;
  return withSlot(ref, n, [&](const CPack& s) -> BYTE { return keyOf(s, *key) ? 1 : 0; });
}

BYTE umrSlotGetFileName(Handle ref, long slot, char* buffer, size_t size) {
  return withSlot(ref, slot, [&](const CPack& s) { return copyName(s.find(kFile), buffer, size); });
}

BYTE umrSlotGetVolumeName(Handle ref, long slot, char* buffer, size_t size) {
  return withSlot(ref, slot, [&](const CPack& s) { return copyName(s.find(kVolume), buffer, size); });
}

BYTE umrSlotCountFolders(Handle ref, long slot, long* count) {
  if (!count) return 0;
  return withSlot(ref, slot, [&](const CPack& s) -> BYTE {
    const CPack* folders = s.getPack(kFolders);
    *count = folders ? static_cast<long>(folders->count()) : 0;
    return 1;
  });
}

BYTE umrSlotGetNthFolderName(Handle ref, long slot, long n, char* buffer, size_t size) {
  return withSlot(ref, slot, [&](const CPack& s) -> BYTE {
    const CPack* folders = s.getPack(kFolders);
    if (!folders || n < 0) return 0;
    return copyName(folders->at(static_cast<size_t>(n)), buffer, size);
  });
}
