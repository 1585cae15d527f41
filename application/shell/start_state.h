#pragma once
// The start routine's process-wide state: the program path, the names of the
// product and of the strings file, the resource instance, and the pointer to
// the one application object.

#include "platform/win32/types.h"

class CApplication;

// "Quorvel_6": the title and product of error reports.
const char* getProductName();
// Copies the program path into `path` (MAX_PATH bytes); returns 0.
long getProgramPath(char* path);
const char* getProgramPathBuffer();
void setProgramPath(const char* path);
// "Strings": the strings file of every numbered text of the client.
const char* getStringsResourceName();
HINSTANCE getResourceInstance();
void setResourceInstance(HINSTANCE instance);

// The application object: set by its constructor, cleared by its destructor.
CApplication* getApplication();
void setApplication(CApplication* application);
