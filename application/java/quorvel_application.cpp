#include "application/java/quorvel_application.h"

#include <new>

#include "platform/orvik/handle_table.h"
#include "platform/qcore/qcore_module.h"

long CQuorvelApplication::initialize(CApplicationHost* application) {
  m_application = application;
  if (!m_applicationHandle && application) m_applicationHandle = javaHandles().add(application);
  return 1;
}

CQuorvelApplication::~CQuorvelApplication() {
  if (m_applicationHandle) javaHandles().remove<CApplicationHost>(m_applicationHandle);
}

long CQuorvelApplication::Release() {
  const long count = --m_count;
  if (count == 0) delete this;
  return count;
}

long CQuorvelApplication::equals(const CQuorvelApplication* other) const {
  return other && other->m_application == m_application ? 1 : 0;
}
