#include "platform/qcore/qcore_module.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/orvik/orvik_com.h"
#include "platform/orvik/startup.h"
#include "platform/qcore/catalog_hub.h"

IComponentsFactory* CQuorvel::g_pIComFac = nullptr;
uint8_t CQuorvel::g_LanguageID = 0;
bool CQuorvel::g_bInited = false;

namespace {

std::mutex g_moduleLock;
int g_moduleUses = 0;
bool g_startedFramework = false;

struct Heaps {
  std::mutex lock;
  // Looked up by the class's own text: no string is made per object.
  std::map<std::string, long, std::less<>> live;
  std::set<std::string, std::less<>> stopped;
  bool allStopped = false;
};
Heaps& heaps() {
  static Heaps h;
  return h;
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
    if (g_startedFramework) comExit();
    g_startedFramework = false;
    return 0;
  }
  g_pIComFac = factory;
  long language = oiuGetModuleDefaultLanguage();
  g_LanguageID = static_cast<uint8_t>(language > 0 && language < 256 ? language : 9);
  {
    std::lock_guard<std::mutex> h(heaps().lock);
    heaps().stopped.clear();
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

void CObjectHeap::stop(const char* className) {
  if (!className) return;
  std::lock_guard<std::mutex> g(heaps().lock);
  heaps().stopped.insert(className);
}

void CObjectHeap::exit() {
  std::lock_guard<std::mutex> g(heaps().lock);
  heaps().allStopped = true;
}

bool CObjectHeap::isOpen(const char* className) {
  std::lock_guard<std::mutex> g(heaps().lock);
  return !heaps().allStopped && (!className || !heaps().stopped.count(className));
}

long CObjectHeap::liveObjects(const char* className) {
  std::lock_guard<std::mutex> g(heaps().lock);
  auto it = heaps().live.find(className ? className : "");
  return it == heaps().live.end() ? 0 : it->second;
}

bool CObjectHeap::enter(const char* className) {
  const std::string_view name(className);
  std::lock_guard<std::mutex> g(heaps().lock);
  if (heaps().allStopped || heaps().stopped.count(name)) return false;
  auto it = heaps().live.find(name);
  if (it == heaps().live.end()) it = heaps().live.emplace(std::string(name), 0).first;
  ++it->second;
  return true;
}

void CObjectHeap::leave(const char* className) {
  std::lock_guard<std::mutex> g(heaps().lock);
  auto it = heaps().live.find(std::string_view(className));
  if (it != heaps().live.end() && it->second > 0) --it->second;
}
