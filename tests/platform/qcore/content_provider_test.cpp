// The content provider's decoders against ImageMagick's decoding of the same
// corpus files, sample by sample in the file's own colour space; broken files
// give an error text; the asked size scales JPEG; pages of a multi-page TIFF;
// the pixmap interfaces' rectangle bounds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/orvik/pixel_map.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/picture_ops.h"
#include "tests/support/corpus.h"
#include "tests/support/jpeg_writer.h"

namespace {

namespace fs = std::filesystem;
using qcore::DecodedPicture;

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What an ImageMagick command writes, as text without the last line end and as bytes.
std::vector<uint8_t> magickRaw(const std::string& command) {
  std::vector<uint8_t> out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
  }
  return out;
}
std::string magickOutput(const std::string& command) {
  const std::vector<uint8_t> raw = magickRaw(command);
  std::string s(raw.begin(), raw.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// ImageMagick's samples of the first page: "rgb", "gray" or "cmyk" raw bytes.
// Transparency goes over white, as the provider shows it. A file that says
// its samples are linear (gAMA 1) is taken as it stands: ImageMagick would
// convert it to sRGB.
std::vector<uint8_t> magickSamples(const fs::path& file, const char* format) {
  const std::string raw = std::string(format) == "cmyk" ? "" : " -set colorspace sRGB";
  const std::string command = "convert '" + file.string() + "[0]'" + raw +
                              " -background white -alpha remove -alpha off -depth 8 " + format + ":-";
  return magickRaw(command);
}

bool haveMagick() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// The largest difference of one sample, or -1 when the sizes differ.
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// The samples to compare: grey as ImageMagick's grey, CMYK as its CMYK, the
// rest as RGB.
std::vector<uint8_t> ownSamples(const DecodedPicture& p, const char** format) {
  if (p.space == qcore::kColourSpaceGrey) {
    *format = "gray";
    return p.samples;
  }
  if (p.space == qcore::kColourSpaceCMYK) {
    *format = "cmyk";
    return p.samples;
  }
  *format = "rgb";
  return p.samples;
}

// Valid files that one side cannot read, and why.
struct Unreadable {
  const char* name;
  const char* reason;
};
constexpr Unreadable kUnreadable[] = {
    {"monkey12.jpg", "12-bit samples: libjpeg-turbo's 8-bit decoder refuses them with an error"},
    {"test_float64_predictor2_le_lzw.tif", "64-bit floating-point samples: libtiff's RGBA reader refuses them"},
    {"test_float64_predictor2_be_lzw.tif", "64-bit floating-point samples: libtiff's RGBA reader refuses them"},
    {"ojpeg_single_strip_no_rowsperstrip.tiff", "ImageMagick cannot read it (unsorted tags), libtiff can"},
    {"minisblack-2c-8b-alpha.tiff", "its associated alpha is 0 where ImageMagick 6 takes the pixels as opaque"},
    {"testfax3_bug_513.tiff", "ImageMagick stops at its broken fax data, libtiff reads on"},
};
const char* unreadable(const std::string& name) {
  for (const Unreadable& u : kUnreadable)
    if (name == u.name) return u.reason;
  return nullptr;
}

void compareFolder(const fs::path& folder, bool (*wanted)(const std::string&)) {
  QUORVEL_SKIP_WITHOUT_CORPUS(folder);
  if (!haveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  long compared = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!wanted(name)) continue;
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    DecodedPicture picture;
    std::string error;
    const bool decoded = qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error);
    if (const char* reason = unreadable(name)) {
      // Not compared; a refusal names its cause.
      if (!decoded) {
        EXPECT_FALSE(error.empty()) << name << ": " << reason;
      }
      continue;
    }
    ASSERT_TRUE(decoded) << name << ": " << error;
    if (picture.space == qcore::kColourSpaceLab) continue;  // ImageMagick gives no raw Lab
    const char* format = "rgb";
    const std::vector<uint8_t> own = ownSamples(picture, &format);
    const std::vector<uint8_t> theirs = magickSamples(entry.path(), format);
    EXPECT_LE(largestDifference(own, theirs), 1) << name << " (" << picture.width << " x " << picture.height << ", "
                                                 << format << ", " << own.size() << " against " << theirs.size()
                                                 << " bytes)";
    EXPECT_GE(largestDifference(own, theirs), 0) << name;
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no file of " << folder << " was compared";
}

bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

TEST(ContentProviderCorpus, PngSuiteDecodesAsImageMagickDoes) {
  compareFolder(quorvel::test::corpusDir("png/pngsuite"),
                [](const std::string& n) { return endsWith(n, ".png") && n[0] != 'x'; });
}

// The framework's pixmap reader (stored picture values, thumbnails) gives the
// same pixels as the provider and ImageMagick's raw samples: also for files
// whose gAMA says their samples are linear, which a gamma-correcting reader
// would brighten by up to 72 (basn2c08.png).
TEST(ContentProviderCorpus, PngSuiteReadsAlikeThroughThePixmapReader) {
  const fs::path folder = quorvel::test::corpusDir("png/pngsuite");
  QUORVEL_SKIP_WITHOUT_CORPUS(folder);
  if (!haveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  long compared = 0, linear = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!endsWith(name, ".png") || name[0] == 'x') continue;
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << name << ": " << error;
    IPixmap* pixmap = opmPixmapFromPNG(bytes.data(), bytes.size());
    ASSERT_NE(pixmap, nullptr) << name;
    LONG depth = 0, w = 0, h = 0;
    const uint32_t* native = nullptr;
    ASSERT_EQ(pixmap->GetInfo(&depth, &w, &h), S_OK);
    ASSERT_EQ(pixmap->GetNativePixels(&native), S_OK);
    ASSERT_EQ(w, picture.width) << name;
    ASSERT_EQ(h, picture.height) << name;
    const std::vector<uint32_t> provider = qcore::pictureRGB(picture);
    EXPECT_TRUE(std::equal(provider.begin(), provider.end(), native)) << name;
    std::vector<uint8_t> own;
    for (long i = 0; i < w * h; ++i)
      for (int shift : {16, 8, 0}) own.push_back(uint8_t(native[i] >> shift));
    pixmap->Release();
    const std::vector<uint8_t> theirs = magickSamples(entry.path(), "rgb");
    const int worst = largestDifference(own, theirs);
    EXPECT_LE(worst, 1) << name;
    EXPECT_GE(worst, 0) << name << ": " << own.size() << " against " << theirs.size() << " bytes";
    static const std::string kGammaOne("gAMA\0\x01\x86\xa0", 8);
    if (std::string(bytes.begin(), bytes.end()).find(kGammaOne) != std::string::npos)
      ++linear;
    ++compared;
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(linear, 0) << "no file of gamma 1 was compared";
}

TEST(ContentProviderCorpus, JpegFilesDecodeAsImageMagickDoes) {
  compareFolder(quorvel::test::corpusDir("jpeg/libjpeg-turbo"),
                [](const std::string& n) { return endsWith(n, ".jpg") || endsWith(n, ".jpeg"); });
}

TEST(ContentProviderCorpus, TiffFilesDecodeAsImageMagickDoes) {
  compareFolder(quorvel::test::corpusDir("tiff/libtiff"),
                [](const std::string& n) { return endsWith(n, ".tif") || endsWith(n, ".tiff"); });
}

TEST(ContentProviderCorpus, GoodBmpSuiteFilesDecodeAsImageMagickDoes) {
  compareFolder(quorvel::test::corpusDir("bmp/pillow-bmpsuite"),
                [](const std::string& n) { return n.rfind("bmp__g__", 0) == 0 && endsWith(n, ".bmp"); });
}

TEST(ContentProviderCorpus, BrokenFilesGiveAnErrorText) {
  struct Folder {
    const char* folder;
    bool (*broken)(const std::string&);
  };
  const Folder folders[] = {
      {"png/pngsuite", [](const std::string& n) { return n[0] == 'x' && endsWith(n, ".png"); }},
      // Density, the file size field and biSizeImage do not change the pixels.
      {"bmp/pillow-bmpsuite",
       [](const std::string& n) {
         return n.rfind("bmp__b__", 0) == 0 && n.find("baddens") == std::string::npos &&
                n.find("badfilesize") == std::string::npos && n.find("badbitssize") == std::string::npos;
       }},
  };
  long seen = 0;
  for (const Folder& f : folders) {
    const fs::path folder = quorvel::test::corpusDir(f.folder);
    QUORVEL_SKIP_WITHOUT_CORPUS(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (!f.broken(name)) continue;
      const std::vector<uint8_t> bytes = fileBytes(entry.path());
      DecodedPicture picture;
      std::string error;
      EXPECT_FALSE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error)) << name;
      EXPECT_FALSE(error.empty()) << name;
      ++seen;
    }
  }
  EXPECT_GT(seen, 10);
}

TEST(ContentProviderCorpus, TiffCrashersGiveErrorsOrPictures) {
  const fs::path folder = quorvel::test::corpusDir("tiff/image-tiff-fuzz");
  QUORVEL_SKIP_WITHOUT_CORPUS(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    DecodedPicture picture;
    std::string error;
    const bool ok = qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, error);
    if (ok) EXPECT_EQ(picture.samples.size(), size_t(picture.width) * size_t(picture.height) * size_t(picture.channels));
    else EXPECT_FALSE(error.empty()) << entry.path();
  }
}

// A JPEG asked for at a smaller size is decoded at the largest reduction
// that keeps both sides at least the asked ones.
TEST(ContentProvider, JpegScalesToTheAskedSize) {
  const fs::path file = quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg");
  QUORVEL_SKIP_WITHOUT_CORPUS(file);
  const std::vector<uint8_t> bytes = fileBytes(file);
  DecodedPicture full;
  std::string error;
  ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, full, error)) << error;
  struct Case {
    long askW, askH;
    long divisor;
  };
  const long w = full.width, h = full.height;
  const Case cases[] = {
      {(w + 7) / 8, (h + 7) / 8, 8},      // exactly an eighth
      {(w + 7) / 8 + 1, (h + 7) / 8, 4},  // one pixel more: a quarter
      {(w + 1) / 2, 1, 2},
      {(w + 1) / 2 + 1, 1, 1},
      {0, 0, 1},
  };
  for (const Case& c : cases) {
    DecodedPicture p;
    ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), c.askW, c.askH, 0, p, error)) << error;
    EXPECT_EQ(p.width, (w + c.divisor - 1) / c.divisor) << c.askW;
    EXPECT_EQ(p.height, (h + c.divisor - 1) / c.divisor) << c.askW;
  }
}

// A two-page TIFF made here: each page decodes with its own colour.
TEST(ContentProvider, MultiPageTiffSelectsItsPages) {
  if (!haveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const fs::path file = fs::temp_directory_path() / ("pages-" + std::to_string(getpid()) + ".tif");
  ASSERT_EQ(std::system(("convert -size 5x3 xc:'#ff0000' -size 7x2 xc:'#0000ff' '" + file.string() + "'").c_str()), 0);
  const std::vector<uint8_t> bytes = fileBytes(file);
  fs::remove(file);
  DecodedPicture p;
  std::string error;
  ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, p, error)) << error;
  EXPECT_EQ(p.pages, 2u);
  EXPECT_EQ(qcore::pictureRGB(p)[0], 0xFF0000u);
  ASSERT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 1, p, error)) << error;
  EXPECT_EQ(p.width, 7);
  EXPECT_EQ(qcore::pictureRGB(p)[0], 0x0000FFu);
  EXPECT_FALSE(qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 2, p, error));
}

// The conversions of the plain path: CMYK by its inks, grey repeated.
TEST(ContentProvider, PlainColoursOfEachSpace) {
  struct Case {
    LONG space;
    int channels;
    std::vector<uint8_t> sample;
    uint32_t rgb;
  };
  const Case cases[] = {
      {qcore::kColourSpaceGrey, 1, {0x80}, 0x808080},
      {qcore::kColourSpaceRGB, 3, {1, 2, 3}, 0x010203},
      {qcore::kColourSpaceCMYK, 4, {255, 0, 0, 0}, 0x00FFFF},
      {qcore::kColourSpaceCMYK, 4, {0, 0, 0, 255}, 0x000000},
      {qcore::kColourSpaceLab, 3, {255, 128, 128}, 0xFFFFFF},
      {qcore::kColourSpaceLab, 3, {0, 128, 128}, 0x000000},
  };
  for (const Case& c : cases) {
    DecodedPicture p;
    p.width = p.height = 1;
    p.space = c.space;
    p.channels = c.channels;
    p.samples = c.sample;
    EXPECT_EQ(qcore::pictureRGB(p)[0], c.rgb) << c.space;
  }
}

// A corpus JPEG given each EXIF orientation (and 0 and 9, out of range) is
// turned upright as ImageMagick's -auto-orient turns it, pixel for pixel; the
// orientation is found behind another APP1 segment, in little-endian EXIF
// and as a LONG, in a PNG's eXIf chunk, and not in damaged or cut blocks.
TEST(ContentProvider, TheExifOrientationTurnsPicturesUprightAsImageMagickDoes) {
  const fs::path file = quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg");
  QUORVEL_SKIP_WITHOUT_CORPUS(file);
  if (!haveMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const std::vector<uint8_t> jpeg = fileBytes(file);
  const fs::path dir = fs::temp_directory_path() / ("orientation-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (uint16_t o = 0; o <= 9; ++o) {
    SCOPED_TRACE(o);
    const std::vector<uint8_t> turned = quorvel::test::jpegWithOrientation(jpeg, o);
    EXPECT_EQ(qcore::qcPictureOrientation(turned.data(), turned.size()), o >= 1 && o <= 8 ? o : 1);
    const fs::path path = dir / (std::to_string(o) + ".jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(turned.data()), std::streamsize(turned.size()));
    DecodedPicture p;
    std::string error;
    ASSERT_TRUE(qcore::decodePicture(turned.data(), turned.size(), 0, 0, 0, p, error)) << error;
    const qcore::Picture upright = qcore::qcOrientPicture(qcore::Picture{p.width, p.height, qcore::pictureRGB(p)},
                                                          qcore::qcPictureOrientation(turned.data(), turned.size()));
    const std::string size = magickOutput("convert '" + path.string() + "' -auto-orient -format '%w %h' info:");
    EXPECT_EQ(size, std::to_string(upright.width) + " " + std::to_string(upright.height));
    std::vector<uint8_t> own;
    for (uint32_t px : upright.pixels) own.push_back(uint8_t(px >> 16)), own.push_back(uint8_t(px >> 8)), own.push_back(uint8_t(px));
    const std::vector<uint8_t> theirs = magickRaw("convert '" + path.string() + "' -auto-orient -depth 8 rgb:-");
    EXPECT_LE(largestDifference(own, theirs), 1);
    EXPECT_GE(largestDifference(own, theirs), 0) << own.size() << " against " << theirs.size() << " bytes";
  }
  fs::remove_all(dir);

  // Where else the tag is found, and where it is not.
  const std::vector<uint8_t> six = quorvel::test::jpegWithOrientation(jpeg, 6);
  auto withSegment = [&](const std::vector<uint8_t>& segment) {
    std::vector<uint8_t> out(six.size() + segment.size());
    auto at = std::copy(six.begin(), six.begin() + 2, out.begin());
    at = std::copy(segment.begin(), segment.end(), at);
    std::copy(six.begin() + 2, six.end(), at);
    return out;
  };
  const std::vector<uint8_t> xmp = withSegment({0xFF, 0xE1, 0, 8, 'h', 't', 't', 'p', ':', '/'});
  EXPECT_EQ(qcore::qcPictureOrientation(xmp.data(), xmp.size()), 6) << "behind an XMP segment";
  const std::vector<uint8_t> littleLong = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(qcore::qcExifOrientation(littleLong.data(), littleLong.size()), 8);
  EXPECT_EQ(qcore::qcExifOrientation(littleLong.data(), littleLong.size() - 5), 1) << "its entry cut short";
  std::vector<uint8_t> farEntries = littleLong;
  farEntries[8] = 200;  // more entries than the block holds: those there are read
  EXPECT_EQ(qcore::qcExifOrientation(farEntries.data(), farEntries.size()), 8);
  std::vector<uint8_t> badOffset = littleLong;
  badOffset[4] = 250;
  EXPECT_EQ(qcore::qcExifOrientation(badOffset.data(), badOffset.size()), 1) << "its directory past the block";
  std::vector<uint8_t> cut(six.begin(), six.begin() + 20);
  EXPECT_EQ(qcore::qcPictureOrientation(cut.data(), cut.size()), 1) << "an APP1 longer than the file";
  EXPECT_EQ(qcore::qcPictureOrientation(jpeg.data(), jpeg.size()), 1) << "no EXIF block";
  EXPECT_EQ(qcore::qcPictureOrientation(nullptr, 0), 1);

  // A PNG with the same block in an eXIf chunk before its image data.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0, 0, 0, 0};  // IHDR (its CRC is not read)
  png.insert(png.end(), {0, 0, 0, uint8_t(littleLong.size()), 'e', 'X', 'I', 'f'});
  png.insert(png.end(), littleLong.begin(), littleLong.end());
  png.insert(png.end(), {0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0});
  EXPECT_EQ(qcore::qcPictureOrientation(png.data(), png.size()), 8);
}

}  // namespace
