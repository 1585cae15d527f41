#pragma once
// The words of a command line: blank-separated; a double quote opens a quoted
// word (the quotes are not part of it) that ends at the next double quote, and
// inside it \" stands for a quote that belongs to the word. White space after a
// word is skipped.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::u16string> splitCommandWords(std::u16string_view text);

// The words that name files to open: every word but "-debug".
std::vector<std::u16string> commandLineFiles(std::u16string_view text);

// The command line as a second instance hands it over: every file word that is
// relative is taken against `folder` (the starting process's working folder)
// and written absolute, quoted where it must be; "-debug" stays as it is.
std::u16string absoluteFileWords(std::u16string_view text, std::u16string_view folder);
