// Command lines come from other programs: splitting must never fail, and quoting
// the words it gives and splitting again must give the same words back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/kernel/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\0'));
  const std::vector<std::string> words = krnSplitCommandLine(line.c_str());
  if (words.empty()) return 0;

  // The program name is taken without escapes, so it round-trips only when it
  // holds no quote; give the rest a plain one.
  std::string again = "prog";
  for (size_t i = 1; i < words.size(); ++i) again += " " + krnQuoteArgument(words[i]);
  std::vector<std::string> expected = words;
  expected[0] = "prog";
  if (krnSplitCommandLine(again.c_str()) != expected) std::abort();
  return 0;
}
