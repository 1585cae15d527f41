#pragma once
// What a file dialog shows and decides, without the window: the folder being
// looked at, its entries through the chosen filter, moving between folders,
// and the checks on a name typed for saving.

#include <vector>

#include "platform/orvik/widgets/wdg_files.h"

struct CP_FileFilter {
  CXString label;                 // "Images"
  std::vector<CXString> patterns;  // "*.tif", "*.jpg"; none = every file
};

// Parses filters written "Images|*.tif;*.jpg|All files|*" (label, patterns, …).
std::vector<CP_FileFilter> cpParseFileFilters(const CXString& text);

class CP_FileChooser {
 public:
  enum OpenResult { kOpenFailed = 0, kOpenedFolder = 1, kChoseFile = 2 };

  // False (and the folder unchanged) when it cannot be listed.
  bool SetFolder(const CP_FileSpec& folder);
  const CP_FileSpec& GetFolder() const { return m_folder; }
  bool Up();
  bool Refresh() { return SetFolder(m_folder); }

  void SetFilters(const std::vector<CP_FileFilter>& filters);
  const std::vector<CP_FileFilter>& GetFilters() const { return m_filters; }
  void SetFilterIndex(long index);
  long GetFilterIndex() const { return m_filterIndex; }
  // A pattern the user typed overrides the filter until the next filter choice.
  void SetPattern(const CXString& patterns);
  // Folders are listed (for walking) unless only files are wanted.
  void SetFoldersOnly(bool on) { m_foldersOnly = on, applyFilter(); }

  const std::vector<CP_DirectoryEntry>& Entries() const { return m_shown; }
  // Opens entry `index`: a folder becomes the current one, a file is chosen.
  OpenResult Open(long index, CP_FileSpec* chosen = nullptr);

  // A name typed for saving in the current folder: false when it is empty,
  // holds a path separator or is "." or ".."; `defaultExtension` is added
  // when the name has none.
  bool MakeSaveSpec(const CXString& name, const CXString& defaultExtension, CP_FileSpec& out) const;

 private:
  void applyFilter();
  CP_FileSpec m_folder;
  std::vector<CP_DirectoryEntry> m_all;
  std::vector<CP_DirectoryEntry> m_shown;
  std::vector<CP_FileFilter> m_filters;
  long m_filterIndex = 0;
  std::vector<CXString> m_pattern;
  bool m_usePattern = false;
  bool m_foldersOnly = false;
};
