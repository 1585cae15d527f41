// Building a slide show of 20 slides (the corpus JPEGs in turn, 2 s each,
// cross-fades, captions) into a 640 x 480 Photo-JPEG movie, against ffmpeg
// turning the same pictures into a movie of the same timeline with its xfade
// filter and the same codec. The corpus folder is QUORVEL_CORPUS_DIR.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "application/slideshow/slideshow_movie.h"
#include "platform/media/media_engine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 20;

// An environment value that is set and not empty wins over the path compiled in under the same
// name. Either way the pictures are sought in the "jpeg" folder below it.
fs::path corpus() {
  const char* env = std::getenv("QUORVEL_CORPUS_DIR");
  return fs::path(env && *env ? env : QUORVEL_CORPUS_DIR) / "jpeg";
}

bool decode(const fs::path& file, SlideImage* out);

// The pictures both sides read (ffmpeg reads no arithmetic-coded JPEG).
std::vector<fs::path> pictures() {
  // Probing decodes each candidate and may start ffmpeg on it, so the list is built on the first
  // call and kept. Both benchmarks call this before their timed loops and so work from the same
  // files.
  static const std::vector<fs::path> found = [] {
    std::vector<fs::path> out;
    std::error_code ec;
    const bool ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    // With `ec` given, a corpus folder that is missing yields an empty range instead of an
    // exception; the callers then see an empty list and skip.
    for (const auto& e : fs::recursive_directory_iterator(corpus(), ec)) {
      SlideImage probe;
      if (e.path().extension() != ".jpg" || !decode(e.path(), &probe)) continue;
      // Without ffmpeg on the machine this test is left out, and the list holds whatever TurboJPEG
      // decodes.
      if (ffmpeg && std::system(("ffmpeg -v quiet -i '" + e.path().string() + "' -f null - 2>/dev/null").c_str()) != 0) continue;
      out.push_back(e.path());
    }
    // Directory order is unspecified; sorting gives the same slide order from run to run.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return found;
}

bool decode(const fs::path& file, SlideImage* out) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, cs = 0;
  // The header has to be read first: its size is needed for the pixel buffer. An unreadable file
  // leaves `bytes` empty and fails here.
  bool ok = tj && tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &cs) == 0;
  if (ok) {
    out->width = w, out->height = h;
    // One element per pixel, while BGRX writes four bytes per pixel and pitch 0 means rows without
    // padding, so the elements must be 32 bits wide.
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    ok = tjDecompress2(tj, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(out->pixels.data()), w, 0, h,
                       TJPF_BGRX, 0) == 0;
  }
  if (tj) tjDestroy(tj);
  return ok;
}

// The slides: the record's picture is decoded when the slide is loaded, as a
// record's pixmap is fetched.
class CorpusSlides : public SlideSource {
 public:
  explicit CorpusSlides(std::vector<fs::path> files) : files_(std::move(files)) {}
  long count() override { return kSlides; }
  // Slides beyond the last file start over: with 3 files, slide 4 shows file 1. The list must not
  // be empty, or the remainder would divide by zero; the benchmark checks that before it makes the
  // source.
  bool load(long i, SlideInput* out) override {
    const fs::path& f = files_[static_cast<size_t>(i) % files_.size()];
    out->name = f.filename().string();
    out->hasCaption = true;
    out->caption = out->name;
    return decode(f, &out->image);
  }

 private:
  std::vector<fs::path> files_;
};

// Has to run before the preferences are loaded and before TMPDIR is read below. The flag matters
// because temp_directory_path() itself follows TMPDIR, which is set here: a second pass would make
// a new root inside the first one's tmp folder.
void prepareEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path root = fs::temp_directory_path() / ("slideshow_bench_" + std::to_string(getpid()));
  for (const char* sub : {"config", "data", "runtime", "tmp"}) fs::create_directories(root / sub);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  // atexit takes a plain function, so the lambda can capture nothing and reads the path from a
  // static. That static is constructed before the handler is registered and is therefore destroyed
  // after it has run.
  static const fs::path made = root;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(made, ec);
  });
}

void SlideShowBuilder(benchmark::State& state) {
  const std::vector<fs::path> files = pictures();
  if (files.empty()) return state.SkipWithError("the corpus JPEGs are missing (QUORVEL_CORPUS_DIR)");
  if (!media::mdaMovieServicesAvailable()) return state.SkipWithError("the movie elements are missing");
  prepareEnvironment();
  CSlideShowPrefs prefs;
  prefs.load();
  prefs.setSlideDuration(2);
  prefs.setEffect(3);  // the custom transition, a cross-fade by default
  prefs.setCompression(2);
  prefs.setSizeMode(2);
  prefs.setMovieWidth(640);
  prefs.setMovieHeight(480);
  for (auto _ : state) {
    CorpusSlides slides(files);
    SlideShowResult r;
    if (!buildSlideShowMovie(&prefs, slides, "Bench", nullptr, &r)) return state.SkipWithError("the show was not built");
    // Deleted in every round, so finished movies don't pile up in the temporary folder; the
    // deletion counts in the measured time.
    std::remove(r.moviePath.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kSlides);
}
BENCHMARK(SlideShowBuilder)->Unit(benchmark::kMillisecond)->UseRealTime();

void FfmpegSlideShow(benchmark::State& state) {
  const std::vector<fs::path> files = pictures();
  if (files.empty()) return state.SkipWithError("the corpus JPEGs are missing (QUORVEL_CORPUS_DIR)");
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return state.SkipWithError("ffmpeg is missing");
  prepareEnvironment();
  // Each picture shows 2 s alone and fades for 1 s into the next, as the show's timeline does.
  std::string cmd = "ffmpeg -v error -y";
  // The same wrap-around as in CorpusSlides::load, so input i is the picture of slide i.
  for (int i = 0; i < kSlides; ++i)
    cmd += " -loop 1 -framerate 30 -t 3 -i '" + files[static_cast<size_t>(i) % files.size()].string() + "'";
  std::string graph;
  // xfade needs inputs of equal size, pixel format and frame rate, so each picture is fitted into
  // 640 x 480 and centred on a padded frame. A 1000 x 1000 picture becomes 480 x 480 with 80
  // pixels added on the left and right.
  for (int i = 0; i < kSlides; ++i)
    graph += "[" + std::to_string(i) + "]scale=640:480:force_original_aspect_ratio=decrease,pad=640:480:(ow-iw)/2:(oh-ih)/2,"
             "setsar=1,format=yuvj420p[s" + std::to_string(i) + "];";
  // `last` names the output of the chain so far. Round 1 fades s0 into s1 at 2 s and makes x1,
  // round 2 fades x1 into s2 at 4 s and makes x2. Round 19 starts at 38 s, and its 3 s input ends
  // the movie at 41 s.
  std::string last = "s0";
  for (int i = 1; i < kSlides; ++i) {
    const std::string out = "x" + std::to_string(i);
    graph += "[" + last + "][s" + std::to_string(i) + "]xfade=transition=fade:duration=1:offset=" + std::to_string(2 * i) +
             "[" + out + "]" + (i + 1 < kSlides ? ";" : "");
    last = out;
  }
  // TMPDIR is certain to be set here, since prepareEnvironment() has run.
  const std::string target = (fs::path(std::getenv("TMPDIR")) / "ffmpeg_show.mov").string();
  cmd += " -filter_complex '" + graph + "' -map '[" + last + "]' -c:v mjpeg -q:v 3 '" + target + "'";
  // The -y flag lets each round overwrite the same target, so one removal after the loop is
  // enough. If ffmpeg fails, what it left goes with the whole folder at exit.
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
  std::remove(target.c_str());
  state.SetItemsProcessed(state.iterations() * kSlides);
}
// The work happens in a child process, whose CPU time is not charged to this thread, so wall-clock
// time is what counts.
BENCHMARK(FfmpegSlideShow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
