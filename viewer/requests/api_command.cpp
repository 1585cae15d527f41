#include "viewer/requests/api_command.h"

#include <cstring>
#include <vector>

#include "viewer/requests/api_preferences.h"
#include "viewer/requests/request_record.h"

int32_t reqRunApiCommand(const uint8_t* record, size_t size) {
  if (!record || size < kCommandRecordSize) return 0;
  // The handlers work on their own copy: the sender's bytes stay as sent.
  std::vector<uint8_t> command(record, record + kCommandRecordSize);
  switch (reqGetWord(command.data(), kCmdOffSubCommand)) {
    case CMD_SET_PREFERENCE: return reqSetPreference(command.data());
    case CMD_GET_PREFERENCE: return reqGetPreference(command.data());
    case CMD_SET_COMPOSE_TEXT: return reqSetComposeText(command.data());
    case CMD_GET_COMPOSE_TEXT: return reqGetComposeText(command.data());
    default: return 0;
  }
}
