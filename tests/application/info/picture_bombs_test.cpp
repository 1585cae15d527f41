// The client's own picture readers on bombs of the same shape as the image
// filter's (tests/plugins/imagefilter/picture_budget_test.cpp): the
// information picture's DIB reader, the preview's BMP rotation and a
// plug-in's toolbar picture, each in a process of its own whose peak
// resident memory stays within the decoding budget, refused with a message;
// a picture within the budget still goes through.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "application/info/info_picture.h"
#include "application/java/toolbar.h"
#include "application/preview/pixmap.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/win32/picture_budget.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_bombs.h"
#include "tests/support/test_env.h"

namespace {

using quorvel::test::BombBytes;
using quorvel::test::inChild;

// A JPEG of 16 x 16 pixels whose frame header claims side x side: its
// header reads, its pixels would cost side² x 4 bytes.
BombBytes claimingJpeg(uint16_t side) {
  BombBytes jpeg = quorvel::test::jpegOfSamples(BombBytes(16 * 16 * 3, 128), 16, 16, 3, JCS_RGB);
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      jpeg[i + 5] = uint8_t(side >> 8), jpeg[i + 6] = uint8_t(side);
      jpeg[i + 7] = uint8_t(side >> 8), jpeg[i + 8] = uint8_t(side);
      break;
    }
  return jpeg;
}

std::string toolbarPicture(const BombBytes& jpeg) {
  CPack pack;
  pack.putInt32(fourCC("TCom"), 2);
  pack.put(fourCC("TDat"), kPackTypeBytes, jpeg.data(), jpeg.size());
  std::string why;
  CUI_Picture* picture = toolbarPictureFromPack(pack, CP_RGB_WHITE, &why);
  if (!picture) return "refused: " + why;
  const CP_Size side = picture->GetSize();
  picture->RemoveReference();
  return std::to_string(side.width) + "x" + std::to_string(side.height);
}

TEST(ClientPictureBombs, EachReaderRefusesABombWithinTheBudgetAndTakesAPictureThatFits) {
  const long budgetKB = long(pictureBudget() >> 10);
  const BombBytes bmp = quorvel::test::emptyRleBmp(16384);
  const std::string within = "the picture of 16384 x 16384 pixels needs more memory than the decoding budget";
  {
    SCOPED_TRACE("the information picture's DIB reader");
    const auto o = inChild([&] {
      std::string error;
      CInterfacePtr<IPixmap> p;
      p.attach(infoPixmapFromDIB(bmp.data() + 14, bmp.size() - 14, &error));
      return p ? std::string("read") : "refused: " + error;
    });
    ASSERT_TRUE(o.ran) << o.said;
    EXPECT_NE(o.said.find("refused: " + within), std::string::npos) << o.said;
    EXPECT_LE(o.peakKB, budgetKB);
  }
  const std::filesystem::path dir = quorvel::test::freshDir("client_picture_bombs");
  for (const uint32_t side : {16384u, 64u}) {
    SCOPED_TRACE("the preview's BMP rotation of " + std::to_string(side));
    const std::string path = (dir / ("empty" + std::to_string(side) + ".bmp")).string();
    const BombBytes file = quorvel::test::emptyRleBmp(side);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    const auto o = inChild([&] {
      CPixmap pixmap;
      if (!pixmap.readFile(path)) return std::string("unread");
      return std::string(pixmap.rotate(1) ? "turned" : "refused");
    });
    ASSERT_TRUE(o.ran) << o.said;
    EXPECT_EQ(o.said, side == 64 ? "turned" : "refused");
    EXPECT_LE(o.peakKB, budgetKB);
  }
  for (const uint16_t side : {uint16_t{16384}, uint16_t{16}}) {
    SCOPED_TRACE("a plug-in's toolbar picture of " + std::to_string(side));
    const BombBytes jpeg = claimingJpeg(side);
    const auto o = inChild([&] { return toolbarPicture(jpeg); });
    ASSERT_TRUE(o.ran) << o.said;
    if (side == 16) EXPECT_EQ(o.said, "16x16");
    else EXPECT_NE(o.said.find(within), std::string::npos) << o.said;
    EXPECT_LE(o.peakKB, budgetKB);
  }
}

}  // namespace
