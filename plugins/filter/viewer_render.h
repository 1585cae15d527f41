#pragma once
// Drawing a document through the viewer: the viewer writes the view as an
// enhanced metafile into its temporary folder and answers the file's path; the
// client plays the metafile into a device context and deletes the file.

#include <string>

#include "platform/win32/gdi/gdi.h"
#include "plugins/filter/viewer_session.h"

// Whether `path` names a file the viewer may have left for us: a regular file
// of this user directly in the temporary folder (no link, no sub-folder).
bool isViewerTemporaryFile(const std::string& path);

// Asks for the metafile and plays it into `dc` in `rect` (top, left, bottom,
// right). The file is deleted, also when it is no valid metafile, provided it
// is one the viewer may have written. True when the metafile was played.
bool RenderViewerToDC(ViewerSession* session, HDC dc, const int32_t rect[4]);
