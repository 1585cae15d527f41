#pragma once
// The image filter: the cataloger's filter component for JPEG, PNG, TIFF, BMP
// and GIF files. It gives a file's format, colour mode, resolution, width and
// height (in inches) and a thumbnail turned upright by the EXIF orientation;
// a file of its format whose picture cannot be read keeps what its headers
// gave, and the filter names the problem in the record.

#include <cstddef>

#include "platform/com/com_object.h"
#include "platform/qcore/filter_interfaces.h"
#include "plugins/imagefilter/image_facts.h"

namespace imagefilter {

// {352C9F40-7068-4F44-9F0C-D7B7305D795D}
constexpr CLSID CLSID_ImageFilter = {0x352C9F40, 0x7068, 0x4F44, {0x9F, 0x0C, 0xD7, 0xB7, 0x30, 0x5D, 0x79, 0x5D}};
constexpr const char* kImageFilterProgID = "Quorvel.ImageFilter.1";
constexpr const char* kImageFilterName = "Quorvel Image Filter";

struct ImageFormat {
  const char* name;       // the format field's value
  const char* extension;  // lower case, without the dot
  const char* typeCode;
  ImageKind kind;
};
extern const ImageFormat kImageFormats[];
extern const size_t kImageFormatCount;

// The colour mode field of the catalogs that have one: a list of 0 "Line
// Art", 1 "Grayscale", 2 "Color".
constexpr GUID kFieldColourMode = {0xAF4B2E0E, 0x5F6A, 0x11D2, {0x8F, 0x20, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The resolution given to a picture whose file names none.
constexpr double kDefaultDpi = 72.0;
// The largest file the filter reads whole.
constexpr size_t kMaxFileBytes = size_t(1) << 30;

class CImageFilter final : public ComObject<CImageFilter, Implements<qcore::IFilter, qcore::IID_IFilter>,
                                            Implements<qcore::IPlugInModule, qcore::IID_IPlugInModule>> {
 public:
  // One reference.
  static CImageFilter* create() { return new CImageFilter; }
  // Filter objects alive in this process.
  static long liveCount();

  // IFilter
  HRESULT STDMETHODCALLTYPE GetFormatCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetFormatName(LONG index, LONG language, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetFormatExtension(LONG index, BSTR* extension) override;
  HRESULT STDMETHODCALLTYPE GetFormatTypeCode(LONG index, BSTR* code) override;
  HRESULT STDMETHODCALLTYPE GetFormatCreatorCode(LONG index, BSTR* code) override;
  HRESULT STDMETHODCALLTYPE FillFilterRecord(qcore::IAssetAccess* asset, LONG format,
                                             qcore::IFilterRecord* record) override;
  HRESULT STDMETHODCALLTYPE Reserved9(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFilterThumbnail(qcore::IAssetAccess* asset, LONG format, REFIID iid, LONG width,
                                               LONG height, IUnknown** pixmap) override;

  // IPlugInModule
  HRESULT STDMETHODCALLTYPE Init(IUnknown* manager, IUnknown* options) override;
  HRESULT STDMETHODCALLTYPE GetName(LONG language, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetModuleValue(LONG* value) override;
  HRESULT STDMETHODCALLTYPE ShowAbout(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE HasSetup() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetSetup(LONG* out) override;

 private:
  friend ComObject;
  CImageFilter();
  ~CImageFilter();
  long thumbnailSide() const;

  IUnknown* options_ = nullptr;
};

}  // namespace imagefilter
