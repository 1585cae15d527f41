#pragma once
// COrvikPackage: a reference-counted pack offering IPack and IPackSDK (one
// count for both interfaces).

#include <mutex>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/orvik/ipack.h"
#include "platform/orvik/pack.h"

class COrvikPackage final
    : public ComObject<COrvikPackage, Implements<IPack, IID_IPack>, Implements<IPackSDK, IID_IPackSDK>> {
 public:
  // A new record pack with one reference.
  static COrvikPackage* create();
  static COrvikPackage* create(const CPack& contents);
  // Reads any IPack into a CPack through its flat form; false on failure.
  static bool readPack(IPack* source, CPack& out);
  static bool readPack(IPackSDK* source, CPack& out);

  const CPack& contents() const { return m_pack; }
  void setContents(const CPack& pack) { m_pack = pack; }
  CPack& editContents() { return m_pack; }

  // IPack.
  HRESULT STDMETHODCALLTYPE putShort(DWORD key, SHORT value) override;
  HRESULT STDMETHODCALLTYPE putString(DWORD key, const CXString& value) override;
  HRESULT STDMETHODCALLTYPE putBytes(DWORD key, const void* data, ULONG size) override;
  HRESULT STDMETHODCALLTYPE putPack(DWORD key, IPack* pack) override;
  HRESULT STDMETHODCALLTYPE hasKey(DWORD key, LONG* has) override;
  HRESULT STDMETHODCALLTYPE getShort(DWORD key, SHORT* value) override;
  HRESULT STDMETHODCALLTYPE getString(DWORD key, CXString* value) override;
  HRESULT STDMETHODCALLTYPE getBytes(DWORD key, void* buffer, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE getPack(DWORD key, IPack** pack) override;
  HRESULT STDMETHODCALLTYPE initializeAsRecord(DWORD type) override;
  HRESULT STDMETHODCALLTYPE initializeAsList(DWORD type) override;
  HRESULT STDMETHODCALLTYPE getInfo(DWORD* type, LONG* isList) override;
  HRESULT STDMETHODCALLTYPE load(const void* data, ULONG size) override;
  HRESULT STDMETHODCALLTYPE getDataSize(ULONG* size) override;
  HRESULT STDMETHODCALLTYPE beginDataAccess(const void** data) override;
  HRESULT STDMETHODCALLTYPE endDataAccess() override;
  HRESULT STDMETHODCALLTYPE copyData(void* buffer, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE countItems(LONG* count) override;
  HRESULT STDMETHODCALLTYPE getKeyAt(LONG position, DWORD* key) override;
  HRESULT STDMETHODCALLTYPE putInt32(DWORD key, LONG value) override;
  HRESULT STDMETHODCALLTYPE getInt32(DWORD key, LONG* value) override;
  HRESULT STDMETHODCALLTYPE putItemData(DWORD key, DWORD type, const void* data, ULONG size) override;
  HRESULT STDMETHODCALLTYPE getItemInfo(DWORD key, DWORD* type, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE getItemData(DWORD key, DWORD* type, void* buffer, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE deleteItem(DWORD key) override;
  HRESULT STDMETHODCALLTYPE append(DWORD type, const void* data, ULONG size) override;
  HRESULT STDMETHODCALLTYPE appendPack(IPack* pack) override;
  HRESULT STDMETHODCALLTYPE getItemAt(LONG position, DWORD* type, void* buffer, ULONG* size) override;
  HRESULT STDMETHODCALLTYPE getPackAt(LONG position, IPack** pack) override;
  HRESULT STDMETHODCALLTYPE deleteItemAt(LONG position) override;
  HRESULT STDMETHODCALLTYPE postLoad(LONG flags) override;

  // IPackSDK (the typed operations share the code above).
  HRESULT STDMETHODCALLTYPE setFromFlat(const void* data, ULONG size) override { return load(data, size); }
  HRESULT STDMETHODCALLTYPE getFlatLength(ULONG* size) override { return getDataSize(size); }
  HRESULT STDMETHODCALLTYPE getFlatData(const void** data) override { return beginDataAccess(data); }
  HRESULT STDMETHODCALLTYPE releaseFlatData() override { return endDataAccess(); }
  HRESULT STDMETHODCALLTYPE putPack(DWORD key, IPackSDK* pack) override;
  HRESULT STDMETHODCALLTYPE getString(DWORD key, uString* value) override;
  HRESULT STDMETHODCALLTYPE getPack(DWORD key, IPackSDK** pack) override;
  HRESULT STDMETHODCALLTYPE duplicate(IPackSDK** copy) override;

 private:
  friend ComObject;
  COrvikPackage() = default;
  ~COrvikPackage() = default;
  static HRESULT copyOut(const PackItem& item, DWORD* type, void* buffer, ULONG* size);

  CPack m_pack = CPack::record();
  std::vector<uint8_t> m_flat;  // the block handed out by beginDataAccess
  int m_access = 0;
  bool m_loaded = false;  // a load gave the contents since the last initialisation
};
