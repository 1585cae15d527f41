#pragma once
// What the engine finds in a media file without playing it (GstDiscoverer):
// whether it can be played, its duration and its streams.

#include <string>

namespace media {

struct MediaInfo {
  bool playable = false;       // the engine read it and found a stream it decodes
  long long duration = 0;      // 100 ns units
  int videoStreams = 0, audioStreams = 0;
  int width = 0, height = 0;   // of the first video stream
  int sampleRate = 0, channels = 0;  // of the first audio stream
  std::string videoCaps, audioCaps;  // the first streams' formats, e.g. "video/x-h264"
};

// False when the engine is missing or the file cannot be read as media.
bool mdaDiscover(const std::string& path, MediaInfo* out);

}  // namespace media
