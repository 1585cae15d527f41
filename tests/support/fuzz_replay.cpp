// Replays fuzz inputs when the build has no libFuzzer: every file named on the
// command line, or found below a named folder, goes once through the target.
// Without arguments it feeds a few built-in inputs so the target still runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// As libFuzzer does: each input in a block of its own exact length (a read
// past its end is caught), never a null pointer, not even for no bytes.
void runInput(const std::vector<uint8_t>& bytes) {
  const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

void runFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  runInput(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace

int main(int argc, char** argv) {
  size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) { runFile(e.path()); ++runs; }
    } else if (std::filesystem::exists(p)) {
      runFile(p);
      ++runs;
    }
  }
  // A few inputs of every size up to 64 bytes, so a target without a corpus
  // still exercises its length checks.
  std::vector<uint8_t> buf;
  for (size_t n = 0; n <= 64; ++n) {
    runInput(buf);
    buf.push_back(static_cast<uint8_t>(n * 37 + 11));
    ++runs;
  }
  std::printf("replayed %zu inputs\n", runs);
  return 0;
}
