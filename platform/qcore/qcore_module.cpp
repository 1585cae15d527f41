/*
 * Counts the nested starts of the module and the live objects of each class. Only the first
 * initModule and the last exitModule do real work: the first takes the factory and reopens the
 * heaps, the last closes the catalogs while factory and framework are still there. One mutex
 * guards start and end, another the map of heaps; the counts and stop flags are atomics.
 */
#include "platform/qcore/qcore_module.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/orvik/orvik_com.h"
#include "platform/orvik/startup.h"
#include "platform/qcore/catalog_hub.h"

IComponentsFactory* CQuorvel::g_pIComFac = nullptr;
uint8_t CQuorvel::g_LanguageID = 0;
bool CQuorvel::g_bInited = false;

namespace {

// Held through the whole of initModule and exitModule. It is not recursive, so nothing they call
// may come back to either on the same thread.
std::mutex g_moduleLock;
int g_moduleUses = 0;
bool g_startedFramework = false;

struct Heaps {
  std::mutex lock;
  // Looked up by the class's own text: no string is made per object. The
  // entries live as long as the process, so their addresses may be kept.
  std::map<std::string, std::unique_ptr<CObjectHeap::Class>, std::less<>> classes;
  std::atomic<bool> allStopped{false};
};
Heaps& heaps() {
  // Never destroyed: Java's threads let objects go until the process is gone.
  static auto* h = new Heaps;
  return *h;
}

}  // namespace

long CQuorvel::initModule() {
  std::lock_guard<std::mutex> g(g_moduleLock);
  if (g_moduleUses > 0) {
    ++g_moduleUses;
    return 1;
  }
  if (!comIsStarted()) {
    if (comInit() < 0) return 0;
    g_startedFramework = true;
  }
  IComponentsFactory* factory = nullptr;
  COrvikCOM* framework = comGetFramework();
  if (!framework ||
      framework->CoCreateInstance(CLSID_ComponentsFactory, IID_IComponentsFactory, reinterpret_cast<void**>(&factory)) < 0 ||
      !factory) {
    // comExit only answers a comInit made here; a framework the program had started stays up. The
    // use count is still 0, so a later call starts afresh.
    if (g_startedFramework) comExit();
    g_startedFramework = false;
    return 0;
  }
  g_pIComFac = factory;
  long language = oiuGetModuleDefaultLanguage();
  // The global is one byte: 300 would be cut to 44, so a number outside 1 to 255 becomes 9.
  g_LanguageID = static_cast<uint8_t>(language > 0 && language < 256 ? language : 9);
  {
    std::lock_guard<std::mutex> h(heaps().lock);
    // Undoes the stops of an earlier run. The live counts stay, as objects left from that run may
    // still leave.
    for (auto& [name, heap] : heaps().classes) heap->stopped = false;
    heaps().allStopped = false;
  }
  g_moduleUses = 1;
  g_bInited = true;
  return 1;
}

long CQuorvel::exitModule() {
  std::lock_guard<std::mutex> g(g_moduleLock);
  if (g_moduleUses == 0) return 0;
  if (--g_moduleUses > 0) return 1;
  qcore::CatalogHub::instance().closeAll();
  if (g_pIComFac) g_pIComFac->Release();
  g_pIComFac = nullptr;
  g_bInited = false;
  if (g_startedFramework) comExit();
  g_startedFramework = false;
  return 1;
}

CObjectHeap::Class& CObjectHeap::classOf(const char* className) {
  const std::string_view name(className ? className : "");
  std::lock_guard<std::mutex> g(heaps().lock);
  auto it = heaps().classes.find(name);
  if (it == heaps().classes.end()) it = heaps().classes.emplace(std::string(name), std::make_unique<Class>()).first;
  return *it->second;
}

void CObjectHeap::stop(const char* className) {
  if (!className) return;
  classOf(className).stopped = true;
}

void CObjectHeap::exit() { heaps().allStopped = true; }

// A null name asks only whether all heaps were ended.
bool CObjectHeap::isOpen(const char* className) {
  return !heaps().allStopped && (!className || !classOf(className).stopped);
}

long CObjectHeap::liveObjects(const char* className) { return classOf(className).live; }

bool CObjectHeap::enter(Class& heap) {
  if (heaps().allStopped || heap.stopped) return false;
  ++heap.live;
  return true;
}

void CObjectHeap::leave(Class& heap) {
  // Never below 0: a leave without its enter changes nothing.
  long live = heap.live.load();
  // A failed exchange reloads live, so 0 is tested on the fresh count: of two leaves racing for a
  // count of 1, one makes it 0 and the other ends the loop.
  while (live > 0 && !heap.live.compare_exchange_weak(live, live - 1)) {
  }
}

bool CObjectHeap::enter(const char* className) { return enter(classOf(className)); }

void CObjectHeap::leave(const char* className) { leave(classOf(className)); }
