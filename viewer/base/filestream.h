#pragma once
// File streams: one file named by a 16-bit path, opened through the C
// runtime's buffered files and optionally backed by a memory buffer of the
// stream's own. Typed reads and writes use the byte order of the viewer's
// files (big-endian). Every operation returns its first failure and leaves
// the stream usable; reads report -14 at the end of the data.

#include <cstdint>
#include <cstdio>

#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr int kStreamNameChars = 256;
constexpr int kStreamPathChars = 512;

enum StreamBufferMode : uint16_t {
  kBufferNone = 0,
  kBufferWindow = 1,     // a read window or a write buffer
  kBufferWholeFile = 2,  // the whole rest of the file is in memory
};

struct StreamBuffer {
  int32_t position;  // the next byte to read, or the number of pending bytes to write
  int32_t valid;     // valid bytes (read) or the capacity (write)
  int32_t filled;    // bytes of the first fill; refills ask for this many
  uint8_t* data;     // the bytes of `handle`
  Handle handle;
  uint16_t mode;
  uint16_t reading;  // 1 for a read buffer, 0 for a write buffer
  int64_t base;      // the file offset of the buffer's first byte
};

struct FileStream {
  char16_t name[kStreamNameChars];  // the file name part of the path
  char16_t path[kStreamPathChars];  // the full path as given
  StreamBuffer buffer;
  FILE* file;
};

// Open modes of fsOpen.
constexpr int kOpenRead = 0;        // "rb"
constexpr int kOpenWrite = 1;       // "wb", truncating
constexpr int kOpenAppendRead = 3;  // "ab+"
constexpr int kOpenReadWrite = 2;   // any other value: "w+b", truncating

// Seek modes.
constexpr int kSeekFromStart = 0;
constexpr int kSeekBackFromEnd = 1;  // length - offset
constexpr int kSeekRelative = 2;

// Buffering kinds of fsBeginBuffering (flag 16 raises the size limit).
constexpr uint16_t kBufferForWriting = 0;
constexpr uint16_t kBufferReadWindow = 1;
constexpr uint16_t kBufferWholeFileRead = 2;
constexpr uint16_t kBufferLargeLimit = 16;

// Options of the 16-bit string readers.
constexpr uint16_t kDetectByteOrder = 0x100;
constexpr uint16_t kKeepUndecided = 0x200;

// ---- why an operation failed ----
// The result codes say what failed; the cause says why and on which file.
enum class FsSide : uint8_t {
  None,         // no file was involved (a missing stream or argument)
  File,         // the stream's own file
  Source,       // the file copied or renamed from
  Destination,  // the file copied or renamed to
};
struct FsFailure {
  int error;    // the system's error number (errno); EINVAL for an unusable stream or path
  FsSide side;
};
// The cause of this thread's last failing stream operation. Only failures
// set it; a later success leaves it as it was.
FsFailure fsLastFailure();

// ---- record life ----
Result fsNewStream(FileStream** out, const char16_t* path);
void fsInitStream(FileStream* stream, const char16_t* path);
void fsDisposeStream(FileStream* stream);
Result fsDuplicateStream(const FileStream* stream, FileStream** out);
Result fsCopyStreamRecord(const FileStream* source, FileStream* destination);
Result fsGetFileName(const FileStream* stream, char16_t* out);
Result fsGetFilePath(const FileStream* stream, char16_t* out);
// True when both streams name the same file as the file system sees it: one
// device and inode when both exist, otherwise the same native path.
bool fsSameFile(const FileStream* a, const FileStream* b);
// A path in the stream's folder; the name may not lead out of the folder.
Result fsSetSiblingName(FileStream* stream, const char16_t* name);
void fsGetNameFromPath(const char16_t* path, char16_t* name);
bool fsGetExtension(const char16_t* path, char16_t* extension);
bool fsStripExtension(char16_t* path);

// ---- opening and whole files ----
Result fsOpen(FileStream* stream, int mode, bool mayCreate);
void fsClose(FileStream* stream);
bool fsFileExists(const FileStream* stream);
// Whether the stream names a regular file this process may read, found out
// without opening anything that could wait (a named pipe waits for a writer):
// resFileMissing when nothing has the name, resNotAFile for a folder, pipe or
// device, resReadError when it may not be read.
Result fsCheckReadableFile(const FileStream* stream);
Result fsGetFileLength(const FileStream* stream, int64_t* length);
Result fsGetOpenFileLength(FileStream* stream, int64_t* length);
Result fsSetFileLength(FileStream* stream, int64_t length);
Result fsCopyFile(FileStream* source, FileStream* destination, bool overwrite);
Result fsDeleteFile(const FileStream* stream);
Result fsRenameFile(FileStream* stream, const char16_t* newPath);
// Moves the stream's file over the target path in one step, replacing a file
// there; the stream then names the target.
Result fsReplaceFile(FileStream* stream, const char16_t* targetPath);
// The program file's folder, ending with a separator (path of kStreamPathChars).
Result fsGetModuleFolder(char16_t* path);
Result fsCreateFolderPath(const char16_t* path);
bool fsIsFolder(const char16_t* path);

// ---- buffering ----
Result fsBeginBuffering(FileStream* stream, int64_t size, uint16_t flags);
void fsEndBuffering(FileStream* stream);
Result fsFlushBuffer(FileStream* stream);
bool fsRewind(FileStream* stream);
// The size limit of a buffer for a request (100 MiB; more with flag 16).
int64_t fsBufferLimit(int64_t size, uint16_t flags);

// ---- positioning ----
Result fsGetPosition(FileStream* stream, int64_t* position);
Result fsSetPosition(FileStream* stream, int seekMode, int64_t offset);
Result fsReadAt(FileStream* stream, void* buffer, int32_t n, int64_t offset);
Result fsWriteAt(FileStream* stream, const void* data, int32_t n, int64_t offset);

// ---- bytes ----
Result fsRead(FileStream* stream, void* buffer, int32_t n);
inline Result fsReadBytes(FileStream* stream, void* buffer, int32_t n) { return fsRead(stream, buffer, n); }
// n = -1 writes the 8-bit C string's length; n < 1 writes nothing.
Result fsWrite(FileStream* stream, const void* data, int32_t n);
inline Result fsWriteBytes(FileStream* stream, const void* data, int32_t n) { return fsWrite(stream, data, n); }
Result fsReadRaw(FileStream* stream, void* buffer, int32_t* count);
Result fsWriteRaw(FileStream* stream, const void* data, int32_t count);
Result fsSeekRaw(FileStream* stream, int seekMode, int64_t offset);
Result fsTellRaw(FileStream* stream, int64_t* position);

// ---- typed values ----
Result fsReadU8(FileStream* stream, uint8_t* value);
Result fsReadU16BE(FileStream* stream, uint16_t* value);
Result fsReadU16ArrayBE(FileStream* stream, uint16_t* values, int32_t n);
Result fsReadU16Raw(FileStream* stream, uint16_t* value);
Result fsReadU32BE(FileStream* stream, uint32_t* value);
Result fsReadU32ArrayBE(FileStream* stream, uint32_t* values, int32_t n);
Result fsWriteU8(FileStream* stream, uint8_t value);
Result fsWriteU16BE(FileStream* stream, uint16_t value);
Result fsWriteU16ArrayBE(FileStream* stream, const uint16_t* values, int32_t n);
Result fsWriteU16Raw(FileStream* stream, uint16_t value);
Result fsWriteU16ArrayRaw(FileStream* stream, const uint16_t* values, int32_t n);
Result fsWriteU32BE(FileStream* stream, uint32_t value);
Result fsWriteU32ArrayBE(FileStream* stream, const uint32_t* values, int32_t n);
Result fsWriteF32ArrayBE(FileStream* stream, const float* values, int32_t n);
Result fsWriteF64BE(FileStream* stream, double value);
Result fsWriteF64ArrayBE(FileStream* stream, const double* values, int32_t n);
// The host bytes of a double with only its first and last byte exchanged.
Result fsWriteF64OuterSwapped(FileStream* stream, double value);
Result fsWriteF64ArraySwapped(FileStream* stream, const double* values, int32_t n);

// ---- strings ----
// A length byte L and L bytes; keeps what fits in capacity - 1 bytes, skips
// the rest and terminates.
Result fsReadCountedC(FileStream* stream, char* buffer, int32_t capacity);
// A length byte L and L 16-bit units (capacity in characters, terminator included).
Result fsReadCountedW(FileStream* stream, char16_t* out, int32_t capacity, uint16_t options);
Result fsReadShortString(FileStream* stream, char16_t* out, int32_t capacity, bool wide, uint16_t options);
// A 32-bit count N and N bytes or units, into a new zeroed handle of
// head + 2N + 2 bytes with the text after the head bytes.
Result fsReadWStringHandle(FileStream* stream, Handle* out, uint32_t headBytes, bool wide, uint16_t options);
// Counted fields hold at most 255 characters; longer strings are cut there.
Result fsWriteCountedC(FileStream* stream, const char* string);
Result fsWriteCountedW(FileStream* stream, const char16_t* string);
Result fsWriteShortString(FileStream* stream, const char16_t* string, bool wide);
Result fsWriteCountedString(FileStream* stream, Handle handle, uint32_t offset, bool wide);
Result fsWriteCountedStringPtr(FileStream* stream, const void* address, uint32_t offset, bool wide);

// ---- lines ----
// One 8-bit line into a buffer of `capacity` bytes (terminator included). A
// line ends at CR, LF, CR LF, LF CR or a zero byte. -14 at the end of the data
// unless a line end was read.
Result fsReadLine(FileStream* stream, char* buffer, int32_t capacity);
// As fsReadLine; -14 only when nothing was read.
Result fsReadLineMax(FileStream* stream, char* buffer, int32_t capacity);
// 16-bit units; the mark 0xFFFE means a big-endian file, 0xFEFF host order.
Result fsReadLineW(FileStream* stream, char16_t* out, int32_t capacity, uint16_t byteOrderMark);
Result fsWriteLine(FileStream* stream, const char* string);
