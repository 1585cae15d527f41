#pragma once
// A sound file decoded to interleaved 16-bit PCM at the rate and channel count
// asked for (uridecodebin, converted and resampled by the engine).

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// False when the engine is missing or the file holds no sound it decodes.
bool mdaDecodeAudioFile(const std::string& path, int rate, int channels, std::vector<int16_t>* out);
// The same for a WAV (or other container) held in memory.
bool mdaDecodeAudioBytes(const uint8_t* data, size_t size, int rate, int channels, std::vector<int16_t>* out);

}  // namespace media
