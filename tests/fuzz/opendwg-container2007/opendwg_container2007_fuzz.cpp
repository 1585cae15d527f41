// Feeds arbitrary bytes to the 2007 container reader, to the file header
// reader and the 2007 LZ77 decoder, and, block by block, to both
// Reed-Solomon decoders; a block one calls correct must be its codeword.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/opendwg/dwg/container2007.h"
#include "platform/opendwg/dwg/lz77.h"
#include "platform/opendwg/dwg/reed_solomon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DwgContainer container;
  dwgRead2007Container(data, size, container);
  Dwg2007Header header;
  dwgRead2007Header(data, size, header);
  // The decoder never writes past its output: the bytes after it stay.
  std::vector<uint8_t> out(size * 4 + 64 + 16, 0xA5);
  size_t written = 0;
  const size_t room = out.size() - 16;
  dwgDecompress2007(data, size, out.data(), room, written);
  if (written > room) std::abort();
  for (size_t i = room; i < out.size(); ++i)
    if (out[i] != 0xA5) std::abort();
  // The blocks of the first 64 KB: every kind of block is among them, and
  // the time of one input stays short in the sanitizer build.
  for (size_t at = 0; size - at >= kRsBlock && at < (size_t{64} << 10); at += kRsBlock) {
    uint8_t block[kRsBlock];
    std::memcpy(block, data + at, kRsBlock);
    for (bool (*correct)(uint8_t*) : {dwgRsCorrect, dwgRsCorrectDataPage}) {
      uint8_t mended[kRsBlock];
      std::memcpy(mended, block, kRsBlock);
      if (correct(mended)) {
        uint8_t again[kRsBlock];
        std::memcpy(again, mended, kRsBlock);
        if (!correct(again) || std::memcmp(again, mended, kRsBlock) != 0) std::abort();
      }
    }
  }
  return 0;
}
