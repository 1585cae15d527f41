#pragma once
// CDataStream: the object model's byte stream of an asset, a counted object
// over a framework stream (IDataStream) that plug-ins read or write. Once
// closed, every operation fails and the framework stream is given back.
// Operations return nonzero on success; a failure is reported on the thread's
// error state (see catalog_model.h).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/orvik/data_stream.h"

class CQuorvelSession;

class CDataStream {
 public:
  static constexpr char kClass[] = "CDataStream";
  // A new object (one reference) holding a reference on the stream and the
  // session; null when the class's heap is stopped or there is no stream.
  static CDataStream* create(CQuorvelSession* session, IDataStream* stream);
  CDataStream(const CDataStream&) = delete;
  CDataStream& operator=(const CDataStream&) = delete;

  long AddRef() { return ++refs_; }
  long Release();
  CQuorvelSession* getQuorvelSession() const { return session_; }

  long getSize(uint64_t* size) const;
  long getPos(uint64_t* position) const;
  long setPos(uint64_t position);
  long movePos(int64_t distance);
  // Cuts the stream (or lengthens it) to a size; the position stays.
  long setSize(uint64_t size);
  // Reads up to count bytes; *done says how many came (fewer at the end).
  long read(void* buffer, uint64_t count, uint64_t* done);
  long write(const void* data, uint64_t count);
  long flush();
  long close();

 private:
  CDataStream(CQuorvelSession* session, IDataStream* stream);
  ~CDataStream();
  long open(const char* what) const;

  CQuorvelSession* session_;
  mutable std::mutex lock_;
  IDataStream* stream_;
  std::atomic<long> refs_{1};
};
