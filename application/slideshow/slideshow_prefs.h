#pragma once
// CSlideShowPrefs: the slide-show settings kept from one run to the next, in
// four handles under four preference keys: the 108-byte settings record
// ("SlideShowPrefs", little-endian, byte-exact), the custom compression
// ("SlideShowCustomCompressionPrefs"), the custom transition
// ("SlideShowCustomEffectsPrefs") and the sound file's path with its closing
// zero ("SlideShowCustomSoundFilePrefs"). A record of another size is replaced
// by the defaults. The compression and transition handles hold small packs of
// this program's own format (readCompressionPack, readEffectPack); bytes that
// do not read as one count as none saved.

#include <array>
#include <cstdint>
#include <string>

#include "platform/orvik/memory.h"

struct SlideShowRGB {
  uint16_t red = 0, green = 0, blue = 0;
};

// The caption text style, bytes 84 to 95 of the record.
struct SlideShowTextStyle {
  int16_t font = 3;
  uint8_t face = 0;  // 1 bold, 2 italic, 4 underline (8 outline, 16 shadow, 32 condense, 64 extend)
  int16_t size = 12;
  SlideShowRGB color{65535, 65535, 0};
};

// Caption display flags.
enum : uint32_t {
  kCaptionDontScale = 0x2, kCaptionClip = 0x4, kCaptionMovieBackground = 0x8, kCaptionScrollIn = 0x20,
  kCaptionScrollOut = 0x40, kCaptionHorizontal = 0x80, kCaptionReverse = 0x100, kCaptionDropShadow = 0x1000,
  kCaptionAntiAlias = 0x2000
};

// The custom compression: H.264 with a quality (1..100) and a key-frame interval (1..600 frames).
struct SlideShowCompression {
  int32_t quality = 75;
  int32_t keyFrameInterval = 30;
};

// The transitions of our effect list.
enum SlideShowEffectKind : uint32_t {
  kEffectCrossFade = 0, kEffectWipeLeft, kEffectWipeRight, kEffectWipeUp, kEffectWipeDown, kEffectPush, kEffectIris,
  kEffectCount
};

class CSlideShowPrefs {
 public:
  static constexpr size_t kRecordSize = 108;

  CSlideShowPrefs() = default;
  virtual ~CSlideShowPrefs();
  CSlideShowPrefs(const CSlideShowPrefs&) = delete;
  CSlideShowPrefs& operator=(const CSlideShowPrefs&) = delete;

  long load();
  long save();

#define SLS_FIELD(Name, offset) \
  long get##Name() const { return getLong(offset); } \
  void set##Name(long v) { setLong(offset, v); }
  SLS_FIELD(SlideDuration, 0)
  SLS_FIELD(Loop, 4)
  SLS_FIELD(SizeMode, 8)
  SLS_FIELD(MovieWidth, 12)
  SLS_FIELD(MovieHeight, 16)
  SLS_FIELD(Scaling, 20)
  SLS_FIELD(Compression, 24)
  SLS_FIELD(Effect, 28)
  SLS_FIELD(SoundFromField, 32)
  SLS_FIELD(UseSoundFile, 36)
  SLS_FIELD(ShowCaption, 64)
#undef SLS_FIELD
  void getSoundField(uint8_t out[16]) const;
  void setSoundField(const uint8_t id[16]);
  long getBackgroundColor(SlideShowRGB* out) const;
  void setBackgroundColor(const SlideShowRGB& c);
  void getCaptionField(uint8_t out[16]) const;
  void setCaptionField(const uint8_t id[16]);
  SlideShowTextStyle getCaptionStyle() const;
  void setCaptionStyle(const SlideShowTextStyle& s);
  void getCaptionFlags(uint32_t* out) const { *out = static_cast<uint32_t>(getLong(96)); }
  void setCaptionFlags(uint32_t v) { setLong(96, static_cast<long>(v)); }
  void getCaptionLines(long* out) const { *out = getLong(100); }
  void setCaptionLines(long v) { setLong(100, v); }
  void getCaptionJustification(long* out) const { *out = getLong(104); }
  void setCaptionJustification(long v) { setLong(104, v); }

  long copyCompressionSettings(Handle* out) const;
  long copyEffectSettings(Handle* out) const;
  void setCompressionSettings(Handle h);
  void setEffectSettings(Handle h);
  long copySoundFilePath(Handle* out) const;
  void setSoundFilePath(Handle h);
  // The sound file's path as text ("" when none was chosen).
  std::string soundFilePath() const;
  void setSoundFilePathText(const std::string& path);

  // The custom compression and transition that were saved, or the defaults.
  SlideShowCompression customCompression() const;
  SlideShowEffectKind customEffect() const;

  // The record's bytes (null before load).
  const uint8_t* recordBytes() const { return m_record ? *m_record : nullptr; }

 private:
  long getLong(size_t offset) const;
  void setLong(size_t offset, long v);
  void fillDefaults();
  Handle m_record = nullptr;
  Handle m_compressionSettings = nullptr;
  Handle m_effectSettings = nullptr;
  Handle m_soundFilePath = nullptr;
};

// The packs of the compression and transition handles: 'QSCC' or 'QSFX', a
// 16-bit version (1), then the values. False (and *out untouched) for bytes
// that are no such pack or hold values out of range.
bool readCompressionPack(const uint8_t* data, size_t size, SlideShowCompression* out);
std::string writeCompressionPack(const SlideShowCompression& c);
bool readEffectPack(const uint8_t* data, size_t size, SlideShowEffectKind* out);
std::string writeEffectPack(SlideShowEffectKind e);
// The name of an effect of the list, in the transition dialog's order.
const char* slideShowEffectName(SlideShowEffectKind e);

// Font numbers: 0 to 15 name a fixed table of fontconfig families (3 the
// default sans), other families a stable 15-bit hash of their name, at least 16.
int16_t slsFontNumberForFamily(const std::string& family);
// The family of a number (the table's, or the registered family whose hash it
// is; "Sans" for one not known).
std::string slsFamilyForFontNumber(int16_t number);
void slsRegisterFontFamily(const std::string& family);
