#pragma once
// Work that must run on the main thread (where notifications are delivered).

#include <functional>

namespace qcore {

// Runs the work at once on the main thread; from another thread it joins the
// main thread's action queue (waiting for it when `wait`). When the queue
// takes no actions (the program is ending) the work runs on the calling
// thread, so that nothing is lost.
void qcOnMainThread(std::function<void()> work, bool wait);

}  // namespace qcore
