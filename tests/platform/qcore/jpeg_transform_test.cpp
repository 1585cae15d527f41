// Lossless JPEG transforms on a corpus JPEG (227 x 149, 2x2 luma sampling:
// not a whole number of blocks, so the edge blocks stay): the coefficients of
// a horizontal flip are the original's mirrored with the odd horizontal
// frequencies negated; flips and the half turn undone give the original
// coefficients back; a turn by 90 swaps the block counts.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "platform/qcore/jpeg_transform.h"
#include "tests/support/corpus.h"

namespace {

using qcore::JpegTransform;

// Decodes JPEG strings down to their quantized DCT coefficients and compares those instead of
// pixels, so a lossless transform can be held to exact equality. The coefficient tests take the
// corpus picture as a string from corpusJpeg, pass it through transformed and hand the strings to
// read, which returns a plain copy of the blocks of each component. The last test holds the file
// variant byte for byte against the in-memory one and checks what is refused. The tests share
// nothing but the corpus picture, which they leave untouched.
struct Coefficients {
  struct Component {
    long width = 0, height = 0;  // in blocks
    int hSample = 0;
    std::vector<JCOEF> blocks;   // row by row, 64 each
    // Blocks lie row by row with no padding: in a component 29 blocks wide, block(1, 2) starts at
    // coefficient (29 + 2) * 64 = 1984. The pointer is into blocks, so it lasts as long as that
    // vector is unchanged.
    const JCOEF* block(long row, long col) const { return &blocks[size_t((row * width + col) * DCTSIZE2)]; }
  };
  long imageWidth = 0, maxHSample = 0;
  std::vector<Component> components;
};

// Stops at the entropy-decoded coefficients, with no inverse DCT that would round. jpeg_std_error
// installs libjpeg's default handler, which ends the process on a fatal error, so this must be
// given a readable JPEG.
Coefficients read(const std::string& jpeg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  // The memory source keeps a pointer into jpeg and does not copy it; the string has to outlive
  // the decompressor, which it does as both end within this call.
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  Coefficients out;
  out.imageWidth = d.image_width;
  out.maxHSample = d.max_h_samp_factor;
  for (int c = 0; c < d.num_components; ++c) {
    const jpeg_component_info& info = d.comp_info[c];
    Coefficients::Component comp;
    comp.width = info.width_in_blocks;
    comp.height = info.height_in_blocks;
    comp.hSample = info.h_samp_factor;
    for (JDIMENSION row = 0; row < info.height_in_blocks; ++row) {
      // The virtual array hands out one block row at a time, and the pointer is good only until
      // the next access, so the blocks are copied before moving on.
      JBLOCKARRAY line = (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[c], row, 1, FALSE);
      for (JDIMENSION col = 0; col < info.width_in_blocks; ++col)
        comp.blocks.insert(comp.blocks.end(), line[0][col], line[0][col] + DCTSIZE2);
    }
    out.components.push_back(std::move(comp));
  }
  jpeg_finish_decompress(&d);
  // Frees the coefficient arrays along with the decompressor; out holds its own copies by now.
  jpeg_destroy_decompress(&d);
  return out;
}

std::string corpusJpeg() {
  std::ifstream in(quorvel::test::corpusDir().string() + "/jpeg/libjpeg-turbo/testorig.jpg", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT because ASSERT cannot return from a function that has a result. A failed transform
// is recorded here and the caller still goes on with out.
std::string transformed(const std::string& jpeg, JpegTransform op) {
  std::string out;
  EXPECT_TRUE(qcore::qcTransformJpeg(jpeg, op, &out).isOk());
  return out;
}

TEST(JpegTransform, AHorizontalFlipMirrorsTheWholeBlocksAndNegatesTheirOddHorizontalFrequencies) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::string original = corpusJpeg();
  ASSERT_FALSE(original.empty());
  const Coefficients a = read(original);
  const Coefficients b = read(transformed(original, JpegTransform::FlipHorizontal));
  ASSERT_EQ(a.components.size(), 3u);
  ASSERT_EQ(b.components.size(), a.components.size());
  // Only whole MCUs can be mirrored without recoding pixels. With 2x2 sampling an MCU is 16 pixels
  // wide, so 227 / 16 gives 14.
  const long wholeMCUs = a.imageWidth / (a.maxHSample * DCTSIZE);
  for (size_t c = 0; c < a.components.size(); ++c) {
    SCOPED_TRACE(c);
    const auto& from = a.components[c];
    const auto& to = b.components[c];
    ASSERT_EQ(to.width, from.width);
    ASSERT_EQ(to.height, from.height);
    // The mirrored part in blocks of this component: 14 * 2 = 28 of 29 for luma, 14 * 1 = 14 of 15
    // for chroma.
    const long mirrored = wholeMCUs * from.hSample;
    ASSERT_LT(mirrored, from.width);  // an edge column stays where it is
    long differences = 0;
    for (long row = 0; row < from.height; ++row)
      for (long col = 0; col < from.width; ++col) {
        const JCOEF* source = col < mirrored ? from.block(row, mirrored - 1 - col) : from.block(row, col);
        const JCOEF* result = to.block(row, col);
        for (int k = 0; k < DCTSIZE2; ++k) {
          // k % 8 is the horizontal frequency. Odd cosines change sign when mirrored about the
          // block's middle, even ones do not: k = 9 is negated, k = 16 is kept.
          const bool odd = col < mirrored && (k % DCTSIZE) % 2 == 1;
          if (result[k] != (odd ? -source[k] : source[k])) ++differences;
        }
      }
    EXPECT_EQ(differences, 0);
  }
}

TEST(JpegTransform, FlipsAndTheHalfTurnUndoneGiveTheOriginalCoefficientsAndAQuarterTurnSwapsTheSize) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::string original = corpusJpeg();
  const Coefficients a = read(original);
  for (JpegTransform op : {JpegTransform::FlipHorizontal, JpegTransform::FlipVertical, JpegTransform::Rotate180}) {
    SCOPED_TRACE(static_cast<int>(op));
    const std::string once = transformed(original, op);
    // Rules out a transform that does nothing, which would pass the round trip below.
    EXPECT_NE(read(once).components[0].blocks, a.components[0].blocks);
    const Coefficients back = read(transformed(once, op));
    for (size_t c = 0; c < a.components.size(); ++c) EXPECT_EQ(back.components[c].blocks, a.components[c].blocks);
  }
  const Coefficients turned = read(transformed(original, JpegTransform::Rotate90));
  EXPECT_EQ(turned.components[0].width, a.components[0].height);
  EXPECT_EQ(turned.components[0].height, a.components[0].width);
}

TEST(JpegTransform, FilesAreReplacedWholeAndWhatIsNoJpegIsRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const auto dir = std::filesystem::temp_directory_path() / ("jpeg-transform-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "picture.jpg";
  const std::string original = corpusJpeg();
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // transform reads them.
  std::ofstream(file, std::ios::binary).write(original.data(), std::streamsize(original.size()));
  ASSERT_TRUE(qcore::qcTransformJpegFile(file.string(), JpegTransform::Rotate270).isOk());
  std::ifstream in(file, std::ios::binary);
  const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(now, transformed(original, JpegTransform::Rotate270));
  // One entry in the directory means that the replacement left no temporary file beside the
  // picture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  const auto text = dir / "notes.jpg";
  std::ofstream(text) << "no picture";
  EXPECT_FALSE(qcore::qcTransformJpegFile(text.string(), JpegTransform::FlipVertical).isOk());
  std::ifstream again(text);
  // A refused file must keep its old content, not be truncated or half written.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), "no picture");
  std::string out;
  // 3 lies between accepted values but is no transform, so a check of the range alone would not
  // do.
  EXPECT_FALSE(qcore::qcTransformJpeg(original, static_cast<JpegTransform>(3), &out).isOk());
  EXPECT_FALSE(qcore::qcIsJpegTransform(0));
  EXPECT_TRUE(qcore::qcIsJpegTransform(7));
  EXPECT_FALSE(qcore::qcIsJpegTransform(8));
  std::filesystem::remove_all(dir);
}

}  // namespace
