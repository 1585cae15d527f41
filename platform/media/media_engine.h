#pragma once
// The media engine: GStreamer, started once per process. It stands in for both
// DirectShow (playing audio and video assets) and QuickTime (playing and writing
// movies), so one start answers both. The sound sink and source are settings
// (GStreamer bin descriptions): "autoaudiosink" and "autoaudiosrc" by default;
// tests point them at "fakesink", "audiotestsrc" or a file.

#include <string>

namespace media {

// Starts GStreamer when it has not been started; true when it runs and offers
// `playbin`. Safe to call from any thread, any number of times.
bool mdaStartEngine();
// True when mdaStartEngine succeeded.
bool mdaEngineAvailable();
// True when the engine runs and has every element that playing and writing
// movies needs: playbin, qtmux, jpegenc, pngenc and x264enc.
bool mdaMovieServicesAvailable();
// True when an element factory of that name is installed.
bool mdaHasElement(const char* factory);

// The bin that plays sound ("autoaudiosink" unless set) and the one that records
// it ("autoaudiosrc"). An empty text puts the default back.
void mdaSetAudioSink(const std::string& description);
void mdaSetAudioSource(const std::string& description);
std::string mdaAudioSink();
std::string mdaAudioSource();

// Unit conversions. Positions and durations are in 100 ns units, volumes in
// hundredths of a decibel (0 full, -10000 silent) as the callers count them.
inline long long mdaNanosToUnits(long long ns) { return ns / 100; }
inline long long mdaUnitsToNanos(long long units) { return units * 100; }
double mdaVolumeToLinear(long hundredthsDb);
long mdaLinearToVolume(double linear);

// A file path as a URI for the engine ("file:///..." with the path escaped);
// relative paths are made absolute first.
std::string mdaFileUri(const std::string& path);

}  // namespace media
