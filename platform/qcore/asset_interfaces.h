#pragma once
// Interfaces of assets, their references, accesses and data streams, and of
// the asset stores. Operations stand in slot order (see interface_slots.h).
// Out strings are framework strings (uString) that the caller frees with
// uStringDispose. IDataStream is the framework's.

#include "platform/com/unknown.h"
#include "platform/orvik/data_stream.h"

namespace qcore {

// {8371B6E0-494A-11D2-8F06-0000C0E166DC}
constexpr IID IID_IWinFileAssetAccess = {0x8371B6E0, 0x494A, 0x11D2, {0x8F, 0x06, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {BF843980-1E42-11D3-A025-0000C0E166DC}
constexpr IID IID_IWinFileAssetRef = {0xBF843980, 0x1E42, 0x11D3, {0xA0, 0x25, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {117F9D51-F36C-11D3-9ADC-0080AD783086}
constexpr IID IID_IAssetRef = {0x117F9D51, 0xF36C, 0x11D3, {0x9A, 0xDC, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x86}};
// {AA909780-4644-11D2-8F00-0000C0E166DC}
constexpr IID IID_IAssetStore = {0xAA909780, 0x4644, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {597D6D14-5925-11D2-8F1A-0000C0E166DC}
constexpr IID IID_IAssetStoreMgr = {0x597D6D14, 0x5925, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// Interfaces whose ids no caller names; ids of this library.
// {6B1E3C20-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IAssetAccess = {0x6B1E3C20, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};
// {6B1E3C21-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IAsset = {0x6B1E3C21, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// The item kind of IAssetAccess::PlaceItem: a file in a folder.
// {7C41D1B0-4650-11D2-8F00-0000C0E166DC}
constexpr GUID kPlaceFileItem = {0x7C41D1B0, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

struct IAsset;

// Access to one stored object (a file).
struct IAssetAccess : IUnknown {
  virtual HRESULT GetName(WCHAR** name) = 0;                                    // 3
  virtual HRESULT ReleasePlacement() = 0;                                       // 4
  // Makes a new item of `kind` in this (a folder) from `source`.
  virtual HRESULT PlaceItem(GUID kind, LONG flags, IAssetAccess* source, IAssetAccess** placed) = 0;  // 5
  virtual HRESULT FillFrom(IAssetAccess* source) = 0;                           // 6
  virtual HRESULT ListAction() = 0;                                             // 7
  virtual HRESULT GetExtension(WCHAR** extension) = 0;                          // 8
  // mode 0 reads, 1 writes (replacing the content).
  virtual HRESULT OpenDataStream(DWORD mode, IDataStream** stream) = 0;         // 9
  virtual HRESULT GetAsset(IAsset** asset) = 0;                                 // 10

 protected:
  ~IAssetAccess() = default;
};

// An access to a file of the native file system.
struct IWinFileAssetAccess : IUnknown {
  virtual HRESULT GetFilePath(WCHAR** path) = 0;  // 3

 protected:
  ~IWinFileAssetAccess() = default;
};

struct IAssetRef;

// An asset: a stored object described by its reference.
struct IAsset : IUnknown {
  virtual HRESULT WriteToStream(IDataStream* stream) = 0;                 // 3: its reference's bytes
  virtual HRESULT ReadFromStream(IDataStream* stream) = 0;                // 4
  virtual HRESULT AddReference(IAssetRef* ref) = 0;                       // 5
  virtual HRESULT GetAccess(DWORD mode, IAssetAccess** access) = 0;       // 6
  virtual HRESULT Bind(IAssetAccess* access) = 0;                         // 7

 protected:
  ~IAsset() = default;
};

// The reference of an asset as one storage made it.
struct IAssetRef : IUnknown {
  virtual HRESULT WriteToStream(IDataStream* stream) = 0;                          // 3
  virtual HRESULT GetDisplayStrings(WCHAR** first, WCHAR** second) = 0;            // 4
  virtual HRESULT GetAccess(LONG mode, LONG flags, IAssetAccess** access) = 0;     // 5

 protected:
  ~IAssetRef() = default;
};

struct IWinFileAssetRef : IUnknown {
  virtual HRESULT GetFilePath(WCHAR** path) = 0;  // 3

 protected:
  ~IWinFileAssetRef() = default;
};

// {0D60B512-592F-11D2-8F1A-0000C0E166DC}
constexpr IID IID_IQuorvel4ToAssetRef = {0x0D60B512, 0x592F, 0x11D2, {0x8F, 0x1A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// An asset reference that takes its place from a slot of a version-4 media
// reference (media_ref.h, in its framework handle): volume, folders and file
// name.
struct IQuorvel4ToAssetRef : IUnknown {
  virtual HRESULT FromVersion4Slot(uint8_t** mediaRef, LONG slot) = 0;  // 3

 protected:
  ~IQuorvel4ToAssetRef() = default;
};

// {6D525631-592F-11D3-9F1A-0080AD783050}
constexpr IID IID_IAssetAccessVersions = {0x6D525631, 0x592F, 0x11D3, {0x9F, 0x1A, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

// The versions a store keeps of an access's object, oldest first, each
// numbered by the store (from 1; 0 names no version). An access that offers
// it reads the selected version, the last one until another is selected.
struct IAssetAccessVersions : IUnknown {
  virtual HRESULT CountVersions(LONG* count) = 0;                 // 3
  virtual HRESULT GetVersion(LONG index, LONG* version) = 0;      // 4: E_INVALIDARG outside 0 to count - 1
  virtual HRESULT SelectVersion(LONG version) = 0;                // 5: E_INVALIDARG for a version not kept
  // The check-in that made a version: seconds since 1970 and the user's
  // login and comment (framework strings, freed with uStringDispose).
  virtual HRESULT GetVersionInfo(LONG version, ULONG* date, WCHAR** user, WCHAR** comment) = 0;  // 6
  virtual HRESULT GetSelectedVersion(LONG* version) = 0;          // 7

 protected:
  ~IAssetAccessVersions() = default;
};

// Ids of this library.
// {6B1E3C22-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IVersionedAssetStore = {0x6B1E3C22, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// A store that keeps the versions of the files checked in: the store manager
// hands it each check-in and asks it for its own access to a file.
struct IVersionedAssetStore : IUnknown {
  // Keeps what the file holds now as its newest version.
  virtual HRESULT KeepVersion(IAssetAccess* file, ULONG date, const WCHAR* user, const WCHAR* comment) = 0;  // 3
  // The store's access to the file (offering IAssetAccessVersions); S_FALSE
  // and null when it keeps no version of it.
  virtual HRESULT VersionedAccess(IAssetAccess* file, IAssetAccess** own) = 0;  // 4

 protected:
  ~IVersionedAssetStore() = default;
};

// An asset store (the native file store, a plug-in's store).
struct IAssetStore : IUnknown {
  // A null access gives a new empty reference, to be filled (IQuorvel4ToAssetRef).
  virtual HRESULT ReferenceOfAccess(IAssetAccess* access, IAssetRef** ref) = 0;        // 3
  virtual HRESULT ReferenceFromStream(IDataStream* stream, IAssetRef** ref) = 0;       // 4
  virtual HRESULT SelectByUser(LONG kind, const WCHAR* prompt, IAssetAccess** picked) = 0;  // 5
  virtual HRESULT SelectionKind(LONG kind) = 0;  // 6: S_OK when the kind is offered

 protected:
  ~IAssetStore() = default;
};

// The manager of the asset stores: finds a store's module, makes accesses to
// files and resolves accesses to the one to use.
struct IAssetStoreMgr : IUnknown {
  virtual HRESULT GetModule(CLSID component, IUnknown** module) = 0;            // 3
  virtual HRESULT AccessForPath(const char* path, IAssetAccess** access) = 0;   // 4 (UTF-8 path)
  virtual HRESULT IsAvailable(CLSID component, LONG* available) = 0;            // 5
  virtual HRESULT GetStore(CLSID component, IAssetStore** store) = 0;           // 6
  virtual HRESULT ReferenceOfAccess(IAssetAccess* access, IAssetRef** ref) = 0;  // 7
  virtual HRESULT ReferenceFromStream(IDataStream* stream, IAssetRef** ref) = 0;  // 8
  virtual HRESULT AssetForReference(IAssetRef* ref, IAsset** asset) = 0;        // 9
  virtual HRESULT RegisterStore(CLSID component, IAssetStore* store) = 0;       // 10
  virtual HRESULT UnregisterStore(CLSID component) = 0;                         // 11
  virtual HRESULT CountStores(LONG* count) = 0;                                 // 12
  virtual HRESULT GetStoreID(LONG index, CLSID* component) = 0;                 // 13
  virtual HRESULT Reserved14() = 0;                                             // 14-21: unused, E_NOTIMPL
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  // The access to use for `access`: the same one, or the store's own (that of
  // the first store that keeps versions of it).
  virtual HRESULT ResolveAccess(IAssetAccess* access, DWORD flags, IAssetAccess** resolved) = 0;  // 22

 protected:
  ~IAssetStoreMgr() = default;
};

}  // namespace qcore
