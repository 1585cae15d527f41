/*
 * Reads a stream or a memory block through one buffer that slides over the data, while the
 * caller's cursor points straight into that buffer. Reads go through ensureBytes, which may move
 * the bytes and the cursor with them, so cursors are passed by address and other pointers into the
 * buffer go stale. The buffer's start in the data is always m_size - m_remaining - m_bufferSize,
 * and seek and getPosition rest on that sum. One of the open calls must come first. CBaseDL keeps
 * the cursor itself and adds typed reads with optional byte swapping.
 */
#include "application/data/data_loading.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/ole_app.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/orvik_com.h"

namespace {

constexpr const char* kSource = "DataLoading";

// Reverses the bytes of a value: 0x12345678 becomes 0x78563412.
template <class T>
T reversed(T v) {
  T out;
  auto* s = reinterpret_cast<const uint8_t*>(&v);
  auto* d = reinterpret_cast<uint8_t*>(&out);
  for (size_t i = 0; i < sizeof(T); ++i) d[i] = s[sizeof(T) - 1 - i];
  return out;
}

}  // namespace

// The lock keeps the application from shutting down while this object lives; the destructor gives
// it back.
CDataLoading::CDataLoading() { AfxOleLockApp(); }

CDataLoading::~CDataLoading() {
  close();
  AfxOleUnlockApp();
  m_factory.release();
  m_sourceStream.release();
  m_dataStream.release();
  m_assetAccess.release();
}

// Closing here frees the buffer and streams before the base class finishes the object. The
// destructor's own close then finds m_open at 0 and does nothing.
void CDataLoading::OnFinalRelease() {
  close();
  COrvikTarget::OnFinalRelease();
}

// A cursor exactly at the buffer's end is valid, since that is where it stands after the last byte
// has been read.
bool CDataLoading::cursorValid(char** cursor) const {
  return m_open && cursor && *cursor && m_buffer && *cursor >= m_buffer && *cursor <= bufferEnd();
}

long CDataLoading::openFromAssetAccess(qcore::IAssetAccess* access, char** cursor, uint32_t reserve,
                                       uint32_t bufferSize) {
  if (!access) return 0;
  IDataStream* stream = nullptr;
  if (FAILED(access->OpenDataStream(0, &stream)) || !stream) return 0;
  // Takes over the reference from OpenDataStream, so it is released on every return;
  // openFromStream keeps its own.
  CInterfacePtr<IDataStream> held;
  held.attach(stream);
  if (!openFromStream(stream, cursor, reserve, bufferSize)) return 0;
  // Set only after openFromStream, which releases m_assetAccess and would wipe an earlier
  // assignment.
  m_assetAccess = CInterfacePtr<qcore::IAssetAccess>(access);
  return 1;
}

long CDataLoading::openFromStream(IDataStream* source, char** cursor, uint32_t reserve, uint32_t bufferSize) {
  // The buffer must hold more than the reserve and a 4-byte read.
  if (!source || !cursor || bufferSize <= reserve || bufferSize - reserve <= 4) return 0;
  ULONGLONG size = 0;
  if (FAILED(source->getSize(&size))) return 0;
  CInterfacePtr<IComponentsFactory> factory;
  if (!getComponentsFactory(factory.put())) return 0;
  m_dataStream.release();
  if (FAILED(factory->newRangeStream(source, 0, size, m_dataStream.put())) || !m_dataStream) return 0;
  if (FAILED(m_dataStream->setPos(0))) return 0;
  // The buffer is never larger than the data: a 100-byte stream opened with 4096 gets m_bufferSize
  // 100 and m_remaining 0. seek relies on this when it subtracts m_bufferSize from m_size.
  const uint32_t length = size > 0xFFFFFFFFull ? bufferSize : uint32_t(std::min<uint64_t>(bufferSize, size));
  Ptr block = nullptr;
  // At least one byte is allocated, so an empty stream still has a non-null buffer, which
  // cursorValid requires.
  if (!ommNewPtr(std::max<uint32_t>(length, 1), &block) || !block) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    return 0;
  }
  ULONGLONG done = 0;
  // The first bufferful is read at once, and a short read counts as failure, so the members are
  // set only for a completely filled buffer.
  if (length && (FAILED(m_dataStream->read(block, length, &done)) || done != length)) {
    ommDisposePtr(block);
    return 0;
  }
  m_buffer = static_cast<char*>(block);
  m_bufferSize = length;
  m_size = size;
  m_remaining = size - length;
  *cursor = m_buffer;
  m_assetAccess.release();
  m_sourceStream = CInterfacePtr<IDataStream>(source);
  m_reserve = reserve;
  m_open = 1;
  m_ownsBuffer = 1;
  return 1;
}

// The block itself becomes the buffer: it holds all the data, nothing remains to be read, and the
// missing m_dataStream marks memory mode for seek and ensureBytes. With ownsBuffer, close frees
// the block with ommDisposePtr, so it must come from the matching allocator.
long CDataLoading::openFromMemory(void* block, uint32_t size, char** cursor, long ownsBuffer) {
  m_buffer = static_cast<char*>(block);
  m_size = m_bufferSize = size;
  m_remaining = 0;
  m_reserve = 0;
  m_ownsBuffer = ownsBuffer ? 1 : 0;
  m_dataStream.release();
  m_sourceStream.release();
  m_assetAccess.release();
  m_open = 1;
  if (cursor) *cursor = m_buffer;
  return 1;
}

void CDataLoading::close() {
  if (!m_open) return;
  // A borrowed memory block is left to its owner.
  if (m_ownsBuffer && m_buffer) ommDisposePtr(m_buffer);
  m_buffer = nullptr;
  m_dataStream.release();
  m_assetAccess.release();
  m_open = 0;
  m_ownsBuffer = 0;
}

long CDataLoading::getSize(uint64_t* size) {
  if (size) *size = m_size;
  return 1;
}

uint64_t CDataLoading::getPosition(char** cursor) {
  if (!cursor || !*cursor) return 0;
  // The first three terms give where the buffer starts. With size 1000, remaining 700 and a buffer
  // of 100 that is 200, so a cursor 30 bytes in stands at 230.
  return m_size - m_remaining - m_bufferSize + uint64_t(*cursor - m_buffer);
}

// Positions up to and including the size are allowed. Within the buffer only the cursor moves;
// with a stream, the target must also leave more than the reserve ahead of it, or the buffer is
// read afresh.
long CDataLoading::seek(uint64_t position, char** cursor) {
  if (!m_open || !cursor || position > m_size) return 0;
  const uint64_t bufStart = m_size - m_bufferSize - m_remaining;
  // Served from the buffer: in memory mode every position up to the size.
  const bool inBuffer = bufStart <= position && (position + m_reserve < bufStart + m_bufferSize ||
                                                 (!m_dataStream && position <= bufStart + m_bufferSize));
  if (inBuffer) {
    *cursor = m_buffer + (position - bufStart);
    return 1;
  }
  if (!m_dataStream) return 0;
  // Starts no later than one full buffer before the end, so the buffer is filled completely. With
  // size 1000 and a buffer of 100, position 950 loads 900 to 999 and puts the cursor at offset 50;
  // position 400 loads from 400 itself.
  const uint64_t newStart = std::min<uint64_t>(position, m_size - m_bufferSize);
  ULONGLONG done = 0;
  if (FAILED(m_dataStream->setPos(newStart)) || FAILED(m_dataStream->read(m_buffer, m_bufferSize, &done)) ||
      done != m_bufferSize)
    return 0;
  m_remaining = m_size - m_bufferSize - newStart;
  *cursor = m_buffer + (position - newStart);
  return 1;
}

// Makes n bytes readable at the cursor, and tries to keep the reserve available behind them. Near
// the end of the data the reserve may be missing and n alone is enough. The cursor keeps its place
// in the data, though its address may change.
long CDataLoading::ensureBytes(char** cursor, uint32_t n) {
  if (!cursorValid(cursor)) return 0;
  if (n > 0 && isAtEnd(cursor)) return 0;
  const uint64_t need = uint64_t(n) + m_reserve;
  // Request and reserve must fit in the buffer together, since no amount of sliding could hold
  // more.
  if (need > m_bufferSize) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    return 0;
  }
  const uint32_t avail = uint32_t(bufferEnd() - *cursor);
  if (need <= avail) return 1;
  // Nothing more to read: the data ends within the reserve.
  if (m_remaining == 0 || !m_dataStream) return avail >= n ? 1 : 0;
  // Fills all the space that dropping the bytes before the cursor would free, not just what was
  // asked for, so small reads seldom reach the stream.
  const uint32_t toRead = uint32_t(std::min<uint64_t>(m_bufferSize - avail, m_remaining));
  ULONGLONG done = 0;
  // More data remains than fits. With a buffer of 100, the cursor at 80 and 500 remaining, the
  // last 20 bytes move to the front, 80 are read behind them and 420 remain.
  if (toRead < m_remaining) {
    std::memmove(m_buffer, *cursor, avail);
    *cursor = m_buffer;
    if (FAILED(m_dataStream->setPos(m_size - m_remaining)) ||
        FAILED(m_dataStream->read(m_buffer + (m_bufferSize - toRead), toRead, &done)) || done != toRead)
      return 0;
    m_remaining -= toRead;
  } else {
    // The rest fits: the buffer ends at the data's end and keeps as many
    // earlier bytes as it can.
    const uint64_t shift = m_remaining;
    const uint32_t before = uint32_t(*cursor - m_buffer);
    std::memmove(m_buffer, m_buffer + shift, m_bufferSize - shift);
    if (toRead > 0 && (FAILED(m_dataStream->setPos(m_size - m_remaining)) ||
                       FAILED(m_dataStream->read(m_buffer + (m_bufferSize - toRead), toRead, &done)) ||
                       done != toRead))
      return 0;
    m_remaining = 0;
    *cursor = m_buffer + (before - shift);
  }
  return uint64_t(bufferEnd() - *cursor) >= n ? 1 : 0;
}

long CDataLoading::read(char** cursor, void* destination, uint64_t count) {
  auto* d = static_cast<char*>(destination);
  // The largest piece that ensureBytes accepts: a buffer of 4096 with a reserve of 16 is read in
  // pieces of 4080. If a later piece fails, the earlier ones are already copied and the cursor is
  // past them.
  const uint32_t most = m_bufferSize - m_reserve;
  while (count > 0) {
    const uint32_t chunk = uint32_t(std::min<uint64_t>(most, count));
    if (chunk == 0) break;
    if (!ensureBytes(cursor, chunk)) return 0;
    std::memcpy(d, *cursor, chunk);
    *cursor += chunk;
    d += chunk;
    count -= chunk;
  }
  return count == 0 ? 1 : 0;
}

long CDataLoading::readByte(char** cursor, uint8_t* out) {
  if (!out || !ensureBytes(cursor, 1)) return 0;
  *out = uint8_t(**cursor);
  *cursor += 1;
  return 1;
}

long CDataLoading::read2Bytes(char** cursor, void* out) {
  if (!out || !ensureBytes(cursor, 2)) return 0;
  std::memcpy(out, *cursor, 2);
  *cursor += 2;
  return 1;
}

long CDataLoading::read4Bytes(char** cursor, void* out) {
  if (!out || !ensureBytes(cursor, 4)) return 0;
  std::memcpy(out, *cursor, 4);
  *cursor += 4;
  return 1;
}

long CDataLoading::skip(char** cursor, uint64_t count) {
  if (!cursorValid(cursor)) return 0;
  if (count < m_bufferSize) {
    if (!ensureBytes(cursor, uint32_t(count))) return 0;
    *cursor += count;
    return 1;
  }
  // A skip of a whole buffer or more becomes a seek, which can jump in the stream instead of
  // reading through what lies between.
  return seek(getPosition(cursor) + count, cursor);
}

long CDataLoading::isAtEnd(char** cursor) {
  return (m_remaining == 0 && cursor && *cursor >= bufferEnd()) ? 1 : 0;
}

uint32_t CDataLoading::getBytesInBuffer(char** cursor) {
  if (!cursor || !*cursor) return 0;
  return uint32_t(bufferEnd() - *cursor);
}

long CDataLoading::fillBuffer(char** cursor) { return ensureBytes(cursor, m_bufferSize - getBytesInBuffer(cursor)); }

long CDataLoading::getBufferSize(uint32_t* out) {
  if (out) *out = m_bufferSize;
  return 1;
}

// Gives the caller a reference of its own. Data opened from a plain stream or from memory has no
// asset access and returns 0.
long CDataLoading::getAssetAccess(qcore::IAssetAccess** out) {
  if (!out || !m_open || !m_assetAccess) return 0;
  m_assetAccess->AddRef();
  *out = m_assetAccess.get();
  return 1;
}

// Covers the same range of the original source, from 0 to m_size. Memory data has no source
// stream, so it returns 0.
long CDataLoading::newDataStream(IDataStream** out) {
  if (!out || !m_open || !m_sourceStream) return 0;
  CInterfacePtr<IComponentsFactory> factory;
  if (!getComponentsFactory(factory.put())) return 0;
  return SUCCEEDED(factory->newRangeStream(m_sourceStream.get(), 0, m_size, out)) ? 1 : 0;
}

long CDataLoading::getComponentsFactory(IComponentsFactory** out) {
  if (!out) return 0;
  // The factory is created on first use and kept; each caller gets an extra reference and must
  // release it.
  if (!m_factory) {
    COrvikCOM* framework = comGetFramework();
    if (!framework) return 0;
    if (FAILED(framework->CoCreateInstance(CLSID_ComponentsFactory, IID_IComponentsFactory, m_factory.putVoid())) ||
        !m_factory)
      return 0;
  }
  m_factory->AddRef();
  *out = m_factory.get();
  return 1;
}

// ---- CBaseDL

long CBaseDL::openFromAssetAccess(qcore::IAssetAccess* access, uint32_t reserve, uint32_t bufferSize) {
  return CDataLoading::openFromAssetAccess(access, &m_cursor, reserve, bufferSize);
}
long CBaseDL::openFromStream(IDataStream* source, uint32_t reserve, uint32_t bufferSize) {
  return CDataLoading::openFromStream(source, &m_cursor, reserve, bufferSize);
}
long CBaseDL::openFromMemory(void* block, uint32_t size, long ownsBuffer) {
  return CDataLoading::openFromMemory(block, size, &m_cursor, ownsBuffer);
}
uint64_t CBaseDL::getPosition() { return CDataLoading::getPosition(&m_cursor); }
long CBaseDL::seek(uint64_t position) { return CDataLoading::seek(position, &m_cursor); }
long CBaseDL::read(void* destination, uint64_t count) { return CDataLoading::read(&m_cursor, destination, count); }

// The bytes are copied because the cursor may stand at an address not aligned for T. On failure
// neither *out nor the position in the data changes.
template <class T>
long CBaseDL::readValue(T* out, long swapBytes) {
  if (!out || !ensureBytes(&m_cursor, sizeof(T))) return 0;
  T v;
  std::memcpy(&v, m_cursor, sizeof(T));
  *out = swapBytes ? reversed(v) : v;
  m_cursor += sizeof(T);
  return 1;
}

long CBaseDL::readUInt64(uint64_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readUInt32(uint32_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readUInt16(uint16_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readUInt8(uint8_t* out) { return readByte(&m_cursor, out); }
long CBaseDL::readSInt64(int64_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readSInt32(int32_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readSInt16(int16_t* out, long swapBytes) { return readValue(out, swapBytes); }
long CBaseDL::readSInt8(int8_t* out) { return readByte(&m_cursor, reinterpret_cast<uint8_t*>(out)); }

long CBaseDL::readGUID(GUID* out, long swapBytes) {
  if (!out) return 0;
  GUID g{};
  // The three number parts are swapped on request, while the last 8 are single bytes and are taken
  // in file order. *out is written only when all parts were read, but the cursor is not put back
  // after a failure.
  if (!readUInt32(reinterpret_cast<uint32_t*>(&g.Data1), swapBytes) ||
      !readUInt16(reinterpret_cast<uint16_t*>(&g.Data2), swapBytes) ||
      !readUInt16(reinterpret_cast<uint16_t*>(&g.Data3), swapBytes) || !read(g.Data4, 8))
    return 0;
  *out = g;
  return 1;
}

long CBaseDL::skip(uint64_t count) { return CDataLoading::skip(&m_cursor, count); }
long CBaseDL::isAtEnd() { return CDataLoading::isAtEnd(&m_cursor); }

// The pointer holds only until the next call that can refill the buffer, as that may move the
// bytes.
long CBaseDL::getCursor(char** out) {
  if (out) *out = m_cursor;
  return 1;
}

long CBaseDL::compareBytes(const void* bytes, uint32_t count, long* equal) {
  uint32_t size = 0;
  getBufferSize(&size);
  // A count above the buffer size is turned away before ensureBytes would report an error for it.
  // The cursor stays in front of the compared bytes, so they can still be read.
  if (!equal || count > size || !ensureBytes(&m_cursor, count)) return 0;
  *equal = ummCompareBytes(m_cursor, count, bytes, count) == 0 ? 1 : 0;
  return 1;
}

void CBaseDL::close() {
  CDataLoading::close();
  // The base class does not know this cursor; clearing it keeps it from pointing into the freed
  // buffer.
  m_cursor = nullptr;
}

// Looks ahead without moving on. A result of 0 can be a real zero byte or a failure, so callers
// that must tell them apart need another check.
uint8_t CBaseDL::peekByte(uint32_t offset) {
  if (!ensureBytes(&m_cursor, offset + 1)) return 0;
  return uint8_t(m_cursor[offset]);
}
