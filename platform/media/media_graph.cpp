/*
 * Plays one media file through a GStreamer `playbin`. renderFile builds the pipeline and holds it
 * in PAUSED, where the first picture is already decoded; run, pause, stop and setPositions then
 * move that same pipeline. Pictures come in on GStreamer's streaming threads through the appsink
 * callbacks, which copy them under frameLock, and copyFrame and frameSerial read them under the
 * same lock. State, volume, end flag and error text have no lock and belong to the calling thread.
 * The end of the media is noticed when pollEvents reads the bus, so the owner has to call it
 * regularly.
 */
#include "platform/media/media_graph.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>

#include "platform/media/media_engine.h"

namespace media {

// The appsink callbacks get a raw pointer to this struct, so it must outlive the pipeline: the
// destructor stops playbin through release before the memory goes.
struct CMediaGraph::Impl {
  GstElement* playbin = nullptr;
  // Borrowed: playbin holds the reference, so release clears this without an unref.
  GstElement* videoSink = nullptr;
  GstBus* bus = nullptr;
  mutable std::mutex frameLock;
  MediaFrame frame;
  bool haveFrame = false;
  // Counts kept pictures and is not reset by release, so a reader comparing serials also notices
  // the first picture of the next file.
  unsigned long long serial = 0;

  void keep(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return;
    GstVideoFrame vf;
    if (!gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ)) return;
    const int w = GST_VIDEO_FRAME_WIDTH(&vf), h = GST_VIDEO_FRAME_HEIGHT(&vf);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
    const auto* src = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0));
    {
      std::lock_guard g(frameLock);
      frame.width = w;
      frame.height = h;
      frame.pixels.resize(static_cast<size_t>(w) * h);
      // Rows are copied one by one because the stride may exceed w * 4 bytes. The mask clears the
      // x byte, which has no defined value: bytes 10 20 30 FF read as 0xFF302010 and are kept as
      // 0x00302010.
      for (int y = 0; y < h; ++y) {
        uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * w;
        std::memcpy(row, src + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
        for (int x = 0; x < w; ++x) row[x] &= 0x00FFFFFFu;
      }
      haveFrame = true;
      ++serial;
    }
    gst_video_frame_unmap(&vf);
  }

  // Preroll delivers the picture of a paused pipeline, after opening or seeking; onSample delivers
  // those of a running one.
  static GstFlowReturn onPreroll(GstAppSink* sink, gpointer self) {
    if (GstSample* s = gst_app_sink_pull_preroll(sink)) {
      static_cast<Impl*>(self)->keep(s);
      gst_sample_unref(s);
    }
    return GST_FLOW_OK;
  }
  static GstFlowReturn onSample(GstAppSink* sink, gpointer self) {
    if (GstSample* s = gst_app_sink_pull_sample(sink)) {
      static_cast<Impl*>(self)->keep(s);
      gst_sample_unref(s);
    }
    return GST_FLOW_OK;
  }

  // Setting NULL waits for the streaming threads to stop. frameLock is taken after that, because a
  // callback blocked on it inside keep would otherwise hold up the state change forever.
  void release() {
    if (playbin) {
      gst_element_set_state(playbin, GST_STATE_NULL);
      gst_object_unref(playbin);
      playbin = nullptr;
      videoSink = nullptr;
    }
    if (bus) {
      gst_object_unref(bus);
      bus = nullptr;
    }
    std::lock_guard g(frameLock);
    haveFrame = false;
    frame = MediaFrame{};
  }
};

CMediaGraph::CMediaGraph() : impl_(std::make_unique<Impl>()) {}

CMediaGraph::~CMediaGraph() { impl_->release(); }

bool CMediaGraph::isOpen() const { return impl_->playbin != nullptr; }

bool CMediaGraph::renderFile(const std::string& path) {
  impl_->release();
  state_ = 0;
  atEnd_ = false;
  error_.clear();
  if (!mdaStartEngine()) {
    error_ = "the media engine is not available";
    return false;
  }
  const std::string uri = mdaFileUri(path);
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* vsink = gst_element_factory_make("appsink", nullptr);
  GError* err = nullptr;
  // TRUE gives the bin ghost pads for its unlinked pads, so a description of several elements can
  // serve as one sink.
  GstElement* asink = gst_parse_bin_from_description(mdaAudioSink().c_str(), TRUE, &err);
  if (err) {
    error_ = err->message;
    g_error_free(err);
  }
  if (!playbin || !vsink || !asink || uri.empty()) {
    if (playbin) gst_object_unref(playbin);
    if (vsink) gst_object_unref(vsink);
    if (asink) gst_object_unref(asink);
    if (error_.empty()) error_ = "the player cannot be made";
    return false;
  }
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
  // With `drop` a slow reader loses old pictures instead of stalling the decoder; `sync` off hands
  // them over without waiting for the clock. keep relies on the BGRx caps: one plane, 4 bytes a
  // pixel.
  g_object_set(vsink, "caps", caps, "sync", paced_ ? TRUE : FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_preroll = &Impl::onPreroll;
  callbacks.new_sample = &Impl::onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(vsink), &callbacks, impl_.get(), nullptr);
  g_object_set(playbin, "uri", uri.c_str(), "video-sink", vsink, "audio-sink", asink, nullptr);
  // Stored before the state change, since waitForState reads playbin and bus from here and release
  // cleans up through them.
  impl_->playbin = playbin;
  impl_->videoSink = vsink;
  impl_->bus = gst_element_get_bus(playbin);
  if (gst_element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE || !waitForState(GST_STATE_PAUSED)) {
    if (error_.empty()) error_ = "the file cannot be played";
    impl_->release();
    return false;
  }
  // volume_ outlives the pipeline, so a level set earlier, even with no file open, is applied to
  // the new playbin.
  g_object_set(playbin, "volume", mdaVolumeToLinear(volume_), nullptr);
  return true;
}

// Waits (with a deadline) until the pipeline reached the state or failed; the
// error message of a failure is kept.
bool CMediaGraph::waitForState(int target) {
  GstState current = GST_STATE_NULL, pending = GST_STATE_NULL;
  const GstStateChangeReturn r = gst_element_get_state(impl_->playbin, &current, &pending, 10 * GST_SECOND);
  if (r == GST_STATE_CHANGE_FAILURE || current != target) {
    // Popping does not wait. Without an error message, as after a timeout, error_ stays as it was
    // and renderFile supplies a general text.
    if (GstMessage* m = gst_bus_pop_filtered(impl_->bus, GST_MESSAGE_ERROR)) {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      if (e) {
        error_ = e->message;
        g_error_free(e);
      }
      gst_message_unref(m);
    }
    return false;
  }
  return true;
}

bool CMediaGraph::run() {
  if (!impl_->playbin) return false;
  // At the end nothing is left to play, so running again first goes back to the start.
  if (atEnd_) setPositions(0);
  if (gst_element_set_state(impl_->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
  state_ = 2;
  atEnd_ = false;
  return true;
}

bool CMediaGraph::pause() {
  if (!impl_->playbin) return false;
  if (gst_element_set_state(impl_->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
  state_ = 1;
  return true;
}

bool CMediaGraph::stop() {
  if (!impl_->playbin) return false;
  if (gst_element_set_state(impl_->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
  if (!waitForState(GST_STATE_PAUSED)) return false;
  state_ = 1;  // paused now: the seek below waits until the start is ready
  if (!setPositions(0)) return false;
  state_ = 0;
  atEnd_ = false;
  return true;
}

bool CMediaGraph::getDuration(long long* units) {
  gint64 d = 0;
  if (!impl_->playbin || !gst_element_query_duration(impl_->playbin, GST_FORMAT_TIME, &d) || d <= 0) return false;
  *units = mdaNanosToUnits(d);
  return true;
}

bool CMediaGraph::getCurrentPosition(long long* units) {
  gint64 p = 0;
  if (!impl_->playbin) return false;
  // At the end the duration is reported, so the position meets the total exactly; if it is
  // unknown, the pipeline is asked.
  if (atEnd_ && getDuration(units)) return true;
  if (!gst_element_query_position(impl_->playbin, GST_FORMAT_TIME, &p) || p < 0) return false;
  *units = mdaNanosToUnits(p);
  return true;
}

bool CMediaGraph::setPositions(long long units) {
  if (!impl_->playbin || units < 0) return false;
  // FLUSH drops queued data so the seek acts at once; ACCURATE goes to the requested time rather
  // than a nearby key frame. 25,000,000 units become 2,500,000,000 ns, 2.5 seconds in.
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (!gst_element_seek_simple(impl_->playbin, GST_FORMAT_TIME, flags, mdaUnitsToNanos(units))) return false;
  atEnd_ = false;
  // A flushing seek in a paused pipeline prerolls again: wait, so the picture
  // at the new place is there when the call returns.
  if (state_ != 2) waitForState(GST_STATE_PAUSED);
  return true;
}

bool CMediaGraph::getVideoSize(long* width, long* height) {
  if (!impl_->playbin) return false;
  gint videos = 0;
  g_object_get(impl_->playbin, "n-video", &videos, nullptr);
  if (videos <= 0) return false;
  // The pad has caps once a picture has arrived, which renderFile waited for. On failure width and
  // height stay untouched.
  GstPad* pad = gst_element_get_static_pad(impl_->videoSink, "sink");
  GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
  bool ok = false;
  GstVideoInfo info;
  if (caps && gst_video_info_from_caps(&info, caps) && info.width > 0 && info.height > 0) {
    *width = info.width;
    *height = info.height;
    ok = true;
  }
  if (caps) gst_caps_unref(caps);
  if (pad) gst_object_unref(pad);
  return ok;
}

bool CMediaGraph::putVolume(long volume) {
  // A value out of range is refused, not clamped, and the old volume stays.
  if (volume > 0 || volume < -10000) return false;
  volume_ = volume;
  if (impl_->playbin) g_object_set(impl_->playbin, "volume", mdaVolumeToLinear(volume), nullptr);
  return true;
}

bool CMediaGraph::getVolume(long* volume) const {
  *volume = volume_;
  return true;
}

bool CMediaGraph::copyFrame(MediaFrame* out) const {
  std::lock_guard g(impl_->frameLock);
  if (!impl_->haveFrame) return false;
  *out = impl_->frame;
  return true;
}

unsigned long long CMediaGraph::frameSerial() const {
  std::lock_guard g(impl_->frameLock);
  return impl_->serial;
}

// Drains the waiting messages without blocking. An error counts as the end too, so the owner does
// not wait for a picture that cannot come; error_ then holds the reason.
bool CMediaGraph::pollEvents() {
  if (!impl_->bus) return atEnd_;
  while (GstMessage* m = gst_bus_pop_filtered(impl_->bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) {
      atEnd_ = true;
    } else {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      if (e) {
        error_ = e->message;
        g_error_free(e);
      }
      atEnd_ = true;
    }
    gst_message_unref(m);
  }
  return atEnd_;
}

}  // namespace media
