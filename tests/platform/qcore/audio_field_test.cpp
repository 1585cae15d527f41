// Sound fields: a sound recorded from the test source is kept as a PCM WAV,
// stored in a catalog's sound field and read back with sqlite3 after
// reopening, and it plays into the test sink; malformed WAV data is refused.

#include "platform/qcore/audio_field.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/media/media_engine.h"
#include "tests/platform/media/media_clips.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace {

const auto run = quorvel::test::commandOutput;

using quorvel::test::waitFor;

using qcore::test::CatalogTest;

// The order matters: the engine is started first, and the elements are looked up only if that
// worked.
bool haveRecordingElements() {
  return media::mdaStartEngine() && media::mdaHasElement("audiotestsrc") && media::mdaHasElement("wavparse") &&
         media::mdaHasElement("appsink");
}

TEST(AudioFieldWav, MalformedDataIsRefusedAndLeavesTheFieldEmpty) {
  // At 16 bits and 2 channels a frame has 4 bytes, so 400 bytes are 100 samples per channel.
  std::vector<uint8_t> good = CAudioField::makeWav(std::vector<uint8_t>(400, 0x10).data(), 400, 8000, 16, 2);
  // Returns a copy of the good file with some bytes replaced. The offsets used below are those of
  // the plain WAV header: 16 the length of the format chunk, 20 the format code, 22 the channels
  // and 34 the bits per sample, all little-endian. The replacement must fit inside the file, as
  // std::copy does not check.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> v = good;
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
    return v;
  };
  // In the shortened case 394 of the 400 data bytes remain. That is 98 whole frames, or 392 bytes,
  // and the 2 bytes left over are not counted.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool accepted;
    size_t samples;  // per channel
  } const cases[] = {
      {"a PCM WAV", good, true, 100},
      {"no RIFF", patched(0, {'R', 'I', 'F', 'X'}), false, 0},
      {"not PCM", patched(20, {3, 0}), false, 0},
      {"24-bit samples", patched(34, {24, 0}), false, 0},
      {"no channels", patched(22, {0, 0}), false, 0},
      {"a format chunk larger than the file", patched(16, {0xFF, 0xFF, 0xFF, 0x7F}), false, 0},
      {"a data chunk cut short keeps its whole frames", std::vector<uint8_t>(good.begin(), good.end() - 6), true, 98},
      {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 12), false, 0},
  };
  for (const Case& c : cases) {
    CAudioField f;
    EXPECT_EQ(f.setData(c.data.data(), c.data.size()), c.accepted ? 1 : 0) << c.what;
    EXPECT_EQ(f.hasData(), c.accepted) << c.what;
    EXPECT_EQ(f.getSampleCount(), c.samples) << c.what;
  }
  CAudioField f;
  // Setting no data is accepted, unlike malformed data, and leaves a field that has no format to
  // report and nothing to play.
  EXPECT_EQ(f.setData(nullptr, 0), 1);
  tAudioFieldInfo info;
  EXPECT_EQ(f.getInfo(&info), 0);
  EXPECT_EQ(f.startPlaying(), 0);
}

TEST(AudioFieldWav, FormatAndSamplesAreWhatTheMovieBuilderTakes) {
  // One second of sound: 8000 frames of 2 channels with 2 bytes each, 32000 bytes in all.
  std::vector<uint8_t> pcm(8000 * 2 * 2);
  // The factor 7 is odd, so the bytes run through all 256 values before repeating; swapped or
  // shifted samples would show in the comparison.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> wav = CAudioField::makeWav(pcm.data(), pcm.size(), 8000, 16, 2);
  CAudioField f;
  ASSERT_EQ(f.setData(wav.data(), wav.size()), 1);
  tAudioFieldInfo info;
  ASSERT_EQ(f.getInfo(&info), 1);
  EXPECT_EQ(info.dataFormat, 0x736F7774u);
  // The rate is a 16.16 fixed-point number, with the whole hertz in the upper 16 bits.
  EXPECT_EQ(info.sampleRate, 8000u << 16);
  EXPECT_EQ(info.sampleSize, 16);
  EXPECT_EQ(info.channels, 2);
  // A packet is one sample of one channel, a frame is one sample of both, hence 2 and 4 bytes.
  EXPECT_EQ(info.bytesPerPacket, 2u);
  EXPECT_EQ(info.bytesPerFrame, 4u);
  ASSERT_EQ(f.getSampleDataSize(), pcm.size());
  std::vector<uint8_t> out(pcm.size());
  EXPECT_EQ(f.getSampleData(out.data(), out.size() - 1), 0);  // one byte short
  ASSERT_EQ(f.getSampleData(out.data(), out.size()), 1);
  EXPECT_EQ(out, pcm);
  EXPECT_EQ(f.getSampleCount(), 8000u);
}

using AudioFieldCatalogTest = CatalogTest;

TEST_F(AudioFieldCatalogTest, ARecordedSoundIsStoredAsWavAndPlays) {
  if (!haveRecordingElements()) GTEST_SKIP() << "the media engine or its test elements are not installed";
  // A source that ends by itself after 0.5 s of a loud tone at 8000 Hz.
  media::mdaSetAudioSource("audiotestsrc volume=0.5 samplesperbuffer=800 num-buffers=5");
  CAudioField f;
  ASSERT_EQ(f.startRecording(0x696D6134 /* 'ima4': records as PCM */, 8000, 16, 1), 1);
  EXPECT_TRUE(waitFor([&] { return f.isBusy() == 0; })) << "the source ended";
  ASSERT_EQ(f.stop(), 1);
  media::mdaSetAudioSource("");
  tAudioFieldInfo info;
  ASSERT_EQ(f.getInfo(&info), 1);
  EXPECT_EQ(info.sampleRate >> 16, 8000u);
  EXPECT_EQ(info.sampleSize, 16);
  // Five buffers of 800 samples make 4000, which is the half second at 8000 Hz. The tolerance is
  // one buffer.
  EXPECT_NEAR(static_cast<double>(f.getSampleCount()), 4000.0, 800.0);

  const int32_t voice = addField(qcore::FieldType::Sound, "Voice");
  int32_t id = 0;
  ASSERT_OK(catalog_->records().create(&id));
  const auto* bytes = static_cast<const uint8_t*>(f.lockData());
  // The bytes are copied while the lock is held, and the pointer is not used after unlockData().
  const qcore::Bytes stored(bytes, bytes + f.getDataSize());
  f.unlockData();
  ASSERT_OK(catalog_->records().setValues(qcore::TableKind::Records, id, {{{voice, stored}}}));
  reopen();
  // Closes the catalog, so that the sqlite3 program reads a file no longer in use here.
  catalog_.reset();
  if (run("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string hex = run("sqlite3 '" + path_ + "' \"SELECT hex(value) FROM RecordValues WHERE record_id=" +
                              std::to_string(id) + " AND field_id=" + std::to_string(voice) + "\"");
  // A header of 44 bytes is 88 hex digits, so more than that means samples were stored as well.
  // The positions below are doubled the same way: byte 8 starts at digit 16, byte 20 at digit 40.
  ASSERT_GT(hex.size(), 88u);
  EXPECT_EQ(hex.substr(0, 8), "52494646");   // RIFF
  EXPECT_EQ(hex.substr(16, 8), "57415645");  // WAVE
  EXPECT_EQ(hex.substr(40, 4), "0100");      // PCM
  std::vector<uint8_t> back;
  // Stops at the first character that is no hex digit, such as the line end after the program's
  // output. The cast is needed because isxdigit is undefined for negative char values.
  for (size_t i = 0; i + 1 < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[i])); i += 2)
    back.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  EXPECT_EQ(back, std::vector<uint8_t>(stored.begin(), stored.end()));

  // It plays into the test sink, which hears the tone.
  const auto heard = dir_ / "heard.raw";
  media::mdaSetAudioSink("audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=" + heard.string());
  CAudioField player;
  // The player gets the bytes sqlite3 returned, not those still held by f, so it plays what the
  // catalog stored.
  ASSERT_EQ(player.setData(back.data(), back.size()), 1);
  ASSERT_EQ(player.startPlaying(), 1);
  EXPECT_EQ(player.isBusy(), 1);
  EXPECT_TRUE(waitFor([&] { return player.isBusy() == 0; }));
  media::mdaSetAudioSink("");
  // Opened at its end, the stream gives the file size as its position. The sink writes raw samples
  // in the recorded format, without a header, so that size must equal the size of the sample data.
  std::ifstream in(heard, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(in);
  EXPECT_EQ(static_cast<size_t>(in.tellg()), f.getSampleDataSize());
}

TEST(AudioFieldRecording, ACancelledRecordingKeepsTheEarlierSound) {
  if (!haveRecordingElements()) GTEST_SKIP() << "the media engine or its test elements are not installed";
  const std::vector<uint8_t> earlier = CAudioField::makeWav(std::vector<uint8_t>(200, 0x80).data(), 200, 8000, 8, 1);
  CAudioField f;
  ASSERT_EQ(f.setData(earlier.data(), earlier.size()), 1);
  // No buffer count is given, so this source does not end by itself. The field is therefore sure
  // to be busy until the recording is cancelled.
  media::mdaSetAudioSource("audiotestsrc is-live=true samplesperbuffer=400");
  ASSERT_EQ(f.startRecording(CAudioField::kPCM, 8000, 8, 1), 1);
  EXPECT_EQ(f.isBusy(), 1);
  EXPECT_EQ(f.cancelRecording(), 1);
  media::mdaSetAudioSource("");
  EXPECT_EQ(f.isBusy(), 0);
  EXPECT_EQ(f.getDataSize(), earlier.size());
  EXPECT_EQ(f.startRecording(CAudioField::kPCM, 0, 16, 1), 0) << "no rate";
  EXPECT_EQ(f.startRecording(CAudioField::kPCM, 8000, 16, 0), 0) << "no channels";
}

}  // namespace
