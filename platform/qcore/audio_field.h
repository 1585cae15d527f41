#pragma once
// CAudioField: the sound value of an audio field. A sound is stored as a WAV
// file's bytes (PCM, 8 or 16 bits, little-endian, any rate and channel count),
// played through the media engine's sound sink and recorded from its sound
// source (platform/media: both are settings, "autoaudiosink" and
// "autoaudiosrc" unless set). Data handed in from a record is checked before
// it is used: a WAV whose chunks do not fit its bytes, or that holds no PCM,
// is refused and the field stays empty.
//
// One field plays or records at a time. Calls come from the user-interface
// thread; isBusy polls the engine, so the owner asks it at idle time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The format of the held sound, in the terms the movie builder takes it in.
struct tAudioFieldInfo {
  uint32_t dataFormat = 0;      // 'sowt' 16-bit little-endian, 'raw ' 8-bit unsigned
  uint32_t sampleRate = 0;      // 16.16 fixed point
  int16_t sampleSize = 0;       // bits
  int16_t channels = 0;
  uint32_t samplesPerPacket = 1;
  uint32_t bytesPerPacket = 0;  // of one channel
  uint32_t bytesPerFrame = 0;   // of all channels
  uint32_t bytesPerSample = 0;
};

class CAudioField {
 public:
  // The compression code of uncompressed sound; other codes record as it.
  static constexpr uint32_t kPCM = 0x4E4F4E45;  // 'NONE'

  CAudioField();
  ~CAudioField();
  CAudioField(const CAudioField&) = delete;
  CAudioField& operator=(const CAudioField&) = delete;

  // Takes a copy of a record's sound (a WAV). Null or size 0 empties the
  // field and answers 1; data that is no PCM WAV empties it and answers 0.
  // Stops what plays or records.
  long setData(const void* data, size_t size);
  // The WAV bytes: lockData gives them (null when empty) until unlockData.
  const void* lockData();
  void unlockData();
  size_t getDataSize() const { return m_data.size(); }
  bool hasData() const { return !m_data.empty(); }

  long startPlaying();
  long stopPlaying();
  // Nonzero while the sound plays or records; ends by itself at the sound's
  // end or when the source ends.
  long isBusy();

  // Records from the sound source at the rate, sample size (8 or 16; other
  // sizes record as 16) and channels given. The field's earlier sound stays
  // until stop() keeps the new one.
  long startRecording(uint32_t compression, uint32_t sampleRate, int16_t sampleSize, int16_t channels);
  // Ends a recording and keeps it as the field's sound (1 when it holds samples).
  long stop();
  // Ends a recording and drops it.
  long cancelRecording();

  // Format and samples of the held sound; 0 when the field is empty.
  long getInfo(tAudioFieldInfo* info) const;
  size_t getSampleDataSize() const;
  long getSampleData(void* out, size_t size) const;
  // The length in samples a channel.
  uint64_t getSampleCount() const;

  // The parts of a PCM WAV: 0 when the bytes are none. Exposed for the
  // readers that check stored sounds.
  struct WavParts {
    uint16_t channels = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0;
    size_t dataOffset = 0, dataSize = 0;
  };
  static bool parseWav(const uint8_t* data, size_t size, WavParts* out);
  static std::vector<uint8_t> makeWav(const uint8_t* samples, size_t size, uint32_t rate, uint16_t bits, uint16_t channels);

  // The recording settings dialog ("Dlg AudioSettings"), on the
  // user-interface thread: compression (a four-character code), sample
  // rate (16.16 fixed point), sample size (8 or 16 bits) and channels (1 or
  // 2), each shown and, once the user confirms, given back. 1 when
  // confirmed, 0 when cancelled or when the dialog could not be shown. It
  // lives with the client's dialogs (application/java).
  static long showSetupDialog(uint32_t* compression, uint32_t* sampleRate, int16_t* sampleSize, int16_t* channels);

 private:
  struct Engine;
  std::vector<uint8_t> m_data;
  WavParts m_parts;
  int m_locks = 0;
  std::unique_ptr<Engine> m_engine;
};
