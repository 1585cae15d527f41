#pragma once
// The files a server offers for choosing: the asset folders its settings
// name (each a label and a folder this machine reaches), listed folder by
// folder. A path names a folder by its label, then the entries below it
// ("Photos/2024/a.jpg"); the root "" lists the labels. A path that would
// leave its asset folder ("..", a link out of it) is refused.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/qcore/status.h"

class CServer;

struct RemoteFileEntry {
  std::string name;
  bool isFolder = false;
  uint64_t size = 0;
};

class IRemoteFileManager {
 public:
  virtual long AddRef() = 0;
  virtual long Release() = 0;
  // The entries of a folder, folders first, each kind by name.
  virtual qcore::Status list(const std::string& path, std::vector<RemoteFileEntry>* out) = 0;
  // Whether a path names a file (not a folder) that is there.
  virtual bool isFile(const std::string& path) = 0;

 protected:
  virtual ~IRemoteFileManager() = default;
};

// The asset folders of a server's settings (label, folder).
using AssetFolders = std::vector<std::pair<std::string, std::string>>;

// The manager of a server connection (a reference of its own); one
// reference for the caller.
qcore::Status newServerFileManager(CServer* server, IRemoteFileManager** out);
// The same over folders given (tests and servers of no connection).
qcore::Status newFolderFileManager(AssetFolders folders, IRemoteFileManager** out);
