#pragma once
// CPrefs: the user's preferences, values by text key, kept for the next run.
//
// Values are integers, texts, or blocks of bytes (handles, binary records and
// packs are stored as blocks). Every change is written at once: under an
// exclusive lock on "Preferences.lock", the store is read again when another
// process changed it, the change is applied, and the whole store goes to a
// temporary file that is synced and renamed over "Preferences" in
// $XDG_CONFIG_HOME/Orvik. Reads read the file again when it changed.
//
// A store that cannot be read (damaged, cut short, of another format) is
// reported once through the thread's error state (error kErrPrefsDamaged),
// moved aside as "Preferences.bad", and replaced by an empty store, so every
// value falls back on its default.
//
// The file: "OPRF" u32 version 1, u32 count, then per value u32 key length,
// the key (UTF-8), u32 kind (1 integer, 2 text in UTF-16, 3 bytes), u32 size,
// the data; then the CRC-32 of everything before it. All words little-endian.

#include <string>

#include "platform/orvik/memory.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"

constexpr long kErrPrefsDamaged = 1010;

class CPrefs {
 public:
  static long getPrefInteger(const char* key, long defaultValue);
  static long setPrefInteger(const char* key, long value);
  static BOOL getPrefBool(const char* key, BOOL defaultValue);
  static long setPrefBool(const char* key, BOOL value);
  static CXString getPrefString(const char* key, const CXString& defaultValue = CXString());
  static long setPrefString(const char* key, const CXString& value);
  // A block of exactly `size` bytes; 0 (buffer untouched) when missing or of
  // another size.
  static long getPrefBinary(const char* key, void* buffer, size_t size);
  static long setPrefBinary(const char* key, const void* data, size_t size);
  // A block as a new handle in *out (replacing nothing when missing: 0).
  static long getPrefHdl(const char* key, Handle* out);
  static long setPrefHdl(const char* key, Handle value);
  static long getPrefPack(const char* key, CPack& out);
  static long setPrefPack(const char* key, const CPack& value);
  static long hasPref(const char* key);
  static long removePref(const char* key);

  // The store's file.
  static std::string storePath();
};
