#pragma once
// CApplicationList: the programs used lately to open or print the files of
// records, one list shared by the open-with and print-with menus of every
// catalog window. The list is the preference "com.orvik.quorvel.edit.application",
// a pack list, most recent first; each entry a record with 'File' (the
// program's path as a count byte and at most 255 8-bit characters) and 'Name'
// (the menu text: the file name without folder and extension). A catalog
// window holds one list object per menu, each with its command range; the list
// keeps (last - first - 1) entries.

#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/memory.h"

class CUI_Menu;

inline constexpr char kPrefEditApplications[] = "com.orvik.quorvel.edit.application";
// The chooser's texts.
inline constexpr long kStrChooseApplicationPrompt = 46000;
inline constexpr long kStrChooseApplicationTitle = 46001;
// Refusals of a program the list cannot keep.
inline constexpr long kStrProgramPathTooLong = 46002;
inline constexpr long kStrProgramNotExecutable = 46003;

class CApplicationList {
 public:
  CApplicationList(long firstCommand, long lastCommand) : m_first(firstCommand), m_last(lastCommand) {}
  virtual ~CApplicationList() = default;

  long firstCommand() const { return m_first; }
  long lastCommand() const { return m_last; }
  long maximum() const { return m_last - m_first - 1; }

  // Replaces the items of this range in `menu` by one per entry that has a
  // readable name.
  void buildMenu(CUI_Menu* menu) const;
  // 1 with its place when `path` is listed.
  long findApplication(const std::string& path, long* index) const;
  // Lists a program at the top (a listed one moves there). 0, with the
  // reason reported, for a path the entry cannot hold (over 255 bytes).
  long addApplication(const std::string& path);
  long moveToFront(long index);
  long getApplicationPath(long index, std::string* path) const;
  // The entries' paths, most recent first (unreadable ones as empty paths).
  std::vector<std::string> paths() const;

  // Asks for a program (an executable file); 0 when none was chosen or the
  // chosen file is not a program (reported).
  static long chooseApplication(std::string* path);
  // The open-with and print-with commands around the selection helper's
  // `run` (non-zero on success): another program is asked for and listed
  // after a successful run; a listed one moves to the top.
  long runWithOtherApplication(const std::function<long(const std::string&)>& run);
  long runWithListedApplication(long index, const std::function<long(const std::string&)>& run);

 private:
  Handle load() const;
  long store(Handle list) const;

  long m_first;
  long m_last;
};
