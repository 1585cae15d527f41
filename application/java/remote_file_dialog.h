#pragma once
// The chooser of a server's files: the asset folders the server's settings
// name, walked folder by folder in a list (folders first, shown with a
// slash). Return or a double click opens a folder or chooses a file,
// Backspace goes up, Escape cancels. It runs on the user-interface thread.

#include <string>

#include "platform/orvik/xstring.h"
#include "platform/qcore/remote_files.h"
#include "platform/qcore/status.h"

class CP_M_Commander;

class CFileChooserDialog {
 public:
  // The file manager of the server of a name, once the login holds (one
  // reference for the caller).
  static qcore::Status getRemoteFileManager(const std::string& server, const std::string& login,
                                            const std::string& password, IRemoteFileManager** out);
  // Shows the chooser titled `prompt`, starting in the folder `start` ("" the
  // asset folders); `flags` 1 chooses a folder instead of a file. 1 with the
  // chosen path ("Photos/2024/a.jpg") in *result, 0 when cancelled or when
  // it could not be shown.
  static long dlgChooseFile(CP_M_Commander* commander, IRemoteFileManager* manager, const CXString& prompt, long flags,
                            const CXString& start, CXString* result);
};
