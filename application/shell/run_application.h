#pragma once
// The client's start routine and its end: framework start-up, the user's
// folders, the application object, the main loop, and the shutdown.

#include "platform/win32/types.h"

// Runs the whole application; returns 0. The command line argument is not
// used: the framework's UTF-16 command line is taken instead.
int runApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// Deletes the application object (it saves its state and ends the core
// library) and ends the component framework.
void shutdownApplication();
// Set once the application object was initialised.
bool applicationInitialized();
