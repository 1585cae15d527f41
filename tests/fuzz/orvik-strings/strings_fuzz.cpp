// Strings files are read as they come: any bytes parse without harm.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/orvik/strings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t texts = 0;
  ursParseStrings(std::string_view(reinterpret_cast<const char*>(data), size), [&](long number, std::u16string text) {
    if (number < 0 || text.size() > size) std::abort();
    ++texts;
  });
  return texts > size ? 1 : 0;
}
