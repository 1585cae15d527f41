#pragma once
// Interfaces of one record: its tag (ID, saving, asset), its information
// (typed field values by field UID) and its categories. Changes made through
// them stay with the record object until IAssetTag::Save writes them in one
// transaction. Operations stand in slot order (see interface_slots.h).

#include "platform/com/unknown.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/interface_slots.h"

namespace qcore {

// {D9B99160-3B4B-11D2-8CB2-0000C000CDD3}
constexpr IID IID_IAssetTag = {0xD9B99160, 0x3B4B, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {D734EF60-3B64-11D2-8CB2-0000C000CDD3}
constexpr IID IID_IAssetInformation = {0xD734EF60, 0x3B64, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {7111C9A0-3BFA-11D2-8CB2-0000C000CDD3}
constexpr IID IID_IAssetTagCategories = {0x7111C9A0, 0x3BFA, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {F71FE49C-24F9-11D4-B5DE-000502BBDBCD}
constexpr IID IID_IAssetTagChangeInfo = {0xF71FE49C, 0x24F9, 0x11D4, {0xB5, 0xDE, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

// The rotation of a record's picture in quarter turns, an integer property.
// {15DD6C90-F424-4C4C-BEEF-58C16B24B674}
constexpr GUID kPropertyRotation = {0x15DD6C90, 0xF424, 0x4C4C, {0xBE, 0xEF, 0x58, 0xC1, 0x6B, 0x24, 0xB6, 0x74}};

struct IAssetTag : IUnknown {
  virtual HRESULT GetRecordID(LONG* id) = 0;                                  // 3
  virtual HRESULT Save() = 0;                                                 // 4
  virtual HRESULT Revert() = 0;                                               // 5: drops unsaved changes
  virtual HRESULT IsModified(LONG* modified) = 0;                             // 6
  virtual HRESULT GetAsset(IAssetStoreMgr* manager, IAsset** asset) = 0;      // 7
  virtual HRESULT SetAsset(IAsset* asset) = 0;                                // 8

 protected:
  ~IAssetTag() = default;
};

// Field values by field UID. A getter of a field without a value fails
// (E_FAIL); HasValue answers without failing.
struct IAssetInformation : IUnknown {
  virtual HRESULT GetRecordID(LONG* id) = 0;                                       // 3
  virtual HRESULT HasValue(REFGUID field, LONG* has) = 0;                          // 4
  virtual HRESULT DeleteValue(REFGUID field) = 0;                                  // 5
  virtual HRESULT SetBoolean(REFGUID field, LONG value) = 0;                       // 6
  virtual HRESULT SetInteger(REFGUID field, LONG value) = 0;                       // 7
  virtual HRESULT SetListEntry(REFGUID field, LONG entryId) = 0;                   // 8
  virtual HRESULT SetReal(REFGUID field, double value) = 0;                        // 9
  virtual HRESULT SetDate(REFGUID field, DWORD value) = 0;                         // 10
  virtual HRESULT SetString(REFGUID field, const WCHAR* text) = 0;                 // 11
  virtual HRESULT SetBinary(REFGUID field, const void* data, ULONGLONG size) = 0;  // 12
  virtual HRESULT SetPixmapData(REFGUID field, const void* data, ULONGLONG size) = 0;  // 13
  virtual HRESULT GetBoolean(REFGUID field, LONG* value) = 0;                      // 14
  virtual HRESULT GetListEntry(REFGUID field, LONG* entryId) = 0;                  // 15
  virtual HRESULT GetInteger(REFGUID field, LONG* value) = 0;                      // 16
  virtual HRESULT GetReal(REFGUID field, double* value) = 0;                       // 17
  virtual HRESULT GetDate(REFGUID field, DWORD* value) = 0;                        // 18
  virtual HRESULT GetString(REFGUID field, WCHAR** text) = 0;                      // 19 (uString)
  virtual HRESULT GetDataSize(REFGUID field, ULONGLONG* size) = 0;                 // 20
  virtual HRESULT GetData(REFGUID field, void* buffer, ULONGLONG size) = 0;        // 21: at most `size` bytes
  virtual HRESULT GetPixmap(REFGUID field, IUnknown** pixmap) = 0;                 // 22
  virtual HRESULT HasProperty(REFGUID property, LONG* has) = 0;                    // 23
  virtual HRESULT GetIntegerProperty(REFGUID property, LONG* value) = 0;           // 24
  virtual HRESULT SetIntegerProperty(REFGUID property, LONG value) = 0;            // 25

 protected:
  ~IAssetInformation() = default;
};

struct IAssetTagCategories : IUnknown {
  virtual HRESULT Count(LONG* count) = 0;               // 3
  virtual HRESULT GetID(LONG index, LONG* id) = 0;      // 4
  virtual HRESULT Contains(LONG id, LONG* has) = 0;     // 5
  virtual HRESULT Add(LONG id) = 0;                     // 6
  virtual HRESULT Remove(LONG id) = 0;                  // 7

 protected:
  ~IAssetTagCategories() = default;
};

}  // namespace qcore
