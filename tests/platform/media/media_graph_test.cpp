// The media graph plays generated files: the first picture has the clip's
// colour, positions and durations are in 100 ns units, seeking lands where
// asked, stop returns to the start, the end of the media is reported, and
// sound reaches the configured sink.

#include "platform/media/media_graph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/media/media_discover.h"
#include "platform/media/media_engine.h"
#include "tests/platform/media/media_clips.h"
#include "tests/support/test_env.h"

namespace {

using quorvel::test::waitFor;

using media::CMediaGraph;
using media::MediaFrame;
using quorvel::test::freshDir;

bool near(uint32_t pixel, unsigned rgb, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    const int a = (pixel >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

TEST(MediaUnits, VolumeMapsHundredthsOfADecibelOntoTheLinearScale) {
  struct Case {
    long volume;
    double linear;
  } const cases[] = {{0, 1.0}, {-2000, 0.1}, {-4000, 0.01}, {-600, 0.501}, {-9999, 1.0e-5}, {-10000, 0.0}, {-20000, 0.0}};
  for (const Case& c : cases) EXPECT_NEAR(media::mdaVolumeToLinear(c.volume), c.linear, 0.001) << c.volume;
  EXPECT_EQ(media::mdaLinearToVolume(1.0), 0);
  EXPECT_EQ(media::mdaLinearToVolume(0.1), -2000);
  EXPECT_EQ(media::mdaLinearToVolume(0.0), -10000);
  EXPECT_EQ(media::mdaNanosToUnits(1'000'000'000), 10'000'000);
}

class MediaGraphTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MediaGraphTest, AClipOfOneColourPlaysSeeksAndStops) {
  std::string why;
  const auto dir = freshDir(std::string("graph-") + GetParam());
  const std::string clip = quorvel::test::makeColourClip(dir, GetParam(), 0xFF0000, 160, 120, 2.0, &why);
  if (clip.empty()) GTEST_SKIP() << why;
  media::mdaSetAudioSink("fakesink");
  CMediaGraph g;
  ASSERT_TRUE(g.renderFile(clip)) << g.errorText();
  long w = 0, h = 0;
  ASSERT_TRUE(g.getVideoSize(&w, &h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  long long duration = 0;
  ASSERT_TRUE(g.getDuration(&duration));
  EXPECT_NEAR(static_cast<double>(duration), 2.0e7, 1.5e6);
  MediaFrame f;
  ASSERT_TRUE(waitFor([&] { return g.copyFrame(&f); }));
  ASSERT_EQ(f.width, 160);
  EXPECT_TRUE(near(f.pixels[60 * 160 + 80], 0xFF0000)) << std::hex << f.pixels[60 * 160 + 80];
  EXPECT_EQ(g.getState(), 0);

  const unsigned long long before = g.frameSerial();
  ASSERT_TRUE(g.run());
  EXPECT_EQ(g.getState(), 2);
  long long pos = 0;
  ASSERT_TRUE(waitFor([&] { return g.frameSerial() > before + 2 && g.getCurrentPosition(&pos) && pos > 0; }));
  ASSERT_TRUE(g.pause());
  EXPECT_EQ(g.getState(), 1);

  ASSERT_TRUE(g.setPositions(duration / 2));
  ASSERT_TRUE(g.getCurrentPosition(&pos));
  EXPECT_NEAR(static_cast<double>(pos), duration / 2.0, 1.1e6);

  ASSERT_TRUE(g.stop());
  EXPECT_EQ(g.getState(), 0);
  ASSERT_TRUE(g.getCurrentPosition(&pos));
  EXPECT_LT(pos, 1'000'000);

  // To the end: the graph reports it.
  ASSERT_TRUE(g.setPositions(duration - 2'000'000));
  ASSERT_TRUE(g.run());
  EXPECT_TRUE(waitFor([&] { return g.pollEvents(); }));
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaGraphTest, ::testing::Values("ogv", "webm"));

TEST(MediaGraph, TheSoundOfAWavReachesTheConfiguredSink) {
  std::string why;
  const auto dir = freshDir("graph-wav");
  const std::string wav = quorvel::test::makeToneWav(dir, 0.5, 8000, &why);
  if (wav.empty()) GTEST_SKIP() << why;
  // One file a buffer: a file sink would truncate its file when the graph
  // flushes on its way back to the start.
  media::mdaSetAudioSink("audioconvert ! audio/x-raw,format=S16LE,channels=1 ! multifilesink next-file=buffer location=" +
                         (dir / "heard-%05d.raw").string());
  {
    CMediaGraph g;
    ASSERT_TRUE(g.renderFile(wav)) << g.errorText();
    long w = 0, h = 0;
    EXPECT_FALSE(g.getVideoSize(&w, &h));
    long long duration = 0;
    ASSERT_TRUE(g.getDuration(&duration));
    EXPECT_NEAR(static_cast<double>(duration), 5.0e6, 2.0e5);
    ASSERT_TRUE(g.run());
    ASSERT_TRUE(waitFor([&] { return g.pollEvents(); }));
    // Back to the start after the end, as the view does: what was heard stays.
    ASSERT_TRUE(g.stop());
  }
  media::mdaSetAudioSink("");
  const std::vector<int16_t> samples = quorvel::test::readHeardSamples(dir, "heard-");
  EXPECT_GT(samples.size(), 0.4 * 8000);  // resampled to the sink's rate: at least the samples of 0.4 s
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 1000);  // the tone, not silence
}

TEST(MediaGraph, AFileThatIsNoMediaFailsWithAReason) {
  const auto dir = freshDir("graph-bad");
  const auto path = dir / "not-media.ogg";
  std::ofstream(path) << "this is text, not a movie";
  if (!media::mdaStartEngine()) GTEST_SKIP() << "the media engine is not installed";
  CMediaGraph g;
  EXPECT_FALSE(g.renderFile(path.string()));
  EXPECT_FALSE(g.errorText().empty());
  EXPECT_FALSE(g.isOpen());
  EXPECT_FALSE(g.run());
  media::MediaInfo info;
  EXPECT_FALSE(media::mdaDiscover(path.string(), &info) && info.playable);
}

}  // namespace
