#pragma once
// Building request records from a session and reading the viewer's replies.

#include <cstdint>
#include <string>

#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_session.h"

// The 60-byte header of a request from the session's state.
bool BuildRequestHeader(const ViewerSession* session, uint8_t header[kRequestHeaderSize]);
// A whole command record: the header with its size word 8320 and one argument.
bool BuildCommandRecord(const ViewerSession* session, uint8_t record[kCommandRecordSize]);

// Reads a pending command-record reply: copies it to recordOut (when given),
// takes word 7 as the session's view and, for sub-commands 3 and 5, the view's
// origin or size. True also when nothing was pending (then nothing changes);
// *received tells whether a whole record was read.
bool ReadCommandReply(ViewerSession* session, uint8_t* recordOut, bool* received = nullptr);
// Reads a pending 1024-byte path reply; false when nothing was read or the path
// does not end inside the reply.
bool ReadPathReply(ViewerSession* session, std::u16string& pathOut);

// A 16-bit text of a record (at most `units` units, cut at its terminator).
std::u16string recordText(const uint8_t* record, size_t offset, size_t units);
// Writes a text with its terminator; false when it does not fit in `units`.
bool putRecordText(uint8_t* record, size_t offset, size_t units, const std::u16string& text);
