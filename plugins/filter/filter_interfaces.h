#pragma once
// The interfaces of the filter object beyond those the core library declares:
// the filter's full slot list and its extension (its field list is the core
// library's); the thumbnail pixmap it hands out; the host's options it reads.

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/orvik/pixmap.h"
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

using IFilterFieldList = qcore::IFilterFieldList;

// The thumbnail the filter hands out, under the framework's pixmap id
// (IID_IPixmap): slots 3 and 4 are those of the framework's pixmap, slots 5
// and 6 carry the filter's value word, and 7 and 8 (which only the
// framework's own pixmaps serve) answer E_NOTIMPL, so that a host calling any
// slot of the framework's declaration stays inside the table.
struct IDyoDrawPixmap : IUnknown {
  // Depth (32 is reported as 24), width and height.
  virtual HRESULT STDMETHODCALLTYPE GetInfo(LONG* depth, LONG* width, LONG* height) = 0;  // 3
  // The pixels x0 <= x < x1, y0 <= y < y1, rows packed one after the other.
  virtual HRESULT STDMETHODCALLTYPE CopyRows(LONG x0, LONG y0, LONG x1, LONG y1, ULONGLONG size,
                                             void* buffer) = 0;                             // 4
  virtual HRESULT STDMETHODCALLTYPE GetValue(LONG* value) = 0;                             // 5
  virtual HRESULT STDMETHODCALLTYPE SetValue(LONG value) = 0;                              // 6
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;                                       // 7
  virtual HRESULT STDMETHODCALLTYPE GetNativePixels(const uint32_t** pixels) = 0;          // 8

 protected:
  ~IDyoDrawPixmap() = default;
};

// The host's thumbnail settings and their keys are the host's interface.
using qcore::IFilterOptions;
using qcore::IID_IFilterOptions;
using qcore::kOptionThumbnailSize;
using qcore::kOptionThumbnailSource;
