/*
 * Implements file paths, whole-file reads and writes, and folder services on top of
 * std::filesystem. A CP_FileSpec holds just a path string, so questions about the disk are asked
 * afresh each time. CP_File reports failures by throwing CP_FileError, except in GetSize, while
 * CP_FileSystem returns false or an empty spec. The pattern helpers work on text alone:
 * cpSplitFilePatterns yields the list that cpMatchesFilePattern takes.
 */
#include "platform/orvik/widgets/wdg_files.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

void CP_FileSpec::WrapSpec(const CXString& path) {
  std::error_code ec;
  const fs::path p(path.getUTF8());
  // Normalizing works on the text, so the path need not exist and links are not resolved:
  // "/tmp/a/../b/" becomes "/tmp/b/", then "/tmp/b" below. A lone "/" keeps its slash, and an
  // empty path stays empty and so invalid.
  m_path = p.empty() ? std::string() : fs::absolute(p, ec).lexically_normal().string();
  if (m_path.size() > 1 && m_path.back() == '/') m_path.pop_back();
}

CXString CP_FileSpec::GetFileName() const { return CXString::fromUTF8(fs::path(m_path).filename().string()); }

CXString CP_FileSpec::GetExtension() const {
  const std::string ext = fs::path(m_path).extension().string();
  // substr(1) on an empty string would throw. "a.tar.gz" gives "gz", and ".profile" has no
  // extension.
  return CXString::fromUTF8(ext.empty() ? ext : ext.substr(1));
}

CP_FileSpec CP_FileSpec::GetParent() const { return CP_FileSpec(fs::path(m_path).parent_path().string()); }

CP_FileSpec CP_FileSpec::Child(const CXString& name) const {
  return CP_FileSpec((fs::path(m_path) / name.getUTF8()).string());
}

bool CP_FileSpec::Exists() const {
  std::error_code ec;
  return !m_path.empty() && fs::exists(m_path, ec);
}

bool CP_FileSpec::IsDirectory() const {
  std::error_code ec;
  return !m_path.empty() && fs::is_directory(m_path, ec);
}

// ---- files ----

std::vector<uint8_t> CP_File::ReadAll() const {
  std::ifstream in(m_spec.Path(), std::ios::binary);
  if (!in) throw CP_FileError{errno ? errno : ENOENT, m_spec.Path()};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void CP_File::WriteAll(const std::vector<uint8_t>& bytes) {
  // The bytes go to a neighbour file first, so the rename stays within one folder and a failed
  // write leaves the old file as it was.
  const std::string temp = m_spec.Path() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw CP_FileError{errno ? errno : EACCES, m_spec.Path()};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors of buffered bytes before the rename; the inner scope then
    // closes the stream.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw CP_FileError{EIO, m_spec.Path()};
    }
  }
  std::error_code ec;
  fs::rename(temp, m_spec.Path(), ec);
  if (ec) {
    fs::remove(temp, ec);
    throw CP_FileError{EIO, m_spec.Path()};
  }
}

void CP_File::Delete() {
  std::error_code ec;
  fs::remove(m_spec.Path(), ec);
  if (ec) throw CP_FileError{ec.value(), m_spec.Path()};
}

int64_t CP_File::GetSize() const {
  std::error_code ec;
  const auto size = fs::file_size(m_spec.Path(), ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

// ---- the file system ----

bool CP_FileSystem::CopyFile(const CP_FileSpec& from, const CP_FileSpec& to, bool overwrite) {
  std::error_code ec;
  return fs::copy_file(from.Path(), to.Path(),
                       overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec) &&
         !ec;
}

bool CP_FileSystem::CreateDirectoryA(const CP_FileSpec& folder) {
  std::error_code ec;
  // The return value is false for a folder that already exists, so success is judged by the folder
  // being there.
  fs::create_directories(folder.Path(), ec);
  return !ec && folder.IsDirectory();
}

bool CP_FileSystem::RemoveDirectoryA(const CP_FileSpec& folder) {
  if (!folder.IsDirectory()) return false;
  std::error_code ec;
  return fs::remove(folder.Path(), ec) && !ec;
}

bool CP_FileSystem::DeleteFileA(const CP_FileSpec& file) {
  // fs::remove would also take an empty folder. A missing file gives false here, unlike in
  // CP_File::Delete.
  if (file.IsDirectory()) return false;
  std::error_code ec;
  return fs::remove(file.Path(), ec) && !ec;
}

CP_FileSpec CP_FileSystem::GetTempFolder_DeleteMe() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "orvik-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the new folder's path
  // afterwards.
  if (!mkdtemp(pattern.data())) return {};
  return CP_FileSpec(pattern);
}

// ---- listing and patterns ----

bool GetFileListOfDirectory(const CP_FileSpec& folder, std::vector<CP_DirectoryEntry>& out, bool withHidden) {
  out.clear();
  std::error_code ec;
  fs::directory_iterator it(folder.Path(), ec);
  if (ec) return false;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (!withHidden && !name.empty() && name[0] == '.') continue;
    CP_DirectoryEntry entry;
    entry.name = CXString::fromUTF8(name);
    entry.isDirectory = e.is_directory(ec);
    entry.size = entry.isDirectory ? 0 : static_cast<int64_t>(e.file_size(ec));
    if (ec) entry.size = 0;
    out.push_back(std::move(entry));
  }
  std::sort(out.begin(), out.end(), [](const CP_DirectoryEntry& a, const CP_DirectoryEntry& b) {
    if (a.isDirectory != b.isDirectory) return a.isDirectory;
    const int c = a.name.compareTo(b.name, 1);
    return c != 0 ? c < 0 : a.name.compareTo(b.name, 0) < 0;
  });
  return true;
}

bool cpMatchesFilePattern(const CXString& name, const std::vector<CXString>& patterns) {
  // No patterns means no filter. With FNM_PERIOD below, "*" does not match a name that starts with
  // a dot.
  if (patterns.empty()) return true;
  const std::string n = name.getUTF8();
  for (const CXString& p : patterns)
    if (fnmatch(p.getUTF8().c_str(), n.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
  return false;
}

std::vector<CXString> cpSplitFilePatterns(const CXString& list) {
  std::vector<CXString> out;
  std::string all = list.getUTF8(), part;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find_first_of(";,", start);
    if (end == std::string::npos) end = all.size();
    part = all.substr(start, end - start);
    // For a blank part both searches find nothing: the first erase empties it and npos + 1 wraps
    // to 0 for the second, so "*.tif;;*.jpg" yields two patterns.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    if (!part.empty()) out.push_back(CXString::fromUTF8(part));
    start = end + 1;
  }
  return out;
}
