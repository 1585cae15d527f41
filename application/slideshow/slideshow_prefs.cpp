/*
 * Holds the slide-show settings in memory as raw little-endian bytes and moves them to and from
 * the preference store. load has to run first: without a record the numeric getters give 0 and the
 * record's setters change nothing. Record fields are read and written in place at fixed offsets,
 * so the offsets used here must agree with those in the class's inline accessors. The compression
 * and effect packs are checked each time they are read, not when they are loaded. The font number
 * functions stand apart from the class and share one map of registered families under a lock.
 */
#include "application/slideshow/slideshow_prefs.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/orvik/prefs.h"

namespace {

constexpr const char* kRecordKey = "SlideShowPrefs";
constexpr const char* kCompressionKey = "SlideShowCustomCompressionPrefs";
constexpr const char* kEffectsKey = "SlideShowCustomEffectsPrefs";
constexpr const char* kSoundFileKey = "SlideShowCustomSoundFilePrefs";

// Shifting instead of copying memory keeps the stored order the same on any host: 640 (0x280)
// becomes the bytes 80 02 00 00.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The top byte is widened to unsigned before its shift, because a value of 0x80 or more shifted by
// 24 would run into the sign bit of an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// {AF4B2E6C-5F6A-11D2-8F20-0000C0E166DC} and {AF4B2E00-...}, in the record's byte order.
void putFieldId(uint8_t* p, uint8_t last) {
  // The first three groups are stored low byte first and the last eight bytes in written order, so
  // with 0x6C the field begins 6C 2E 4B AF.
  put32(p, 0xAF4B2E00u | last);
  put16(p + 4, 0x5F6A);
  put16(p + 6, 0x11D2);
  const uint8_t tail[8] = {0x8F, 0x20, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC};
  std::memcpy(p + 8, tail, 8);
}

Handle emptyHandle() { return ommNewHdl(0, kHdlClear); }

// The member gets a duplicate, so the caller still owns the handle it passed. A null argument
// leaves an empty handle rather than a null one.
void replace(Handle* member, Handle from) {
  const size_t n = from ? ommGetHdlSize(from) : 0;
  if (*member) ommDisposeHdl(*member);
  *member = from ? ummNewHdlFromHdl(from) : emptyHandle();
  (void)n;
}

const char* const kFontTable[16] = {"Sans",       "Sans",           "Serif",     "Sans",
                                    "Monospace",  "Serif",          "Serif",     "Sans",
                                    "Serif",      "DejaVu Sans",    "Serif",     "Liberation Sans",
                                    "Liberation Serif", "Liberation Mono", "DejaVu Serif", "DejaVu Sans Mono"};

// Guards the map below; whoever calls registeredFamilies must hold it for as long as the map or an
// iterator into it is used.
std::mutex g_familiesLock;
std::map<int16_t, std::string>& registeredFamilies() {
  static std::map<int16_t, std::string> m;
  return m;
}

}  // namespace

CSlideShowPrefs::~CSlideShowPrefs() {
  for (Handle h : {m_record, m_compressionSettings, m_effectSettings, m_soundFilePath})
    if (h) ommDisposeHdl(h);
}

void CSlideShowPrefs::fillDefaults() {
  uint8_t* r = *m_record;
  // Fields not set below rely on this clearing: loop (4), use of a sound file (36) and the caption
  // face (86) all start at 0.
  std::memset(r, 0, kRecordSize);
  put32(r + 0, 5);
  put32(r + 8, 2);
  put32(r + 12, 640);
  put32(r + 16, 480);
  put32(r + 20, 2);
  put32(r + 24, 2);
  put32(r + 28, 1);
  put32(r + 32, 1);
  putFieldId(r + 40, 0x6C);
  for (int i = 0; i < 3; ++i) put16(r + 56 + 2 * i, 0xC0C0);
  put32(r + 64, 1);
  putFieldId(r + 68, 0x00);
  put16(r + 84, 3);
  put16(r + 88, 12);
  put16(r + 90, 65535);
  put16(r + 92, 65535);
  put16(r + 94, 0);
  // 0x2000 + 0x8 + 0x4 + 0x2: anti-aliased, movie background, clipped, not scaled.
  put32(r + 96, 0x200E);
  put32(r + 100, 1);
  put32(r + 104, 1);
}

long CSlideShowPrefs::load() {
  CPrefs::getPrefHdl(kRecordKey, &m_record);
  // The accessors index up to byte 107 with no bounds check of their own, so a record of any other
  // size must not get past this point.
  if (m_record && ommGetHdlSize(m_record) != kRecordSize) {
    ommDisposeHdl(m_record);
    m_record = nullptr;
  }
  bool recordOk = true;
  if (!m_record) {
    m_record = ommNewHdl(kRecordSize, kHdlClear);
    if (m_record) fillDefaults();
    else recordOk = false;
  }
  if (recordOk) CPrefs::getPrefHdl(kCompressionKey, &m_compressionSettings);
  // An empty handle stands for "nothing saved". The pack readers reject its size of 0, and the
  // defaults then apply.
  if (!m_compressionSettings) m_compressionSettings = emptyHandle();
  CPrefs::getPrefHdl(kEffectsKey, &m_effectSettings);
  if (!m_effectSettings) m_effectSettings = emptyHandle();
  if (CPrefs::getPrefHdl(kSoundFileKey, &m_soundFilePath) && m_soundFilePath) return 1;
  m_soundFilePath = emptyHandle();
  return m_soundFilePath ? 1 : 0;
}

// Each of the four writes is tried even after an earlier one failed; the result is 1 only if all
// succeeded.
long CSlideShowPrefs::save() {
  long ok = 1;
  ok &= CPrefs::setPrefHdl(kRecordKey, m_record) ? 1 : 0;
  ok &= CPrefs::setPrefHdl(kCompressionKey, m_compressionSettings) ? 1 : 0;
  ok &= CPrefs::setPrefHdl(kEffectsKey, m_effectSettings) ? 1 : 0;
  ok &= CPrefs::setPrefHdl(kSoundFileKey, m_soundFilePath) ? 1 : 0;
  return ok;
}

long CSlideShowPrefs::getLong(size_t offset) const {
  // Going through int32_t keeps the sign where long is 64 bits wide: FF FF FF FF reads as -1, not
  // 4294967295.
  return m_record ? static_cast<long>(static_cast<int32_t>(get32(*m_record + offset))) : 0;
}

void CSlideShowPrefs::setLong(size_t offset, long v) {
  if (m_record) put32(*m_record + offset, static_cast<uint32_t>(static_cast<int32_t>(v)));
}

void CSlideShowPrefs::getSoundField(uint8_t out[16]) const {
  if (m_record) std::memcpy(out, *m_record + 40, 16);
}
void CSlideShowPrefs::setSoundField(const uint8_t id[16]) {
  if (m_record) std::memcpy(*m_record + 40, id, 16);
}
void CSlideShowPrefs::getCaptionField(uint8_t out[16]) const {
  if (m_record) std::memcpy(out, *m_record + 68, 16);
}
void CSlideShowPrefs::setCaptionField(const uint8_t id[16]) {
  if (m_record) std::memcpy(*m_record + 68, id, 16);
}

long CSlideShowPrefs::getBackgroundColor(SlideShowRGB* out) const {
  if (!m_record) return 0;
  const uint8_t* r = *m_record;
  *out = SlideShowRGB{get16(r + 56), get16(r + 58), get16(r + 60)};
  return 1;
}

void CSlideShowPrefs::setBackgroundColor(const SlideShowRGB& c) {
  if (!m_record) return;
  put16(*m_record + 56, c.red);
  put16(*m_record + 58, c.green);
  put16(*m_record + 60, c.blue);
}

SlideShowTextStyle CSlideShowPrefs::getCaptionStyle() const {
  SlideShowTextStyle s;
  if (!m_record) return s;
  const uint8_t* r = *m_record;
  s.font = static_cast<int16_t>(get16(r + 84));
  s.face = r[86];
  s.size = static_cast<int16_t>(get16(r + 88));
  s.color = SlideShowRGB{get16(r + 90), get16(r + 92), get16(r + 94)};
  return s;
}

void CSlideShowPrefs::setCaptionStyle(const SlideShowTextStyle& s) {
  if (!m_record) return;
  uint8_t* r = *m_record;
  put16(r + 84, static_cast<uint16_t>(s.font));
  r[86] = s.face;
  put16(r + 88, static_cast<uint16_t>(s.size));
  put16(r + 90, s.color.red);
  put16(r + 92, s.color.green);
  put16(r + 94, s.color.blue);
}

// Unlike copySoundFilePath, this does not treat an empty handle as a failure, so a result of 1
// does not mean that a valid pack was saved.
long CSlideShowPrefs::copyCompressionSettings(Handle* out) const {
  *out = m_compressionSettings ? ummNewHdlFromHdl(m_compressionSettings) : nullptr;
  return *out ? 1 : 0;
}
long CSlideShowPrefs::copyEffectSettings(Handle* out) const {
  *out = m_effectSettings ? ummNewHdlFromHdl(m_effectSettings) : nullptr;
  return *out ? 1 : 0;
}
void CSlideShowPrefs::setCompressionSettings(Handle h) { replace(&m_compressionSettings, h); }
void CSlideShowPrefs::setEffectSettings(Handle h) { replace(&m_effectSettings, h); }

long CSlideShowPrefs::copySoundFilePath(Handle* out) const {
  *out = nullptr;
  // A zero-length handle means no file was chosen and is reported as 0, with *out already null.
  if (!m_soundFilePath || ommGetHdlSize(m_soundFilePath) == 0) return 0;
  *out = ummNewHdlFromHdl(m_soundFilePath);
  return *out ? 1 : 0;
}
void CSlideShowPrefs::setSoundFilePath(Handle h) { replace(&m_soundFilePath, h); }

std::string CSlideShowPrefs::soundFilePath() const {
  if (!m_soundFilePath) return {};
  const size_t n = ommGetHdlSize(m_soundFilePath);
  if (!n) return {};
  const char* p = reinterpret_cast<const char*>(*m_soundFilePath);
  // The search for the closing zero is bounded by the handle's size, so stored bytes without one
  // are still read within the handle.
  return std::string(p, strnlen(p, n));
}

void CSlideShowPrefs::setSoundFilePathText(const std::string& path) {
  // The extra byte stores the closing zero: a path of 6 characters makes a 7-byte handle. An empty
  // path makes a zero-length handle, not a lone zero byte.
  Handle h = path.empty() ? emptyHandle() : ummNewHdlFromPtr(path.c_str(), path.size() + 1);
  if (m_soundFilePath) ommDisposeHdl(m_soundFilePath);
  m_soundFilePath = h;
}

SlideShowCompression CSlideShowPrefs::customCompression() const {
  SlideShowCompression c;
  // The reader's result can be ignored because it leaves c untouched on failure, so quality 75 and
  // interval 30 remain.
  if (m_compressionSettings) readCompressionPack(*m_compressionSettings, ommGetHdlSize(m_compressionSettings), &c);
  return c;
}

SlideShowEffectKind CSlideShowPrefs::customEffect() const {
  SlideShowEffectKind e = kEffectCrossFade;
  if (m_effectSettings) readEffectPack(*m_effectSettings, ommGetHdlSize(m_effectSettings), &e);
  return e;
}

// ---- packs ---------------------------------------------------------------------------------

bool readCompressionPack(const uint8_t* data, size_t size, SlideShowCompression* out) {
  // 14 bytes are 4 of tag, 2 of version and two 32-bit values. The size is tested before any byte
  // is read.
  if (!data || size != 14 || std::memcmp(data, "QSCC", 4) || get16(data + 4) != 1) return false;
  const auto quality = static_cast<int32_t>(get32(data + 6)), key = static_cast<int32_t>(get32(data + 10));
  if (quality < 1 || quality > 100 || key < 1 || key > 600) return false;
  *out = SlideShowCompression{quality, key};
  return true;
}

// Values are not range-checked here: a quality of 0 would be written, but readCompressionPack
// would then refuse the whole pack.
std::string writeCompressionPack(const SlideShowCompression& c) {
  uint8_t b[14];
  std::memcpy(b, "QSCC", 4);
  put16(b + 4, 1);
  put32(b + 6, static_cast<uint32_t>(c.quality));
  put32(b + 10, static_cast<uint32_t>(c.keyFrameInterval));
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

bool readEffectPack(const uint8_t* data, size_t size, SlideShowEffectKind* out) {
  if (!data || size != 10 || std::memcmp(data, "QSFX", 4) || get16(data + 4) != 1) return false;
  const uint32_t e = get32(data + 6);
  // The value is unsigned, so this single test bounds it on both sides; 0 to 6 pass.
  if (e >= kEffectCount) return false;
  *out = static_cast<SlideShowEffectKind>(e);
  return true;
}

std::string writeEffectPack(SlideShowEffectKind e) {
  uint8_t b[10];
  std::memcpy(b, "QSFX", 4);
  put16(b + 4, 1);
  put32(b + 6, e);
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

const char* slideShowEffectName(SlideShowEffectKind e) {
  static const char* const names[kEffectCount] = {"Cross Fade", "Wipe Left", "Wipe Right", "Wipe Up",
                                                  "Wipe Down",  "Push",      "Iris"};
  return e < kEffectCount ? names[e] : "Cross Fade";
}

// ---- font numbers --------------------------------------------------------------------------

int16_t slsFontNumberForFamily(const std::string& family) {
  // The first matching entry wins, so "Serif" gives 2 though it also stands at 5, 6, 8 and 10. The
  // "Sans" entries all give 3, the default. The match is case-sensitive, unlike the hash below.
  for (int i = 0; i < 16; ++i)
    if (family == kFontTable[i]) return static_cast<int16_t>(i == 0 || i == 1 || i == 7 ? 3 : i);
  // These numbers are stored in the caption style, so changing the hash would detach saved styles
  // from their families.
  uint32_t h = 2166136261u;  // FNV-1a over the lower-case name
  for (char c : family) {
    h ^= static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)));
    h *= 16777619u;
  }
  // Masking to 15 bits keeps the number from being negative as an int16_t.
  int16_t n = static_cast<int16_t>(h & 0x7FFF);
  // Hashes 0 to 15 would collide with the table's numbers, so they move up to 16 to 31.
  if (n < 16) n = static_cast<int16_t>(n + 16);
  return n;
}

std::string slsFamilyForFontNumber(int16_t number) {
  // Table numbers need no lock, as the table is constant. Numbers do not always survive a round
  // trip: 8 gives "Serif", which maps back to 2.
  if (number >= 0 && number < 16) return kFontTable[number];
  std::lock_guard g(g_familiesLock);
  auto it = registeredFamilies().find(number);
  return it == registeredFamilies().end() ? std::string("Sans") : it->second;
}

void slsRegisterFontFamily(const std::string& family) {
  const int16_t n = slsFontNumberForFamily(family);
  // Table families resolve without registration.
  if (n < 16) return;
  std::lock_guard g(g_familiesLock);
  // Two families with the same hash share a number, and the one registered last is returned for
  // it.
  registeredFamilies()[n] = family;
}
