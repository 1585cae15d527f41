#include "platform/qcore/cataloger_manager.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {

struct Slots {
  std::mutex lock;
  std::condition_variable changed;
  long max = 4;
  long running = 0;
  uint32_t waitMs = 0;  // 0: no limit
  bool closing = false;
  std::set<CCatalogingProgress*> progresses;
};
Slots& slots() {
  static Slots s;
  return s;
}

}  // namespace

long CCatalogerChannel::setReadTimeout(uint32_t milliseconds) {
  std::lock_guard<std::mutex> g(slots().lock);
  slots().waitMs = milliseconds;
  return 1;
}

uint32_t CCatalogerChannel::getReadTimeout() {
  std::lock_guard<std::mutex> g(slots().lock);
  return slots().waitMs;
}

void CCatalogerManager::setMaxCatalogers(long count) {
  std::lock_guard<std::mutex> g(slots().lock);
  slots().max = std::max(1L, count);
  slots().changed.notify_all();
}

long CCatalogerManager::runningCatalogers() {
  std::lock_guard<std::mutex> g(slots().lock);
  return slots().running;
}

bool CCatalogerManager::assetAccessCollectionToString(const std::vector<std::string>& paths, std::string* text) {
  std::string out;
  for (const std::string& p : paths) {
    if (p.empty() || p.find_first_of("\r\n") != std::string::npos) return false;
    out += p;
    out += '\n';
  }
  *text = std::move(out);
  return true;
}

std::vector<std::string> CCatalogerManager::stringToAssetList(const std::string& text) {
  std::vector<std::string> paths;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

long CCatalogerManager::catalogAsset(CServer* server, CQuorvelSession* session, const std::string& serverCatalog,
                                     const std::string& assetsText, const std::string& handlingSet,
                                     AssetProcessedCallback callback, void* context, int32_t categoryId,
                                     CCatalogingProgress* progress, std::vector<uerError>* errors, Status* status) {
  auto give = [&](Status st) {
    if (status) *status = st;
    return 0L;
  };
  if (!server || !session || session->getServer() != server)
    return give(fail(Error::AccessDenied, "the session is not on the server"));
  CAppEnv* env = nullptr;
  if (!session->getAppEnv(handlingSet.c_str(), &env, 0))
    return give(fail(Error::NotFound, "no asset handling set \"" + handlingSet + "\""));
  CSuperCollection* collection = session->newCatalogCollection();
  int32_t id = 0;
  Status st = server->openServerCatalog(serverCatalog, collection, &id);
  if (st && !session->getUserContext()->hasPermission("$CreateRecords", id))
    st = fail(Error::AccessDenied, "the user may not add records to \"" + serverCatalog + "\"");
  if (!st) {
    collection->Release();
    env->Release();
    return give(st);
  }
  CCatalogingProgress own;
  CCatalogingProgress* used = progress ? progress : &own;
  {
    std::unique_lock<std::mutex> g(slots().lock);
    const auto free = [] { return slots().closing || slots().running < slots().max; };
    if (slots().waitMs == 0) {
      slots().changed.wait(g, free);
    } else if (!slots().changed.wait_for(g, std::chrono::milliseconds(slots().waitMs), free)) {
      const uint32_t waited = slots().waitMs;
      g.unlock();
      collection->Release();
      env->Release();
      return give(fail(Error::Locked, "no cataloger became free within " + std::to_string(waited) + " ms"));
    }
    if (slots().closing) used->cancel();
    ++slots().running;
    slots().progresses.insert(used);
  }
  CCataloger cataloger(env, id);
  long made = cataloger.CatalogAssets(collection->getCatalogByID(id), stringToAssetList(assetsText), callback, context,
                                      categoryId, 0, used);
  {
    std::lock_guard<std::mutex> g(slots().lock);
    --slots().running;
    slots().progresses.erase(used);
    slots().changed.notify_all();
  }
  if (errors) *errors = cataloger.getErrors();
  if (status) *status = cataloger.getStatus();
  collection->Release();
  env->Release();
  return made;
}

void CCatalogerManager::closeCatalogers() {
  std::unique_lock<std::mutex> g(slots().lock);
  slots().closing = true;
  for (CCatalogingProgress* p : slots().progresses) p->cancel();
  slots().changed.notify_all();
  slots().changed.wait(g, [] { return slots().running == 0; });
  slots().closing = false;
}
