#pragma once
// IComponentsFactory: the framework's maker of packs and streams, created by
// class id through COrvikCOM::CoCreateInstance. Queries belong to the core
// library, which hands the factory its maker (comfSetQueryMaker); makers of
// other layers' objects (file references, pixmaps, layout objects) answer
// E_NOTIMPL here, those layers register their own classes.

#include <string>

#include "platform/orvik/data_stream.h"
#include "platform/orvik/ipack.h"

// {CD9AF710-634E-11D2-A72F-0000C000CDD3}
constexpr CLSID CLSID_ComponentsFactory = {0xCD9AF710, 0x634E, 0x11D2, {0xA7, 0x2F, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {77AE2D80-634D-11D2-A72F-0000C000CDD3}
constexpr IID IID_IComponentsFactory = {0x77AE2D80, 0x634D, 0x11D2, {0xA7, 0x2F, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

struct IComponentsFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE newQuery(IUnknown** query) = 0;
  virtual HRESULT STDMETHODCALLTYPE newPack(IPack** pack) = 0;  // an empty record
  virtual HRESULT STDMETHODCALLTYPE newPackSDK(IPackSDK** pack) = 0;
  virtual HRESULT STDMETHODCALLTYPE newListPack(IPack** pack) = 0;  // an empty list
  virtual HRESULT STDMETHODCALLTYPE newFileRef(const char* path, IUnknown** fileRef) = 0;
  // mode as dstNewFileStream.
  virtual HRESULT STDMETHODCALLTYPE newFileStream(const char* path, long mode, IDataStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE newRangeStream(IDataStream* source, ULONGLONG offset, ULONGLONG size,
                                                   IDataStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE newMemoryStream(IDataStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE newDataComponentFromPath(const char* path, IUnknown** component) = 0;
  virtual HRESULT STDMETHODCALLTYPE newPixmap(IUnknown** pixmap) = 0;
  virtual HRESULT STDMETHODCALLTYPE newPixmapFromPack(IPack* pack, IUnknown** pixmap) = 0;
  virtual HRESULT STDMETHODCALLTYPE newLayoutObject(IPack* pack, IUnknown** object) = 0;

 protected:
  ~IComponentsFactory() = default;
};

// The maker of new empty queries (with one reference) that newQuery hands
// out; the core library sets it when it is linked in. Null takes it back.
using ComfQueryMaker = IUnknown* (*)();
void comfSetQueryMaker(ComfQueryMaker make);

// Registers the factory's class object in this process (comInit does it).
HRESULT comfRegisterComponentsFactory();
void comfRevokeComponentsFactory();
