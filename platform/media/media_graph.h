#pragma once
// CMediaGraph: one media file played by the engine, with the control, seeking,
// video-size, video-window and audio operations the preview views call. The
// file plays through `playbin`: decoded pictures arrive as 32-bit BGRx frames
// that the owner paints where it likes (the newest is kept; `frameSerial` counts
// them), the sound goes to the configured sink (mdaAudioSink).
//
// Times are in 100 ns units and volumes in hundredths of a decibel. States are
// 0 stopped, 1 paused, 2 running. A stopped graph stays ready at its start, so
// its first picture can still be painted. All calls are made from one thread
// (the user interface's); frames arrive on the engine's threads and are handed
// over under a lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct MediaFrame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width * height, 0x00RRGGBB as BGRx bytes read little-endian
};

class CMediaGraph {
 public:
  CMediaGraph();
  ~CMediaGraph();
  CMediaGraph(const CMediaGraph&) = delete;
  CMediaGraph& operator=(const CMediaGraph&) = delete;

  // Builds the graph for the file and brings it to its first picture without
  // playing. False (and an error text) when the engine is missing, the file
  // cannot be read or nothing in it can be decoded.
  bool renderFile(const std::string& path);
  // Paced (the default) plays at the media's speed; unpaced decodes as fast as
  // the machine goes (measurements, frame extraction). Set before renderFile.
  void setPaced(bool paced) { paced_ = paced; }
  bool isOpen() const;
  const std::string& errorText() const { return error_; }

  // Control.
  bool run();
  bool pause();
  // Stops and returns to the start; the graph stays ready there.
  bool stop();
  long getState() const { return state_; }

  // Seeking.
  bool getDuration(long long* units);
  bool getCurrentPosition(long long* units);
  bool setPositions(long long units);  // absolute, exact

  // Video size: false for a file without pictures.
  bool getVideoSize(long* width, long* height);

  // Audio: hundredths of a decibel.
  bool putVolume(long volume);
  bool getVolume(long* volume) const;

  // Frames: the newest decoded picture. False when none came yet.
  bool copyFrame(MediaFrame* out) const;
  unsigned long long frameSerial() const;

  // Handles the engine's messages that arrived (end of stream, errors). True
  // once the end of the media was reached while running; cleared by a seek,
  // run or stop.
  bool pollEvents();
  bool atEnd() const { return atEnd_; }

 private:
  struct Impl;
  bool waitForState(int target);
  std::unique_ptr<Impl> impl_;
  long state_ = 0;
  long volume_ = 0;
  bool paced_ = true;
  bool atEnd_ = false;
  std::string error_;
};

}  // namespace media
