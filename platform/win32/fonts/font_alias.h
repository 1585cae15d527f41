#pragma once
// Face names the system's callers use that Linux machines do not have, mapped
// to installed fonts with the same metrics, before fontconfig is asked.

#include <string_view>

struct FntAlias {
  const char* name;         // the face name as callers write it (compared without case)
  const char* families[3];  // installed families to try, in order (nullptr ends)
};

// The alias of a face name, or nullptr.
const FntAlias* fntFindAlias(std::string_view face);
// The Windows core faces that are listed beside the installed families when
// their metric-compatible font is installed ("Arial", "Times New Roman", "Courier New").
const FntAlias* const* fntListedAliases();
// The family for an empty face name, chosen by lfPitchAndFamily.
const char* fntGenericFamily(unsigned char pitchAndFamily);
