#pragma once
// The record a filter fills while a file is cataloged: it collects the values
// the filter gives, by field UID, for the cataloger to store.

#include <atomic>
#include <utility>
#include <vector>

#include "platform/qcore/field_value.h"
#include "platform/qcore/filter_interfaces.h"

namespace qcore {

class CFilterRecord final : public IFilterRecord {
 public:
  // One reference. Thumbnails are wanted only when asked for.
  static CFilterRecord* create(bool wantThumbnail) { return new CFilterRecord(wantThumbnail); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE WantsField(REFGUID field, BOOL* wanted) override;
  HRESULT STDMETHODCALLTYPE SetBooleanField(REFGUID field, BOOL value) override;
  HRESULT STDMETHODCALLTYPE SetIntegerField(REFGUID field, LONG value) override;
  HRESULT STDMETHODCALLTYPE SetRealField(REFGUID field, double value) override;
  HRESULT STDMETHODCALLTYPE SetDateField(REFGUID field, DWORD seconds) override;
  HRESULT STDMETHODCALLTYPE SetListField(REFGUID field, LONG entry) override;
  HRESULT STDMETHODCALLTYPE SetBinaryField(REFGUID field, const void* data, ULONG size) override;
  HRESULT STDMETHODCALLTYPE ClearField(REFGUID field) override;
  HRESULT STDMETHODCALLTYPE SetStringField(REFGUID field, BSTR value) override;
  HRESULT STDMETHODCALLTYPE SetStringFieldA(REFGUID field, const char* utf8) override;
  HRESULT STDMETHODCALLTYPE SetPixmapField(REFGUID field, IUnknown* pixmap) override;

  std::vector<std::pair<GUID, Value>> takeValues() { return std::move(values_); }

 private:
  explicit CFilterRecord(bool wantThumbnail) : wantThumbnail_(wantThumbnail) {}
  ~CFilterRecord() = default;
  HRESULT set(REFGUID field, Value v);

  std::atomic<ULONG> refs_{1};
  bool wantThumbnail_;
  std::vector<std::pair<GUID, Value>> values_;
};

}  // namespace qcore
