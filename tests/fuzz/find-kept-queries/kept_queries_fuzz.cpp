// Kept queries come from files and preferences anyone may have changed: a
// stored line and a kept text must read or be refused without a crash, and
// a stored line that reads writes back to the same line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "application/find/find_text.h"
#include "application/find/query_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : splitQueryLines(text)) {
    tStoredRow row;
    std::string error;
    if (readStoredLine(line, &row, &error)) {
      tStoredRow again;
      if (!readStoredLine(storedLineOf(row), &again, &error) || again.connector != row.connector ||
          again.field != row.field || again.op != row.op || again.value != row.value)
        __builtin_trap();
    } else if (error.empty()) {
      __builtin_trap();
    }
  }
  std::string language;
  (void)keptQueryToQueryLanguage(text, &language);
  return 0;
}
