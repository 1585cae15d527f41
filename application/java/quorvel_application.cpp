#include "application/java/quorvel_application.h"

#include <new>

#include "platform/orvik/handle_table.h"
#include "platform/qcore/qcore_module.h"

namespace {
constexpr const char* kWrapperClass = "JQuorvelApplication";
}  // namespace

long CQuorvelApplication::initialize(CApplication* application) {
  m_application = application;
  if (!m_applicationHandle && application) m_applicationHandle = javaHandles().add(application);
  return 1;
}

CQuorvelApplication::~CQuorvelApplication() {
  if (m_applicationHandle) javaHandles().remove<CApplication>(m_applicationHandle);
}

long CQuorvelApplication::Release() {
  const long count = --m_count;
  if (count == 0) delete this;
  return count;
}

long CQuorvelApplication::equals(const CQuorvelApplication* other) const {
  return other && other->m_application == m_application ? 1 : 0;
}

JQuorvelApplication* JQuorvelApplication::create(CQuorvelApplication* application) {
  if (!application || !CObjectHeap::enter(kWrapperClass)) return nullptr;
  auto* wrapper = new (std::nothrow) JQuorvelApplication(application);
  if (!wrapper) CObjectHeap::leave(kWrapperClass);
  return wrapper;
}

JQuorvelApplication::JQuorvelApplication(CQuorvelApplication* application) : m_object(application) {
  m_object->AddRef();
}

JQuorvelApplication::~JQuorvelApplication() {
  reset();
  CObjectHeap::leave(kWrapperClass);
}

std::mutex& JQuorvelApplication::classLock() {
  static std::mutex lock;
  return lock;
}

long JQuorvelApplication::Release() {
  const long left = --m_refs;
  if (left == 0) delete this;
  return left;
}

void JQuorvelApplication::reset() {
  CQuorvelApplication* held;
  {
    std::lock_guard<std::mutex> g(classLock());
    held = m_object;
    m_object = nullptr;
  }
  if (held) held->Release();
}

CQuorvelApplication* JQuorvelApplication::object() const {
  std::lock_guard<std::mutex> g(classLock());
  return m_object;
}
