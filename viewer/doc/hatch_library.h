#pragma once
// The hatch library "DefaultHatchings.dyo": a document in the program folder
// whose named raster objects become the default patterns and whose other
// named groups become the default hatches.

#include "platform/win32/types.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

constexpr char16_t kHatchLibraryName[] = u"DefaultHatchings.dyo";

// Loads the library from the program folder into the default tables. A
// missing or unreadable library leaves them as they are and answers the
// failure of the open (also passed to the error hook).
Result tblLoadHatchLibrary();
// The same from folder + fileName; true when the code is 0.
bool tblImportLibraryDocument(const char16_t* folder, const char16_t* fileName, Result* code);
// Takes the named rasters and groups of an open library document into the
// default tables.
Result tblTakeLibraryDocument(HWND window);
