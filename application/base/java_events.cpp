#include "application/base/java_events.h"

#include <atomic>

namespace {
// Read by cataloging threads while the main thread registers.
std::atomic<CJavaEvents*> g_events{nullptr};
}  // namespace

CJavaEvents* javaEvents() { return g_events.load(std::memory_order_acquire); }

void setJavaEvents(CJavaEvents* events) { g_events.store(events, std::memory_order_release); }
