#pragma once
// The text form of packs, as XML:
//
//   <pack shape="record|list" type="rec ">
//     <item key="Comp" type="Long">0000000A</item>
//     <item key="Sub " type="Pack"><pack shape="record" type="rec ">…</pack></item>
//   </pack>
//
// Keys and type codes are their four characters when those are printable ASCII
// other than the XML specials and quotes, else "0x" and eight hex digits. Data
// is hex, of the typed kinds in big-endian units (as the exchange byte order).
// In a list the key is left out. Reading refuses anything else and nests no
// deeper than kPackMaxDepth.

#include <string>
#include <string_view>

#include "platform/orvik/pack.h"

std::string packToXML(const CPack& pack);
bool packFromXML(std::string_view text, CPack& out);
