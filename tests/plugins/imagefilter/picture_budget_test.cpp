// Picture bombs: files of a few bytes to a few MB whose pictures lie within
// the side limits but would cost gigabytes decoded. Each one is decoded
// through its reader and through the image filter's thumbnail, in a process
// of its own: the process's peak resident memory stays within the decoding
// budget, and the picture is refused with a message that says so, or (a
// thumbnail of a GIF, a PNG or a TIFF) made smaller while it is decoded. The budget's own edge: the last picture that
// fits and the first that does not.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/qcore/asset_objects.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/filter_record.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/picture_budget.h"
#include "plugins/imagefilter/image_filter.h"
#include "plugins/imagefilter/image_picture.h"
#include "tests/plugins/imagefilter/image_references.h"
#include "tests/support/picture_bombs.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using imagefilter_test::Bytes;
using quorvel::test::emptyRleBmp;
using quorvel::test::inChild;
using quorvel::test::Outcome;
using quorvel::test::put16le;
using quorvel::test::put32be;

constexpr uint32_t kSide = 16384;

// A GIF of a w x h screen and one 1 x 1 frame in its corner: 35 bytes.
Bytes screenGif(uint32_t w, uint32_t h) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16le(b, w), put16le(b, h);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two colours
  b.push_back(',');
  put16le(b, 0), put16le(b, 0), put16le(b, 1), put16le(b, 1);
  b.push_back(0);
  b.insert(b.end(), {2, 2, 0x44, 0x01, 0, ';'});  // clear, pixel 0, end
  return b;
}

void pngChunk(Bytes& png, const char* type, const Bytes& data) {
  put32be(png, uint32_t(data.size()));
  const size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32be(png, uint32_t(crc32(0, png.data() + at, uInt(png.size() - at))));
}

// A side x side PNG of 16-bit RGBA zeros (about 2 MB).
Bytes zeroPng(uint32_t side) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32be(ihdr, side), put32be(ihdr, side);
  ihdr.insert(ihdr.end(), {16, 6, 0, 0, 0});
  pngChunk(png, "IHDR", ihdr);
  z_stream z{};
  deflateInit(&z, 9);
  const Bytes row(size_t(side) * 8 + 1, 0);
  Bytes idat(1 << 20);
  Bytes all;
  for (uint32_t y = 0; y <= side; ++y) {
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = y < side ? uInt(row.size()) : 0;
    do {
      z.next_out = idat.data();
      z.avail_out = uInt(idat.size());
      deflate(&z, y < side ? Z_NO_FLUSH : Z_FINISH);
      all.insert(all.end(), idat.data(), idat.data() + (idat.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  pngChunk(png, "IDAT", all);
  pngChunk(png, "IEND", {});
  return png;
}

// A side x side RGB TIFF of deflated zeros, in strips of 256 rows.
bool writeZeroTiff(const fs::path& path, uint32_t side) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 256);
  const std::vector<uint8_t> strip(size_t(side) * 3 * 256, 0);
  bool ok = true;
  for (uint32_t s = 0; ok && s < side / 256; ++s)
    ok = TIFFWriteEncodedStrip(tif, s, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size())) >= 0;
  TIFFClose(tif);
  return ok;
}

long formatIndex(const std::string& extension) {
  for (size_t i = 0; i < imagefilter::kImageFormatCount; ++i)
    if (extension == imagefilter::kImageFormats[i].extension) return long(i);
  return -1;
}

// The image filter's thumbnail of a file: the thumbnail's sides, or the problem it names.
std::string thumbnailOf(const fs::path& path) {
  imagefilter::CImageFilter* filter = imagefilter::CImageFilter::create();
  filter->Init(nullptr, qcore::qcFilterOptions());
  qcore::FilterThumbnailSize size(128);
  qcore::IAssetAccess* access = qcore::qcNewFileAccess(path.string());
  qcore::CFilterRecord* record = qcore::CFilterRecord::create(true);
  const HRESULT hr = filter->FillFilterRecord(access, formatIndex(path.extension().string().substr(1)), record);
  std::string said = hr == S_OK ? "" : "! the filter failed";
  for (const auto& [uid, value] : record->takeValues()) {
    if (uid == qcore::kFilterProblemField && std::holds_alternative<std::string>(value))
      said += "problem: " + std::get<std::string>(value);
    if (uid == qcore::kFieldThumbnail && std::holds_alternative<qcore::Bytes>(value)) {
      const imagefilter_test::Rgb rgb = imagefilter_test::rgbOfPng(std::get<qcore::Bytes>(value));
      said += "thumbnail " + std::to_string(rgb.width) + "x" + std::to_string(rgb.height);
    }
  }
  record->Release();
  access->Release();
  filter->Release();
  return said;
}

// The reader of a file: its sides, or why it refused.
std::string readerOf(const fs::path& path) {
  const Bytes bytes = imagefilter_test::fileBytes(path);
  std::string error;
  if (path.extension() == ".gif") {
    qcore::Picture p;
    return imagefilter::decodeGif(bytes.data(), bytes.size(), 0, &p, &error)
               ? std::to_string(p.width) + "x" + std::to_string(p.height)
               : "refused: " + error;
  }
  qcore::DecodedPicture p;
  return qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, p, error)
             ? std::to_string(p.width) + "x" + std::to_string(p.height)
             : "refused: " + error;
}

TEST(PictureBudget, EachBombStaysWithinTheBudgetThroughItsReaderAndTheThumbnail) {
  const fs::path dir = quorvel::test::freshDir("picture_budget");
  imagefilter_test::writeBytes(dir / "screen.gif", screenGif(kSide, kSide));
  EXPECT_EQ(fs::file_size(dir / "screen.gif"), 35u);
  imagefilter_test::writeBytes(dir / "zeros.png", zeroPng(kSide));
  EXPECT_LT(fs::file_size(dir / "zeros.png"), 4u << 20);
  imagefilter_test::writeBytes(dir / "empty.bmp", emptyRleBmp(kSide));
  EXPECT_LT(fs::file_size(dir / "empty.bmp"), 35u << 10);
  ASSERT_TRUE(writeZeroTiff(dir / "zeros.tif", kSide));
  const long budgetKB = long(pictureBudget() >> 10);
  for (const char* file : {"screen.gif", "zeros.png", "empty.bmp", "zeros.tif"}) {
    SCOPED_TRACE(file);
    const Outcome reader = inChild([&] { return readerOf(dir / file); });
    ASSERT_TRUE(reader.ran) << reader.said;
    EXPECT_NE(reader.said.find("refused: the picture of 16384 x 16384 pixels needs more memory than the decoding budget"),
              std::string::npos)
        << reader.said;
    EXPECT_LE(reader.peakKB, budgetKB) << "peak memory of the reader";
    const Outcome thumbnail = inChild([&] { return thumbnailOf(dir / file); });
    ASSERT_TRUE(thumbnail.ran) << thumbnail.said;
    if (std::string(file) != "empty.bmp")
      EXPECT_EQ(thumbnail.said, "thumbnail 128x128") << "the picture is made smaller while it is decoded";
    else
      EXPECT_NE(thumbnail.said.find("problem: the picture of 16384 x 16384 pixels needs more memory"), std::string::npos)
          << thumbnail.said;
    EXPECT_LE(thumbnail.peakKB, budgetKB) << "peak memory of the thumbnail";
  }
}

TEST(PictureBudget, TheLastPictureThatFitsDecodesAndTheFirstLargerOneIsRefused) {
  // 1 MiB: 512 x 512 pixels of 4 bytes fit exactly; one row more does not.
  setPictureBudget(size_t{1} << 20);
  EXPECT_TRUE(pictureFitsBudget(512, 512, 4));
  EXPECT_FALSE(pictureFitsBudget(512, 513, 4));
  EXPECT_FALSE(pictureFitsBudget(uint64_t{1} << 32, uint64_t{1} << 32, 1)) << "no overflow of the product";
  for (const auto& [height, decodes] : {std::pair{512u, true}, std::pair{513u, false}}) {
    const Bytes gif = screenGif(512, height);
    qcore::Picture p;
    std::string error;
    EXPECT_EQ(imagefilter::decodeGif(gif.data(), gif.size(), 0, &p, &error), decodes) << height << ": " << error;
    if (!decodes) {
      EXPECT_NE(error.find("the decoding budget of 1 MB"), std::string::npos) << error;
      // A thumbnail of the same screen is drawn smaller instead.
      ASSERT_TRUE(imagefilter::decodeGif(gif.data(), gif.size(), 256, &p, &error)) << error;
      EXPECT_EQ(p.width, 256);
      EXPECT_EQ(p.height, 257);
    }
  }
  setPictureBudget(0);
  EXPECT_EQ(pictureBudget(), kPictureBudgetDefault);
}

}  // namespace
