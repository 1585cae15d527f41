#pragma once
// The bodies of native documents of versions 768 to 1279: the document data
// at its fixed places, then from offset 1024 a list of fixed object records,
// each a 12-byte big-endian header and the object's fields.
//
// Every length from the file is checked before it is used: a record must
// hold the fields its kind and element count imply and its data block, and
// its data must lie inside the file; a header that cannot be a record sends
// the reader searching for the next plausible one.

#include <cstdint>

#include "platform/win32/types.h"
#include "viewer/base/filestream.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr int64_t kOldObjectListOffset = 1024;
constexpr uint32_t kOldRecordBuffer = 20480;
constexpr uint16_t kOldListEnd = 9998;
constexpr uint16_t kOldChildList = 9999;

struct OldRecordHeader {
  uint16_t kind;
  uint16_t flag;
  uint32_t length;  // of the data behind the header
  uint32_t size;    // the object's record size less 8
};

Result dfileReadBodyV768(HWND document, FileStream* stream, bool normaliseLayers);
Result dfileReadBodyV1024(HWND document, FileStream* stream, bool normaliseLayers);

// One record (its data, `length` bytes, in `data`) into an object, or none
// (code 0) when it does not decode. `rasterCode` gets the pixel layout of a
// raster record.
Result dfileDecodeObjectRecord(HWND document, Handle* out, const OldRecordHeader& header, const uint8_t* data,
                               bool threeD, uint16_t* rasterCode);

// The reading state of one body: the shared record buffer and counter.
struct OldListReader {
  HWND document;
  FileStream* stream;
  int64_t length;  // of the file
  bool threeD;
  Handle buffer;
  uint32_t counter;
};
// Reads one list; 0 or -14 at its end, else the code that ended it.
Result dfileReadObjectList(OldListReader* reader, Handle* list, int depth = 0);
Result dfileGrowRecordBuffer(Handle* buffer, uint32_t length);
// Moves to the next plausible header (just after it) and answers it.
Result dfileResyncObjectRecord(OldListReader* reader, OldRecordHeader* header);

// Placed documents of old files keep no source to draw them from: the read
// says once, with the file's name, how many the document holds.
void dfileReportPlacedDocuments(FileStream* stream, Handle list);
