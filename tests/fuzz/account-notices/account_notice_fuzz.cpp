// An account notice comes from the server, where any client of the database
// may have sent anything on the accounts' channel: reading it must never
// crash, and what it reads must write back to the same payload.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/qcore/server_accounts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  std::string sender;
  qcore::AccountChange change;
  if (qcore::readAccountNotice(payload, &sender, &change)) {
    std::string again;
    qcore::AccountChange back;
    if (!qcore::readAccountNotice(qcore::accountNoticePayload(sender, change), &again, &back) || again != sender ||
        !(back == change))
      __builtin_trap();
  }
  return 0;
}
