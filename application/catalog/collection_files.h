#pragma once
// Collection files of catalog windows: where the program keeps its own, how a
// free file name is found, and how a shortcut to a collection is followed.
// The window's side (filling a spec, saving, opening, the close question,
// automatic saves, mailing and the registry copy) is CCatalogCollectionFile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/widgets/wdg_files.h"
#include "platform/orvik/xstring.h"

class CCollectionSpec;

// Longest full path of a collection file the program names by itself.
inline constexpr long kMaxCollectionPath = 246;

// The folder of the collections the program keeps: "Collections6" beside the
// configuration folder when it exists there, else in the application data
// (made when missing). 1 on success.
long getCollectionsFolder(CP_FileSpec& out);
// The first name in `folder` that no file holds, trying `base`.cfe, then
// `base`1.cfe, `base`2.cfe, ...; an existing empty file counts as free.
// False when none is found.
bool makeUniqueCollectionFileName(const CXString& base, const CP_FileSpec& folder, CP_FileSpec& out);
// Follows `file` when it is a symbolic link (also a chain of them) to the file
// it names. True when it was one and was resolved.
bool resolveShortcut(CP_FileSpec& file);
// The name offered by Save As for a window title: the title without its last
// extension, when the "." lies beyond the first character.
CXString collectionDefaultName(const CXString& title);
// `title` cut so that `folderPath` + "/" + the name + ".cfe" stays within
// kMaxCollectionPath characters, never below one character.
CXString cutCollectionTitle(const CXString& title, const std::string& folderPath);

// Reads a window's saved state as the registry keeps it (a flattened
// collection spec pack). False, with `spec` untouched, for anything else.
bool readCollectionState(const std::vector<uint8_t>& bytes, CCollectionSpec& spec);

// The password the user let the secret store keep for a login to a catalog
// file (`where` its path) or a server (`where` its name), if any. Collection
// files and the last-catalogs list never hold one.
std::optional<std::string> savedLoginPassword(const std::string& where, const std::string& login);
// Keeps the password of a login to a catalog file in the secret store.
bool saveCatalogLoginPassword(const std::string& path, const std::string& login, const std::string& password);

// The key of the registry where windows keep a copy of their saved state:
// "SOFTWARE\Orvik\" and the product name, under the current user.
std::string collectionStateRegistryKey();

class CCatalogView;

// CCatalogCollectionFile: a catalog window's collection file and saved state.
class CCatalogCollectionFile {
 public:
  explicit CCatalogCollectionFile(CCatalogView& window);
  CCatalogCollectionFile(const CCatalogCollectionFile&) = delete;
  CCatalogCollectionFile& operator=(const CCatalogCollectionFile&) = delete;

  enum : long { kFileModeKept = 1, kFileModeChosen = 2 };
  // Fills `spec` from the window (with the category tree's state when asked); 1 on success.
  long saveColumnWidths(CCollectionSpec& spec, long withTreeState);
  void saveWindowStateRecord(long palette);
  void applyWindowStateRecord(long palette);
  // Saves the collection (Save As asks for the file); 1 when the file was written.
  long saveCollection(CCollectionSpec& spec, long saveAs, const CP_FileSpec* targetFolder, CP_FileSpec* out);
  // Opens a collection file (null: the user chooses one) into this fresh window; 1 on success.
  long openCollection(const CP_FileSpec* file);
  void saveStateToRegistry(const CCollectionSpec& spec);
  bool loadStateFromRegistry(CCollectionSpec& spec);
  // Asks about unsaved changes; nonzero keeps the window open.
  long askSaveOnClose();
  void autoSaveCollection();
  // The same at the time `now` (seconds of oiuCurrentPreciseTime).
  void autoSaveCollectionAt(double now);
  double lastAutoSave() const { return m_lastAutoSave; }
  // Command 123: the collection as a file attached to a new mail; 1 when the mail program started.
  long mailCollection();
  const CP_FileSpec* getCollectionFile() const { return m_collectionFile.get(); }
  long getFileMode() const { return m_fileMode; }
  // The name of the registry value of the window's state: the file's path, else the safe title.
  std::string stateValueName();
  // The layout a saved collection gives the built window: columns and open tree nodes.
  void applySavedLayout(const CCollectionSpec& spec);
  bool isLocationModified() const;
  // The window was saved to or opened from a collection file.
  bool hasCollectionFile() const { return m_collectionFile != nullptr; }

 private:
  CCatalogView& m_window;
  std::unique_ptr<CP_FileSpec> m_collectionFile;
  long m_fileMode = kFileModeKept;
  CP_Point m_savedLocation{0, 0};
  CP_Size m_savedSize{0, 0};
  double m_lastAutoSave = 0;
  std::vector<int32_t> m_columnWidthList;
};
