#pragma once
// The interfaces of the filter object beyond those the core library declares:
// the filter's full slot list, its extension and its field list.

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/qcore/filter_interfaces.h"

// The filter interface with the slots after the thumbnail.
struct IFilterFull : qcore::IFilter {
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;            // 12: S_FALSE
  virtual HRESULT STDMETHODCALLTYPE Reserved13(LONG, LONG) = 0;  // 13: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE Reserved14(LONG, LONG) = 0;  // 14: E_NOTIMPL

 protected:
  ~IFilterFull() = default;
};

// {A84BD860-1ECA-11D5-A096-0080AD783050}
constexpr IID IID_IFilterExtension = {0xA84BD860, 0x1ECA, 0x11D5, {0xA0, 0x96, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

struct IFilterExtension : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetExtensionValue(LONG* value) = 0;  // 3

 protected:
  ~IFilterExtension() = default;
};

struct IFilterFieldList : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFieldCount(LONG* count) = 0;                                    // 3
  virtual HRESULT STDMETHODCALLTYPE GetFieldId(LONG index, GUID* id) = 0;                              // 4
  virtual HRESULT STDMETHODCALLTYPE GetFieldName(REFGUID field, LONG language, BOOL* ok, BSTR* name) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetFieldType(REFGUID field, LONG* type) = 0;                       // 6
  virtual HRESULT STDMETHODCALLTYPE GetFieldValueCount(REFGUID field, LONG* count) = 0;                // 7
  virtual HRESULT STDMETHODCALLTYPE GetFieldValue(REFGUID field, LONG language, LONG valueIndex, LONG* code,
                                                  BSTR* name, BOOL* ok) = 0;                           // 8

 protected:
  ~IFilterFieldList() = default;
};
