#pragma once
// Change notices between the clients of a server catalog. Every committing
// change of a server catalog sends NOTIFY on the catalog's channel, inside its
// transaction, so that notices arrive in commit order. The payload is this
// library's own text:
//
//   "quorvel1 <sender> <kind>:<id> <kind>:<id> ..."   the changes, in order
//   "quorvel1 <sender> reload"                        more than one notice holds
//
// where the sender names the client process (a client skips its own
// notices), the kind is a ChangeKind's number and the ID a decimal number.
// A listening connection per server, polled by a thread of its own, hands
// the notices of other clients to CatalogHub's listeners on the main thread.
// When its connection is lost, it connects again and hands a reload notice
// for each catalog, since changes made meanwhile were not heard.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/qcore/catalog_changes.h"
#include "platform/qcore/status.h"

namespace qcore {

class PgConnection;

// The largest payload sent; a longer one becomes a reload notice. The
// server takes up to 8000 bytes.
inline constexpr size_t kPgNoticeMaxPayload = 7000;

struct CatalogNotice {
  std::string sender;
  bool reload = false;
  std::vector<CatalogChange> changes;
};

// The channel of a server catalog's ID.
std::string pgNoticeChannel(int32_t catalogId);
// This process's name as a sender: host, process and a random part.
std::string pgNoticeSender();
std::string pgNoticePayload(const std::string& sender, const std::vector<CatalogChange>& changes);
// Reads a payload; false for anything that is not one of ours, whole.
bool pgReadNotice(std::string_view payload, CatalogNotice* out);

// Listens on a server for the notices of the catalogs this process has open
// there, and hands other clients' to CatalogHub.
class PgNoticeListener {
 public:
  // Takes the connection it listens on.
  explicit PgNoticeListener(std::unique_ptr<PgConnection> connection);
  ~PgNoticeListener();
  PgNoticeListener(const PgNoticeListener&) = delete;
  PgNoticeListener& operator=(const PgNoticeListener&) = delete;

  // Starts or ends listening for the server catalog of `id`, whose location
  // CatalogHub knows.
  Status listen(int32_t id, const std::string& location);
  Status unlisten(int32_t id);

 private:
  void run();
  // Connects again and listens on every channel again; the IDs of the
  // catalogs whose notices may have been missed.
  bool connectAgain(std::vector<int32_t>* missed);
  void hand(int32_t id, const CatalogNotice& notice);

  std::unique_ptr<PgConnection> db_;
  std::mutex lock_;  // the connection and the channels
  std::map<std::string, std::pair<int32_t, std::string>> channels_;  // channel: ID, location
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace qcore
