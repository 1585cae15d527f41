// CJDataStream: a data stream over a java.io.InputStream, for the call of one
// native on one Java thread (it holds that thread's environment). Its size is
// the stream's available() when it is handed over. Reads go
// through a 64 KiB Java array. A Java exception of the stream is cleared and
// becomes the read's error (E_UNEXPECTED, where the end gives E_FAIL);
// nothing is left pending.
#include <algorithm>
#include <atomic>
#include <new>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/interface_ptr.h"

namespace {

constexpr jsize kBufferSize = 64 * 1024;

class CJDataStream final : public IDataStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataStream) {
      *out = static_cast<IDataStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  long initialize(JNIEnv* env, jobject stream) {
    m_env = env;
    m_stream = stream;
    jclass c = env->FindClass("java/io/InputStream");
    jmethodID available = nullptr;
    if (c) m_read = env->GetMethodID(c, "read", "([BII)I");
    if (c) available = env->GetMethodID(c, "available", "()I");
    if (c) env->DeleteLocalRef(c);
    if (!m_read || !available) return javaFailure("the Java stream cannot be read");
    // The size is what the stream says it holds when it is handed over.
    const jint size = env->CallIntMethod(stream, available);
    if (env->ExceptionCheck()) return javaFailure("the Java stream cannot tell its size");
    m_size = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    m_buffer = env->NewByteArray(kBufferSize);
    if (!m_buffer) return javaFailure("the Java stream cannot be read");
    return 1;
  }

  // The size the stream gave at the start; the position counts the bytes read.
  HRESULT STDMETHODCALLTYPE getSize(ULONGLONG* size) override {
    if (!size) return E_POINTER;
    *size = m_size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setSize(ULONGLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getPos(ULONGLONG* position) override {
    *position = m_position;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE setPos(ULONGLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE movePos(LONGLONG) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE read(void* buffer, ULONGLONG count, ULONGLONG* done) override {
    ULONGLONG got = 0;
    auto* out = static_cast<jbyte*>(buffer);
    HRESULT hr = S_OK;
    while (got < count) {
      const jint want = static_cast<jint>(std::min<ULONGLONG>(count - got, kBufferSize));
      const jint n = m_env->CallIntMethod(m_stream, m_read, m_buffer, 0, want);
      if (m_env->ExceptionCheck()) {
        javaFailure("the Java stream failed");
        hr = E_UNEXPECTED;  // not the end: the stream broke
        break;
      }
      if (n < 0) {  // the end
        hr = E_FAIL;
        break;
      }
      m_env->GetByteArrayRegion(m_buffer, 0, n, out + got);
      got += static_cast<ULONGLONG>(n);
    }
    m_position += got;
    if (done) *done = got;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE write(const void*, ULONGLONG, ULONGLONG* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE flush() override { return S_OK; }

 private:
  ~CJDataStream() {
    if (m_buffer) m_env->DeleteLocalRef(m_buffer);
  }

  // Clears a pending Java exception and reports it (its text) as the stream's error.
  long javaFailure(const char* what) {
    std::string text = what;
    if (jthrowable thrown = m_env->ExceptionOccurred()) {
      m_env->ExceptionClear();
      jclass c = m_env->GetObjectClass(thrown);
      jmethodID toString = m_env->GetMethodID(c, "toString", "()Ljava/lang/String;");
      auto message = toString ? static_cast<jstring>(m_env->CallObjectMethod(thrown, toString)) : nullptr;
      m_env->ExceptionClear();
      std::string detail;
      if (message && corenatives::textOf(m_env, message, &detail)) text += ": " + detail;
      if (message) m_env->DeleteLocalRef(message);
      m_env->DeleteLocalRef(c);
      m_env->DeleteLocalRef(thrown);
    }
    uerNoModuleErr_func(kErrCatalogModel + 14, "", text.c_str(), 0, 0, "", "JDataStream", __LINE__);
    return 0;
  }

  std::atomic<ULONG> m_refs{1};
  JNIEnv* m_env = nullptr;
  jobject m_stream = nullptr;
  jmethodID m_read = nullptr;
  jbyteArray m_buffer = nullptr;
  ULONGLONG m_size = 0;
  ULONGLONG m_position = 0;
};

}  // namespace

IDataStream* corenatives::newJavaInputStream(JNIEnv* env, jobject stream) {
  CInterfacePtr<CJDataStream> adapter;
  adapter.attach(new (std::nothrow) CJDataStream);
  if (!adapter) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JAsset", __LINE__);
    return nullptr;
  }
  if (!adapter->initialize(env, stream)) return nullptr;
  // The interface holds the only reference.
  CInterfacePtr<IDataStream> interface;
  adapter.queryInterface(IID_IDataStream, interface);
  return interface.detach();
}
