// The image filter as the cataloger calls it: each format's record fields
// from the files' own headers, thumbnails against the libraries' own
// decoding of the same files shrunk alike, the EXIF orientations, GIF frames
// with transparency, interlace and clipping, damaged files of a format
// (cataloged without a thumbnail, the problem named) and files of another
// format (left to the next filter).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/filter_record.h"
#include "platform/qcore/standard_fields.h"
#include "plugins/imagefilter/image_facts.h"
#include "plugins/imagefilter/image_filter.h"
#include "tests/plugins/imagefilter/image_references.h"
#include "tests/support/corpus.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using imagefilter::CImageFilter;
using namespace imagefilter_test;

// ---- the filter as the cataloger calls it

long formatIndex(const std::string& extension) {
  for (size_t i = 0; i < imagefilter::kImageFormatCount; ++i)
    if (extension == imagefilter::kImageFormats[i].extension) return long(i);
  return -1;
}

struct Filled {
  HRESULT hr = E_FAIL;
  std::vector<std::pair<GUID, qcore::Value>> values;
  const qcore::Value* find(const GUID& field) const {
    for (const auto& [uid, v] : values)
      if (uid == field) return &v;
    return nullptr;
  }
  std::string text(const GUID& field) const {
    const qcore::Value* v = find(field);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<none>";
  }
  double real(const GUID& field) const {
    const qcore::Value* v = find(field);
    return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : -1;
  }
  Rgb thumbnail() const {
    const qcore::Value* v = find(qcore::kFieldThumbnail);
    return v && std::holds_alternative<qcore::Bytes>(*v) ? rgbOfPng(std::get<qcore::Bytes>(*v)) : Rgb();
  }
};

Filled fill(const fs::path& path, long format, long side = 128, bool thumbnail = true) {
  Filled out;
  CImageFilter* filter = CImageFilter::create();
  filter->Init(nullptr, qcore::qcFilterOptions());
  qcore::FilterThumbnailSize size(side);
  qcore::IAssetAccess* access = qcore::qcNewFileAccess(path.string());
  qcore::CFilterRecord* record = qcore::CFilterRecord::create(thumbnail);
  out.hr = filter->FillFilterRecord(access, format, record);
  out.values = record->takeValues();
  record->Release();
  access->Release();
  filter->Release();
  return out;
}

fs::path corpus(const char* file) { return quorvel::test::corpusDir() / file; }

TEST(ImageFilterTest, EachFormatsFieldsComeFromTheFilesOwnHeaders) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("png/pngsuite"));
  // Sizes, colour kinds and resolutions as the headers hold them (ImageMagick's
  // identify reads the same); files without a resolution get 72 dots per inch.
  struct Case {
    const char* file;
    const char* format;
    double pixelsWide, pixelsHigh, dpiX, dpiY;
    int32_t colour;
  };
  const Case cases[] = {
      {"jpeg/libjpeg-turbo/testorig.jpg", "JPEG", 227, 149, 72, 72, imagefilter::kColour},
      {"png/libjpeg-turbo/testorig.png", "PNG", 227, 149, 72, 72, imagefilter::kGrayscale},
      {"png/pngsuite/basn0g01.png", "PNG", 32, 32, 72, 72, imagefilter::kLineArt},
      {"png/pngsuite/basn3p04.png", "PNG", 32, 32, 72, 72, imagefilter::kColour},
      {"png/pngsuite/cdun2c08.png", "PNG", 32, 32, 25.4, 25.4, imagefilter::kColour},
      {"tiff/libtiff/rgb-3c-8b.tiff", "TIFF", 157, 151, 72, 72, imagefilter::kColour},
      {"tiff/libtiff/minisblack-1c-8b.tiff", "TIFF", 157, 151, 72, 72, imagefilter::kGrayscale},
      {"tiff/libtiff/miniswhite-1c-1b.tiff", "TIFF", 157, 151, 72, 72, imagefilter::kLineArt},
      {"bmp/libjpeg-turbo/shira_bird8.bmp", "BMP", 192, 144, 2835 * 0.0254, 2835 * 0.0254, imagefilter::kColour},
      {"bmp/libjpeg-turbo/vgl_6434_0018a.bmp", "BMP", 119, 96, 72, 72, imagefilter::kColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Filled f = fill(corpus(c.file), formatIndex(fs::path(c.file).extension().string().substr(1)));
    ASSERT_EQ(f.hr, S_OK);
    EXPECT_EQ(f.text(qcore::kFieldFormat), c.format);
    EXPECT_NEAR(f.real(qcore::kFieldHorizontalResolution), c.dpiX, 1e-9);
    EXPECT_NEAR(f.real(qcore::kFieldVerticalResolution), c.dpiY, 1e-9);
    EXPECT_NEAR(f.real(qcore::kFieldImageWidth), c.pixelsWide / c.dpiX, 1e-9);
    EXPECT_NEAR(f.real(qcore::kFieldImageHeight), c.pixelsHigh / c.dpiY, 1e-9);
    const qcore::Value* colour = f.find(imagefilter::kFieldColourMode);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(std::get<qcore::ListEntry>(*colour).id, c.colour);
    EXPECT_EQ(f.find(qcore::kFilterProblemField), nullptr);
  }
}

TEST(ImageFilterTest, ThumbnailsEqualTheLibrariesOwnDecodingShrunkToTheThumbnailSize) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("tiff/libtiff"));
  struct Case {
    const char* file;
    Rgb (*reference)(const fs::path&);
    const char* referenceFile;  // null: the file itself
    double meanTolerance, largestTolerance;
  };
  const Case cases[] = {
      // JPEG shrinks while decoding (the DCT's own scaling): sharp edges differ most.
      {"jpeg/libjpeg-turbo/testorig.jpg", readNetpbm, "jpeg/libjpeg-turbo/testorig.ppm", 3.0, 64},
      {"png/libjpeg-turbo/testorig.png", readPngWithLibpng, nullptr, 0.5, 2},
      {"png/libjpeg-turbo/vgl_5674_0098.png", readPngWithLibpng, nullptr, 0.5, 2},
      {"tiff/libtiff/rgb-3c-8b.tiff", readNetpbm, "tiff/libtiff/rgb-3c-8b.ppm", 0.5, 2},
      {"tiff/libtiff/minisblack-1c-8b.tiff", readNetpbm, "tiff/libtiff/minisblack-1c-8b.pgm", 0.5, 2},
      {"tiff/libtiff/miniswhite-1c-1b.tiff", readNetpbm, "tiff/libtiff/miniswhite-1c-1b.pbm", 0.5, 2},
      {"bmp/libjpeg-turbo/vgl_6434_0018a.bmp", readBmpWithTurbojpeg, nullptr, 0.5, 2},
      {"bmp/libjpeg-turbo/shira_bird8.bmp", readBmpWithTurbojpeg, nullptr, 0.5, 2},
  };
  for (long side : {32L, 100L}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(side));
      const Rgb reference = c.reference(corpus(c.referenceFile ? c.referenceFile : c.file));
      ASSERT_GT(reference.width, 0);
      const Filled f = fill(corpus(c.file), formatIndex(fs::path(c.file).extension().string().substr(1)), side);
      ASSERT_EQ(f.hr, S_OK);
      const Rgb thumbnail = f.thumbnail();
      // The longer side fills the box, the shorter keeps the proportions; a
      // picture that fits is kept as it is.
      const double scale = std::min({1.0, double(side) / reference.width, double(side) / reference.height});
      ASSERT_EQ(thumbnail.width, std::lround(reference.width * scale));
      ASSERT_EQ(thumbnail.height, std::lround(reference.height * scale));
      const Difference d = difference(thumbnail, shrunk(reference, thumbnail.width, thumbnail.height));
      EXPECT_LE(d.mean, c.meanTolerance);
      EXPECT_LE(d.largest, c.largestTolerance);
    }
  }
}

TEST(ImageFilterTest, TheExifOrientationTurnsTheThumbnailAndItsSidesUpright) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("jpeg/libjpeg-turbo/testorig.jpg"));
  const fs::path dir = quorvel::test::freshDir("image_filter_orientation");
  const Bytes jpeg = fileBytes(corpus("jpeg/libjpeg-turbo/testorig.jpg"));
  const long jpg = formatIndex("jpg");
  writeBytes(dir / "1.jpg", quorvel::test::jpegWithOrientation(jpeg, 1));
  const Filled upright = fill(dir / "1.jpg", jpg);
  const Rgb r = upright.thumbnail();
  ASSERT_GT(r.width, r.height);
  // Where each orientation's pixel (x, y) comes from in the stored picture.
  struct Case {
    uint16_t orientation;
    bool turned;
    long (*fromX)(const Rgb&, long x, long y);
    long (*fromY)(const Rgb&, long x, long y);
  };
  const Case cases[] = {
      {1, false, [](const Rgb&, long x, long) { return x; }, [](const Rgb&, long, long y) { return y; }},
      {2, false, [](const Rgb& s, long x, long) { return s.width - 1 - x; }, [](const Rgb&, long, long y) { return y; }},
      {3, false, [](const Rgb& s, long x, long) { return s.width - 1 - x; },
       [](const Rgb& s, long, long y) { return s.height - 1 - y; }},
      {4, false, [](const Rgb&, long x, long) { return x; }, [](const Rgb& s, long, long y) { return s.height - 1 - y; }},
      {5, true, [](const Rgb&, long, long y) { return y; }, [](const Rgb&, long x, long) { return x; }},
      {6, true, [](const Rgb&, long, long y) { return y; }, [](const Rgb& s, long x, long) { return s.height - 1 - x; }},
      {7, true, [](const Rgb& s, long, long y) { return s.width - 1 - y; },
       [](const Rgb& s, long x, long) { return s.height - 1 - x; }},
      {8, true, [](const Rgb& s, long, long y) { return s.width - 1 - y; }, [](const Rgb&, long x, long) { return x; }},
      {9, false, [](const Rgb&, long x, long) { return x; }, [](const Rgb&, long, long y) { return y; }},  // out of range: as stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const fs::path file = dir / (std::to_string(c.orientation) + ".jpg");
    writeBytes(file, quorvel::test::jpegWithOrientation(jpeg, c.orientation));
    const Filled f = fill(file, jpg);
    ASSERT_EQ(f.hr, S_OK);
    const Rgb t = f.thumbnail();
    ASSERT_EQ(t.width, c.turned ? r.height : r.width);
    ASSERT_EQ(t.height, c.turned ? r.width : r.height);
    long wrong = 0;
    for (long y = 0; y < t.height; ++y)
      for (long x = 0; x < t.width; ++x) wrong += t.at(x, y) != r.at(c.fromX(r, x, y), c.fromY(r, x, y));
    EXPECT_EQ(wrong, 0);
    // The record's sides are those of the picture as it is seen.
    EXPECT_NEAR(f.real(qcore::kFieldImageWidth), (c.turned ? 149 : 227) / 72.0, 1e-9);
    EXPECT_NEAR(f.real(qcore::kFieldImageHeight), (c.turned ? 227 : 149) / 72.0, 1e-9);
  }
}

TEST(ImageFilterTest, AGifsFirstFrameLiesOnItsScreenWithTransparencyInterlaceAndClipping) {
  const fs::path dir = quorvel::test::freshDir("image_filter_gif");
  struct Case {
    const char* name;
    int left, top, width, height;
    bool interlaced;
  };
  const Case cases[] = {
      {"inside", 5, 4, 30, 20, false},
      {"interlaced", 5, 4, 30, 20, true},
      {"clipped", 15, 14, 30, 20, true},  // reaches past the screen's right and bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / (std::string(c.name) + ".gif");
    ASSERT_TRUE(writeGif(file, c.left, c.top, c.width, c.height, c.interlaced));
    const Filled f = fill(file, formatIndex("gif"));
    ASSERT_EQ(f.hr, S_OK);
    EXPECT_EQ(f.text(qcore::kFieldFormat), "GIF");
    EXPECT_NEAR(f.real(qcore::kFieldImageWidth), 40 / 72.0, 1e-9);
    const Rgb t = f.thumbnail();
    ASSERT_EQ(t.width, 40);
    ASSERT_EQ(t.height, 30);
    long wrong = 0;
    for (long y = 0; y < 30; ++y)
      for (long x = 0; x < 40; ++x) {
        const long fx = x - c.left, fy = y - c.top;
        uint32_t want = 0xFFFFFF;
        if (fx >= 0 && fy >= 0 && fx < c.width && fy < c.height) {
          const int index = int((fx / 3 + fy / 2) % 4);
          if (index != 3) want = gifColour(index);
        }
        wrong += t.at(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageFilterTest, ADamagedFileOfTheFormatKeepsItsHeadersFieldsAndNamesTheProblemAnotherFormatsFileIsLeft) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus("png/pngsuite"));
  const fs::path dir = quorvel::test::freshDir("image_filter_damaged");
  const Bytes tiff = fileBytes(corpus("tiff/libtiff/rgb-3c-8b.tiff"));
  writeBytes(dir / "cut.tiff", Bytes(tiff.begin(), tiff.begin() + 2000));
  ASSERT_TRUE(writeGif(dir / "whole.gif", 0, 0, 40, 30, false));
  const Bytes gif = fileBytes(dir / "whole.gif");
  writeBytes(dir / "cut.gif", Bytes(gif.begin(), gif.begin() + long(gif.size()) / 2));
  fs::copy_file(corpus("png/pngsuite/xcsn0g01.png"), dir / "checksum.png");
  // libjpeg decodes these with a warning only, grey below the cut.
  const Bytes jpeg = fileBytes(corpus("jpeg/libjpeg-turbo/testorig.jpg"));
  writeBytes(dir / "cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
  Bytes marked = jpeg;  // an end marker amid the picture's data
  marked[marked.size() / 2] = 0xFF;
  marked[marked.size() / 2 + 1] = 0xD9;
  writeBytes(dir / "marked.jpg", marked);
  struct Case {
    const char* file;
    const char* format;
    const char* problem;  // a part of the text that says why
  };
  const Case cases[] = {
      {"checksum.png", "PNG", "PNG"},
      {"cut.tiff", "TIFF", "TIFF"},
      {"cut.gif", "GIF", "GIF"},
      {"cut.jpg", "JPEG", "Premature end of JPEG file"},
      {"marked.jpg", "JPEG", "premature end of data segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Filled f = fill(dir / c.file, formatIndex(fs::path(c.file).extension().string().substr(1)));
    ASSERT_EQ(f.hr, S_OK);
    EXPECT_EQ(f.text(qcore::kFieldFormat), c.format);
    EXPECT_EQ(f.find(qcore::kFieldThumbnail), nullptr);
    EXPECT_NE(f.text(qcore::kFilterProblemField).find(c.problem), std::string::npos) << f.text(qcore::kFilterProblemField);
  }
  // A PNG is not a JPEG: the next filter may know it.
  const Filled other = fill(corpus("png/pngsuite/basn0g08.png"), formatIndex("jpg"));
  EXPECT_EQ(other.hr, E_FAIL);
  EXPECT_TRUE(other.values.empty());
  // Without a thumbnail wanted nothing is decoded, and nothing fails.
  const Filled plain = fill(dir / "checksum.png", formatIndex("png"), 128, false);
  EXPECT_EQ(plain.hr, S_OK);
  EXPECT_EQ(plain.find(qcore::kFilterProblemField), nullptr);
}

// A 1-bit BMP of a black and white palette, cut `missing` bytes short of it.
Bytes bitmapWithPalette(size_t missing) {
  Bytes b(14 + 40 + 8, 0);
  b[0] = 'B', b[1] = 'M';
  b[14] = 40;
  b[18] = 8, b[22] = 8;  // 8 x 8
  b[26] = 1, b[28] = 1;  // one plane, one bit
  for (int i = 0; i < 3; ++i) b[58 + i] = 255;  // the second colour white
  b.resize(b.size() - missing);
  return b;
}

TEST(ImageFilterTest, APaletteCutShortLeavesTheColourKindUnknownAndAWholeOneGivesIt) {
  for (size_t missing : {0u, 1u}) {
    SCOPED_TRACE(missing);
    const Bytes b = bitmapWithPalette(missing);
    const imagefilter::ImageFacts f = imagefilter::readImageFacts(b.data(), b.size());
    EXPECT_EQ(f.kind, imagefilter::ImageKind::bmp);
    EXPECT_EQ(f.width, 8u);
    EXPECT_EQ(f.colourKind, missing == 0 ? imagefilter::kLineArt : -1);
  }
}

}  // namespace
