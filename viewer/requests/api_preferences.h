#pragma once
// Preferences and compose texts through API sub-commands. Each takes a private
// copy of a whole command record: the key at 4160, the value at 4224 (16-bit text).

#include <cstdint>

constexpr uint32_t CMD_SET_PREFERENCE = 56;
constexpr uint32_t CMD_GET_PREFERENCE = 57;
constexpr uint32_t CMD_SET_COMPOSE_TEXT = 61;
constexpr uint32_t CMD_GET_COMPOSE_TEXT = 62;

// 1, or -1 for an empty key or a value that does not parse (nothing changes).
int32_t reqSetPreference(uint8_t* record);
// Writes the value at 4224 and the record as the reply; 1, or -1 for an empty
// or unknown key and for a key that cannot be read.
int32_t reqGetPreference(uint8_t* record);
// An empty value clears the text; 1 (also for an unknown key), -1 for an empty key.
int32_t reqSetComposeText(uint8_t* record);
// Writes the text at 4224 and the record as the reply; 1, or -1 for an empty or unknown key.
int32_t reqGetComposeText(uint8_t* record);

// The key's index in the preference table (1-12), or -1.
int reqPreferenceIndex(const char16_t* key);
// The compose text a key selects (1-10), or -1.
int reqComposeIndex(const char16_t* key);
