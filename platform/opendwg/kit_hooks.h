#pragma once
// The kit's file hooks: how it opens, reads and closes the file of a drawing.
// They keep the calling forms of the C library: a file handle that is a
// pointer, -1 or 0 as failure. A program installs its own with
// kitSetFileHooks (the viewer's read through its file streams); until then
// the kit reads through the C library.

#include <cstdint>

// The file handle the installed hooks give out. What it holds is theirs: the
// kit only hands it back to them.
struct KitFileRecord;

// What a byte read at the end of the file gives, as C's getc does.
constexpr int kKitEndOfFile = -1;

struct KitFileHooks {
  KitFileRecord* (*open)(const char* path);
  // One byte (0 to 255); kKitEndOfFile at the end of the file or on an error.
  int (*getByte)(KitFileRecord*);
  // The number of whole elements read; fewer than asked at the end of the file.
  uint32_t (*read)(void* buffer, uint32_t size, uint32_t count, KitFileRecord*);
  // Origins as in C: 0 start, 1 current position, 2 end. 0 on success.
  int (*seek)(KitFileRecord*, int64_t offset, int origin);
  int (*close)(KitFileRecord*);
  // The file's length, taken when it was opened.
  uint32_t (*length)(const KitFileRecord*);
};

// The hooks over the C library, the kit's own until others are installed.
KitFileHooks kitStandardFileHooks();
