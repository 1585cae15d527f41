// The corpus images opened the way the viewer opens them and drawn to PNG by
// DvQuorvelRender: each picture shows the file's own pixels, upright, on the
// rectangle its raster object covers. The pixels the files hold come from
// libpng (PNG files and the reference renderings that come with the BMP and
// PCX files) and from the reference decodings that come with the TIFF and
// JPEG files (binary PBM, PGM and PPM).

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = quorvel::test::corpusDir();
const fs::path kWork = QUORVEL_WORK_DIR;
constexpr int kWidth = 400;  // of the drawn pictures

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The samples as the file holds them: expanded to 8-bit RGB, 16-bit samples
// cut to their high byte, without the gamma correction libpng's simplified
// reading would apply (the viewer shows the samples as they are).
bool readPng(const fs::path& file, Picture* out) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) == static_cast<size_t>(out->width) * 3) {
      out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
      std::vector<png_bytep> rows(static_cast<size_t>(out->height));
      for (int y = 0; y < out->height; ++y) rows[y] = &out->rgb[static_cast<size_t>(y) * out->width * 3];
      png_read_image(png, rows.data());
      ok = true;
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::fclose(f);
  return ok;
}

// Binary PBM (1 black), PGM and PPM, 8 or 16 bits a sample.
bool readNetpbm(const fs::path& file, Picture* out) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&in] {
    int v = -1;
    while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> v;
    return v;
  };
  const int w = number(), h = number();
  const int maxval = magic == "P4" ? 1 : number();
  in.get();
  if (!in || w < 1 || h < 1 || maxval < 1 || maxval > 65535) return false;
  out->width = w, out->height = h;
  out->rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t bytes = maxval > 255 ? 2 : 1;
  size_t at = 0;
  auto sample = [&]() -> int {
    if (at + bytes > data.size()) return -1;
    const int v = bytes == 2 ? data[at] << 8 | data[at + 1] : data[at];
    at += bytes;
    return v * 255 / maxval;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &out->rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (magic == "P4") {
        const size_t byte = static_cast<size_t>(y) * ((w + 7) / 8) + x / 8;
        if (byte >= data.size()) return false;
        p[0] = p[1] = p[2] = (data[byte] >> (7 - x % 8)) & 1 ? 0 : 255;
      } else if (magic == "P5") {
        const int v = sample();
        if (v < 0) return false;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
      } else if (magic == "P6") {
        for (int c = 0; c < 3; ++c) {
          const int v = sample();
          if (v < 0) return false;
          p[c] = static_cast<uint8_t>(v);
        }
      } else {
        return false;
      }
    }
  return true;
}

struct Image {
  const char* file;       // in the corpus
  const char* reference;  // in the corpus; null: the file itself (a PNG)
};

const Image kImages[] = {
    {"png/pngsuite/basn0g01.png", nullptr},
    {"png/pngsuite/basn0g02.png", nullptr},
    {"png/pngsuite/basn0g04.png", nullptr},
    {"png/pngsuite/basn0g08.png", nullptr},
    {"png/pngsuite/basn0g16.png", nullptr},
    {"png/pngsuite/basn2c08.png", nullptr},
    {"png/pngsuite/basn2c16.png", nullptr},
    {"png/pngsuite/basn3p01.png", nullptr},
    {"png/pngsuite/basn3p02.png", nullptr},
    {"png/pngsuite/basn3p04.png", nullptr},
    {"png/pngsuite/basn3p08.png", nullptr},
    {"png/pngsuite/basi0g08.png", nullptr},
    {"png/pngsuite/basi3p08.png", nullptr},
    {"png/pngsuite/s35n3p04.png", nullptr},
    {"png/libjpeg-turbo/testorig.png", nullptr},
    {"jpeg/libjpeg-turbo/testorig.jpg", "jpeg/libjpeg-turbo/testorig.ppm"},
    {"tiff/libtiff/minisblack-1c-8b.tiff", "tiff/libtiff/minisblack-1c-8b.pgm"},
    {"tiff/libtiff/miniswhite-1c-1b.tiff", "tiff/libtiff/miniswhite-1c-1b.pbm"},
    {"tiff/libtiff/rgb-3c-8b.tiff", "tiff/libtiff/rgb-3c-8b.ppm"},
    {"tiff/libtiff/rgb-3c-16b.tiff", "tiff/libtiff/rgb-3c-16b.ppm"},
    {"bmp/pillow-bmpsuite/bmp__g__pal1.bmp", "bmp/pillow-bmpsuite/bmp__html__pal1.png"},
    {"bmp/pillow-bmpsuite/bmp__g__pal4rle.bmp", "bmp/pillow-bmpsuite/bmp__html__pal4.png"},
    {"bmp/pillow-bmpsuite/bmp__g__pal8topdown.bmp", "bmp/pillow-bmpsuite/bmp__html__pal8.png"},
    {"bmp/pillow-bmpsuite/bmp__g__rgb24.bmp", "bmp/pillow-bmpsuite/bmp__html__rgb24.png"},
    {"pcx/kryptan-pcx-refs/marbles.pcx", "pcx/kryptan-pcx-refs/marbles.png"},
};

std::string nameOf(const Image& i) { return fs::path(i.file).filename().string(); }

class ImagesRender : public ::testing::Test {
 protected:
  static inline std::map<std::string, int> results;  // by file name
  static inline bool corpus = false;

  static void SetUpTestSuite() {
    corpus = fs::exists(kCorpus / kImages[0].file);
    if (!corpus) return;
    fs::remove_all(kWork);
    fs::create_directories(kWork);
    std::string command = std::string("'") + QUORVEL_RENDER + "' -w " + std::to_string(kWidth) + " -o '" +
                          kWork.string() + "'";
    for (const Image& i : kImages) command += " '" + (kCorpus / i.file).string() + "'";
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
      char line[4096];
      while (std::fgets(line, sizeof line, p)) {
        std::istringstream fields(line);
        std::string name, result;
        if (std::getline(fields, name, '\t') && std::getline(fields, result, '\t'))
          results[name] = std::atoi(result.c_str());
      }
      pclose(p);
    }
  }
};

// The drawing is the image's frame with a margin of 2 % of its longer side
// around it, fitted to the picture's width: the image covers the rectangle
// that follows from its aspect. Each picture pixel inside it shows the file
// pixel under its centre, or one within a picture pixel of it where the
// rectangle's rounding moves the boundaries (at most 12 levels off in any channel);
// at most 0.5 % of the pixels may differ. The margin around it is white.
TEST_F(ImagesRender, EachPictureShowsTheFilesPixelsUpright) {
  if (!corpus) GTEST_SKIP() << "third-party test files missing in " << quorvel::test::corpusDir().string();
  for (const Image& image : kImages) {
    const std::string name = nameOf(image);
    SCOPED_TRACE(name);
    ASSERT_EQ(results.count(name), 1u);
    ASSERT_EQ(results[name], 0);
    Picture want, got;
    const fs::path reference = kCorpus / (image.reference ? image.reference : image.file);
    ASSERT_TRUE(reference.extension() == ".png" ? readPng(reference, &want) : readNetpbm(reference, &want));
    ASSERT_TRUE(readPng(kWork / (name + ".png"), &got));
    ASSERT_EQ(got.width, kWidth);
    const double aspect = double(want.height) / want.width, margin = 0.02 * std::max(1.0, aspect);
    const double scale = kWidth / (1 + 2 * margin);
    EXPECT_NEAR(got.height, (aspect + 2 * margin) * scale, 1.0);
    const double left = margin * scale, right = (1 + margin) * scale, top = margin * scale,
                 bottom = (margin + aspect) * scale;
    int compared = 0, differ = 0;
    for (int y = static_cast<int>(std::ceil(top)) + 1; y < static_cast<int>(bottom) - 1 && y < got.height; ++y)
      for (int x = static_cast<int>(std::ceil(left)) + 1; x < static_cast<int>(right) - 1; ++x) {
        // The file pixels under the centre and within a picture pixel of it.
        auto source = [](double at, double from, double to, int n) {
          return std::clamp(static_cast<int>(std::floor((at - from) / (to - from) * n)), 0, n - 1);
        };
        const int u0 = source(x - 0.5, left, right, want.width), u1 = source(x + 1.5, left, right, want.width);
        const int v0 = source(y - 0.5, top, bottom, want.height), v1 = source(y + 1.5, top, bottom, want.height);
        int best = 256;
        for (int v = v0; v <= v1; ++v)
          for (int u = u0; u <= u1; ++u) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.at(x, y)[c] - want.at(u, v)[c]));
            best = std::min(best, worst);
          }
        ++compared;
        differ += best > 12;
      }
    EXPECT_GT(compared, 1000);
    EXPECT_LE(differ, compared / 200) << "of " << compared;
    for (int x : {0, static_cast<int>(left) - 2, static_cast<int>(std::ceil(right)) + 1, kWidth - 1}) {
      const uint8_t* p = got.at(x, got.height / 2);
      EXPECT_EQ(p[0] & p[1] & p[2], 255) << x;
    }
  }
}

}  // namespace
