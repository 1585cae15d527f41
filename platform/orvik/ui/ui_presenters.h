#pragma once
// How the framework shows errors and progress once it has a user interface:
// errors in a message dialog, progress in a small window of its own. Both are
// shown on the main thread; other threads hand them over.

void cpInstallPresenters();
void cpRemovePresenters();
