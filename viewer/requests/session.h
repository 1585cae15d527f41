#pragma once
// The session requests: connect, close and reset of a view, quit.

#include <cstdint>

// Resets the per-client state; a connect (startUp false) also purges old markup.
void reqResetSession(bool startUp);
// Connect: resets the session and creates or keeps the shared memory; 1 and the
// version word in the reply area when it is available, else 0.
int32_t reqConnect();
// Closes the document of a live view window between the busy and idle markers;
// a stale handle does nothing.
void reqCloseView(uint32_t view);
// Asks the frame to close, which ends the program once the request is answered.
void reqQuit();
