#pragma once
// One record of a version-4 catalog (its pack) made into a new record of a
// current catalog: every old field with a current twin is set, the media
// reference becomes the record's asset with references made by the asset
// stores, and the asset ID comes from the asset's creation date. The caller
// gives the record its categories and saves it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/media_ref.h"
#include "platform/orvik/memory.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/record_interfaces.h"

class CAppEnv;
namespace qcore {
class Catalog;
}

// Resolver keys of version-4 media references.
// {78B71D70-E243-11D0-8CD5-0000C0E166DC}: names with ":" between folders.
constexpr GUID kVersion4ResolverK1 = {0x78B71D70, 0xE243, 0x11D0, {0x8C, 0xD5, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {BAF22C54-E1A6-11D0-8B7B-0000C000CDD3}: names with "\" between folders.
constexpr GUID kVersion4ResolverK2 = {0xBAF22C54, 0xE1A6, 0x11D0, {0x8B, 0x7B, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// The asset stores of those keys; the second is the native file store.
constexpr GUID kVersion4StoreK1 = {0xA5298D51, 0x4643, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
constexpr GUID kVersion4StoreK2 = {0xA5298D50, 0x4643, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The fields a record of a version-4 catalog fills, by the low byte of their
// UID {AF4B2Exx-5F6A-11D2-8F20-0000C0E166DC}.
enum : uint8_t {
  kV4RecordName = 0x00,
  kV4RecordCreated = 0x01,
  kV4RecordModified = 0x02,
  kV4ChangePermission = 0x03,
  kV4DontDelete = 0x04,
  kV4AssetCreated = 0x05,
  kV4AssetModified = 0x06,
  kV4Status = 0x07,
  kV4UserName = 0x08,
  kV4Software = 0x09,
  kV4Thumbnail = 0x0A,
  kV4Description = 0x0B,
  kV4FileFormat = 0x0D,
  kV4ColorMode = 0x0E,
  kV4HorizontalResolution = 0x0F,
  kV4VerticalResolution = 0x10,
  kV4Width = 0x11,
  kV4Height = 0x12,
  kV4TypeSpecific = 0x13,
  kV4DataSize = 0x14,
  kV4ResourceSize = 0x15,
  kV4FileType = 0x17,
  kV4FileCreator = 0x18,
  kV4K1Volume = 0x1B,
  kV4K1Folder = 0x1C,
  kV4K1File = 0x1D,
  kV4K2Volume = 0x1F,
  kV4K2Folder = 0x20,
  kV4K2File = 0x21,
  kV4AssetID = 0x23,
  kV4FolderName = 0x5E,
  kV4AssetName = 0x69,
  kV4VolumeName = 0x6A,
};

// The pack keys of a record and the field each one sets.
struct Version4FieldKey {
  DWORD key;
  uint8_t field;
};
const std::vector<Version4FieldKey>& version4FieldKeys();

// What setVersion4Field works on.
struct Version4FieldContext {
  qcore::IAssetInformation* info;
  qcore::ITableLayout* layout;
};

// 1 with the new record in *out (one reference), or 0.
long convertVersion4Record(CAppEnv* env, Handle pack, qcore::Catalog& target, qcore::IAssetTag** out);
// The per-entry callback of upkRecEnumerate: 1 goes on, 0 stops.
long setVersion4Field(DWORD key, DWORD type, size_t size, const void* data, void* context);
long convertVersion4MediaRef(CAppEnv* env, Handle mediaRef, qcore::ITableLayout* layout, qcore::IAssetTag* tag);
long makeAssetFromMediaRef(CAppEnv* env, Handle mediaRef, qcore::IAsset** out);
long setAssetIDFromCreationDate(qcore::IAssetInformation* info);
// The record's "Keyw" entry (a list of old category IDs) as a new handle.
long getVersion4Keywords(Handle pack, Handle* out);
long isSameResolverKey(const umrResolverKey& a, const umrResolverKey& b);

// What the catalog conversion calls.
bool convertQv4Record(CAppEnv* env, Handle pack, qcore::Catalog& target, qcore::IAssetTag** out);
// The old category IDs of a record; an empty list for a record without any.
bool getQv4RecordCategories(Handle pack, std::vector<uint32_t>* categories);
