#pragma once
// The framework's file and colour dialogs, as modal windows of its own: a
// folder's entries in a list (folders first), a name field, the filter, and OK
// and Cancel. Return or a double click opens a folder or chooses a file;
// Backspace in the list goes up a folder; a pattern typed in the name field
// ("*.txt") filters the list; Escape cancels.

#include <functional>
#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_file_chooser.h"

class CUI_ListControl;
class CP_StaticText;
class CP_TextField_SingleLine;
class CP_Button;
class CP_Slider;

// Item numbers of the dialogs' panes.
enum : long { kFD_ItemOK = 1, kFD_ItemCancel = 2, kFD_ItemList = 3, kFD_ItemName = 4, kFD_ItemFolder = 5 };

// The window every file dialog runs.
class CP_FileDialogWindow : public CP_Window, public CP_M_Listener {
 public:
  enum Mode { kOpen, kSave, kFolder };
  CP_FileDialogWindow(Mode mode, const CXString& prompt, const CP_FileSpec& start,
                      const std::vector<CP_FileFilter>& filters, long filterIndex, bool multiple);
  ~CP_FileDialogWindow() override;

  // Runs until chosen or cancelled; true when chosen.
  bool RunModal();
  const std::vector<CP_FileSpec>& GetChosen() const { return m_chosen; }
  CP_FileChooser& Chooser() { return m_chooser; }
  CUI_ListControl* GetList() const { return m_list; }
  CP_StaticText* GetFolderText() const { return m_folderText; }
  CP_TextField_SingleLine* GetNameField() const { return m_name; }
  void SetDefaultExtension(const CXString& ext) { m_defaultExtension = ext; }
  void SetDefaultName(const CXString& name);
  // Opening: selected folders are chosen too (double click or Return still
  // opens one).
  void SetFoldersToo(bool on) { m_foldersToo = on; }
  // Opening: a typed name of a file that is not there yet is chosen too (for
  // a file to be made), completed with the default extension.
  void SetMayBeNew(bool on) { m_mayBeNew = on; }

  // Choose (as OK would) or cancel.
  void Accept();
  void Cancel();

  // Called once each dialog is on screen (tests drive it from here).
  static void SetOpenedHook(std::function<void(CP_FileDialogWindow&)> hook);

  void ListenForMessage(const CP_Message& message) override;
  bool OnKeyDown(long key, CP_Event* event) override;

 private:
  void fillList();
  void openRow(long row);
  void finish(bool ok);
  Mode m_mode;
  bool m_multiple;
  bool m_foldersToo = false;
  bool m_mayBeNew = false;
  bool m_done = false;
  bool m_ok = false;
  CXString m_defaultExtension;
  CP_FileChooser m_chooser;
  std::vector<CP_FileSpec> m_chosen;
  CP_StaticText* m_folderText = nullptr;
  CUI_ListControl* m_list = nullptr;
  CP_TextField_SingleLine* m_name = nullptr;
  CP_Button* m_okButton = nullptr;
  CP_Button* m_cancelButton = nullptr;
};

// Flags of AskForFile.
// kSF_MayBeNew: a typed name of a file not there yet is taken too.
enum : long { kSF_MustExist = 0x1000, kSF_FoldersToo = 0x4, kSF_MayBeNew = 0x2 };

class CP_SelectFile_Dialog {
 public:
  // `startFolder` null = the home folder; `filters` null = every file;
  // filterIndex -1 = the first; `defaultExtension` completes typed names.
  bool AskForFile(const CXString& prompt, const CP_FileSpec* startFolder, long filterIndex, bool multiple,
                  const std::vector<CP_FileFilter>* filters, const CXString& defaultExtension, long flags,
                  const CXString& label);
  long GetFileCount() const { return static_cast<long>(m_files.size()); }
  // The n-th chosen file (from 0); an empty reference beyond the last.
  CP_FileSpec GetNthFileSpec(long n) const;

 private:
  std::vector<CP_FileSpec> m_files;
};

class CP_FileSaveAs_Dialog {
 public:
  bool AskForFileName(const CXString& prompt, const CXString& defaultName, const CP_FileSpec* folder = nullptr,
                      const CXString& defaultExtension = CXString());
  const CP_FileSpec& GetFileSpec() const { return m_file; }

 private:
  CP_FileSpec m_file;
};

class CP_SelectDirectory_Dialog {
 public:
  bool SelectDirectory(const CXString& prompt, const CP_FileSpec* start, CP_FileSpec& out);
};

// A colour from three sliders (red, green, blue; 0-255) with a sample.
class CP_ChooseColor_Dialog {
 public:
  // True with `color` changed when the user chose one.
  bool ChooseColorA(CP_RGBColor& color, const CXString& prompt = CXString());
  static void SetOpenedHook(std::function<void(CP_Window& window, CP_Slider* rgb[3])> hook);
};
