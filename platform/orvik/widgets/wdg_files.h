#pragma once
// Files as the framework names them: a file reference (CP_FileSpec, a full path), a file that
// can be opened, read, written and deleted, and file-system services.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/xstring.h"

class CP_FileSpec {
 public:
  CP_FileSpec() = default;
  explicit CP_FileSpec(const std::string& pathUtf8) : m_path(pathUtf8) {}
  explicit CP_FileSpec(const CXString& path) : m_path(path.getUTF8()) {}
  // Takes `path` (made absolute against the current folder).
  void WrapSpec(const CXString& path);
  CXString GetFullPath() const { return CXString::fromUTF8(m_path); }
  const std::string& Path() const { return m_path; }
  CXString GetFileName() const;     // the last part
  CXString GetExtension() const;    // without the dot; empty when none
  CP_FileSpec GetParent() const;
  CP_FileSpec Child(const CXString& name) const;
  bool Exists() const;
  bool IsDirectory() const;
  bool IsValid() const { return !m_path.empty(); }
  bool operator==(const CP_FileSpec&) const = default;

 private:
  std::string m_path;
};

// Thrown by CP_File on failure (with the errno value).
struct CP_FileError {
  int code;
  std::string path;
};

class CP_File {
 public:
  explicit CP_File(const CP_FileSpec& spec) : m_spec(spec) {}
  const CP_FileSpec& GetSpec() const { return m_spec; }
  std::vector<uint8_t> ReadAll() const;                // throws CP_FileError
  void WriteAll(const std::vector<uint8_t>& bytes);    // replaces the file atomically; throws
  void Delete();                                       // throws; a missing file is no error
  int64_t GetSize() const;                             // -1 when missing

 private:
  CP_FileSpec m_spec;
};

class CP_FileSystem {
 public:
  static bool CopyFile(const CP_FileSpec& from, const CP_FileSpec& to, bool overwrite = false);
  static bool CreateDirectoryA(const CP_FileSpec& folder);  // with missing parents
  static bool RemoveDirectoryA(const CP_FileSpec& folder);  // an empty one
  static bool DeleteFileA(const CP_FileSpec& file);
  static bool Exists(const CP_FileSpec& spec) { return spec.Exists(); }
  // A new folder of its own below the temporary folder (the caller removes it).
  static CP_FileSpec GetTempFolder_DeleteMe();
};

struct CP_DirectoryEntry {
  CXString name;
  bool isDirectory = false;
  int64_t size = 0;
};
// The entries of `folder` (no "." and ".."), folders first, then by name
// without case. False when the folder cannot be read.
bool GetFileListOfDirectory(const CP_FileSpec& folder, std::vector<CP_DirectoryEntry>& out, bool withHidden = false);
// True when `name` matches one of `patterns` ("*.tif", "report?.txt"; case-insensitive).
bool cpMatchesFilePattern(const CXString& name, const std::vector<CXString>& patterns);
// Splits "*.tif;*.jpg" into its patterns.
std::vector<CXString> cpSplitFilePatterns(const CXString& list);
