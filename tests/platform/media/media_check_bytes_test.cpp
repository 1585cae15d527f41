// Check-byte strings against data: offsets from the start and the end, masks,
// several quadruples, and malformed strings that must fail without reading
// outside the data; and the registry walk over the entries the engine wrote.

#include "platform/media/media_check_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/media/media_engine.h"
#include "platform/media/media_types.h"
#include "platform/orvik/data_stream.h"

namespace {

// A memory stream with the bytes.
IDataStream* streamOf(const std::vector<uint8_t>& bytes) {
  IDataStream* s = dstNewMemoryStream();
  s->write(bytes.data(), bytes.size());
  s->setPos(0);
  return s;
}

TEST(CheckBytes, QuadruplesMatchAsTheirFieldsSay) {
  // 0..9: "RIFF" 1 2 3 4 "WAVE"; the data is 300 bytes long, its last 4 "TAIL".
  std::vector<uint8_t> data(300, 0x55);
  std::memcpy(data.data(), "RIFF\x01\x02\x03\x04WAVE", 12);
  std::memcpy(data.data() + 296, "TAIL", 4);
  data[280] = 0xAB;
  struct Case {
    const char* text;
    bool match;
  } const cases[] = {
      {"0,4,,52494646", true},                      // plain bytes at the start
      {"0,4,,52494647", false},                     // one byte differs
      {"0,4,,52494646,8,4,,57415645", true},        // all quadruples must match
      {"0,4,,52494646,8,4,,57415646", false},
      {"-4,4,,5441494C", true},                     // counted back from the end: the last 4 bytes
      {"-300,4,,52494646", true},                   // the first byte, from the end
      {"-301,4,,52494646", false},                  // one before the start
      {"296,4,,5441494C", true},                    // the last bytes that fit
      {"297,4,,41494C00", false},                   // one past the end
      {"0,4,FF00FFFF,52004646", true},              // a mask byte 0 passes any byte ...
      {"0,4,FF00FFFF,52004647", false},             // ... and the next ones are still compared
      {"0,2,FFE0,5240", true},                      // masked bits
      {"0,4,FF,52494646", true},                    // a mask of fewer digits is no mask
      {"280,1,,AB", true},                          // beyond the first 256 bytes: read from the stream
      {"280,1,,AC", false},
      {" 0, 4, , 52494646", true},                  // spaces before fields
      {"", true},                                   // no quadruple
      {"0,4,,5249464", false},                      // a value of odd length
      {"0,4,,524946", false},                       // a value shorter than cb bytes
      {"0,4,,5249464G", false},                     // not hex
      {"x,4,,52494646", false},                     // not a number
      {"0,-4,,52494646", false},                    // a negative count
      {"0,99999999999999999999,,00", false},        // a huge count
      {"0,4000000000,,00", false},                  // a count beyond the data
      {"0,4,", false},                              // not four fields
      {"0,4,,52494646,8", false},
  };
  IDataStream* s = streamOf(data);
  for (const Case& c : cases)
    EXPECT_EQ(media::checkBytesMatch(s, data.size(), data.data(), 256, c.text), c.match) << '"' << c.text << '"';
  s->Release();
}

TEST(CheckBytes, TheRegistryWalkFindsTheContainersTheEngineEntered) {
  if (!media::mdaStartEngine()) GTEST_SKIP() << "the media engine is not installed";
  const std::vector<std::string> entered = media::mdaRegisterMediaTypes();
  if (std::find(entered.begin(), entered.end(), "WAV") == entered.end()) GTEST_SKIP() << "no WAV reader installed";
  std::vector<uint8_t> wav(64, 0);
  std::memcpy(wav.data(), "RIFF\x38\x00\x00\x00WAVEfmt ", 16);
  IDataStream* s = streamOf(wav);
  EXPECT_TRUE(media::MatchMediaTypeCheckBytes(s));
  s->Release();
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0};
  s = streamOf(jpeg);
  EXPECT_FALSE(media::MatchMediaTypeCheckBytes(s));
  s->Release();
  std::vector<uint8_t> empty;
  s = streamOf(empty);
  EXPECT_FALSE(media::MatchMediaTypeCheckBytes(s));
  s->Release();
}

}  // namespace
