#pragma once
// Record sizes of the graphic objects as the native document file counts
// them: the part in front of the element array, one element, and the fixed
// part behind it, by kind. The file's object reader checks a record's stored
// length against these numbers. They describe the file and have nothing to do
// with the size of the records in memory.

#include <cstdint>

namespace record_sizes {

constexpr int kKinds = 16;  // kinds 1-15; index 0 unused

// Header, element and trailer bytes of the kinds with element arrays (1-8).
constexpr uint32_t kHeader[kKinds] = {0, 116, 116, 116, 116, 128, 128, 128, 120, 0, 336, 320, 148, 0, 0, 0};
constexpr uint32_t kElement[kKinds] = {0, 28, 28, 28, 28, 48, 48, 48, 56, 0, 0, 0, 0, 0, 0, 0};
constexpr uint32_t kTrailer[kKinds] = {0, 0, 12, 12, 0, 0, 20, 44, 0, 0, 0, 0, 0, 0, 0, 0};
// Kinds whose record has one size whatever the element count.
constexpr uint32_t kFixed[kKinds] = {0, 0, 240, 0, 0, 0, 0, 0, 0, 348, 336, 320, 148, 112, 208, 604};

// Bytes of the element records and the colour and fill descriptors in files.
constexpr uint32_t kPointElement = 28;
constexpr uint32_t kArcElement = 48;
constexpr uint32_t kPathSegment = 56;
constexpr uint32_t kColourDescriptor = 24;
constexpr uint32_t kFillDescriptor = 28;
constexpr uint32_t kFillParameters = 200;

}  // namespace record_sizes
