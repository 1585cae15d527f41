/*
 * Decides how much memory a decoded picture may take, a process-wide override going before the
 * environment setting, and tests or scales picture sides against it.
 */
#include "platform/win32/picture_budget.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<size_t> g_set{0};

size_t fromSetting() {
  // Read once, at first use; later changes to the environment have no effect.
  static const size_t value = [] {
    const char* text = std::getenv("QUORVEL_PICTURE_BUDGET_MB");
    if (!text || !*text) return kPictureBudgetDefault;
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(text, &end, 10);
    // The upper bound of 2^24 MiB keeps the shift within 2^44 bytes. Trailing characters, as in
    // "64MB", give the default.
    if (*end || mb == 0 || mb > (uint64_t{1} << 24)) return kPictureBudgetDefault;
    return static_cast<size_t>(mb) << 20;
  }();
  return value;
}

}  // namespace

size_t pictureBudget() {
  const size_t set = g_set.load();
  return set ? set : fromSetting();
}

void setPictureBudget(size_t bytes) { g_set = bytes; }

bool pictureFitsBudget(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::string* why) {
  const uint64_t budget = pictureBudget();
  // Divided, not multiplied: no product of factors from a file can wrap.
  const bool fits = width > 0 && height > 0 && bytesPerPixel > 0 && width <= budget / bytesPerPixel / height;
  if (!fits && why)
    *why = "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels needs more memory than the decoding budget of " + std::to_string(budget >> 20) + " MB";
  return fits;
}

// Sides are rounded up: at 192 MiB, 16384 x 16384 x 4 fails with 1 and 2, and 3 gives 5462 a side,
// which fits. The search stops at the shorter side.
uint64_t pictureBudgetDivisor(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  uint64_t d = 1;
  while (!pictureFitsBudget((width + d - 1) / d, (height + d - 1) / d, bytesPerPixel) && d < width && d < height) ++d;
  return d;
}
