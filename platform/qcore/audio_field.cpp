/*
 * Holds one sound as WAV bytes and moves it through a GStreamer pipeline in either direction.
 * m_data is the whole WAV and m_parts says where its samples lie, so the two have to change
 * together. Playing feeds m_data to an appsrc; recording gathers raw samples from an appsink on a
 * streaming thread, and stop puts a WAV header before them and reads the result back through
 * parseWav. Both share the single pipeline slot of Engine, and its recording flag decides which
 * stop function may release it.
 */
#include "platform/qcore/audio_field.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/media/media_engine.h"
#include "platform/media/media_pipeline.h"

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The top
// byte is cast first to keep the shift out of an int's sign bit. The bytes 44 AC 00 00 give
// 0xAC44, which is 44100.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

}  // namespace

// What plays or records: one pipeline at a time, and the samples a recording
// gathered so far (filled on the engine's thread).
struct CAudioField::Engine {
  GstElement* pipeline = nullptr;
  bool recording = false;
  uint32_t rate = 0;
  uint16_t bits = 16, channels = 1;
  std::mutex lock;
  std::vector<uint8_t> recorded;
  // Remembers an end already taken off the bus: the message can be popped only once, so a later
  // poll would otherwise take the pipeline for a running one.
  bool ended = false;

  // The body runs before the members are destroyed, so streaming stops while lock and recorded,
  // which onSample reaches through a bare pointer, still exist.
  ~Engine() { release(); }
  void release() {
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
      pipeline = nullptr;
    }
    recording = false;
    ended = false;
  }
  // True once the pipeline ended (end of stream or an error).
  bool pollEnded() {
    if (!pipeline) return true;
    if (ended) return true;
    GstBus* bus = gst_element_get_bus(pipeline);
    if (GstMessage* m = gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
      ended = true;
      gst_message_unref(m);
    }
    gst_object_unref(bus);
    return ended;
  }
  // Copies the bytes out because the mapped memory is valid only until the unmap. A sample that
  // cannot be mapped is skipped, and the recording goes on.
  static GstFlowReturn onSample(GstAppSink* sink, gpointer self) {
    auto* e = static_cast<Engine*>(self);
    if (GstSample* s = gst_app_sink_pull_sample(sink)) {
      GstBuffer* b = gst_sample_get_buffer(s);
      GstMapInfo map;
      if (b && gst_buffer_map(b, &map, GST_MAP_READ)) {
        std::lock_guard g(e->lock);
        e->recorded.insert(e->recorded.end(), map.data, map.data + map.size);
        gst_buffer_unmap(b, &map);
      }
      gst_sample_unref(s);
    }
    return GST_FLOW_OK;
  }
};

CAudioField::CAudioField() : m_engine(std::make_unique<Engine>()) {}
CAudioField::~CAudioField() = default;

bool CAudioField::parseWav(const uint8_t* data, size_t size, WavParts* out) {
  *out = WavParts{};
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) || std::memcmp(data + 8, "WAVE", 4)) return false;
  bool haveFormat = false;
  size_t pos = 12;
  // The check above leaves size at 12 or more, so size - 8 cannot wrap. A rest too short for a
  // chunk header ends the search.
  while (pos <= size - 8) {
    const uint32_t chunk = le32(data + pos + 4);
    const size_t body = pos + 8;
    if (chunk > size - body) {
      // A data chunk cut short (a recording that was not closed) keeps what is there.
      if (!std::memcmp(data + pos, "data", 4) && haveFormat) {
        out->dataOffset = body;
        // Rounds down to whole frames; haveFormat ensures the divisor is not zero. For 16-bit mono
        // with 101 bytes left, 101 / 2 * 2 keeps 100.
        out->dataSize = (size - body) / (out->channels * (out->bitsPerSample / 8)) * (out->channels * (out->bitsPerSample / 8));
        return true;
      }
      return false;
    }
    if (!std::memcmp(data + pos, "fmt ", 4)) {
      if (chunk < 16) return false;
      const uint16_t format = le16(data + body);
      out->channels = le16(data + body + 2);
      out->sampleRate = le32(data + body + 4);
      out->bitsPerSample = le16(data + body + 14);
      if (format != 1 || out->channels == 0 || out->channels > 8 || out->sampleRate == 0 || out->sampleRate > 384000 ||
          (out->bitsPerSample != 8 && out->bitsPerSample != 16))
        return false;
      haveFormat = true;
    } else if (!std::memcmp(data + pos, "data", 4)) {
      if (!haveFormat) return false;
      const size_t frame = static_cast<size_t>(out->channels) * (out->bitsPerSample / 8);
      out->dataOffset = body;
      out->dataSize = chunk / frame * frame;
      return true;
    }
    // Chunks start at even offsets, so an odd one is followed by a pad byte: a body at 20 with 17
    // bytes leads to 38. The next check stops a sum that wrapped around in a 32-bit size_t from
    // sending the loop backwards.
    pos = body + chunk + (chunk & 1);
    if (pos < body) return false;
  }
  return false;
}

std::vector<uint8_t> CAudioField::makeWav(const uint8_t* samples, size_t size, uint32_t rate, uint16_t bits, uint16_t channels) {
  std::vector<uint8_t> v;
  v.reserve(44 + size);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: the 44 header bytes less the first 8, plus the samples. 8000
  // bytes of samples give 8036.
  put32(v, static_cast<uint32_t>(36 + size));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(v, 16);
  put16(v, 1);
  put16(v, channels);
  put32(v, rate);
  put32(v, rate * channels * (bits / 8));
  put16(v, static_cast<uint16_t>(channels * (bits / 8)));
  put16(v, bits);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put32(v, static_cast<uint32_t>(size));
  if (size) v.insert(v.end(), samples, samples + size);
  return v;
}

long CAudioField::setData(const void* data, size_t size) {
  // Both calls are needed: stopPlaying refuses while a recording runs, and cancelRecording does
  // nothing without one.
  stopPlaying();
  cancelRecording();
  m_data.clear();
  m_parts = WavParts{};
  if (!data || !size) return 1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Parsed into a local, since a refused WAV can leave the parts half filled and m_parts must stay
  // empty along with m_data.
  WavParts parts;
  if (!parseWav(bytes, size, &parts)) return 0;
  m_data.assign(bytes, bytes + size);
  m_parts = parts;
  return 1;
}

const void* CAudioField::lockData() {
  if (m_data.empty()) return nullptr;
  ++m_locks;
  return m_data.data();
}

void CAudioField::unlockData() {
  if (m_locks > 0) --m_locks;
}

long CAudioField::startPlaying() {
  stopPlaying();
  if (m_data.empty() || m_engine->recording || !media::mdaStartEngine()) return 0;
  const std::string description =
      "appsrc name=src ! wavparse ! audioconvert ! audioresample ! " + media::mdaAudioSink();
  GstElement* p = media::mdaLaunch(description);
  if (!p) return 0;
  GstElement* src = gst_bin_get_by_name(GST_BIN(p), "src");
  // The pipeline gets its own copy, so m_data may change while it plays. The push takes over the
  // buffer's reference, and the end of stream queued behind it is what later lets pollEnded see
  // the sound finish.
  GstBuffer* b = gst_buffer_new_allocate(nullptr, m_data.size(), nullptr);
  gst_buffer_fill(b, 0, m_data.data(), m_data.size());
  gst_app_src_push_buffer(GST_APP_SRC(src), b);
  gst_app_src_end_of_stream(GST_APP_SRC(src));
  gst_object_unref(src);
  m_engine->pipeline = p;
  m_engine->recording = false;
  if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    m_engine->release();
    return 0;
  }
  return 1;
}

long CAudioField::stopPlaying() {
  if (m_engine->recording) return 0;
  m_engine->release();
  return 1;
}

long CAudioField::isBusy() {
  if (!m_engine->pipeline) return 0;
  if (m_engine->pollEnded()) {
    // A recording that ended by itself stays ready for stop() to keep it.
    if (!m_engine->recording) m_engine->release();
    return 0;
  }
  return 1;
}

long CAudioField::startRecording(uint32_t /*compression: every code records as PCM*/, uint32_t sampleRate,
                                 int16_t sampleSize, int16_t channels) {
  stopPlaying();
  cancelRecording();
  if (!media::mdaStartEngine() || sampleRate == 0 || sampleRate > 384000 || channels < 1 || channels > 8) return 0;
  const uint16_t bits = sampleSize == 8 ? 8 : 16;
  const std::string caps = std::string("audio/x-raw,format=") + (bits == 8 ? "U8" : "S16LE") +
                           ",layout=interleaved,rate=" + std::to_string(sampleRate) +
                           ",channels=" + std::to_string(channels);
  // The caps force the very format that stop() writes into the header, whatever the source
  // delivers; sync=false takes samples as they come instead of waiting for their clock time.
  const std::string description =
      media::mdaAudioSource() + " ! audioconvert ! audioresample ! " + caps + " ! appsink name=sink sync=false";
  GstElement* p = media::mdaLaunch(description);
  if (!p) return 0;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(p), "sink");
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &Engine::onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, m_engine.get(), nullptr);
  gst_object_unref(sink);
  {
    // Cleared before the pipeline starts, as onSample may run as soon as it does.
    std::lock_guard g(m_engine->lock);
    m_engine->recorded.clear();
  }
  m_engine->pipeline = p;
  m_engine->recording = true;
  m_engine->rate = sampleRate;
  m_engine->bits = bits;
  m_engine->channels = static_cast<uint16_t>(channels);
  if (gst_element_set_state(p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    m_engine->release();
    return 0;
  }
  return 1;
}

long CAudioField::stop() {
  if (!m_engine->recording) return stopPlaying();
  // Stopping the source ends the samples in flight; what arrived is kept.
  gst_element_set_state(m_engine->pipeline, GST_STATE_NULL);
  std::vector<uint8_t> samples;
  {
    std::lock_guard g(m_engine->lock);
    samples.swap(m_engine->recorded);
  }
  const uint32_t rate = m_engine->rate;
  const uint16_t bits = m_engine->bits, channels = m_engine->channels;
  m_engine->release();
  const size_t frame = static_cast<size_t>(channels) * (bits / 8);
  // Drops a partial last frame: 10 bytes of 16-bit stereo become 8. When nothing is left, m_data
  // is untouched and the earlier sound stays.
  samples.resize(samples.size() / frame * frame);
  if (samples.empty()) return 0;
  m_data = makeWav(samples.data(), samples.size(), rate, bits, channels);
  return parseWav(m_data.data(), m_data.size(), &m_parts) ? 1 : 0;
}

long CAudioField::cancelRecording() {
  if (!m_engine->recording) return 0;
  // Released first, so that no sample can arrive after the clear.
  m_engine->release();
  std::lock_guard g(m_engine->lock);
  m_engine->recorded.clear();
  return 1;
}

long CAudioField::getInfo(tAudioFieldInfo* info) const {
  if (m_data.empty() || !info) return 0;
  const uint32_t bytes = m_parts.bitsPerSample / 8u;
  info->dataFormat = bytes == 1 ? 0x72617720u /* 'raw ' */ : 0x736F7774u /* 'sowt' */;
  info->sampleRate = m_parts.sampleRate << 16;
  info->sampleSize = static_cast<int16_t>(m_parts.bitsPerSample);
  info->channels = static_cast<int16_t>(m_parts.channels);
  info->samplesPerPacket = 1;
  info->bytesPerPacket = bytes;
  info->bytesPerFrame = bytes * m_parts.channels;
  info->bytesPerSample = bytes;
  return 1;
}

size_t CAudioField::getSampleDataSize() const { return m_data.empty() ? 0 : m_parts.dataSize; }

long CAudioField::getSampleData(void* out, size_t size) const {
  if (m_data.empty() || !out || size < m_parts.dataSize) return 0;
  std::memcpy(out, m_data.data() + m_parts.dataOffset, m_parts.dataSize);
  return 1;
}

uint64_t CAudioField::getSampleCount() const {
  if (m_data.empty()) return 0;
  return m_parts.dataSize / (static_cast<size_t>(m_parts.channels) * (m_parts.bitsPerSample / 8));
}
