#include "platform/orvik/data_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/com/com_object.h"

namespace {

// The count and position of every stream; each kind deletes as itself.
class StreamBase : public ComObject<StreamBase, Implements<IDataStream, IID_IDataStream>> {
 public:
  HRESULT STDMETHODCALLTYPE getPos(ULONGLONG* position) override {
    if (!position) return E_POINTER;
    *position = m_pos;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setPos(ULONGLONG position) override {
    m_pos = position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE movePos(LONGLONG delta) override {
    if (delta < 0 && static_cast<ULONGLONG>(-delta) > m_pos) return E_INVALIDARG;
    m_pos += static_cast<ULONGLONG>(delta);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE flush() override { return S_OK; }

 protected:
  friend ComObject;
  virtual ~StreamBase() = default;
  ULONGLONG m_pos = 0;
};

class MemoryStream final : public StreamBase {
 public:
  HRESULT STDMETHODCALLTYPE getSize(ULONGLONG* size) override {
    if (!size) return E_POINTER;
    *size = m_bytes.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setSize(ULONGLONG size) override {
    try {
      m_bytes.resize(size);
    } catch (const std::exception&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE read(void* buffer, ULONGLONG count, ULONGLONG* done) override {
    ULONGLONG available = m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0;
    ULONGLONG n = count < available ? count : available;
    if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (done) *done = n;
    return n == count ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE write(const void* data, ULONGLONG count, ULONGLONG* done) override {
    if (done) *done = 0;
    if (count > ~ULONGLONG{0} - m_pos) return E_INVALIDARG;
    if (m_pos + count > m_bytes.size() && FAILED(setSize(m_pos + count))) return E_OUTOFMEMORY;
    if (count) std::memcpy(m_bytes.data() + m_pos, data, count);
    m_pos += count;
    if (done) *done = count;
    return S_OK;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

class FileStream final : public StreamBase {
 public:
  explicit FileStream(int fd) : m_fd(fd) {}
  ~FileStream() override { close(m_fd); }
  HRESULT STDMETHODCALLTYPE getSize(ULONGLONG* size) override {
    struct stat st;
    if (!size) return E_POINTER;
    if (fstat(m_fd, &st) != 0) return E_FAIL;
    *size = static_cast<ULONGLONG>(st.st_size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setSize(ULONGLONG size) override {
    return ftruncate(m_fd, static_cast<off_t>(size)) == 0 ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE read(void* buffer, ULONGLONG count, ULONGLONG* done) override {
    ULONGLONG got = 0;
    while (got < count) {
      ssize_t n = pread(m_fd, static_cast<uint8_t*>(buffer) + got, count - got, static_cast<off_t>(m_pos + got));
      if (n <= 0) break;
      got += static_cast<ULONGLONG>(n);
    }
    m_pos += got;
    if (done) *done = got;
    return got == count ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE write(const void* data, ULONGLONG count, ULONGLONG* done) override {
    ULONGLONG put = 0;
    while (put < count) {
      ssize_t n = pwrite(m_fd, static_cast<const uint8_t*>(data) + put, count - put, static_cast<off_t>(m_pos + put));
      if (n <= 0) break;
      put += static_cast<ULONGLONG>(n);
    }
    m_pos += put;
    if (done) *done = put;
    return put == count ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE flush() override { return fsync(m_fd) == 0 ? S_OK : E_FAIL; }

 private:
  int m_fd;
};

class RangeStream final : public StreamBase {
 public:
  RangeStream(IDataStream* source, ULONGLONG offset, ULONGLONG size) : m_source(source), m_offset(offset), m_size(size) {
    m_source->AddRef();
  }
  ~RangeStream() override { m_source->Release(); }
  HRESULT STDMETHODCALLTYPE getSize(ULONGLONG* size) override {
    if (!size) return E_POINTER;
    *size = m_size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setSize(ULONGLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE read(void* buffer, ULONGLONG count, ULONGLONG* done) override {
    ULONGLONG available = m_pos < m_size ? m_size - m_pos : 0;
    ULONGLONG n = count < available ? count : available;
    ULONGLONG got = 0;
    HRESULT hr = S_OK;
    if (n) {
      hr = m_source->setPos(m_offset + m_pos);
      if (SUCCEEDED(hr)) hr = m_source->read(buffer, n, &got);
    }
    m_pos += got;
    if (done) *done = got;
    return SUCCEEDED(hr) && got == count ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE write(const void*, ULONGLONG, ULONGLONG* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }

 private:
  IDataStream* m_source;
  ULONGLONG m_offset, m_size;
};

}  // namespace

IDataStream* dstNewMemoryStream() { return new (std::nothrow) MemoryStream; }

IDataStream* dstNewFileStream(const std::string& path, long mode) {
  int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_CREAT;
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  IDataStream* s = new (std::nothrow) FileStream(fd);
  if (!s) close(fd);
  return s;
}

IDataStream* dstNewRangeStream(IDataStream* source, ULONGLONG offset, ULONGLONG size) {
  if (!source) return nullptr;
  return new (std::nothrow) RangeStream(source, offset, size);
}
