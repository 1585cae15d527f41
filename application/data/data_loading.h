#pragma once
// CDataLoading reads a sequence of bytes through one buffer: from a data
// stream, from an asset (its stream) or from a memory block. The read
// position is a cursor into the buffer that the caller keeps and hands to
// every call; the buffer is refilled when a request runs past what it holds,
// always keeping `reserve` further bytes when the data has them. CBaseDL
// keeps a cursor of its own and adds typed readers (8 to 64 bits, optionally
// byte-reversed for big-endian data, GUIDs) and a comparison that does not
// move. Both only read. Results are 1 (done) or 0 (failed).

#include <cstdint>

#include "application/data/orvik_target.h"
#include "platform/com/guid.h"
#include "platform/orvik/components_factory.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/asset_interfaces.h"

class CDataLoading : public COrvikTarget {
 public:
  CDataLoading();
  ~CDataLoading() override;
  CDataLoading(const CDataLoading&) = delete;
  CDataLoading& operator=(const CDataLoading&) = delete;

  virtual long openFromAssetAccess(qcore::IAssetAccess* access, char** cursor, uint32_t reserve, uint32_t bufferSize);
  virtual long openFromStream(IDataStream* source, char** cursor, uint32_t reserve, uint32_t bufferSize);
  // The block becomes the buffer; freed by close when `ownsBuffer` (ommNewPtr memory).
  virtual long openFromMemory(void* block, uint32_t size, char** cursor, long ownsBuffer);
  virtual void close();
  virtual long getSize(uint64_t* size);
  virtual uint64_t getPosition(char** cursor);
  virtual long seek(uint64_t position, char** cursor);
  virtual long read(char** cursor, void* destination, uint64_t count);
  virtual long readByte(char** cursor, uint8_t* out);
  virtual long read2Bytes(char** cursor, void* out);
  virtual long read4Bytes(char** cursor, void* out);
  virtual long skip(char** cursor, uint64_t count);
  virtual long isAtEnd(char** cursor);
  virtual long ensureBytes(char** cursor, uint32_t count);
  virtual uint32_t getBytesInBuffer(char** cursor);
  virtual long fillBuffer(char** cursor);
  virtual long getBufferSize(uint32_t* out);
  virtual long getAssetAccess(qcore::IAssetAccess** out);
  virtual long newDataStream(IDataStream** out);
  virtual long getComponentsFactory(IComponentsFactory** out);

  bool isOpen() const { return m_open != 0; }
  uint64_t remainingAfterBuffer() const { return m_remaining; }

 protected:
  void OnFinalRelease() override;

 private:
  bool cursorValid(char** cursor) const;
  char* bufferEnd() const { return m_buffer + m_bufferSize; }

  long m_open = 0;
  CInterfacePtr<qcore::IAssetAccess> m_assetAccess;
  CInterfacePtr<IDataStream> m_dataStream;
  CInterfacePtr<IDataStream> m_sourceStream;
  uint64_t m_size = 0;
  uint64_t m_remaining = 0;
  char* m_buffer = nullptr;
  uint32_t m_bufferSize = 32768;
  uint32_t m_reserve = 0;
  long m_ownsBuffer = 0;
  CInterfacePtr<IComponentsFactory> m_factory;
};

class CBaseDL : public CDataLoading {
 public:
  CBaseDL() = default;
  using CDataLoading::getPosition;
  using CDataLoading::isAtEnd;
  using CDataLoading::openFromAssetAccess;
  using CDataLoading::openFromMemory;
  using CDataLoading::openFromStream;
  using CDataLoading::read;
  using CDataLoading::seek;
  using CDataLoading::skip;

  virtual long openFromAssetAccess(qcore::IAssetAccess* access, uint32_t reserve, uint32_t bufferSize);
  virtual long openFromStream(IDataStream* source, uint32_t reserve, uint32_t bufferSize);
  virtual long openFromMemory(void* block, uint32_t size, long ownsBuffer);
  virtual uint64_t getPosition();
  virtual long seek(uint64_t position);
  virtual long read(void* destination, uint64_t count);
  virtual long readUInt64(uint64_t* out, long swapBytes);
  virtual long readUInt32(uint32_t* out, long swapBytes);
  virtual long readUInt16(uint16_t* out, long swapBytes);
  virtual long readUInt8(uint8_t* out);
  virtual long readSInt64(int64_t* out, long swapBytes);
  virtual long readSInt32(int32_t* out, long swapBytes);
  virtual long readSInt16(int16_t* out, long swapBytes);
  virtual long readSInt8(int8_t* out);
  virtual long readGUID(GUID* out, long swapBytes);
  virtual long skip(uint64_t count);
  virtual long isAtEnd();
  virtual long getCursor(char** out);
  // Whether the next `count` bytes equal `bytes` (flag 1) or not (0); the cursor stays.
  virtual long compareBytes(const void* bytes, uint32_t count, long* equal);
  void close() override;
  // The byte `offset` bytes after the cursor, or 0 when the data has none.
  uint8_t peekByte(uint32_t offset);

 private:
  template <class T>
  long readValue(T* out, long swapBytes);
  char* m_cursor = nullptr;
};
