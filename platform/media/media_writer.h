#pragma once
// CMovieWriter: writes a QuickTime movie file (qtmux) from frames the caller
// composes and from PCM sound. Each frame is one sample with its own start and
// duration, so a still stretch is stored once however long it lasts. Codecs:
// PNG frames (lossless), JPEG frames (Photo-JPEG) or H.264 with a quality and a
// key-frame interval. Sound is one 16-bit PCM track.

#include <cstdint>
#include <memory>
#include <string>

namespace media {

struct MovieFormat {
  int width = 640, height = 480;
  enum Codec { kPng = 1, kJpeg = 2, kH264 = 3 } codec = kJpeg;
  int quality = 85;          // 1..100 for JPEG and H.264
  int keyFrameInterval = 30; // H.264: at most this many frames between key frames
  int sampleRate = 0;        // 0: no sound track
  int channels = 0;
};

class CMovieWriter {
 public:
  CMovieWriter();
  ~CMovieWriter();
  CMovieWriter(const CMovieWriter&) = delete;
  CMovieWriter& operator=(const CMovieWriter&) = delete;

  // Starts writing the file. False when the engine or an element is missing.
  bool open(const std::string& path, const MovieFormat& format);
  // A frame of width * height BGRx pixels shown from `start` for `duration`
  // (100 ns units). Starts must grow.
  bool addFrame(const uint32_t* pixels, long long start, long long duration);
  // Interleaved 16-bit samples, following the ones before.
  bool addSound(const int16_t* samples, size_t frames);
  // Ends the streams and waits until the file is complete. False when the
  // engine reported an error; the file is then incomplete.
  bool finish();
  const std::string& errorText() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace media
