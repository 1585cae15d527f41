/*
 * Runs GstDiscoverer on one file, blocking until it answers or 10 seconds pass, and copies the
 * results into plain fields. The engine must be started first, as the discoverer needs GStreamer
 * initialised. The result is reset before anything can fail, so a false return leaves default
 * values.
 */
#include "platform/media/media_discover.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include "platform/media/media_engine.h"

namespace media {
namespace {

// The structure and its name belong to the caps, so the name is copied before the caller releases
// them.
std::string capsName(GstCaps* caps) {
  if (!caps || gst_caps_get_size(caps) == 0) return {};
  return gst_structure_get_name(gst_caps_get_structure(caps, 0));
}

}  // namespace

bool mdaDiscover(const std::string& path, MediaInfo* out) {
  *out = MediaInfo{};
  if (!mdaStartEngine()) return false;
  GError* err = nullptr;
  GstDiscoverer* d = gst_discoverer_new(10 * GST_SECOND, &err);
  if (!d) {
    if (err) g_error_free(err);
    return false;
  }
  const std::string uri = mdaFileUri(path);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(d, uri.c_str(), &err);
  if (err) g_error_free(err);
  bool ok = false;
  if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
    // An unknown duration is GST_CLOCK_TIME_NONE, all bits set, which the cast turns into -1
    // before the conversion.
    out->duration = mdaNanosToUnits(static_cast<long long>(gst_discoverer_info_get_duration(info)));
    GList* videos = gst_discoverer_info_get_video_streams(info);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    out->videoStreams = static_cast<int>(g_list_length(videos));
    out->audioStreams = static_cast<int>(g_list_length(audios));
    if (videos) {
      // v is borrowed from the list, so it must not be used after the list is freed; the caps come
      // with their own reference and are released here.
      auto* v = GST_DISCOVERER_VIDEO_INFO(videos->data);
      out->width = static_cast<int>(gst_discoverer_video_info_get_width(v));
      out->height = static_cast<int>(gst_discoverer_video_info_get_height(v));
      GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(v));
      out->videoCaps = capsName(caps);
      if (caps) gst_caps_unref(caps);
    }
    if (audios) {
      auto* a = GST_DISCOVERER_AUDIO_INFO(audios->data);
      out->sampleRate = static_cast<int>(gst_discoverer_audio_info_get_sample_rate(a));
      out->channels = static_cast<int>(gst_discoverer_audio_info_get_channels(a));
      GstCaps* caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(a));
      out->audioCaps = capsName(caps);
      if (caps) gst_caps_unref(caps);
    }
    gst_discoverer_stream_info_list_free(videos);
    gst_discoverer_stream_info_list_free(audios);
    // A file read without any audio or video stream still returns true, with playable false.
    out->playable = out->videoStreams + out->audioStreams > 0;
    ok = true;
  }
  if (info) gst_discoverer_info_unref(info);
  g_object_unref(d);
  return ok;
}

}  // namespace media
