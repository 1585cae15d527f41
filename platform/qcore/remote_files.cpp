/*
 * Lists folders and tests files below a set of labelled root folders. A path with a label goes
 * through one resolver, which finds the root for that label, appends the remaining parts, follows
 * links and checks that the result still lies under the root. Links are followed anew on each
 * call, so a folder that has moved is noticed at the next one. The object deletes itself when its
 * last reference goes, and one made for a server holds a reference on that server until then.
 */
#include "platform/qcore/remote_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/qcore/server.h"

namespace fs = std::filesystem;
using qcore::Error;
using qcore::fail;
using qcore::Status;

namespace {

class CFolderFileManager : public IRemoteFileManager {
 public:
  CFolderFileManager(AssetFolders folders, CServer* server) : folders_(std::move(folders)), server_(server) {
    if (server_) server_->AddRef();
  }
  long AddRef() override { return ++refs_; }
  long Release() override {
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself.
    const long left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  Status list(const std::string& path, std::vector<RemoteFileEntry>* out) override {
    out->clear();
    if (path.empty()) {
      for (const auto& [label, folder] : folders_) out->push_back({label, true, 0});
      return Status::ok();
    }
    fs::path at;
    QCORE_TRY(resolve(path, &at));
    std::error_code ec;
    fs::directory_iterator it(at, ec);
    if (ec) return fail(Error::NotFound, "the folder \"" + path + "\" cannot be listed: " + ec.message());
    for (const fs::directory_entry& e : it) {
      const bool folder = e.is_directory(ec);
      // A failed size query, as on a dangling link, yields the largest integer, so the entry is
      // given 0 when ec is set.
      const uint64_t size = folder ? 0 : e.file_size(ec);
      out->push_back({e.path().filename().string(), folder, ec ? 0 : size});
    }
    std::sort(out->begin(), out->end(), [](const RemoteFileEntry& a, const RemoteFileEntry& b) {
      // Names compare byte by byte, so "Zoo" comes before "apple".
      return a.isFolder != b.isFolder ? a.isFolder : a.name < b.name;
    });
    return Status::ok();
  }

  bool isFile(const std::string& path) override {
    fs::path at;
    std::error_code ec;
    return resolve(path, &at).isOk() && fs::is_regular_file(at, ec);
  }

 private:
  ~CFolderFileManager() override {
    if (server_) server_->Release();
  }

  // The place of a path inside its asset folder.
  Status resolve(const std::string& path, fs::path* out) const {
    const size_t slash = path.find('/');
    // Without a slash the position is npos and the whole path is the label; "Photos/2024/a.jpg"
    // gives "Photos".
    const std::string label = path.substr(0, slash);
    const auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f.first == label; });
    if (folder == folders_.end()) return fail(Error::NotFound, "the server names no asset folder \"" + label + "\"");
    std::error_code ec;
    // The root is resolved too, since the comparison below needs both sides free of links.
    const fs::path root = fs::canonical(folder->second, ec);
    if (ec) return fail(Error::NotFound, "the asset folder \"" + label + "\" is not there");
    fs::path at = root;
    if (slash != std::string::npos) {
      const fs::path rest(path.substr(slash + 1));
      for (const fs::path& part : rest) {
        if (part.empty()) continue;
        if (part == "." || part == "..") return fail(Error::InvalidArgument, "a path may not name \"" + part.string() + "\"");
        at /= part;
      }
    }
    // A missing tail is no error here; list and isFile find out themselves that nothing is there.
    const fs::path real = fs::weakly_canonical(at, ec);
    if (ec) return fail(Error::NotFound, "\"" + path + "\" is not there");
    // Compared part by part, not as text: the root "/srv/pic" does not match "/srv/pictures". An
    // absolute rest replaces the root when appended, so "Photos//etc" becomes "/etc" and fails
    // here.
    const auto [end, rootEnd] = std::mismatch(real.begin(), real.end(), root.begin(), root.end());
    if (rootEnd != root.end()) return fail(Error::AccessDenied, "\"" + path + "\" leads out of its asset folder");
    static_cast<void>(end);
    *out = real;
    return Status::ok();
  }

  // Starts at one, the reference the caller of a factory function receives.
  std::atomic<long> refs_{1};
  AssetFolders folders_;
  CServer* server_;
};

}  // namespace

Status newFolderFileManager(AssetFolders folders, IRemoteFileManager** out) {
  *out = new CFolderFileManager(std::move(folders), nullptr);
  return Status::ok();
}

Status newServerFileManager(CServer* server, IRemoteFileManager** out) {
  *out = nullptr;
  if (!server) return fail(Error::InvalidArgument, "no server given");
  AssetFolders folders = CServer::getAssetFolders(server->getName());
  if (folders.empty()) return fail(Error::NotFound, "the server \"" + server->getName() + "\" names no asset folders");
  *out = new CFolderFileManager(std::move(folders), server);
  return Status::ok();
}
