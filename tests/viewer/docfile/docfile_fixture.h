#pragma once
// Files of given bytes in the test's temporary folder, opened as streams.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"

namespace docfile_test {

using Bytes = std::vector<uint8_t>;

// Writes the bytes to a file of that name and answers a new stream on it
// (closed); the caller disposes of it.
FileStream* streamOf(const std::string& name, const Bytes& bytes);
// The stream opened for reading (null on failure).
FileStream* openedStreamOf(const std::string& name, const Bytes& bytes);
void putU32(Bytes& b, size_t at, uint32_t v);
void putU16(Bytes& b, size_t at, uint16_t v);
// `size` bytes of a version 1280+ header: magic, version, variant flag.
Bytes currentHeader(uint32_t version, uint8_t variant = 0, size_t size = 72);
// Installs opener windows that open with `open` and close by releasing the
// window's document, and makes window 2 the front document window.
void installOpenerWindows(HWND (*open)(bool hidden));

}  // namespace docfile_test

namespace docfile_test {
// Closes and disposes of a stream at the end of a scope.
struct StreamCloser {
  FileStream* s;
  ~StreamCloser() {
    if (s) {
      fsClose(s);
      fsDisposeStream(s);
    }
  }
};
}  // namespace docfile_test
