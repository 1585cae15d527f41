#pragma once
// The drawing kit's file and memory hooks over the viewer's file streams and
// memory blocks, which the import installs (kitSetFileHooks). They keep the
// calling forms of the C library that the kit expects: a file handle that is
// a pointer, -1 or 0 as failure. Opening reads the whole file into the
// stream's buffer, so every later read and seek is served from memory; paths
// are in the program's ANSI code page.

#include <cstddef>
#include <cstdint>

#include "platform/opendwg/kit_hooks.h"

struct FileStream;

// The file handle the hooks give to the kit. The record and its stream
// belong to the hooks: dwgHookClose frees both.
struct KitFileRecord {
  FileStream* stream;
  uint32_t length;  // taken once when the file is opened
  bool atEnd;       // a read met the end of the file
};

// The table of the file hooks below, for kitSetFileHooks.
KitFileHooks dwgFileHooks();

KitFileRecord* dwgHookOpen(const char* path);
// One byte (0 to 255); kKitEndOfFile at the end of the file or on an error.
int dwgHookGetByte(KitFileRecord* file);
// The number of whole elements read; fewer than asked at the end of the
// file, which also sets the record's end flag.
uint32_t dwgHookRead(void* buffer, uint32_t size, uint32_t count, KitFileRecord* file);
// Origins as in C: 0 start, 1 current position, 2 end (length + offset).
// 0 on success, 1 on failure.
int dwgHookSeek(KitFileRecord* file, int64_t offset, int origin);
int dwgHookClose(KitFileRecord* file);
uint32_t dwgHookFileLength(const KitFileRecord* file);
int64_t dwgHookTell(KitFileRecord* file);
int dwgHookAtEnd(KitFileRecord* file);
char* dwgHookReadLine(char* buffer, int32_t size, KitFileRecord* file);
int dwgHookAccess(KitFileRecord* file, int mode);
void* dwgHookAlloc(size_t size);
void* dwgHookAllocTemp(size_t size);
void dwgHookFree(void* pointer);
int dwgHookFreeTemp(void* pointer);
int dwgHookMove(void* destination, const void* source, size_t count);
double dwgHookAtof(const char* text);
