#pragma once
// Cataloging into server catalogs: the manager opens the server catalog for
// the server's user and runs a cataloger on it, at most a set number at a
// time. Asset lists travel as text (one path a line).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qcore/cataloger.h"

class CServer;

// The way to the catalogers: how long a cataloging request waits for one to
// become free, in milliseconds (0, the default, waits as long as it takes).
// A request that waited that long fails and catalogs nothing.
class CCatalogerChannel {
 public:
  static long setReadTimeout(uint32_t milliseconds);
  static uint32_t getReadTimeout();
};

class CCatalogerManager {
 public:
  static void setMaxCatalogers(long count);
  // The paths as text, one a line; paths holding a line end cannot be
  // written and give false.
  static bool assetAccessCollectionToString(const std::vector<std::string>& paths, std::string* text);
  static std::vector<std::string> stringToAssetList(const std::string& text);

  // Catalogs the assets of the text into the server catalog of a name, with the
  // asset handling set of the session. Waits while the most catalogers allowed
  // run. The number of records made or updated; the run's errors go to *errors.
  static long catalogAsset(CServer* server, CQuorvelSession* session, const std::string& serverCatalog,
                           const std::string& assetsText, const std::string& handlingSet,
                           AssetProcessedCallback callback, void* context, int32_t categoryId,
                           CCatalogingProgress* progress, std::vector<uerError>* errors, qcore::Status* status);
  // Stops the running catalogers (after their current file) and waits for them.
  static void closeCatalogers();
  static long runningCatalogers();
};
