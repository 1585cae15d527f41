#pragma once
// The interfaces between the cataloger and the filter components (plug-ins
// registered in the filter category): the filter itself, its module entry, its
// field list, and the record the cataloger hands a filter to fill.

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/qcore/asset_interfaces.h"

namespace qcore {

// {C0C98350-4C8D-11D2-8F08-0000C0E166DC}
constexpr IID IID_IPlugInModule = {0xC0C98350, 0x4C8D, 0x11D2, {0x8F, 0x08, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {87B9F5F0-5F4A-11D2-8F20-0000C0E166DC}
constexpr IID IID_IFilter = {0x87B9F5F0, 0x5F4A, 0x11D2, {0x8F, 0x20, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {EF563E80-6A4A-11D2-8F30-0000C0E166DC}
constexpr IID IID_IFilterFieldList = {0xEF563E80, 0x6A4A, 0x11D2, {0x8F, 0x30, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// The record a filter fills; an id of this library.
// {6B1E3C40-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IFilterRecord = {0x6B1E3C40, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// The host's thumbnail settings, the options object the host
// gives each filter module at Init; an id of this library.
// {6B1E3C50-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IFilterOptions = {0x6B1E3C50, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

struct IFilterOptions : IUnknown {
  // The value of the setting `key`; a failure means the setting is not there.
  virtual HRESULT STDMETHODCALLTYPE GetOption(REFGUID key, LONG* value) = 0;  // 3

 protected:
  ~IFilterOptions() = default;
};

// {C50D5C31-68B5-11D2-8F2A-0000C0E166DC}: where thumbnails come from (0 the
// viewer first, 1 the embedded preview first, 2 the preview when large enough).
constexpr GUID kOptionThumbnailSource = {0xC50D5C31, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {C50D5C30-68B5-11D2-8F2A-0000C0E166DC}: the thumbnail size in pixels.
constexpr GUID kOptionThumbnailSize = {0xC50D5C30, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// Not a field of the catalog: a filter that knows the file's format but
// could not read all of it (a damaged picture) says why in this text field,
// and the cataloger reports it with the file's name. An id of this library.
// {EF975976-EB70-4248-977A-336501C54645}
constexpr GUID kFilterProblemField = {0xEF975976, 0xEB70, 0x4248, {0x97, 0x7A, 0x33, 0x65, 0x01, 0xC5, 0x46, 0x45}};

struct IPlugInModule : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Init(IUnknown* manager, IUnknown* options) = 0;       // 3
  virtual HRESULT STDMETHODCALLTYPE GetName(LONG language, BSTR* name) = 0;              // 4
  virtual HRESULT STDMETHODCALLTYPE GetModuleValue(LONG* value) = 0;                     // 5
  virtual HRESULT STDMETHODCALLTYPE ShowAbout(HWND parent) = 0;                          // 6
  virtual HRESULT STDMETHODCALLTYPE HasSetup() = 0;                                      // 7
  virtual HRESULT STDMETHODCALLTYPE GetSetup(LONG* out) = 0;                             // 8

 protected:
  ~IPlugInModule() = default;
};

// The fields a module offers (declares) for records: their UIDs, names by
// language, types and, for list fields, their values.
struct IFilterFieldList : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFieldCount(LONG* count) = 0;                                       // 3
  virtual HRESULT STDMETHODCALLTYPE GetFieldId(LONG index, GUID* id) = 0;                                 // 4
  virtual HRESULT STDMETHODCALLTYPE GetFieldName(REFGUID field, LONG language, BOOL* ok, BSTR* name) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetFieldType(REFGUID field, LONG* type) = 0;                          // 6
  virtual HRESULT STDMETHODCALLTYPE GetFieldValueCount(REFGUID field, LONG* count) = 0;                   // 7
  virtual HRESULT STDMETHODCALLTYPE GetFieldValue(REFGUID field, LONG language, LONG valueIndex, LONG* code,
                                                  BSTR* name, BOOL* ok) = 0;                              // 8

 protected:
  ~IFilterFieldList() = default;
};

// What a filter writes into the record being cataloged. Field ids are UIDs.
struct IFilterRecord : IUnknown {
  // Whether the cataloger wants the field (*wanted TRUE).
  virtual HRESULT STDMETHODCALLTYPE WantsField(REFGUID field, BOOL* wanted) = 0;            // 3
  virtual HRESULT STDMETHODCALLTYPE SetBooleanField(REFGUID field, BOOL value) = 0;         // 4
  virtual HRESULT STDMETHODCALLTYPE SetIntegerField(REFGUID field, LONG value) = 0;         // 5
  virtual HRESULT STDMETHODCALLTYPE SetRealField(REFGUID field, double value) = 0;          // 6
  virtual HRESULT STDMETHODCALLTYPE SetDateField(REFGUID field, DWORD seconds) = 0;         // 7: since 1970, UTC
  virtual HRESULT STDMETHODCALLTYPE SetListField(REFGUID field, LONG entry) = 0;            // 8
  virtual HRESULT STDMETHODCALLTYPE SetBinaryField(REFGUID field, const void* data, ULONG size) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE ClearField(REFGUID field) = 0;                          // 10
  virtual HRESULT STDMETHODCALLTYPE SetStringField(REFGUID field, BSTR value) = 0;          // 11
  virtual HRESULT STDMETHODCALLTYPE SetStringFieldA(REFGUID field, const char* utf8) = 0;   // 12
  // A picture: the pixmap's encoded bytes are read through its IDataStream,
  // or, when it has none, its 24-bit pixels through IPixmap.
  virtual HRESULT STDMETHODCALLTYPE SetPixmapField(REFGUID field, IUnknown* pixmap) = 0;    // 13

 protected:
  ~IFilterRecord() = default;
};

struct IFilter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFormatCount(LONG* count) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE GetFormatName(LONG index, LONG language, BSTR* name) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetFormatExtension(LONG index, BSTR* extension) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE GetFormatTypeCode(LONG index, BSTR* code) = 0;            // 6
  virtual HRESULT STDMETHODCALLTYPE GetFormatCreatorCode(LONG index, BSTR* code) = 0;         // 7
  // S_OK when the asset is of the format and the record was filled.
  virtual HRESULT STDMETHODCALLTYPE FillFilterRecord(IAssetAccess* asset, LONG format, IFilterRecord* record) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE Reserved9(LONG, LONG) = 0;                                // 9
  virtual HRESULT STDMETHODCALLTYPE Reserved10(LONG, LONG) = 0;                               // 10
  virtual HRESULT STDMETHODCALLTYPE GetFilterThumbnail(IAssetAccess* asset, LONG format, REFIID iid, LONG width,
                                                       LONG height, IUnknown** pixmap) = 0;   // 11

 protected:
  ~IFilter() = default;
};

}  // namespace qcore
