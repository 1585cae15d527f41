// A change notice comes from the server, where any client of the database
// may have sent anything on a catalog's channel: reading it must never crash,
// and what it reads must write back to the same payload.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/qcore/pg/pg_notices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  qcore::CatalogNotice notice;
  if (qcore::pgReadNotice(payload, &notice)) {
    qcore::CatalogNotice again;
    const std::string written = notice.reload ? "quorvel1 " + notice.sender + " reload"
                                              : qcore::pgNoticePayload(notice.sender, notice.changes);
    if (written.size() <= qcore::kPgNoticeMaxPayload &&
        (!qcore::pgReadNotice(written, &again) || again.sender != notice.sender || again.changes != notice.changes ||
         again.reload != notice.reload))
      __builtin_trap();
  }
  return 0;
}
