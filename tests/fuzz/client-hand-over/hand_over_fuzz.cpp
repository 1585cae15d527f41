// Fuzzes what a running instance does with a hand-over block: the text read
// from the 1024 bytes and the words split from it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "application/base/command_words.h"
#include "application/shell/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(kHandOverBlockSize, 0);
  if (size) std::memcpy(block.data(), data, size < block.size() ? size : block.size());
  // Short inputs leave zeros behind them; a full input may hold no end at all.
  std::u16string text;
  if (!readHandOverText(block.data(), block.size(), text)) return 0;
  if (text.size() >= kHandOverBlockSize / 2) __builtin_trap();
  size_t letters = 0;
  for (const auto& word : splitCommandWords(text)) {
    if (word.empty()) __builtin_trap();
    letters += word.size();
  }
  if (letters > text.size()) __builtin_trap();
  for (const auto& file : commandLineFiles(text))
    if (file == u"-debug") __builtin_trap();
  // What a second instance would write must read back the same.
  std::vector<uint8_t> copy(kHandOverBlockSize, 0xFF);
  std::u16string again;
  if (!writeHandOverText(copy.data(), copy.size(), text) || !readHandOverText(copy.data(), copy.size(), again) ||
      again != text)
    __builtin_trap();
  return 0;
}
