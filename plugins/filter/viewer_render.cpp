#include "plugins/filter/viewer_render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/nls/nls.h"
#include "plugins/filter/viewer_protocol.h"
#include "plugins/filter/viewer_records.h"
#include "plugins/filter/viewer_transport.h"

namespace {

constexpr int kAnsiPathBytes = 2048;

std::string realFolder(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string temporaryFolder() {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  return n && n < sizeof folder ? realFolder(std::string(folder, n)) : std::string();
}

std::string narrowPath(const std::u16string& path) {
  char bytes[kAnsiPathBytes];
  const int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(path.c_str()),
                                    static_cast<int>(path.size()), bytes, sizeof bytes - 1, nullptr, nullptr);
  return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : std::string();
}

}  // namespace

bool isViewerTemporaryFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return false;
  const std::string name = path.substr(slash + 1);
  if (name == "." || name == "..") return false;
  const std::string folder = realFolder(slash == 0 ? "/" : path.substr(0, slash));
  const std::string temporary = temporaryFolder();
  if (folder.empty() || folder != temporary) return false;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

bool RenderViewerToDC(ViewerSession* session, HDC dc, const int32_t rect[4]) {
  uint8_t header[kRequestHeaderSize];
  if (!BuildRequestHeader(session, header)) return false;
  std::u16string replyPath;
  {
    auto exchange = viewerExchangeLock();
    if (SendViewerRequest(session, REQ_RENDER_METAFILE, header, sizeof header) == 0) return false;
    if (!ReadPathReply(session, replyPath)) return false;
  }
  const std::string path = narrowPath(replyPath);
  // Only a file the viewer left in its temporary folder is ours to read and delete.
  if (!isViewerTemporaryFile(path)) return false;

  bool played = false;
  if (HENHMETAFILE metafile = GetEnhMetaFileA(path.c_str())) {
    const RECT frame{rect[1], rect[0], rect[3], rect[2]};
    played = dc && PlayEnhMetaFile(dc, metafile, &frame);
    DeleteEnhMetaFile(metafile);
  }
  DeleteFileA(path.c_str());
  return played;
}
