#pragma once
// IDataStream: a positioned byte stream with 64-bit sizes. read and write move
// the position; a read that cannot give all the bytes asked for fails (E_FAIL)
// and reports in *done what it gave. Streams made here: in memory, over a file,
// and over a range of another stream (offset, size), which never reads outside
// its range.

#include <string>

#include "platform/com/unknown.h"

// {E0D741A0-496B-11D2-8F06-0000C0E166DC}
constexpr IID IID_IDataStream = {0xE0D741A0, 0x496B, 0x11D2, {0x8F, 0x06, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

struct IDataStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE getSize(ULONGLONG* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE setSize(ULONGLONG size) = 0;
  virtual HRESULT STDMETHODCALLTYPE getPos(ULONGLONG* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE setPos(ULONGLONG position) = 0;
  virtual HRESULT STDMETHODCALLTYPE movePos(LONGLONG delta) = 0;
  virtual HRESULT STDMETHODCALLTYPE read(void* buffer, ULONGLONG count, ULONGLONG* done = nullptr) = 0;
  virtual HRESULT STDMETHODCALLTYPE write(const void* data, ULONGLONG count, ULONGLONG* done = nullptr) = 0;
  virtual HRESULT STDMETHODCALLTYPE flush() = 0;

 protected:
  ~IDataStream() = default;
};

// New streams with one reference; null when they cannot be made.
IDataStream* dstNewMemoryStream();
// mode 0 reads an existing file, 1 writes (creating or truncating), 2 reads and
// writes an existing file or a new one.
IDataStream* dstNewFileStream(const std::string& path, long mode);
// Holds a reference on `source`.
IDataStream* dstNewRangeStream(IDataStream* source, ULONGLONG offset, ULONGLONG size);
