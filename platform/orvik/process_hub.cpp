#include "platform/orvik/process_hub.h"

#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr uint32_t kHubMagic = 0x4F48554Bu;  // 'OHUK'
constexpr uint32_t kHubVersion = 1;

struct ProcessHub {
  uint32_t magic = kHubMagic;
  uint32_t version = kHubVersion;
  std::mutex lock;
  HubAccessor slots[kHubSlotCount] = {};
};

std::mutex gFindLock;  // of this copy; copies start one after another
ProcessHub* gHub = nullptr;

ProcessHub* findHub() {
  std::lock_guard<std::mutex> g(gFindLock);
  if (gHub) return gHub;
  if (const char* v = std::getenv("ORVIK_PROCESS_HUB")) {
    long pid = 0;
    uintptr_t address = 0;
    if (std::sscanf(v, "%ld %" SCNxPTR, &pid, &address) == 2 && pid == static_cast<long>(getpid()) && address) {
      auto* hub = reinterpret_cast<ProcessHub*>(address);
      if (hub->magic == kHubMagic && hub->version == kHubVersion) return gHub = hub;
    }
  }
  gHub = new ProcessHub;  // lives as long as the process: no module owns it
  char text[64];
  std::snprintf(text, sizeof text, "%ld %" PRIxPTR, static_cast<long>(getpid()), reinterpret_cast<uintptr_t>(gHub));
  setenv("ORVIK_PROCESS_HUB", text, 1);
  return gHub;
}

}  // namespace

void* hubState(HubSlot slot, HubAccessor local) {
  // A published accessor never changes, so each copy keeps what it found.
  static std::atomic<HubAccessor> known[kHubSlotCount];
  HubAccessor accessor = known[slot].load(std::memory_order_acquire);
  if (!accessor) {
    ProcessHub* hub = findHub();
    {
      std::lock_guard<std::mutex> g(hub->lock);
      if (!hub->slots[slot]) hub->slots[slot] = local;
      accessor = hub->slots[slot];
    }
    known[slot].store(accessor, std::memory_order_release);
  }
  return accessor();
}

// Defined next to the state they reach.
void* orvikActionQueueState();
void* orvikErrorState();
void* orvikErrorPresenterState();
void* orvikProductNameState();
void* orvikStringsCacheState();
void* orvikProgressPresenterState();

void hubClaimAll() {
  static const HubAccessor mine[kHubSlotCount] = {&orvikActionQueueState,  &orvikErrorState,
                                                  &orvikErrorPresenterState, &orvikProductNameState,
                                                  &orvikStringsCacheState, &orvikProgressPresenterState};
  ProcessHub* hub = findHub();
  std::lock_guard<std::mutex> g(hub->lock);
  for (int i = 0; i < kHubSlotCount; ++i)
    if (!hub->slots[i]) hub->slots[i] = mine[i];
}
