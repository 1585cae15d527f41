/*
 * Walks the entries of an old record pack and writes the known ones into a freshly created record
 * through its IAssetInformation interface. convertVersion4Record drives this: upkRecEnumerate
 * hands entries to setVersion4Field, which maps a pack key to a field, then the "MRef" pack goes
 * to convertVersion4MediaRef, which attaches the asset and writes file, volume and folder names.
 * The asset ID is worked out last, because it reads a date that the first step stored. Category
 * IDs are read separately by getQv4RecordCategories, which leaves the record alone.
 */
#include "application/conversion/version4_record.h"

#include <cstring>
#include <ctime>
#include <string>

#include "platform/orvik/components_factory.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/upk.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/layout_object.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/record_object.h"
#include "platform/qcore/standard_fields.h"

namespace {

constexpr char kSource[] = "Qv4RecType";

// A null layout counts as having no fields. The test is for S_OK itself because S_FALSE is also a
// success code and would pass SUCCEEDED.
bool hasField(qcore::ITableLayout* layout, uint8_t low) {
  return layout && layout->HasField(qcore::recordFieldUid(low)) == S_OK;
}

// The size is in bytes and an odd last byte is dropped: 7 bytes give 3 characters. Copying with
// memcpy makes no demand on the alignment of the data.
std::u16string unitsOf(size_t size, const void* data) {
  std::u16string s(size / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), data, s.size() * 2);
  return s;
}

std::u16string latin1(const char* s) {
  std::u16string out;
  // The step through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
  // U+00E9, not U+FFE9.
  for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
  return out;
}

// Wants an exact size match and leaves *out alone otherwise. The callers then leave the field
// unset and go on, so one odd-sized entry does not fail the record.
template <class T>
bool valueOf(size_t size, const void* data, T* out) {
  if (size != sizeof(T)) return false;
  std::memcpy(out, data, sizeof(T));
  return true;
}

// The value is 16.16 fixed point: 0x00480000 is 4718592, and divided by 65536 that gives 72.0.
// With emptyForMinusOne, a stored -1 clears the field instead of becoming a tiny negative number.
void setFixed(qcore::IAssetInformation* info, const GUID& uid, size_t size, const void* data, bool emptyForMinusOne) {
  int32_t v = 0;
  if (!valueOf(size, data, &v)) return;
  if (emptyForMinusOne && v == -1)
    info->DeleteValue(uid);
  else
    info->SetReal(uid, v / 65536.0);
}

void setFourCC(qcore::IAssetInformation* info, const GUID& uid, size_t size, const void* data) {
  uint32_t code = 0;
  if (!valueOf(size, data, &code)) return;
  // Takes the highest byte first, so 0x54455854 becomes "TEXT". Bytes above 0x7F are widened
  // without a sign in the loop below.
  char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  std::u16string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  info->SetString(uid, s.c_str());
}

// A thumbnail: the bytes of a pixmap pack, made into a pixmap by the
// components factory and stored as the field's picture. False when the pack
// cannot be had at all.
bool setThumbnail(qcore::IAssetInformation* info, const GUID& uid, size_t size, const void* data) {
  IComponentsFactory* factory = CQuorvel::g_pIComFac;
  if (!factory) return false;
  CInterfacePtr<IPack> pack;
  if (FAILED(factory->newPack(pack.put())) || !pack || FAILED(pack->load(data, static_cast<ULONG>(size)))) return false;
  CInterfacePtr<IUnknown> made;
  {
    // Error reports are silenced only while the pixmap is made, since a picture that cannot be
    // built is tolerated.
    CErrorModeScope silent(kErrModeSilent, kSource, __LINE__);
    // From here on failures return true: the record is still converted, only without its picture.
    // A false result would make setVersion4Field stop the enumeration.
    if (FAILED(factory->newPixmapFromPack(pack.get(), made.put())) || !made) return true;
  }
  CInterfacePtr<IPixmap> pixmap;
  if (FAILED(made->QueryInterface(IID_IPixmap, pixmap.putVoid()))) return true;
  const std::vector<uint8_t> png = opmPixmapToPNG(pixmap.get());
  if (!png.empty()) info->SetPixmapData(uid, png.data(), png.size());
  return true;
}

}  // namespace

// Built on the first call and shared afterwards. Fields missing from this table are filled
// elsewhere: the names and folders by convertVersion4MediaRef, the asset ID by
// setAssetIDFromCreationDate.
const std::vector<Version4FieldKey>& version4FieldKeys() {
  static const std::vector<Version4FieldKey> keys = {
      {fourCC("!chg"), kV4ChangePermission},
      {fourCC("!del"), kV4DontDelete},
      {fourCC("Desc"), kV4Description},
      {fourCC("DtSz"), kV4DataSize},
      {fourCC("FFmt"), kV4FileFormat},
      {fourCC("FTyp"), kV4FileType},
      {fourCC("FlCd"), kV4AssetCreated},
      {fourCC("FlCr"), kV4FileCreator},
      {fourCC("FlMd"), kV4AssetModified},
      {fourCC("HRes"), kV4HorizontalResolution},
      {fourCC("Heig"), kV4Height},
      {fourCC("ImKd"), kV4ColorMode},
      {fourCC("ImNm"), kV4RecordName},
      {fourCC("RcCd"), kV4RecordCreated},
      {fourCC("RcMd"), kV4RecordModified},
      {fourCC("RsSz"), kV4ResourceSize},
      {fourCC("Sftw"), kV4Software},
      {fourCC("Stat"), kV4Status},
      {fourCC("Thmb"), kV4Thumbnail},
      {fourCC("TySp"), kV4TypeSpecific},
      {fourCC("User"), kV4UserName},
      {fourCC("VRes"), kV4VerticalResolution},
      {fourCC("Widt"), kV4Width},
  };
  return keys;
}

// Returns 1 even for entries it does not store, so that unknown keys, fields the catalog lacks and
// values of the wrong size do not end the walk. It returns 0 only for a missing context or info, a
// description of odd length, or a thumbnail whose pack cannot be loaded.
long setVersion4Field(DWORD key, DWORD, size_t size, const void* data, void* context) {
  auto* ctx = static_cast<Version4FieldContext*>(context);
  if (!ctx || !ctx->info) return 0;
  CErrorModeScope silent(kErrModeSilent, kSource, __LINE__);
  const Version4FieldKey* entry = nullptr;
  for (const Version4FieldKey& k : version4FieldKeys())
    if (k.key == key) entry = &k;
  if (!entry) return 1;
  if (!hasField(ctx->layout, entry->field)) return 1;
  qcore::IAssetInformation* info = ctx->info;
  const GUID uid = qcore::recordFieldUid(entry->field);
  switch (entry->field) {
    case kV4ChangePermission:
    case kV4DontDelete: {
      int8_t b = 0;
      if (valueOf(size, data, &b)) info->SetBoolean(uid, b);
      return 1;
    }
    case kV4Description:
      // The whole text, every 16-bit character; a text that is no whole
      // number of characters cannot be converted.
      if (size % 2) return 0;
      info->SetString(uid, unitsOf(size, data).c_str());
      return 1;
    case kV4FileFormat:
    case kV4RecordName:
    case kV4Software:
    case kV4UserName:
      // Unlike the description, an odd length is accepted here and the last byte is lost in
      // unitsOf.
      info->SetString(uid, unitsOf(size, data).c_str());
      return 1;
    case kV4DataSize:
    case kV4ResourceSize: {
      int32_t v = 0;
      if (valueOf(size, data, &v)) info->SetInteger(uid, v);
      return 1;
    }
    case kV4FileType:
    case kV4FileCreator:
      setFourCC(info, uid, size, data);
      return 1;
    case kV4AssetCreated:
    case kV4AssetModified:
    case kV4RecordCreated:
    case kV4RecordModified: {
      uint32_t v = 0;
      if (valueOf(size, data, &v)) info->SetDate(uid, v);
      return 1;
    }
    case kV4HorizontalResolution:
    case kV4VerticalResolution:
      // Resolutions use -1 for "no value", so that case clears the field; width and height below
      // take -1 as a number.
      setFixed(info, uid, size, data, true);
      return 1;
    case kV4Width:
    case kV4Height:
      setFixed(info, uid, size, data, false);
      return 1;
    case kV4ColorMode: {
      uint8_t kind = 0;
      // Values above 1 all become 2, so a kind of 5 is stored as 2. The results match the entry
      // IDs that the template gives its Color Mode list.
      if (valueOf(size, data, &kind)) info->SetListEntry(uid, kind == 0 ? 0 : kind == 1 ? 1 : 2);
      return 1;
    }
    case kV4Status: {
      int16_t v = 0;
      if (valueOf(size, data, &v)) info->SetListEntry(uid, v);
      return 1;
    }
    case kV4Thumbnail:
      return setThumbnail(info, uid, size, data) ? 1 : 0;
    case kV4TypeSpecific:
      info->SetBinary(uid, data, size);
      return 1;
    default:
      return 1;
  }
}

long isSameResolverKey(const umrResolverKey& a, const umrResolverKey& b) {
  return ummCompareBytes(a.bytes, sizeof a.bytes, b.bytes, sizeof b.bytes) == 0 ? 1 : 0;
}

// Adds one reference to the asset for each store that is installed and has a slot in the media
// reference. With neither, the result is still 1 and the asset has no references. On failure *out
// stays null, provided env and out were given.
long makeAssetFromMediaRef(CAppEnv* env, Handle mediaRef, qcore::IAsset** out) {
  if (!env || !out) return 0;
  *out = nullptr;
  CInterfacePtr<qcore::IAsset> asset;
  asset.attach(qcore::qcNewAsset(qcore::AssetRef{}));
  if (!asset) return 0;
  bool ok = true;
  const struct {
    GUID key, store;
  } stores[] = {{kVersion4ResolverK1, kVersion4StoreK1}, {kVersion4ResolverK2, kVersion4StoreK2}};
  for (const auto& s : stores) {
    if (!ok) break;
    CInterfacePtr<IUnknown> module;
    long slot = -1;
    {
      // The silence covers only the two lookups, where a miss is normal. Errors in building the
      // reference below are reported as usual.
      CErrorModeScope silent(kErrModeSilent, kSource, __LINE__);
      qcore::IAssetStoreMgr* manager = env->getAssetStoreMgr();
      // A store whose module is not installed is passed over.
      if (!manager || FAILED(manager->GetModule(s.store, module.put())) || !module) continue;
      // No slot under this key means the old record held no reference of that kind; ok stays true
      // and the next store is tried.
      if (!umrGetKeyMediaRefSlot(mediaRef, umrKeyFromGuid(s.key), &slot)) continue;
    }
    CInterfacePtr<qcore::IAssetStore> store;
    CInterfacePtr<qcore::IAssetRef> ref;
    CInterfacePtr<qcore::IQuorvel4ToAssetRef> from4;
    // The old slot is read by the store's own reference object: get an empty reference, ask it for
    // the version-4 interface, load the slot, then add it to the asset. The chain stops at the
    // first failure, and one failed store fails the whole asset.
    ok = SUCCEEDED(module->QueryInterface(qcore::IID_IAssetStore, store.putVoid())) &&
         SUCCEEDED(store->ReferenceOfAccess(nullptr, ref.put())) &&
         SUCCEEDED(ref->QueryInterface(qcore::IID_IQuorvel4ToAssetRef, from4.putVoid())) &&
         SUCCEEDED(from4->FromVersion4Slot(mediaRef, slot)) && SUCCEEDED(asset->AddReference(ref.get()));
  }
  if (!ok) return 0;
  *out = asset.detach();
  return 1;
}

// The tag and info are two interfaces of one record, so the asset and the text fields set here end
// up together. Values set before a later failure are not undone.
long convertVersion4MediaRef(CAppEnv* env, Handle mediaRef, qcore::ITableLayout* layout, qcore::IAssetTag* tag) {
  if (!tag) return 0;
  CInterfacePtr<qcore::IAssetInformation> info;
  CInterfacePtr<qcore::IAsset> asset;
  if (FAILED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid())) ||
      !makeAssetFromMediaRef(env, mediaRef, asset.put()) || FAILED(tag->SetAsset(asset.get())))
    return 0;
  umrResolverKey key{};
  long slot = -1;
  // The owning resolver decides which slot supplies the names. Without an owner, slot 0 and its
  // key are used; an owner that has no slot is an error, not a reason to fall back.
  if (umrGetOwningResolverKey(mediaRef, &key)) {
    if (!umrGetKeyMediaRefSlot(mediaRef, key, &slot)) return 0;
  } else if (!umrGetNthMediaRefSlot(mediaRef, 0, &slot) || !umrGetNthMediaRefSlotKey(mediaRef, 0, &key)) {
    return 0;
  }
  const bool k1 = isSameResolverKey(key, umrKeyFromGuid(kVersion4ResolverK1));
  const bool k2 = isSameResolverKey(key, umrKeyFromGuid(kVersion4ResolverK2));
  // The general field first, then the resolver's own; each only where the
  // catalog has it.
  auto set = [&](uint8_t general, uint8_t ofK1, uint8_t ofK2, const std::u16string& text) {
    // 0xFF stands for "no such field", which works because no kV4 constant has that value. With a
    // K2 key, the file name goes to kV4AssetName and kV4K2File; with neither key, only to the
    // general field.
    for (uint8_t f : {general, k1 ? ofK1 : uint8_t(0xFF), k2 ? ofK2 : uint8_t(0xFF)})
      if (f != 0xFF && hasField(layout, f)) info->SetString(qcore::recordFieldUid(f), text.c_str());
  };
  char name[516];
  if (!umrSlotGetFileName(mediaRef, slot, name, sizeof name)) return 0;
  set(kV4AssetName, kV4K1File, kV4K2File, latin1(name));
  if (!umrSlotGetVolumeName(mediaRef, slot, name, sizeof name)) return 0;
  set(kV4VolumeName, kV4K1Volume, kV4K2Volume, latin1(name));
  long folders = 0;
  if (!umrSlotCountFolders(mediaRef, slot, &folders)) return 0;
  // Follows the key of the chosen slot, with "/" for a key that is neither of the two.
  const char16_t separator = k1 ? u':' : k2 ? u'\\' : u'/';
  std::u16string path;
  for (long i = 0; i < folders; ++i) {
    if (!umrSlotGetNthFolderName(mediaRef, slot, i, name, sizeof name)) return 0;
    // Separators go between folders only: "Photos" and "Trips" under K2 give "Photos\Trips". No
    // folders at all give an empty text, which is still stored.
    if (i) path += separator;
    path += latin1(name);
  }
  set(kV4FolderName, kV4K1Folder, kV4K2Folder, path);
  return 1;
}

// Must run after the creation date has been stored, as it reads it back from the record. It
// returns 1 on every path; without a usable date the ID is just left unset.
long setAssetIDFromCreationDate(qcore::IAssetInformation* info) {
  DWORD created = 0;
  if (!info || FAILED(info->GetDate(qcore::recordFieldUid(kV4AssetCreated), &created))) return 1;
  struct tm local {};
  if (!oiuTimeToTM(created, &local)) return 1;
  // Only the hour is cleared: a date of 15:20:30 is turned into an ID from 00:20:30 on the same
  // day.
  local.tm_hour = 0;
  info->SetInteger(qcore::recordFieldUid(kV4AssetID), static_cast<LONG>(oiuTMToTime(&local)));
  return 1;
}

long convertVersion4Record(CAppEnv* env, Handle pack, qcore::Catalog& target, qcore::IAssetTag** out) {
  if (!out || !pack) return 0;
  *out = nullptr;
  int32_t id = 0;
  if (!target.records().create(&id)) return 0;
  CInterfacePtr<qcore::IAssetTag> tag;
  CInterfacePtr<qcore::ITableLayout> layout;
  CInterfacePtr<qcore::IAssetInformation> info;
  tag.attach(qcore::qcNewAssetTag(target, id));
  layout.attach(qcore::qcNewTableLayout(target, qcore::TableKind::Records));
  if (!tag || !layout || FAILED(tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid()))) return 0;
  Version4FieldContext context{info.get(), layout.get()};
  // The callback receives pointers to entry data, so the handle is locked for the walk. The former
  // lock state is put back before the result is tested, which covers both outcomes.
  const BYTE locked = ommSetHdlLock(pack, 1);
  const BYTE enumerated = upkRecEnumerate(pack, setVersion4Field, &context);
  ommSetHdlLock(pack, locked);
  if (!enumerated) return 0;
  Handle mediaRef = nullptr;
  // The media reference is required: a record without an "MRef" pack is not converted.
  if (!upkRecGetPack(pack, fourCC("MRef"), &mediaRef)) return 0;
  const long converted = convertVersion4MediaRef(env, mediaRef, layout.get(), tag.get());
  // The extracted pack belongs to this function and is disposed of whether or not the conversion
  // worked.
  ommDisposeHdl(mediaRef);
  if (!converted) return 0;
  setAssetIDFromCreationDate(info.get());
  *out = tag.detach();
  return 1;
}

long getVersion4Keywords(Handle pack, Handle* out) { return upkRecGetHdl(pack, fourCC("Keyw"), out); }

bool convertQv4Record(CAppEnv* env, Handle pack, qcore::Catalog& target, qcore::IAssetTag** out) {
  return convertVersion4Record(env, pack, target, out) != 0;
}

// Accepts "Keyw" in two shapes: one entry of longs, or a list whose items are such entries. False
// means the data could not be read, and *categories may then hold the IDs taken before the bad
// item.
bool getQv4RecordCategories(Handle pack, std::vector<uint32_t>* categories) {
  if (!categories) return false;
  categories->clear();
  CPack record;
  if (!upkLoad(pack, record)) return false;
  const PackItem* keywords = record.find(fourCC("Keyw"));
  if (!keywords) return true;
  auto take = [&](const std::vector<uint8_t>& bytes) {
    // Each ID takes 4 bytes, so 8 bytes give two IDs and 6 bytes are refused.
    if (bytes.size() % 4) return false;
    for (size_t i = 0; i < bytes.size(); i += 4) {
      uint32_t v = 0;
      std::memcpy(&v, bytes.data() + i, 4);
      categories->push_back(v);
    }
    return true;
  };
  if (!keywords->pack) return keywords->type == kPackTypeLong && take(keywords->data);
  if (!keywords->pack->isList()) return false;
  // Nested packs inside the list are not followed; an item that is not plain longs ends the read.
  for (const PackItem& item : keywords->pack->items())
    if (item.pack || item.type != kPackTypeLong || !take(item.data)) return false;
  return true;
}
