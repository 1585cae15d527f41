// A sound field's stored bytes as a record hands them over: the WAV reader
// takes any of them without reading outside, and what it accepts gives
// samples that lie inside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/qcore/audio_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAudioField f;
  if (f.setData(data, size) == 1 && f.hasData()) {
    tAudioFieldInfo info;
    f.getInfo(&info);
    std::vector<uint8_t> samples(f.getSampleDataSize());
    f.getSampleData(samples.data(), samples.size());
  }
  return 0;
}
