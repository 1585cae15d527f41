#pragma once
// GUIDs as the 16 bytes a catalog stores (Data1-3 big-endian, so that stored
// ids sort like their text), parsed from text, and made fresh. Writing them as
// text is the COM layer's guidToString (platform/com/guid_text.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/guid_text.h"

namespace qcore {

std::optional<GUID> guidParse(std::string_view text);
std::array<uint8_t, 16> guidToBytes(const GUID& g);
GUID guidFromBytes(const uint8_t* bytes);
// A fresh random GUID (version 4).
GUID guidCreate();

// Parses a GUID literal known to be well formed (constants of this library).
GUID guidLiteral(std::string_view text);

}  // namespace qcore
