#pragma once
// The API commands the filter sends to the viewer: each is one command record
// with its sub-command at offset 60, sent as REQ_API_COMMAND; a negative
// message result is a failure.

#include <cstdint>
#include <string>

#include "plugins/filter/viewer_session.h"

// 0 sent (or only stored while there is no view yet), 1 not sent (too small or
// unchanged), 2 sending failed, 9999 no record could be built. `rect` is top,
// left, bottom, right.
int SetViewerViewRect(ViewerSession* session, const int32_t rect[4]);
// 0 or 1 (the request failed); the results also land in the session.
int QueryViewerOrigin(ViewerSession* session, int32_t* out1, int32_t* out2, int32_t* out3);
int QueryViewerSize(ViewerSession* session, int32_t* outWidth, int32_t* outHeight);
// Closes the open document's view and forgets the document.
void ResetViewerView(ViewerSession* session);
// Opens a document (a path of at most 2047 units) and reads its view's origin and size.
bool OpenViewerDocument(ViewerSession* session, const std::u16string& path);
bool SetViewerFlag(ViewerSession* session, bool flag);
// The value of a preference; false when the request failed or no reply for it came.
bool ReadViewerPreference(ViewerSession* session, const std::u16string& key, std::u16string& valueOut);
// Reads the ten preferences of a session in order; false at the first failure.
bool ReadViewerPreferences(ViewerSession* session);
// Sets the tool; with tool 0 the tool follows from the tool word's bits.
bool SetViewerTool(ViewerSession* session, uint32_t toolWord, uint32_t tool, uint32_t toolFlags);
