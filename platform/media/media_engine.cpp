/*
 * Starts GStreamer once for the process and holds what the other media code shares: element
 * checks, the audio device settings, volume conversion, pipeline launching and file URIs. The
 * device settings are guarded by one lock and handed out as copies.
 */
#include "platform/media/media_engine.h"
#include "platform/media/media_pipeline.h"

#include <gst/gst.h>

#include <cmath>
#include <filesystem>
#include <mutex>

namespace media {
namespace {

std::once_flag g_startOnce;
bool g_started = false;
std::mutex g_settingsLock;
std::string g_audioSink, g_audioSource;

}  // namespace

bool mdaStartEngine() {
  // Runs once, so a failed start is not retried and later calls return false.
  std::call_once(g_startOnce, [] {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      if (error) g_error_free(error);
      return;
    }
    g_started = mdaHasElement("playbin");
  });
  return g_started;
}

bool mdaEngineAvailable() { return g_started; }

// Called from inside the call_once above, so it must not call mdaStartEngine itself; it checks for
// initialisation instead.
bool mdaHasElement(const char* factory) {
  if (!gst_is_initialized()) return false;
  GstElementFactory* f = gst_element_factory_find(factory);
  if (!f) return false;
  gst_object_unref(f);
  return true;
}

bool mdaMovieServicesAvailable() {
  if (!mdaStartEngine()) return false;
  for (const char* e : {"playbin", "qtmux", "jpegenc", "pngenc", "x264enc"})
    if (!mdaHasElement(e)) return false;
  return true;
}

void mdaSetAudioSink(const std::string& description) {
  std::lock_guard g(g_settingsLock);
  g_audioSink = description;
}

void mdaSetAudioSource(const std::string& description) {
  std::lock_guard g(g_settingsLock);
  g_audioSource = description;
}

std::string mdaAudioSink() {
  std::lock_guard g(g_settingsLock);
  // An empty setting selects the automatic element, so setting "" restores the default.
  return g_audioSink.empty() ? "autoaudiosink" : g_audioSink;
}

std::string mdaAudioSource() {
  std::lock_guard g(g_settingsLock);
  return g_audioSource.empty() ? "autoaudiosrc" : g_audioSource;
}

double mdaVolumeToLinear(long hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0;
  if (hundredthsDb >= 0) return 1.0;
  // 2000 is 20 for decibels of amplitude times 100 for hundredths: -600 gives 10^-0.3, about 0.5.
  return std::pow(10.0, hundredthsDb / 2000.0);
}

long mdaLinearToVolume(double linear) {
  if (linear <= 0.0) return -10000;
  if (linear >= 1.0) return 0;
  // The inverse: 0.5 gives -602. Values below 0.00001 would fall under -10000 and are clamped.
  const long v = std::lround(2000.0 * std::log10(linear));
  return v < -10000 ? -10000 : v;
}

GstElement* mdaLaunch(const std::string& description, std::string* error) {
  GError* err = nullptr;
  GstElement* p = gst_parse_launch(description.c_str(), &err);
  if (err) {
    if (error) *error = err->message;
    g_error_free(err);
    // The parser can return a partly built pipeline along with an error; it is released, so
    // callers get a whole one or null.
    if (p) gst_object_unref(p);
    return nullptr;
  }
  return p;
}

std::string mdaFileUri(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  gchar* uri = gst_filename_to_uri(ec ? path.c_str() : full.c_str(), nullptr);
  if (!uri) return {};
  std::string out = uri;
  g_free(uri);
  return out;
}

}  // namespace media
