// The slide-show movie: its timeline in tables, fitting and rotation, and
// movies built from generated slides read back with ffprobe and ffmpeg: the
// codec, the frame count the timeline gives, the duration, the pictures at
// set times (red, the cross-fade's middle, green), the caption band, the
// sounds that lengthen slides and the sound file that repeats; a cancelled
// show, a failed export and temporary names.

#include "application/slideshow/slideshow_movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "application/slideshow/slideshow_timeline.h"
#include "platform/media/media_engine.h"
#include "platform/qcore/audio_field.h"
#include "tests/platform/media/media_clips.h"
#include "tests/support/test_env.h"

namespace {

const auto output = quorvel::test::commandOutput;

namespace fs = std::filesystem;

TEST(SlideShowTimeline, SlidesFramesTransitionsAndCaptions) {
  // Three slides of 2 s with transitions: D = 1200.
  const auto t = slsComputeTimeline(2, 3, {0, 0, 0});
  ASSERT_EQ(t.size(), 3u);
  struct Row {
    long start, frame, transition, captionStart, captionEnd, soundStart;
    int track;
  } const rows[] = {
      {0, 1800, 0, 300, 1800, 0, 0},          // first: no transition in
      {1200, 2400, 600, 1500, 3300, 1800, 1},  // middle: D + 1200, caption t + 300 .. t + D + 900
      {3000, 1800, 600, 3300, 4800, 3600, 0},  // last
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].start, rows[i].start);
    EXPECT_EQ(t[i].frameDuration, rows[i].frame);
    EXPECT_EQ(t[i].transition, rows[i].transition);
    EXPECT_EQ(t[i].captionStart, rows[i].captionStart);
    EXPECT_EQ(t[i].captionStart + t[i].captionDuration, rows[i].captionEnd);
    EXPECT_EQ(t[i].soundStart, rows[i].soundStart);
    EXPECT_EQ(t[i].track, rows[i].track);
    EXPECT_EQ(t[i].passThroughStart, t[i].start + t[i].transition);
  }
  EXPECT_EQ(slsMovieEnd(t), 4800);

  // One slide: no transition, the movie lasts the slide (or its longer sound).
  struct One {
    long sound, end;
  } const ones[] = {{0, 1200}, {1199, 1200}, {1200, 1200}, {1201, 1201}, {1800, 1800}};
  for (const One& o : ones) {
    const auto one = slsComputeTimeline(2, 3, {o.sound});
    EXPECT_EQ(one[0].transition, 0);
    EXPECT_EQ(slsMovieEnd(one), o.end) << o.sound;
  }
  // Without transitions the frames follow each other.
  const auto plain = slsComputeTimeline(2, 1, {0, 1800, 0});
  EXPECT_EQ(plain[1].start, 1200);
  EXPECT_EQ(plain[1].duration, 1800) << "a longer sound lengthens its slide";
  EXPECT_EQ(plain[2].start, 3000);
  EXPECT_EQ(slsMovieEnd(plain), 4200);
}

TEST(SlideShowImages, FittingAndRotation) {
  struct Case {
    long w, h, scaling;
    SlideRect r;
  } const cases[] = {
      {100, 100, 1, {270, 190, 100, 100}},  // small images keep their size with scaling 1
      {100, 100, 2, {80, 0, 480, 480}},     // and fit with scaling 2
      {1280, 480, 1, {0, 120, 640, 240}},   // larger ones shrink
      {640, 480, 1, {0, 0, 640, 480}},      // the exact size
      {641, 480, 1, {0, 0, 640, 479}},      // one pixel too wide
      {100, 100, 3, {270, 190, 100, 100}},  // other values: unscaled
  };
  for (const Case& c : cases) {
    const SlideRect r = fitSlideImage(c.w, c.h, 640, 480, c.scaling);
    EXPECT_EQ(r.left, c.r.left) << c.w << "x" << c.h << " " << c.scaling;
    EXPECT_EQ(r.top, c.r.top) << c.w << "x" << c.h << " " << c.scaling;
    EXPECT_EQ(r.width, c.r.width) << c.w << "x" << c.h << " " << c.scaling;
    EXPECT_EQ(r.height, c.r.height) << c.w << "x" << c.h << " " << c.scaling;
  }
  EXPECT_EQ(slsRotationFromField(5), 1);
  EXPECT_EQ(slsRotationFromField(4), 0);
  SlideImage wide{3, 2, {1, 2, 3, 4, 5, 6}};
  const SlideImage turned = slsRotateImage(wide, slsRotationFromField(5));
  EXPECT_EQ(turned.width, 2);
  EXPECT_EQ(turned.height, 3);
  EXPECT_EQ(turned.pixels, (std::vector<uint32_t>{4, 1, 5, 2, 6, 3})) << "a quarter turn clockwise";
  EXPECT_EQ(slsRotateImage(wide, 2).pixels, (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
}

TEST(SlideShowFiles, TemporaryNamesCountInHexAndExportsReplaceSafely) {
  std::string first;
  ASSERT_TRUE(slsMakeTempFile("Show/one", "mov", &first));
  EXPECT_EQ(fs::path(first).filename().string().find('/'), std::string::npos);
  std::vector<std::string> names = {first};
  for (int i = 0; i < 9; ++i) {
    std::string next;
    ASSERT_TRUE(slsMakeTempFile("Show/one", "mov", &next));
    names.push_back(next);
  }
  const std::string ninth = fs::path(names[8]).filename().string(), tenth = fs::path(names[9]).filename().string();
  EXPECT_EQ(ninth.substr(ninth.size() - 5), "9.mov");
  EXPECT_EQ(tenth.substr(tenth.size() - 5), "a.mov") << "after 9 comes a";
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::group_all, fs::perms::none);
  for (const auto& n : names) fs::remove(n);

  const auto dir = quorvel::test::freshDir("export");
  const auto movie = dir / "built.mov", target = dir / "kept.mov";
  std::ofstream(movie) << "new movie";
  std::ofstream(target) << "old movie";
  EXPECT_FALSE(slsExportMovie((dir / "missing.mov").string(), target.string()));
  std::ifstream old(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old movie") << "a failed export leaves the target";
  EXPECT_FALSE(slsExportMovie(movie.string(), (dir / "no-folder" / "x.mov").string()));
  ASSERT_TRUE(slsExportMovie(movie.string(), target.string()));
  std::ifstream now(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), "new movie");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u) << "no temporary file is left beside the target";
}

// Slides of one colour each, with their names as captions.
class ColourSlides : public SlideSource {
 public:
  struct Slide {
    const char* name;
    uint32_t rgb;
    std::vector<uint8_t> sound;
  };
  explicit ColourSlides(std::vector<Slide> slides) : slides_(std::move(slides)) {}
  long count() override { return static_cast<long>(slides_.size()); }
  bool load(long i, SlideInput* out) override {
    out->name = slides_[i].name;
    out->image.width = 64;
    out->image.height = 48;
    out->image.pixels.assign(64 * 48, slides_[i].rgb);
    out->hasCaption = true;
    out->caption = slides_[i].name;
    out->sound = slides_[i].sound;
    ++loaded;
    return true;
  }
  long loaded = 0;

 private:
  std::vector<Slide> slides_;
};

class SlideShowMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!media::mdaMovieServicesAvailable()) GTEST_SKIP() << "the movie elements of the media engine are not installed";
    if (output("command -v ffprobe ffmpeg").empty()) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    ASSERT_EQ(prefs.load(), 1);
    // The stored settings may be another test's: these are the ones of this show.
    prefs.setSizeMode(2);
    prefs.setScaling(2);
    prefs.setCompression(2);
    prefs.setSoundFromField(1);
    prefs.setShowCaption(1);
    prefs.setBackgroundColor({0xC0C0, 0xC0C0, 0xC0C0});
    prefs.setCaptionStyle(SlideShowTextStyle{});
    prefs.setCaptionFlags(0x200E);
    prefs.setCaptionLines(1);
    prefs.setCaptionJustification(1);
    prefs.setSlideDuration(2);
    prefs.setMovieWidth(160);
    prefs.setMovieHeight(120);
    prefs.setEffect(3);  // the custom transition: a cross-fade
    const std::string pack = writeEffectPack(kEffectCrossFade);
    Handle h = ummNewHdlFromPtr(pack.data(), pack.size());
    prefs.setEffectSettings(h);
    ommDisposeHdl(h);
    prefs.setUseSoundFile(0);
    prefs.setSoundFilePathText("");
  }
  static std::string probe(const std::string& path, const std::string& stream, const std::string& entries) {
    std::string s = output("ffprobe -v error -select_streams " + stream + " -count_frames -show_entries stream=" + entries +
                           " -of default=noprint_wrappers=1:nokey=1 '" + path + "'");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // The RGB pixels of the frame shown at `seconds`.
  static std::vector<uint8_t> frameAt(const std::string& path, double seconds, int w, int h) {
    char ss[32];
    std::snprintf(ss, sizeof ss, "%.3f", seconds);
    const std::string raw = output("ffmpeg -v error -ss " + std::string(ss) + " -i '" + path +
                                   "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (raw.size() != static_cast<size_t>(w) * h * 3) return {};
    return std::vector<uint8_t>(raw.begin(), raw.end());
  }
  static unsigned pixel(const std::vector<uint8_t>& f, int w, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return (f[i] << 16) | (f[i + 1] << 8) | f[i + 2];
  }
  static bool near(unsigned a, unsigned b, int tolerance = 30) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }
  static std::vector<uint8_t> toneWav(double seconds, int rate) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(9000 * std::sin(i * 0.2));
    return CAudioField::makeWav(reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2, rate, 16, 1);
  }
  CSlideShowPrefs prefs;
};

TEST_F(SlideShowMovieTest, ThreeSlidesWithACrossFadeAndCaptions) {
  ColourSlides slides({{"Red", 0xFF0000, {}}, {"Green", 0x00FF00, {}}, {"Blue", 0x0000FF, {}}});
  SlideShowResult r;
  ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Colours", nullptr, &r), 1);
  EXPECT_EQ(r.slidesAdded, 3);
  EXPECT_EQ(r.durationUnits, 4800);
  // The frames the timeline gives: slide 1 split where its caption starts (2),
  // 30 for each transition, one still each for slides 2 and 3.
  EXPECT_EQ(r.frameCount, 64);
  EXPECT_EQ(probe(r.moviePath, "v:0", "codec_name"), "mjpeg");
  EXPECT_EQ(probe(r.moviePath, "v:0", "nb_read_frames"), "64");
  EXPECT_NEAR(std::stod(probe(r.moviePath, "v:0", "duration")), 8.0, 0.05);
  EXPECT_EQ(probe(r.moviePath, "a", "codec_name"), "") << "no sound, no sound track";
  const int w = r.width, h = r.height;
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120) << "the caption band is within the asked size";
  const int bandTop = h - static_cast<int>(slsCaptionBandHeight(SlideShowTextStyle{}, 1));
  ASSERT_LT(bandTop, 110);
  const std::vector<uint8_t> red = frameAt(r.moviePath, 1.0, w, h), middle = frameAt(r.moviePath, 2.51, w, h),
                             green = frameAt(r.moviePath, 4.0, w, h);
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(middle.empty());
  ASSERT_FALSE(green.empty());
  EXPECT_TRUE(near(pixel(red, w, 80, 60), 0xFF0000)) << std::hex << pixel(red, w, 80, 60);
  EXPECT_TRUE(near(pixel(middle, w, 80, 60), 0x808000, 40)) << std::hex << pixel(middle, w, 80, 60);
  EXPECT_TRUE(near(pixel(green, w, 80, 60), 0x00FF00)) << std::hex << pixel(green, w, 80, 60);
  // The caption band: background, and text pixels (yellow) in it.
  long text = 0, backgroundPixels = 0;
  for (int y = bandTop; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned p = pixel(red, w, x, y);
      if (near(p, 0xC0C0C0, 24)) ++backgroundPixels;
      else if (((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x90) ++text;
    }
  EXPECT_GT(backgroundPixels, 100);
  EXPECT_GT(text, 5) << "text in the caption band";
  fs::remove(r.moviePath);
}

TEST_F(SlideShowMovieTest, EachCompressionGivesAMovieThatReads) {
  prefs.setEffect(1);
  prefs.setShowCaption(0);
  struct Case {
    long compression;
    const char* codec;
  } const cases[] = {{1, "png"}, {2, "mjpeg"}, {3, "h264"}};
  for (const Case& c : cases) {
    prefs.setCompression(c.compression);
    ColourSlides slides({{"A", 0x102030, {}}, {"B", 0x405060, {}}});
    SlideShowResult r;
    ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Codecs", nullptr, &r), 1) << c.codec;
    EXPECT_EQ(probe(r.moviePath, "v:0", "codec_name"), c.codec);
    EXPECT_EQ(probe(r.moviePath, "v:0", "height"), "120") << "no caption band";
    EXPECT_NEAR(std::stod(probe(r.moviePath, "v:0", "duration")), 4.0, 0.05) << c.codec;
    fs::remove(r.moviePath);
  }
}

// The movie is exactly the asked size, the caption band inside it: odd sizes
// too, but for H.264, which takes even ones; the picture area above the band
// must keep 16 rows, and a size that leaves 15 is refused with no file left.
TEST_F(SlideShowMovieTest, TheMovieIsTheAskedSizeWithItsCaptionBandInside) {
  prefs.setEffect(1);
  const long band = slsCaptionBandHeight(SlideShowTextStyle{}, 1);
  ASSERT_GT(band, 0);
  struct Case {
    long compression, width, height;
    bool builds;
    const char* size;  // as ffprobe reads it
  } const cases[] = {
      {2, 640, 480, true, "640x480"},
      {2, 161, 121, true, "161x121"},
      {1, 161, 121, true, "161x121"},
      {3, 161, 121, true, "160x120"},
      {2, 16, band + 16, true, nullptr},
      {2, 16, band + 15, false, nullptr},
      {2, 15, 120, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.compression) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
    prefs.setCompression(c.compression);
    prefs.setMovieWidth(c.width);
    prefs.setMovieHeight(c.height);
    ColourSlides slides({{"Red", 0xFF0000, {}}});
    SlideShowResult r;
    ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Sized", nullptr, &r), c.builds ? 1 : 0);
    if (!c.builds) {
      EXPECT_TRUE(r.moviePath.empty());
      continue;
    }
    const std::string expected = c.size ? c.size : std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(probe(r.moviePath, "v:0", "width") + "x" + probe(r.moviePath, "v:0", "height"), expected);
    EXPECT_EQ(std::to_string(r.width) + "x" + std::to_string(r.height), expected);
    // The picture above the band, the band's background below it (one
    // frame, the whole show).
    const std::vector<uint8_t> f = frameAt(r.moviePath, 0.0, r.width, r.height);
    ASSERT_FALSE(f.empty());
    const int pictureRows = r.height - static_cast<int>(band);
    EXPECT_TRUE(near(pixel(f, r.width, r.width / 2, pictureRows / 2), 0xFF0000, 40));
    EXPECT_TRUE(near(pixel(f, r.width, 1, r.height - 1), 0xC0C0C0, 24)) << std::hex << pixel(f, r.width, 1, r.height - 1);
    fs::remove(r.moviePath);
  }
}

TEST_F(SlideShowMovieTest, SoundsLengthenSlidesAndTheSoundFileCoversTheShow) {
  prefs.setEffect(1);
  prefs.setShowCaption(0);
  // A record with a 3 s sound lengthens its slide to 3 s.
  ColourSlides slides({{"Long", 0xFF0000, toneWav(3.0, 8000)}, {"Plain", 0x00FF00, {}}});
  SlideShowResult r;
  ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Sounds", nullptr, &r), 1);
  EXPECT_EQ(r.durationUnits, 1800 + 1200);
  EXPECT_NEAR(std::stod(probe(r.moviePath, "v:0", "duration")), 5.0, 0.05);
  EXPECT_EQ(probe(r.moviePath, "a:0", "codec_name"), "pcm_s16le");
  EXPECT_NEAR(std::stod(probe(r.moviePath, "a:0", "duration")), 5.0, 0.05);
  fs::remove(r.moviePath);

  // A 1 s sound file repeats under a 4 s show and is cut at its end.
  const auto dir = quorvel::test::freshDir("sound-file");
  const auto file = dir / "loop.wav";
  const std::vector<uint8_t> one = toneWav(1.0, 22050);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(one.data()), static_cast<long>(one.size()));
  prefs.setSoundFromField(0);
  prefs.setUseSoundFile(1);
  prefs.setSoundFilePathText(file.string());
  ColourSlides two({{"A", 0xFF0000, {}}, {"B", 0x00FF00, {}}});
  ASSERT_EQ(buildSlideShowMovie(&prefs, two, "Sound file", nullptr, &r), 1);
  EXPECT_NEAR(std::stod(probe(r.moviePath, "a:0", "duration")), std::stod(probe(r.moviePath, "v:0", "duration")), 0.05);
  EXPECT_NEAR(std::stod(probe(r.moviePath, "a:0", "duration")), 4.0, 0.05);
  fs::remove(r.moviePath);

  // A chosen sound file that cannot be read fails the show and leaves no file.
  prefs.setSoundFilePathText((dir / "missing.wav").string());
  ASSERT_EQ(buildSlideShowMovie(&prefs, two, "Sound file", nullptr, &r), 0);
  EXPECT_TRUE(r.moviePath.empty());
}

TEST_F(SlideShowMovieTest, ACancelAfterTheFirstSlideStillGivesItsMovie) {
  ColourSlides slides({{"Red", 0xFF0000, {}}, {"Green", 0x00FF00, {}}, {"Blue", 0x0000FF, {}}});
  long asked = 0;
  SlideShowResult r;
  ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Cancelled", [&] { return ++asked >= 1; }, &r), 1);
  EXPECT_EQ(asked, 1) << "asked once, after the first slide";
  EXPECT_EQ(r.slidesAdded, 1);
  // Its last frame, from the caption's start at 0.5 s to the end.
  const std::vector<uint8_t> f = frameAt(r.moviePath, 0.5, r.width, r.height);
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(near(pixel(f, r.width, 80, 60), 0xFF0000));
  EXPECT_NEAR(std::stod(probe(r.moviePath, "v:0", "duration")), 2.0, 0.05);
  fs::remove(r.moviePath);
}

// Scrolling captions move at 30 frames a second: scrolled in from below,
// the text rises to its place through the caption's time; scrolled out it
// leaves upwards; reversed, the other way round; horizontally it comes in
// from the right. Measured by the text pixels' mean row (or column).
TEST_F(SlideShowMovieTest, ScrollingCaptionsMoveThroughTheBandAtThirtyFramesASecond) {
  ColourSlides slides({{"WWWW", 0xFF0000, {}}});
  prefs.setEffect(1);
  prefs.setCaptionLines(2);  // room to move
  const std::vector<SlideTiming> t = slsComputeTimeline(2, 1, {0});
  const double from = t[0].captionStart / 600.0, length = t[0].captionDuration / 600.0;
  struct Case {
    const char* what;
    uint32_t flags;
    bool horizontal;
    int direction;  // +1: the mean moves down (or right) as time runs, -1 up (or left)
    double early, late;  // parts of the caption's time when the text stands partly in the band
  };
  const Case cases[] = {
      {"in", kCaptionScrollIn, false, -1, 0.6, 0.95},
      {"out", kCaptionScrollOut, false, -1, 0.03, 0.2},
      {"in reversed", kCaptionScrollIn | kCaptionReverse, false, +1, 0.75, 0.97},
      {"in from the right", kCaptionScrollIn | kCaptionHorizontal, true, -1, 0.6, 0.95},
  };
  for (const Case& c : cases) {
    prefs.setCaptionFlags(0x200E | c.flags);
    SlideShowResult r;
    ASSERT_EQ(buildSlideShowMovie(&prefs, slides, "Scrolling", nullptr, &r), 1) << c.what;
    // A still before the caption (none when it starts with the slide), then
    // 30 frames a second while it runs.
    const long expected = (t[0].captionStart > 0 ? 1 : 0) + (t[0].captionDuration * 30 + 599) / 600;
    EXPECT_EQ(r.frameCount, expected) << c.what;
    EXPECT_EQ(probe(r.moviePath, "v:0", "nb_read_frames"), std::to_string(expected)) << c.what;
    auto mean = [&](double at) {
      const std::vector<uint8_t> f = frameAt(r.moviePath, from + at * length, r.width, r.height);
      double sum = 0;
      long count = 0;
      for (int y = r.height - static_cast<int>(slsCaptionBandHeight(SlideShowTextStyle{}, 2)); y < r.height && !f.empty(); ++y)
        for (int x = 0; x < r.width; ++x) {
          const unsigned p = pixel(f, r.width, x, y);
          if (((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) < 0x90) {
            sum += c.horizontal ? x : y;
            ++count;
          }
        }
      return count > 5 ? sum / double(count) : -1.0;
    };
    const double a = mean(c.early), b = mean(c.late);
    ASSERT_GE(a, 0) << c.what << ": text at " << c.early;
    ASSERT_GE(b, 0) << c.what << ": text at " << c.late;
    EXPECT_GT((b - a) * c.direction, 2.0) << c.what << ": " << a << " then " << b;
    fs::remove(r.moviePath);
  }
}

}  // namespace
