#pragma once
// Small media files made for a test by gst-launch-1.0: a clip of one colour,
// a tone. Each call answers the path, or "" (with the reason in *why) when the
// tool or an element is missing, so the caller can skip.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "platform/media/media_engine.h"

namespace quorvel::test {

// Polls until the condition holds or the deadline passes.
template <typename F>
bool waitFor(F condition, std::chrono::seconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// What a shell command writes on its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline bool haveElements(std::initializer_list<const char*> names, std::string* why) {
  if (!media::mdaStartEngine()) {
    *why = "the media engine is not installed";
    return false;
  }
  for (const char* n : names)
    if (!media::mdaHasElement(n)) {
      *why = std::string("the element ") + n + " is not installed";
      return false;
    }
  if (std::system("gst-launch-1.0 --version >/dev/null 2>&1") != 0) {
    *why = "gst-launch-1.0 is not installed";
    return false;
  }
  return true;
}

inline bool runLaunch(const std::string& pipeline) {
  return std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()) == 0;
}

// `seconds` of video of one colour ("red", "green", "blue", or a 0xRRGGBB value
// as foreground-color) at width x height, 10 frames a second, in Ogg/Theora
// (ext "ogv") or WebM/VP8 ("webm"); with a tone when `sound`.
inline std::string makeColourClip(const std::filesystem::path& dir, const std::string& ext, unsigned rgb, int width,
                                  int height, double seconds, std::string* why) {
  const bool webm = ext == "webm";
  if (!haveElements({"videotestsrc", webm ? "vp8enc" : "theoraenc", webm ? "webmmux" : "oggmux"}, why)) return {};
  const std::filesystem::path out = dir / ("clip." + ext);
  const int frames = static_cast<int>(seconds * 10);
  char colour[16];
  std::snprintf(colour, sizeof colour, "0x%08X", 0xFF000000u | rgb);
  const std::string src = "videotestsrc pattern=solid-color foreground-color=" + std::string(colour) +
                          " num-buffers=" + std::to_string(frames) + " ! video/x-raw,width=" + std::to_string(width) +
                          ",height=" + std::to_string(height) + ",framerate=10/1 ! videoconvert ! ";
  const std::string enc = webm ? "vp8enc deadline=1 ! webmmux" : "theoraenc ! oggmux";
  if (!runLaunch(src + enc + " ! filesink location=" + out.string())) {
    *why = "gst-launch-1.0 could not write the clip";
    return {};
  }
  return out.string();
}

// A WAV of `seconds` of a 440 Hz tone, 16-bit mono at `rate`.
inline std::string makeToneWav(const std::filesystem::path& dir, double seconds, int rate, std::string* why) {
  if (!haveElements({"audiotestsrc", "wavenc"}, why)) return {};
  const std::filesystem::path out = dir / "tone.wav";
  const long samples = static_cast<long>(seconds * rate);
  const int perBuffer = rate / 10;
  const std::string pipe = "audiotestsrc samplesperbuffer=" + std::to_string(perBuffer) +
                           " num-buffers=" + std::to_string(samples / perBuffer) +
                           " ! audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(rate) +
                           " ! wavenc ! filesink location=" + out.string();
  if (!runLaunch(pipe)) {
    *why = "gst-launch-1.0 could not write the sound";
    return {};
  }
  return out.string();
}

// The 16-bit samples a multifilesink wrote as files "<prefix>NNNNN.raw" in `dir`, in order.
inline std::vector<int16_t> readHeardSamples(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<int16_t> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = bytes.size() / 2;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes.data(), n * 2);
  }
  return out;
}

}  // namespace quorvel::test
