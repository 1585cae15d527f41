// Playing a 720p clip of 300 frames unpaced: through CMediaGraph, which hands
// every decoded frame over as 32-bit pixels (what a preview paints), and
// through a bare playbin into a fakesink (the engine's own floor).

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/media/media_engine.h"
#include "platform/media/media_graph.h"

namespace {

const std::string& clip() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("media_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    static const std::filesystem::path made = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    const std::string out = (dir / "clip720.mov").string();
    const std::string cmd = "gst-launch-1.0 -q videotestsrc num-buffers=300 pattern=smpte ! "
                            "video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert ! jpegenc ! qtmux ! filesink location=" +
                            out + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 ? out : std::string();
  }();
  return path;
}

void MediaGraphFrames(benchmark::State& state) {
  if (!media::mdaStartEngine() || clip().empty()) return state.SkipWithError("the media engine or gst-launch-1.0 is missing");
  media::mdaSetAudioSink("fakesink");
  for (auto _ : state) {
    media::CMediaGraph g;
    g.setPaced(false);
    if (!g.renderFile(clip()) || !g.run()) return state.SkipWithError("the clip does not play");
    media::MediaFrame f;
    while (!g.pollEvents()) {
      g.copyFrame(&f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(MediaGraphFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlaybinFakesink(benchmark::State& state) {
  if (!media::mdaStartEngine() || clip().empty()) return state.SkipWithError("the media engine or gst-launch-1.0 is missing");
  const std::string uri = media::mdaFileUri(clip());
  for (auto _ : state) {
    GstElement* p = gst_element_factory_make("playbin", nullptr);
    GstElement* v = gst_element_factory_make("fakesink", nullptr);
    GstElement* a = gst_element_factory_make("fakesink", nullptr);
    g_object_set(v, "sync", FALSE, nullptr);
    g_object_set(p, "uri", uri.c_str(), "video-sink", v, "audio-sink", a, nullptr);
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(PlaybinFakesink)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
