/*
 * Turns byte vectors into streams on temporary files and builds the fixed start of a native header
 * for the tests. openedStreamOf takes the closed stream from streamOf and opens it for reading,
 * while currentHeader places its fields through the two writers putU32 and putU16.
 * installOpenerWindows gives the opener its window callbacks, with a close that also releases the
 * window's document.
 */
#include "tests/viewer/docfile/docfile_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/neighbours.h"

namespace docfile_test {

FileStream* streamOf(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return nullptr;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  FileStream* s = nullptr;
  const std::u16string wide = pathFromUtf8(path);
  return fsNewStream(&s, wide.c_str()) == resOk ? s : nullptr;
}

FileStream* openedStreamOf(const std::string& name, const Bytes& bytes) {
  FileStream* s = streamOf(name, bytes);
  if (s && fsOpen(s, kOpenRead, false) != resOk) {
    fsDisposeStream(s);
    return nullptr;
  }
  return s;
}

void putU32(Bytes& b, size_t at, uint32_t v) {
  // The high byte goes first: 1536, which is 0x600, is stored as 00 00 06 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void putU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

Bytes currentHeader(uint32_t version, uint8_t variant, size_t size) {
  Bytes b(size, 0);
  putU32(b, 0, kDocumentMagic);
  putU32(b, 4, version);
  putU32(b, 8, 1536);
  putU16(b, 12, 1);
  b[14] = variant;
  return b;
}

void installOpenerWindows(HWND (*open)(bool hidden)) {
  OpenerWindows windows;
  windows.openWindow = open;
  windows.closeWindow = [](HWND w) {
    // The document is fetched before the window lets go of it, since it is found through the
    // window.
    Handle d = docFromHandle(w);
    docAttachToWindow(w, nullptr);
    docRelease(d);
  };
  dfileSetOpenerWindows(windows);
  mdlNeighbours().vwFirstWindowOfKind = [](uint32_t) { return reinterpret_cast<HWND>(uintptr_t(0x500 + 2)); };
}

}  // namespace docfile_test
