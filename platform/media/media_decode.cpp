/*
 * Decodes sound by building a GStreamer pipeline from text, with a decoder in front and an appsink
 * behind, and pulling the converted samples on the calling thread. The two entry points differ in
 * their source: a file URI or one pushed buffer. Both start the engine before making elements and
 * pass the pipeline to gather, which releases it.
 */
#include "platform/media/media_decode.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>

#include "platform/media/media_engine.h"
#include "platform/media/media_pipeline.h"

namespace media {
namespace {

// Runs a pipeline that ends in an appsink named "sink" and gathers its samples.
bool gather(GstElement* pipeline, std::vector<int16_t>* out) {
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  bool ok = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  out->clear();
  while (ok) {
    // Null means the end of the stream, a stopped pipeline or 30 seconds without a sample; the bus
    // is asked afterwards whether an error was behind it.
    GstSample* s = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND);
    if (!s) break;
    GstBuffer* b = gst_sample_get_buffer(s);
    GstMapInfo map;
    if (b && gst_buffer_map(b, &map, GST_MAP_READ)) {
      const size_t at = out->size();
      // Sizes are in samples: a 4097-byte buffer adds 2048 and its odd last byte is dropped.
      out->resize(at + map.size / 2);
      std::memcpy(out->data() + at, map.data, map.size / 2 * 2);
      gst_buffer_unmap(b, &map);
    }
    gst_sample_unref(s);
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    ok = false;
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  gst_object_unref(sink);
  // A pipeline must be back in the NULL state before its last reference goes.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok && !out->empty();
}

// The name "sink" is what gather looks up; sync=false lets samples through without waiting for
// playback time.
std::string tail(int rate, int channels) {
  return " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,layout=interleaved,rate=" + std::to_string(rate) +
         ",channels=" + std::to_string(channels) + " ! appsink name=sink sync=false";
}

}  // namespace

bool mdaDecodeAudioFile(const std::string& path, int rate, int channels, std::vector<int16_t>* out) {
  if (!mdaStartEngine() || rate <= 0 || channels <= 0) return false;
  GstElement* p = mdaLaunch(("uridecodebin name=src" + tail(rate, channels)));
  if (!p) return false;
  GstElement* src = gst_bin_get_by_name(GST_BIN(p), "src");
  // Set as a property, so the URI needs no quoting in the pipeline text.
  g_object_set(src, "uri", mdaFileUri(path).c_str(), nullptr);
  gst_object_unref(src);
  return gather(p, out);
}

bool mdaDecodeAudioBytes(const uint8_t* data, size_t size, int rate, int channels, std::vector<int16_t>* out) {
  if (!mdaStartEngine() || !data || !size || rate <= 0 || channels <= 0) return false;
  GstElement* p = mdaLaunch(("appsrc name=in ! decodebin" + tail(rate, channels)));
  if (!p) return false;
  GstElement* in = gst_bin_get_by_name(GST_BIN(p), "in");
  GstBuffer* b = gst_buffer_new_allocate(nullptr, size, nullptr);
  gst_buffer_fill(b, 0, data, size);
  // The push takes over the buffer's reference, so b is not released here. Without the end of
  // stream after it, the decoder would wait for more input.
  gst_app_src_push_buffer(GST_APP_SRC(in), b);
  gst_app_src_end_of_stream(GST_APP_SRC(in));
  gst_object_unref(in);
  return gather(p, out);
}

}  // namespace media
