#include "application/shell/java_host.h"

namespace {
std::atomic<bool> g_javaStarted{false};
}  // namespace

bool javaStarted() { return g_javaStarted.load(); }
void setJavaStarted() { g_javaStarted = true; }

CJavaVM::~CJavaVM() {
  stop();
  join(-1);
}

long CJavaVM::prepare(CApplication*) { return 0; }

long CJavaVM::run() {
  setJavaStarted();
  return 1;
}

long CJavaEventManager::initialize(CJavaVM* host) {
  m_host = host;
  return host ? 1 : 0;
}

long CJavaEventManager::Release() {
  const long count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

long CJavaEventManager::hasListener(long, long* answer) {
  if (answer) *answer = 0;
  return 1;
}

long CJavaEventManager::postMenuItemAction(long, long* handled) {
  if (handled) *handled = 0;
  return 1;
}

long CJavaEventManager::postToolbarButtonAction(long, long* handled) {
  if (handled) *handled = 0;
  return 1;
}

long CJavaEventManager::callZAB(long, long, long, long) { return 0; }

long CQuorvelApplication::initialize(CApplication* application) {
  m_application = application;
  return 1;
}

long CQuorvelApplication::Release() {
  const long count = --m_refCount;
  if (count == 0) delete this;
  return count;
}
