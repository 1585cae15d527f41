#pragma once
// How the framework shows errors and progress once it has a user interface:
// errors in a message dialog, progress in a small window of its own with a
// Cancel button for work that may be cancelled. Both are shown on the main
// thread; other threads hand them over.

void cpInstallPresenters();
void cpRemovePresenters();
// Work that blocks the main thread calls this between its steps: the open
// progress windows draw and take their clicks (Cancel).
void cpPumpProgressWindows();
