#pragma once
// The request protocol as the viewer serves it: request codes, the 60-byte
// request header every record starts with, the command record of the API
// requests, and the slot through which a request travels to its handler.
// Records are little-endian 32-bit words; read them with reqGetWord.

#include <cstddef>
#include <cstdint>
#include <cstring>

enum ViewerRequestCode : uint32_t {
  REQ_CONNECT = 1,
  REQ_CLOSE_VIEW = 2,
  REQ_RESET_VIEW = 3,
  REQ_QUIT = 255,
  REQ_DRAW_VIEW = 0xF001,
  REQ_API_COMMAND = 0xF002,
  REQ_MOUSE_DOWN = 0xF003,
  REQ_UPDATE_VIEW = 0xF005,
  REQ_MOUSE_MOVE = 0xF006,
  REQ_PRINT = 0xF008,
  REQ_REFRESH_VIEW = 0xF009,
  REQ_RENDER_METAFILE = 0xF00A,
  REQ_KEY_DOWN = 0xF00B,
  REQ_TEXT_AT_POINT = 0xF00C,
  REQ_INSERT_MARKUP = 0xF00D,
  REQ_DRAW_GLOBAL_VIEW = 0xF010,
  REQ_DRAW_GLOBAL_VIEW_FRAME = 0xF011,
  REQ_TRACK_GLOBAL_VIEW_SLIDER = 0xF012,
  REQ_HIT_GLOBAL_VIEW_SLIDER = 0xF013,
  REQ_TRACK_GLOBAL_VIEW_FRAME = 0xF014,
  REQ_HIT_GLOBAL_VIEW_FRAME = 0xF015,
  REQ_COMMAND_LINE = 9999,
};

// RequestHeader: fifteen u32 words.
constexpr size_t kRequestHeaderSize = 60;
constexpr size_t kReqOffRequester = 0;   // the client's window
constexpr size_t kReqOffRect = 4;        // top, left, bottom, right
constexpr size_t kReqOffRecordSize = 20; // size of the whole record
constexpr size_t kReqOffArgCount = 24;
constexpr size_t kReqOffView = 28;       // the viewer's document window
constexpr size_t kReqOffToolWord = 32;   // the result in a header reply
constexpr size_t kReqOffOptions = 36;
constexpr size_t kReqOffClientWord = 44;
constexpr size_t kReqOffToolMask = 48;
constexpr size_t kReqOffToolSet = 52;
constexpr size_t kReqOffToolFlags = 56;
constexpr size_t kReqOffArguments = 60;

// CommandRecord: a header, the sub-command and its payload.
constexpr size_t kCommandRecordSize = 8320;
constexpr size_t kCmdOffSubCommand = 60;
constexpr size_t kCmdOffKey = 4160;    // 16-bit text, at most 32 units
constexpr size_t kCmdOffValue = 4224;  // 16-bit text up to the record's end
constexpr size_t kCmdKeyUnits = 32;
constexpr size_t kCmdValueUnits = (kCommandRecordSize - kCmdOffValue) / 2;

inline uint32_t reqGetWord(const uint8_t* record, size_t offset) {
  uint8_t b[4];
  std::memcpy(b, record + offset, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline void reqPutWord(uint8_t* record, size_t offset, uint32_t value) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  std::memcpy(record + offset, b, 4);
}

// A request on its way to the dispatcher: the record is the sender's data and
// `size` the number of bytes it really holds; no handler reads beyond it.
struct RequestSlot {
  uint32_t code;
  int32_t result;  // 0 on entry; the message result afterwards
  const uint8_t* record;
  size_t size;
};
