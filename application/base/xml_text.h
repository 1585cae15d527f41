#pragma once
// Text written into the XML the client makes (dialog layouts, the desktop's
// file-type files): the characters that XML reserves in text and in
// double-quoted attribute values become their entities.

#include <string>
#include <string_view>

std::string xmlEscape(std::string_view text);
