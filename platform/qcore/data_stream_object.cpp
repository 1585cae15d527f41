/*
 * Guards a framework stream with a mutex and turns its HRESULTs into 1 or a reported failure. Each
 * stream operation takes the lock, asks open() whether stream_ is still there, then makes the call
 * and passes its result through report(). A null stream_ is the one mark of a closed object, set
 * by close() under the same lock, so no operation can meet a stream that is being released.
 */
#include "platform/qcore/data_stream_object.h"

#include "platform/qcore/catalog_model.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"

using namespace qcore;

namespace {
constexpr const char* kSource = "DataStream";

long report(HRESULT hr, const char* what) {
  // Any HRESULT that is not negative counts as success, so S_FALSE gives 1 just as S_OK does.
  if (hr >= 0) return 1;
  return qcReportStatus(fail(Error::Storage, std::string("the stream could not ") + what), kSource, 0);
}
}  // namespace

CDataStream* CDataStream::create(CQuorvelSession* session, IDataStream* stream) {
  // The stream is tested first so that enter() is not called for an object that will never exist;
  // the destructor's leave() pairs with it.
  if (!stream || !CObjectHeap::enter(kClass)) return nullptr;
  return new CDataStream(session, stream);
}

CDataStream::CDataStream(CQuorvelSession* session, IDataStream* stream) : session_(session), stream_(stream) {
  stream_->AddRef();
  if (session_) session_->AddRef();
}

CDataStream::~CDataStream() {
  if (stream_) stream_->Release();
  if (session_) session_->Release();
  CObjectHeap::leave(kClass);
}

long CDataStream::Release() {
  // The count is kept in a local because refs_ is gone once the object has deleted itself.
  const long left = --refs_;
  if (left == 0) delete this;
  return left;
}

long CDataStream::open(const char* what) const {
  if (stream_) return 1;
  return qcReportStatus(fail(Error::InvalidArgument, std::string("the stream is closed: it cannot ") + what), kSource, 0);
}

long CDataStream::getSize(uint64_t* size) const {
  std::lock_guard<std::mutex> g(lock_);
  // The size goes through a local, so the caller's variable is untouched on failure.
  ULONGLONG v = 0;
  if (!open("tell its size") || !report(stream_->getSize(&v), "tell its size")) return 0;
  *size = v;
  return 1;
}

long CDataStream::getPos(uint64_t* position) const {
  std::lock_guard<std::mutex> g(lock_);
  ULONGLONG v = 0;
  if (!open("tell its position") || !report(stream_->getPos(&v), "tell its position")) return 0;
  *position = v;
  return 1;
}

long CDataStream::setPos(uint64_t position) {
  std::lock_guard<std::mutex> g(lock_);
  return open("move") && report(stream_->setPos(position), "move there");
}

long CDataStream::setSize(uint64_t size) {
  std::lock_guard<std::mutex> g(lock_);
  return open("change its size") && report(stream_->setSize(size), "change its size");
}

long CDataStream::movePos(int64_t distance) {
  std::lock_guard<std::mutex> g(lock_);
  return open("move") && report(stream_->movePos(distance), "move so far");
}

long CDataStream::read(void* buffer, uint64_t count, uint64_t* done) {
  std::lock_guard<std::mutex> g(lock_);
  *done = 0;
  if (!open("read")) return 0;
  ULONGLONG got = 0;
  const HRESULT hr = stream_->read(buffer, count, &got);
  *done = got;
  // A read that meets the end gives what there was.
  return hr >= 0 || got < count ? 1 : report(hr, "read");
}

long CDataStream::write(const void* data, uint64_t count) {
  std::lock_guard<std::mutex> g(lock_);
  return open("write") && report(stream_->write(data, count), "write");
}

long CDataStream::flush() {
  std::lock_guard<std::mutex> g(lock_);
  return open("flush") && report(stream_->flush(), "flush");
}

long CDataStream::close() {
  std::lock_guard<std::mutex> g(lock_);
  if (!stream_) return 1;
  // The stream is released whatever flush() returns, and a second close gives 1. E_NOTIMPL passes
  // here as nothing to flush, while CDataStream::flush reports it.
  const HRESULT hr = stream_->flush();
  stream_->Release();
  stream_ = nullptr;
  return hr == E_NOTIMPL ? 1 : report(hr, "flush before it closed");
}
