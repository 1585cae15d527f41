/*
 * Encodes composed pictures and PCM sound into a movie file through one GStreamer pipeline. open
 * builds the pipeline from the format and starts it, addFrame and addSound push timestamped
 * buffers into its appsrc elements, and finish ends the streams and waits for the muxer to
 * complete the file. Encoding runs on the pipeline's own threads, so a push reports whether the
 * buffer was accepted, not whether it was written; later failures come out in finish.
 */
#include "platform/media/media_writer.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>

#include "platform/media/media_engine.h"
#include "platform/media/media_pipeline.h"

namespace media {

// video and audio hold references of their own from gst_bin_get_by_name; a null audio means the
// movie has no sound track.
struct CMovieWriter::Impl {
  GstElement* pipeline = nullptr;
  GstElement* video = nullptr;
  GstElement* audio = nullptr;
  MovieFormat format;
  unsigned long long soundFrames = 0;

  // Destroying a writer without finish shuts the pipeline down with no end of stream, so qtmux
  // does not complete the file.
  ~Impl() { release(); }
  void release() {
    if (video) gst_object_unref(video);
    if (audio) gst_object_unref(audio);
    video = audio = nullptr;
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
      pipeline = nullptr;
    }
  }
};

CMovieWriter::CMovieWriter() : impl_(std::make_unique<Impl>()) {}
CMovieWriter::~CMovieWriter() = default;

bool CMovieWriter::open(const std::string& path, const MovieFormat& f) {
  impl_->release();
  error_.clear();
  if (!mdaStartEngine() || f.width <= 0 || f.height <= 0) {
    error_ = "the media engine is not available";
    return false;
  }
  const int quality = f.quality < 1 ? 1 : f.quality > 100 ? 100 : f.quality;
  std::string encoder;
  switch (f.codec) {
    case MovieFormat::kPng: encoder = "videoconvert ! video/x-raw,format=RGB ! pngenc compression-level=6"; break;
    case MovieFormat::kJpeg: encoder = "videoconvert ! video/x-raw,format=I420 ! jpegenc quality=" + std::to_string(quality); break;
    // For the default quality 85, (85 - 1) * 41 / 99 is 34 in whole numbers, which gives quantizer
    // 17. The clamp above keeps the result within 10..51.
    case MovieFormat::kH264: {
      // Quality 1..100 maps onto the quantizer 51..10 (lower is better).
      const int qp = 51 - (quality - 1) * 41 / 99;
      const int key = f.keyFrameInterval < 1 ? 1 : f.keyFrameInterval;
      encoder = "videoconvert ! video/x-raw,format=I420 ! x264enc pass=quant quantizer=" + std::to_string(qp) +
                " key-int-max=" + std::to_string(key) + " bframes=0 speed-preset=veryfast";
      break;
    }
  }
  // Only numbers enter the description; the path is set as a property.
  std::string description = "appsrc name=v format=time caps=video/x-raw,format=BGRx,width=" + std::to_string(f.width) +
                            ",height=" + std::to_string(f.height) + ",framerate=30/1 ! " + encoder +
                            " ! queue ! qtmux name=mux ! filesink name=out";
  if (f.sampleRate > 0 && f.channels > 0)
    description += " appsrc name=a format=time caps=audio/x-raw,format=S16LE,layout=interleaved,rate=" +
                   std::to_string(f.sampleRate) + ",channels=" + std::to_string(f.channels) +
                   " ! audioconvert ! queue ! mux.";
  GstElement* pipeline = mdaLaunch(description, &error_);
  if (!pipeline) return false;
  impl_->pipeline = pipeline;
  impl_->format = f;
  impl_->soundFrames = 0;
  impl_->video = gst_bin_get_by_name(GST_BIN(pipeline), "v");
  impl_->audio = gst_bin_get_by_name(GST_BIN(pipeline), "a");
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  // A push waits once 64 MiB are queued, about 54 frames of 640 x 480, which bounds memory when
  // the encoder is slower. qtmux needs data from both tracks to interleave them, so picture and
  // sound should be fed side by side. The cast matters: g_object_set is variadic and reads 64 bits
  // here.
  for (GstElement* src : {impl_->video, impl_->audio})
    if (src) g_object_set(src, "block", TRUE, "max-bytes", static_cast<guint64>(64u << 20), nullptr);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error_ = "the movie cannot be written";
    impl_->release();
    return false;
  }
  return true;
}

// pixels must hold width * height * 4 bytes without row padding; they are copied, so the caller
// can reuse them. The push takes over the buffer even when it fails.
bool CMovieWriter::addFrame(const uint32_t* pixels, long long start, long long duration) {
  if (!impl_->video || duration <= 0) return false;
  const size_t bytes = static_cast<size_t>(impl_->format.width) * impl_->format.height * 4;
  GstBuffer* b = gst_buffer_new_allocate(nullptr, bytes, nullptr);
  gst_buffer_fill(b, 0, pixels, bytes);
  GST_BUFFER_PTS(b) = static_cast<GstClockTime>(mdaUnitsToNanos(start));
  GST_BUFFER_DTS(b) = GST_BUFFER_PTS(b);
  GST_BUFFER_DURATION(b) = static_cast<GstClockTime>(mdaUnitsToNanos(duration));
  return gst_app_src_push_buffer(GST_APP_SRC(impl_->video), b) == GST_FLOW_OK;
}

bool CMovieWriter::addSound(const int16_t* samples, size_t frames) {
  if (!impl_->audio || !frames) return impl_->audio != nullptr;
  const int ch = impl_->format.channels, rate = impl_->format.sampleRate;
  const size_t bytes = frames * ch * 2;
  GstBuffer* b = gst_buffer_new_allocate(nullptr, bytes, nullptr);
  gst_buffer_fill(b, 0, samples, bytes);
  // Times come from the running total, so rounding does not build up: at 44100 Hz two blocks of
  // 1024 frames start at 0 and 23219954 ns, and the second lasts 23219955 ns.
  GST_BUFFER_PTS(b) = gst_util_uint64_scale(impl_->soundFrames, GST_SECOND, rate);
  GST_BUFFER_DURATION(b) = gst_util_uint64_scale(impl_->soundFrames + frames, GST_SECOND, rate) - GST_BUFFER_PTS(b);
  impl_->soundFrames += frames;
  return gst_app_src_push_buffer(GST_APP_SRC(impl_->audio), b) == GST_FLOW_OK;
}

bool CMovieWriter::finish() {
  if (!impl_->pipeline) return false;
  // Both sources must end, since the muxer closes the file after its last input has ended.
  for (GstElement* src : {impl_->video, impl_->audio})
    if (src) gst_app_src_end_of_stream(GST_APP_SRC(src));
  GstBus* bus = gst_element_get_bus(impl_->pipeline);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                             static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
  if (m && !ok) {
    GError* e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    if (e) {
      error_ = e->message;
      g_error_free(e);
    }
  } else if (!m) {
    error_ = "the movie was not finished in time";
  }
  if (m) gst_message_unref(m);
  gst_object_unref(bus);
  // Runs whatever the outcome, so a second finish returns false and open can start another movie.
  impl_->release();
  return ok;
}

}  // namespace media
