// Movies written from composed frames read back with the codec, picture size,
// duration and tracks they were written with; a still frame lasting seconds
// is one sample.

#include "platform/media/media_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/media/media_discover.h"
#include "platform/media/media_engine.h"
#include "tests/support/test_env.h"

namespace {

using media::MovieFormat;

TEST(MovieWriter, EachCodecWritesAMovieThatReadsBack) {
  if (!media::mdaMovieServicesAvailable()) GTEST_SKIP() << "the movie elements are not installed";
  // The caps string is what the discoverer must report for the codec, and it also labels failures
  // inside the loop.
  struct Case {
    MovieFormat::Codec codec;
    const char* caps;
  } const cases[] = {{MovieFormat::kPng, "image/png"}, {MovieFormat::kJpeg, "image/jpeg"}, {MovieFormat::kH264, "video/x-h264"}};
  const auto dir = quorvel::test::freshDir("writer");
  for (const Case& c : cases) {
    MovieFormat f;
    f.width = 64;
    f.height = 48;
    f.codec = c.codec;
    f.sampleRate = 8000;
    f.channels = 1;
    // All three movies share one folder, so the codec's number goes into the name to keep them
    // apart.
    const std::string path = (dir / ("movie" + std::to_string(c.codec) + ".mov")).string();
    media::CMovieWriter w;
    ASSERT_TRUE(w.open(path, f)) << w.errorText();
    // Pixels are 32-bit values with red in bits 16 to 23 and blue in bits 0 to 7; the top byte
    // stays 0.
    std::vector<uint32_t> red(64 * 48, 0x00FF0000), blue(64 * 48, 0x000000FF);
    // Times are in 100 ns units, so 20'000'000 is 2 s. The second frame starts exactly where the
    // first ends.
    ASSERT_TRUE(w.addFrame(red.data(), 0, 20'000'000));           // 2 s still
    ASSERT_TRUE(w.addFrame(blue.data(), 20'000'000, 10'000'000));  // 1 s still
    // At 8000 samples a second on one channel, 24000 samples last 3 s, as long as both pictures
    // together.
    std::vector<int16_t> tone(8000 * 3);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    ASSERT_TRUE(w.addSound(tone.data(), tone.size()));
    // The movie is read back only after finish() has succeeded.
    ASSERT_TRUE(w.finish()) << w.errorText();
    media::MediaInfo info;
    ASSERT_TRUE(media::mdaDiscover(path, &info)) << c.caps;
    EXPECT_EQ(info.videoCaps, c.caps);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.videoStreams, 1);
    EXPECT_EQ(info.audioStreams, 1);
    // 2 s and 1 s make 3.0e7 units; the tolerance is 0.1 s.
    EXPECT_NEAR(static_cast<double>(info.duration), 3.0e7, 1.0e6) << c.caps;
  }
}

TEST(MovieWriter, WritingIntoAFolderThatDoesNotExistFails) {
  if (!media::mdaMovieServicesAvailable()) GTEST_SKIP() << "the movie elements are not installed";
  media::CMovieWriter w;
  MovieFormat f;
  f.width = 16;
  f.height = 16;
  const auto path = quorvel::test::freshDir("writer-bad") / "missing" / "x.mov";
  // The missing folder may be noticed by open() or only by finish(). Either is accepted, so the
  // result of addFrame() is not looked at.
  if (w.open(path.string(), f)) {
    std::vector<uint32_t> px(16 * 16, 0);
    w.addFrame(px.data(), 0, 10'000'000);
    EXPECT_FALSE(w.finish());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
