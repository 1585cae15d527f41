#pragma once
// The request protocol as the filter speaks it to the viewer: the wire records
// and shared-memory layout are the viewer's (request_record.h, shared_map.h);
// this adds the client's own constants.

#include <cstdint>

#include "viewer/requests/request_record.h"
#include "viewer/requests/shared_map.h"

// Sub-commands of REQ_API_COMMAND that the client sends.
constexpr uint32_t CMD_SET_VIEW_RECT = 1;
constexpr uint32_t CMD_OPEN_DOCUMENT = 2;
constexpr uint32_t CMD_GET_VIEW_ORIGIN = 3;
constexpr uint32_t CMD_GET_VIEW_SIZE = 5;
constexpr uint32_t CMD_SET_FLAG = 52;
constexpr uint32_t CMD_GET_PREFERENCE = 57;
constexpr uint32_t CMD_SET_TOOL = 58;

constexpr const char* kViewerWindowClass = "DVQuorvelClass";
constexpr const char* kViewerProgramName = "DvQuorvel";

// Start-up: the program starts minimised without activation.
constexpr uint32_t kViewerStartFlags = 0x41;
constexpr uint16_t kViewerShowCommand = 7;
constexpr uint32_t kViewerStartWaitMs = 1000;
constexpr uint32_t kViewerIdleWaitMs = 5000;

// The busy wait before every request.
constexpr uint32_t kBusyPollMs = 10;
constexpr int kBusyPollLimit = 1000;

// Offsets of the command record's payload the client fills or reads.
constexpr size_t kCmdOffPath = 64;          // the document path (also at kCmdOffValue)
constexpr size_t kCmdOffResult1 = 4224;     // result words of sub-commands 3 and 5
constexpr size_t kCmdOffResult2 = 4228;
constexpr size_t kCmdOffResult3 = 4232;
constexpr size_t kCmdPathUnits = (kCmdOffKey - kCmdOffPath) / 2;  // 2048, the terminator included

// The reply of REQ_RENDER_METAFILE: a zero-filled 16-bit path.
constexpr size_t kPathReplyBytes = 1024;
constexpr size_t kPathReplyUnits = kPathReplyBytes / 2;
