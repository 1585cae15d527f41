#include "viewer/raster/import/raster_import.h"

#include <cstdio>
#include <utility>

#include "viewer/doc/document.h"
#include "viewer/import/common/conversion_log.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/object.h"
#include "viewer/raster/bmp.h"
#include "viewer/raster/cals.h"
#include "viewer/raster/jpeg.h"
#include "viewer/raster/pcx.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/pixmap.h"
#include "viewer/raster/png.h"
#include "viewer/raster/tiff.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A reader of one format: the pixel map and its resolution from an open stream.
template <class Read>
Result importWith(HWND document, FileStream* stream, Read read) {
  int64_t length = 0;
  if (Result r = fsGetFileLength(stream, &length); r != resOk) return r;
  if (Result r = fsOpen(stream, kOpenRead, false); r != resOk) return r;
  Result r = fsBeginBuffering(stream, length, kBufferWholeFileRead);
  PixMap pm = nullptr;
  double xDpi = 72, yDpi = 72;
  if (r == resOk) {
    r = read(stream, length, &pm, &xDpi, &yDpi);
    fsEndBuffering(stream);
  }
  fsClose(stream);
  if (r != resOk || !pm) {
    if (pm) imgDisposePixMap(&pm);
    if (r == resOk) docSetImportFlag(document, 1);
    return r;
  }
  if (!(xDpi > 0)) xDpi = 72;
  if (!(yDpi > 0)) yDpi = 72;
  DeviceRect bounds{};
  imgGetPixMapBounds(pm, &bounds);
  const double width = (bounds.right - bounds.left) / xDpi * kMillimetresPerInch;
  const double height = (bounds.bottom - bounds.top) / yDpi * kMillimetresPerInch;
  ViewRecord view{};
  docGetViewRect(document, &view);
  const double cx = view.pageWidth / 2, cy = view.pageHeight / 2;
  const WorldRect frame{static_cast<float>(cy - height / 2), static_cast<float>(cx - width / 2),
                        static_cast<float>(cy + height / 2), static_cast<float>(cx + width / 2)};
  const Point3 corner{frame.xMin, frame.yMin, 0};
  Handle object = objNewRaster(&corner, &frame, xDpi, yDpi, -1, -1, static_cast<int16_t>(imgGetPixMapType(pm)));
  if (!object) {
    imgDisposePixMap(&pm);
    return resOutOfMemory;
  }
  objAs<RasterObject>(object)->pixMap = pm;
  objUpdateBounds(object);
  layAddObjectToCurrent(document, object);
  docSetImportFlag(document, 1);
  return resOk;
}

bool rewound(FileStream* stream) { return fsRewind(stream); }

}  // namespace

Result imgImportTiff(HWND document, FileStream* stream, int32_t image) {
  return importWith(document, stream, [image](FileStream* s, int64_t length, PixMap* pm, double* x, double* y) {
    TiffFileSource source(s, static_cast<uint64_t>(length));
    TiffReader reader;
    reader.source = &source;
    reader.end = static_cast<uint32_t>(length > 0xFFFFFFFF ? 0xFFFFFFFF : length);
    Result r = imgReadTiffHeader(&reader);
    if (r == resOk) r = imgChooseTiffImage(&reader, image);
    if (r == resOk) r = imgReadTiffPixMap(&reader, pm, 0);
    *x = reader.xDpi, *y = reader.yDpi;
    if (reader.orientation >= 5) std::swap(*x, *y);  // the map was turned a quarter
    return r;
  });
}

Result imgImportJpeg(HWND document, FileStream* stream) {
  cfgOpenConversionLog(stream, "JPEG");
  const Result result = importWith(document, stream, [](FileStream* s, int64_t, PixMap* pm, double* x, double* y) {
    JpegInput input;
    input.stream = s;
    JpegImage image;
    Result r = imgDecodeJpeg(&input, &image);
    // Turned as its EXIF block says it is to be seen; a quarter turn swaps
    // the resolutions with the sides.
    if (r == resOk) r = imgOrientPixMap(&image.pixMap, image.orientation);
    *pm = image.pixMap;
    *x = image.xDpi, *y = image.yDpi;
    if (image.orientation >= 5) std::swap(*x, *y);
    if (r == resOk && image.aspectIgnored) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "Pixel aspect ratio over 4:1 ignored: the image is placed at %.0f dots per inch both ways", *x);
      cfgLogMessage(0, line, 0, 1, 0);
    }
    return r;
  });
  cfgCloseConversionLog();
  return result;
}

Result imgImportPng(HWND document, FileStream* stream) {
  return importWith(document, stream, [](FileStream* s, int64_t, PixMap* pm, double*, double*) {
    return imgReadPngPixMap(s, pm);
  });
}

Result imgImportBmp(HWND document, FileStream* stream) {
  return importWith(document, stream, [](FileStream* s, int64_t, PixMap* pm, double* x, double* y) {
    uint32_t xDpi = 72, yDpi = 72;
    const Result r = imgReadBmpPixMap(s, pm, &xDpi, &yDpi);
    *x = xDpi, *y = yDpi;
    return r;
  });
}

Result imgImportPcx(HWND document, FileStream* stream) {
  return importWith(document, stream, [](FileStream* s, int64_t, PixMap* pm, double* x, double* y) {
    uint16_t dpi = 72;
    const Result r = imgReadPcxPixMap(s, pm, &dpi);
    *x = *y = dpi;
    return r;
  });
}

Result imgImportCals(HWND document, FileStream* stream) {
  return importWith(document, stream, [](FileStream* s, int64_t, PixMap* pm, double* x, double* y) {
    uint16_t density = 200;
    const Result r = imgReadCalsPixMap(s, pm, &density);
    *x = *y = density;
    return r;
  });
}

bool imgSniffTiffFile(FileStream* stream) { return rewound(stream) && imgSniffTiff(stream); }
bool imgSniffJpegFile(FileStream* stream) { return rewound(stream) && imgSniffJpeg(stream); }
bool imgSniffPngFile(FileStream* stream) { return rewound(stream) && imgSniffPng(stream); }
bool imgSniffBmpFile(FileStream* stream) { return rewound(stream) && imgSniffBmp(stream); }
bool imgSniffPcxFile(FileStream* stream) {
  int32_t format = 0;
  return rewound(stream) && imgSniffPcx(stream, &format);
}
bool imgSniffCalsFile(FileStream* stream) { return rewound(stream) && imgSniffCals(stream); }
