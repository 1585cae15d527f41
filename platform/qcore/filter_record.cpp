#include "platform/qcore/filter_record.h"

#include "platform/com/hresult.h"
#include "platform/orvik/data_stream.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/utf16.h"

namespace qcore {

HRESULT CFilterRecord::set(REFGUID field, Value v) {
  for (auto& [uid, value] : values_)
    if (uid == field) {
      value = std::move(v);
      return S_OK;
    }
  values_.emplace_back(field, std::move(v));
  return S_OK;
}

HRESULT CFilterRecord::WantsField(REFGUID field, BOOL* wanted) {
  if (!wanted) return E_POINTER;
  *wanted = field == kFieldThumbnail ? wantThumbnail_ : TRUE;
  return S_OK;
}

HRESULT CFilterRecord::SetBooleanField(REFGUID field, BOOL value) { return set(field, Value(value != 0)); }
HRESULT CFilterRecord::SetIntegerField(REFGUID field, LONG value) { return set(field, Value(static_cast<int32_t>(value))); }
HRESULT CFilterRecord::SetRealField(REFGUID field, double value) { return set(field, Value(value)); }
HRESULT CFilterRecord::SetDateField(REFGUID field, DWORD seconds) { return set(field, Value(DateValue{seconds})); }
HRESULT CFilterRecord::SetListField(REFGUID field, LONG entry) { return set(field, Value(ListEntry{static_cast<int32_t>(entry)})); }

HRESULT CFilterRecord::SetBinaryField(REFGUID field, const void* data, ULONG size) {
  if (!data && size) return E_INVALIDARG;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return set(field, Value(Bytes(p, p + size)));
}

HRESULT CFilterRecord::ClearField(REFGUID field) { return set(field, Value{}); }

HRESULT CFilterRecord::SetStringField(REFGUID field, BSTR value) {
  std::u16string_view text = value ? std::u16string_view(value, SysStringLen(value)) : std::u16string_view();
  return set(field, Value(utf16ToUtf8(text)));
}

HRESULT CFilterRecord::SetStringFieldA(REFGUID field, const char* utf8) {
  return set(field, Value(std::string(utf8 ? utf8 : "")));
}

HRESULT CFilterRecord::SetPixmapField(REFGUID field, IUnknown* pixmap) {
  if (!pixmap) return E_INVALIDARG;
  if (field == kFieldThumbnail && !wantThumbnail_) return S_FALSE;
  IDataStream* stream = nullptr;
  if (pixmap->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) < 0 || !stream) return E_NOINTERFACE;
  ULONGLONG size = 0;
  Bytes bytes;
  HRESULT hr = stream->getSize(&size);
  if (hr >= 0 && size > (64u << 20)) hr = E_INVALIDARG;  // no picture of a record is that large
  if (hr >= 0) {
    bytes.resize(size);
    ULONGLONG done = 0;
    hr = stream->setPos(0);
    if (hr >= 0) hr = stream->read(bytes.data(), size, &done);
    if (hr >= 0 && done != size) hr = E_FAIL;
  }
  stream->Release();
  if (hr < 0) return hr;
  return set(field, Value(std::move(bytes)));
}

}  // namespace qcore
