// The memory a fuzz target may hold, within the 512 MB a fuzz run allows.
// Under AddressSanitizer a freed block stays in quarantine (256 MB by default)
// while the next input is decoded, so a fuzzing process holds the blocks of
// many inputs at once: pictures decoded near the program's budget, and
// thousands of small blocks of many sizes, fill the limit without anything
// being lost. The targets decode pictures within a budget of 64 MB (their
// paths and budget checks are the same; one given in the environment stays)
// and keep 64 MB of quarantine, still far more than one input frees.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool g_budgetSet = [] { return setenv("QUORVEL_PICTURE_BUDGET_MB", "64", 0) == 0; }();

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
#endif
#endif
