/*
 * Keeps two lists for a file dialog: all the entries of the current folder and the shown ones that
 * pass the filter. SetFolder reads the disk; changes of filter or pattern only run applyFilter
 * over the list already read. Open and Up move by calling SetFolder again, and row numbers given
 * to Open count in the shown list.
 */
#include "platform/orvik/widgets/wdg_file_chooser.h"

// "Images|*.tif;*.jpg|All files|*" splits at the bars into four parts and so two filters; a last
// part without a partner is dropped.
std::vector<CP_FileFilter> cpParseFileFilters(const CXString& text) {
  std::vector<CP_FileFilter> out;
  const std::string all = text.getUTF8();
  std::vector<std::string> parts;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('|', start);
    if (end == std::string::npos) end = all.size();
    parts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) continue;
    CP_FileFilter f{CXString::fromUTF8(parts[i]), cpSplitFilePatterns(CXString::fromUTF8(parts[i + 1]))};
    if (f.patterns.size() == 1 && (f.patterns[0] == CXString("*") || f.patterns[0] == CXString("*.*")))
      f.patterns.clear();
    out.push_back(std::move(f));
  }
  return out;
}

bool CP_FileChooser::SetFolder(const CP_FileSpec& folder) {
  std::vector<CP_DirectoryEntry> entries;
  if (!GetFileListOfDirectory(folder, entries)) return false;
  // Assigned only after the listing worked, so a failure keeps the old folder together with its
  // entries.
  m_folder = folder;
  m_all = std::move(entries);
  applyFilter();
  return true;
}

bool CP_FileChooser::Up() {
  const CP_FileSpec parent = m_folder.GetParent();
  // At the root, a parent equal to the folder itself ends the climb.
  return parent.IsValid() && !(parent == m_folder) && SetFolder(parent);
}

void CP_FileChooser::SetFilters(const std::vector<CP_FileFilter>& filters) {
  m_filters = filters;
  m_filterIndex = 0;
  m_usePattern = false;
  applyFilter();
}

void CP_FileChooser::SetFilterIndex(long index) {
  if (index < 0 || index >= static_cast<long>(m_filters.size())) return;
  m_filterIndex = index;
  m_usePattern = false;
  applyFilter();
}

void CP_FileChooser::SetPattern(const CXString& patterns) {
  m_pattern = cpSplitFilePatterns(patterns);
  m_usePattern = !m_pattern.empty();
  applyFilter();
}

void CP_FileChooser::applyFilter() {
  static const std::vector<CXString> every;
  // An empty pattern list stands for every file, as cpParseFileFilters leaves it for "*".
  const std::vector<CXString>& patterns =
      m_usePattern ? m_pattern : (m_filters.empty() ? every : m_filters[m_filterIndex].patterns);
  m_shown.clear();
  for (const CP_DirectoryEntry& e : m_all)
    if (e.isDirectory || (!m_foldersOnly && cpMatchesFilePattern(e.name, patterns))) m_shown.push_back(e);
}

CP_FileChooser::OpenResult CP_FileChooser::Open(long index, CP_FileSpec* chosen) {
  if (index < 0 || index >= static_cast<long>(m_shown.size())) return kOpenFailed;
  const CP_FileSpec spec = m_folder.Child(m_shown[index].name);
  if (m_shown[index].isDirectory) return SetFolder(spec) ? kOpenedFolder : kOpenFailed;
  if (chosen) *chosen = spec;
  return kChoseFile;
}

bool CP_FileChooser::MakeSaveSpec(const CXString& name, const CXString& defaultExtension, CP_FileSpec& out) const {
  const std::string n = name.getUTF8();
  if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\0') != std::string::npos)
    return false;
  CXString full = name;
  // With "txt" as default, "report" becomes "report.txt" while "report.doc" stays.
  if (!defaultExtension.isEmpty() && CP_FileSpec(n).GetExtension().isEmpty())
    full = CXString::fromUTF8(n + "." + defaultExtension.getUTF8());
  out = m_folder.Child(full);
  return true;
}
