/*
 * Answers the cataloger's calls about a picture file by checking its first bytes against the
 * format asked for, then combining header facts with decoded pixels. FillFilterRecord and
 * GetFilterThumbnail share one path: the file is read whole into memory, readImageFacts names its
 * kind, decodeImage gives pixels and thumbnailOf shrinks and turns them. A format travels as an
 * index into kImageFormats, so the same number must mean the same row in every call. The options
 * object given to Init is the only state kept between calls, and it decides the thumbnail size.
 */
#include "plugins/imagefilter/image_filter.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/utf16.h"
#include "plugins/imagefilter/image_picture.h"

namespace imagefilter {

// The row number is the format index callers pass back, so reordering rows changes what an index
// means. Each extension has its own row, and rows of one kind accept the same files: a JPEG passes
// under index 0, 1 or 2 whatever its name.
const ImageFormat kImageFormats[] = {
    {"JPEG", "jpg", "JPEG", ImageKind::jpeg},  {"JPEG", "jpeg", "JPEG", ImageKind::jpeg},
    {"JPEG", "jpe", "JPEG", ImageKind::jpeg},  {"PNG", "png", "PNGf", ImageKind::png},
    {"TIFF", "tif", "TIFF", ImageKind::tiff},  {"TIFF", "tiff", "TIFF", ImageKind::tiff},
    {"BMP", "bmp", "BMPf", ImageKind::bmp},    {"GIF", "gif", "GIFf", ImageKind::gif},
};
const size_t kImageFormatCount = std::size(kImageFormats);

namespace {

// Raised by the constructor and lowered by the destructor; the module reads it through liveCount
// to decide whether it may unload.
std::atomic<long> g_live{0};

constexpr const char* kCreatorCode = "QRVL";
constexpr long kDefaultThumbnailSide = 128;

// With the eight rows above, 0 to 7 pass and -1 or 8 do not. Methods test this before indexing the
// table.
bool validFormat(LONG index) { return index >= 0 && static_cast<size_t>(index) < kImageFormatCount; }

// Hands the caller a newly allocated BSTR, which the caller frees as COM requires.
HRESULT text(const char* utf8, BSTR* out) {
  if (!out) return E_POINTER;
  const std::u16string wide = qcore::utf8ToUtf16(utf8);
  *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The whole file of the asset.
bool readFile(qcore::IAssetAccess* asset, std::vector<uint8_t>* out) {
  // Succeeds only when exactly the reported number of bytes arrives. An empty file passes too: the
  // read is skipped and done stays 0, equal to size.
  IDataStream* stream = nullptr;
  if (!asset || asset->OpenDataStream(0, &stream) < 0 || !stream) return false;
  ULONGLONG size = 0, done = 0;
  // The limit is tested before the buffer is sized, so an oversized file costs no memory.
  bool ok = stream->getSize(&size) >= 0 && size <= kMaxFileBytes;
  if (ok) {
    try {
      out->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && stream->setPos(0) >= 0 && (size == 0 || stream->read(out->data(), size, &done) >= 0) && done == size;
  // Reached on every path once the stream is open, because failures above only clear ok instead of
  // returning.
  stream->Release();
  return ok;
}

// A failed query counts as not wanted.
bool wants(qcore::IFilterRecord* record, REFGUID field) {
  BOOL wanted = FALSE;
  return record->WantsField(field, &wanted) >= 0 && wanted;
}

// The thumbnail of a decoded picture: fitted into the box and upright.
IPixmap* thumbnailOf(const qcore::Picture& picture, int orientation, long width, long height) {
  // A quarter turn exchanges the sides the box is fitted with.
  const bool turned = orientation >= 5;
  // For a 200 by 100 box and orientation 6, the picture is fitted into 100 by 200 here, and the
  // turn below brings it back within 200 by 100.
  const qcore::Picture fitted = fitPicture(picture, turned ? height : width, turned ? width : height);
  const qcore::Picture upright = qcore::qcOrientPicture(fitted, orientation);
  return opmNewPixmap(upright.pixels.data(), upright.width, upright.height);
}

// Grey means equal red, green and blue in every pixel: 0x808080 passes, while a single 0x808081
// makes the whole picture colour. The top byte is ignored.
bool allGrey(const qcore::Picture& p) {
  return std::all_of(p.pixels.begin(), p.pixels.end(), [](uint32_t c) {
    return ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
  });
}

}  // namespace

CImageFilter::CImageFilter() { ++g_live; }

CImageFilter::~CImageFilter() {
  if (options_) options_->Release();
  --g_live;
}

long CImageFilter::liveCount() { return g_live.load(); }

// Asks the options object afresh on each call. No options, a failed query, zero or a negative
// value all give 128; larger values are capped at kPixmapMaxSide.
long CImageFilter::thumbnailSide() const {
  LONG side = 0;
  qcore::IFilterOptions* o = nullptr;
  if (options_ && options_->QueryInterface(qcore::IID_IFilterOptions, reinterpret_cast<void**>(&o)) >= 0 && o) {
    if (o->GetOption(qcore::kOptionThumbnailSize, &side) < 0) side = 0;
    o->Release();
  }
  return side > 0 ? std::min<long>(side, kPixmapMaxSide) : kDefaultThumbnailSide;
}

HRESULT CImageFilter::GetFormatCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(kImageFormatCount);
  return S_OK;
}

HRESULT CImageFilter::GetFormatName(LONG index, LONG, BSTR* name) {
  return validFormat(index) ? text(kImageFormats[index].name, name) : E_INVALIDARG;
}

HRESULT CImageFilter::GetFormatExtension(LONG index, BSTR* extension) {
  return validFormat(index) ? text(kImageFormats[index].extension, extension) : E_INVALIDARG;
}

HRESULT CImageFilter::GetFormatTypeCode(LONG index, BSTR* code) {
  return validFormat(index) ? text(kImageFormats[index].typeCode, code) : E_INVALIDARG;
}

HRESULT CImageFilter::GetFormatCreatorCode(LONG index, BSTR* code) {
  return validFormat(index) ? text(kCreatorCode, code) : E_INVALIDARG;
}

// Nothing is written to the record until the file's kind matches the format, so a refusal leaves
// it untouched. After that the result is S_OK even if decoding fails, with the reason put in the
// problem field.
HRESULT CImageFilter::FillFilterRecord(qcore::IAssetAccess* asset, LONG format, qcore::IFilterRecord* record) {
  if (!validFormat(format)) return E_INVALIDARG;
  if (!asset || !record) return E_POINTER;
  std::vector<uint8_t> file;
  if (!readFile(asset, &file)) return E_FAIL;
  const ImageFacts facts = readImageFacts(file.data(), file.size());
  // Another format's file is left to the filters after this one.
  if (facts.kind != kImageFormats[format].kind) return E_FAIL;

  if (wants(record, qcore::kFieldFormat)) record->SetStringFieldA(qcore::kFieldFormat, kImageFormats[format].name);

  const bool thumbnail = wants(record, qcore::kFieldThumbnail);
  const long side = thumbnailSide();
  qcore::Picture picture;
  std::string problem;
  // Without a size in the headers the pixels give it (JPEG always has one).
  const bool decode = thumbnail || facts.width == 0 || facts.height == 0;
  // Decoders that shrink while decoding are asked for twice the thumbnail, so
  // that the thumbnail is still the mean of the pixels it covers.
  const bool decoded = decode && decodeImage(file.data(), file.size(), facts.kind, thumbnail ? 2 * side : 0,
                                             &picture, &problem);
  if (decode && !decoded) record->SetStringFieldA(qcore::kFilterProblemField, problem.c_str());

  uint32_t width = facts.width, height = facts.height;
  if ((width == 0 || height == 0) && decoded && facts.kind != ImageKind::jpeg) {
    width = static_cast<uint32_t>(picture.width);
    height = static_cast<uint32_t>(picture.height);
  }
  // Each axis falls back on its own, so a file giving only a horizontal resolution keeps it and
  // gets 72 for the vertical.
  double xDpi = facts.xDpi > 0 ? facts.xDpi : kDefaultDpi, yDpi = facts.yDpi > 0 ? facts.yDpi : kDefaultDpi;
  // As the picture is seen: a quarter turn exchanges its sides.
  if (facts.orientation >= 5) {
    // Pixels and resolutions are exchanged together so the inches stay right: 3000 by 2000 at 300
    // dpi with orientation 6 becomes 2000 by 3000, or about 6.67 by 10 inches.
    std::swap(width, height);
    std::swap(xDpi, yDpi);
  }
  if (width && height) {
    record->SetRealField(qcore::kFieldHorizontalResolution, xDpi);
    record->SetRealField(qcore::kFieldVerticalResolution, yDpi);
    record->SetRealField(qcore::kFieldImageWidth, width / xDpi);
    record->SetRealField(qcore::kFieldImageHeight, height / yDpi);
  }
  int32_t colour = facts.colourKind;
  // The headers' answer wins. Pixels are examined only if they were decoded for another reason;
  // otherwise an unknown colour kind leaves the field unset.
  if (colour < 0 && decoded) colour = allGrey(picture) ? kGrayscale : kColour;
  if (colour >= 0) record->SetListField(kFieldColourMode, colour);

  if (thumbnail && decoded) {
    if (IPixmap* pixmap = thumbnailOf(picture, facts.orientation, side, side)) {
      record->SetPixmapField(qcore::kFieldThumbnail, pixmap);
      pixmap->Release();
    } else {
      record->SetStringFieldA(qcore::kFilterProblemField, "the thumbnail could not be made");
    }
  }
  // The file is of the format: what the record got of its fields stands.
  return S_OK;
}

// Unlike FillFilterRecord, a picture that cannot be decoded fails the call, and the problem text
// is dropped. On success the caller owns the one reference to the pixmap.
HRESULT CImageFilter::GetFilterThumbnail(qcore::IAssetAccess* asset, LONG format, REFIID iid, LONG width,
                                         LONG height, IUnknown** pixmap) {
  if (!pixmap) return E_POINTER;
  *pixmap = nullptr;
  if (!validFormat(format)) return E_INVALIDARG;
  if (iid != IID_IPixmap || width < 0 || height < 0) return E_INVALIDARG;
  // Zero on either side replaces both, so 200 by 0 becomes the configured square.
  if (width == 0 || height == 0) width = height = static_cast<LONG>(thumbnailSide());
  // Capped before the larger side is doubled for decodeImage below.
  width = std::min<LONG>(width, kPixmapMaxSide);
  height = std::min<LONG>(height, kPixmapMaxSide);
  std::vector<uint8_t> file;
  if (!readFile(asset, &file)) return E_FAIL;
  const ImageFacts facts = readImageFacts(file.data(), file.size());
  if (facts.kind != kImageFormats[format].kind) return E_FAIL;
  qcore::Picture picture;
  std::string problem;
  if (!decodeImage(file.data(), file.size(), facts.kind, 2 * std::max(width, height), &picture, &problem))
    return E_FAIL;
  IPixmap* made = thumbnailOf(picture, facts.orientation, width, height);
  if (!made) return E_OUTOFMEMORY;
  *pixmap = made;
  return S_OK;
}

HRESULT CImageFilter::Init(IUnknown*, IUnknown* options) {
  // The new object is held before the old one is released, so passing the same object again cannot
  // destroy it in between. Null clears the options.
  if (options) options->AddRef();
  if (options_) options_->Release();
  options_ = options;
  return S_OK;
}

HRESULT CImageFilter::GetName(LONG, BSTR* name) { return text(kImageFilterName, name); }

HRESULT CImageFilter::GetModuleValue(LONG* value) {
  if (!value) return E_POINTER;
  *value = 1;
  return S_OK;
}

HRESULT CImageFilter::GetSetup(LONG* out) {
  if (out) *out = 0;
  return E_NOTIMPL;
}

}  // namespace imagefilter
