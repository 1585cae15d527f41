/*
 * Runs the file, folder and colour dialogs as windows with their own message loop. Each dialog
 * class makes its window with new, runs it until a handler sets the done flag, copies the result
 * out and only then deletes the window. In the file window, buttons, keys and double clicks lead
 * to Accept, openRow or Cancel; CP_FileChooser holds the folder and the filter, and fillList shows
 * its entries after a change. The hooks are called just before the loop starts, when the controls
 * are already there.
 */
#include "platform/orvik/widgets/wdg_file_dialogs.h"

#include <cstdlib>

#include "platform/orvik/folder_chooser.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/win32/user/user.h"

namespace {

// The static inside the function is made on first use, so a hook can be set from another file's
// static initialiser. The reference serves for both reading and setting.
std::function<void(CP_FileDialogWindow&)>& fileHook() {
  static std::function<void(CP_FileDialogWindow&)> hook;
  return hook;
}
std::function<void(CP_Window&, CP_Slider* [3])>& colorHook() {
  static std::function<void(CP_Window&, CP_Slider*[3])> hook;
  return hook;
}

CP_S_WindowProperty dialogProperty(long width, long height) {
  CP_S_PaneInfo pane;
  pane.left = 80, pane.top = 60, pane.width = width, pane.height = height;
  CP_S_WindowProperty p(pane, kCP_WindowModal);
  p.resizable = false;
  return p;
}

CP_M_Commander* dialogSuper() {
  if (CUI_Application::gUIApplication) return CUI_Application::gUIApplication;
  return nullptr;
}

// Runs messages until `done` holds; false when the loop was asked to quit.
bool runModalLoop(const bool& done) {
  // `done` refers to the window's own flag, which changes while DispatchMessageW runs the
  // handlers. It must outlive the loop, so the window may not be deleted from a handler.
  while (!done) {
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW answers 0 for WM_QUIT and -1 for an error. The quit message is used up by
    // reading it, so it is posted again with its exit code for the loop outside this one to end
    // too.
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

CP_FileSpec homeFolder() {
  const char* home = std::getenv("HOME");
  CP_FileSpec spec;
  // With HOME unset or empty the dialogs start at the root.
  spec.WrapSpec(home && *home ? home : "/");
  return spec;
}

bool hasWildcard(const CXString& text) { return text.indexOf(u'*') >= 0 || text.indexOf(u'?') >= 0; }

}  // namespace

// ---- the window ----

CP_FileDialogWindow::CP_FileDialogWindow(Mode mode, const CXString& prompt, const CP_FileSpec& start,
                                         const std::vector<CP_FileFilter>& filters, long filterIndex, bool multiple)
    : CP_Window(dialogSuper(), dialogProperty(420, 320), prompt), m_mode(mode), m_multiple(multiple) {
  // SetFilters puts the index back to 0, so the wanted index has to follow it. An index of -1
  // becomes 0; one past the last filter is ignored by the chooser and the first stays.
  m_chooser.SetFilters(filters);
  m_chooser.SetFilterIndex(filterIndex < 0 ? 0 : filterIndex);
  m_chooser.SetFoldersOnly(mode == kFolder);
  // A start folder that cannot be listed is replaced by the home folder.
  if (!m_chooser.SetFolder(start)) m_chooser.SetFolder(homeFolder());
  // The folder's path is drawn on the window's own colour: a shorter path
  // leaves nothing of the longer one before it.
  SetBackgroundColor(CP_RGBColor::From8(0xEC, 0xE9, 0xD8));
  m_folderText = new CP_StaticText(this, CP_Rect(8, 8, 24, 412), "", kFD_ItemFolder);
  m_folderText->SetBackgroundColor(GetBackgroundColor());
  // Several rows can be selected only when opening; saving and choosing a folder give one result.
  m_list = new CUI_ListControl(this, CP_Rect(28, 8, 248, 412), this, kFD_ItemList, multiple && mode == kOpen);
  m_name = new CP_TextField_SingleLine(this, CP_Rect(256, 8, 276, 412), this, kFD_ItemName);
  m_okButton = new CP_Button(this, CP_Rect(284, 250, 308, 330), mode == kSave ? "Save" : "OK", kFD_ItemOK);
  m_cancelButton = new CP_Button(this, CP_Rect(284, 336, 308, 412), "Cancel", kFD_ItemCancel);
  m_list->AddListener(this);
  m_name->AddListener(this);
  m_okButton->AddListener(this);
  m_cancelButton->AddListener(this);
  fillList();
}

CP_FileDialogWindow::~CP_FileDialogWindow() = default;

void CP_FileDialogWindow::SetOpenedHook(std::function<void(CP_FileDialogWindow&)> hook) { fileHook() = std::move(hook); }

void CP_FileDialogWindow::SetDefaultName(const CXString& name) {
  m_name->SetText(name);
  m_name->SelectAll();
}

void CP_FileDialogWindow::fillList() {
  m_list->DeleteAllItems();
  // Rows are added in the order of Entries(), so a row number is also an index there; openRow and
  // Accept depend on this. The slash marks a folder on screen only and never gets into a path.
  for (const CP_DirectoryEntry& e : m_chooser.Entries())
    m_list->InsertTextItem(-1, e.isDirectory ? CXString::fromUTF8(e.name.getUTF8() + "/") : e.name);
  m_folderText->SetText(m_chooser.GetFolder().GetFullPath());
  m_list->DoRefresh();
}

bool CP_FileDialogWindow::RunModal() {
  // The main window waits for the dialog, as it does behind every modal
  // dialog: neither a click on it nor the window manager's late focus change
  // (the pointer crossing into it as the menu closed) makes it active and
  // takes the keys typed into the dialog that just opened.
  CUI_Application* app = CUI_Application::gUIApplication;
  if (app) app->DisableMainframe();
  // The window it was opened from (the dialog may be active already, as it
  // was made).
  const HWND self = GetFrameWindow();
  HWND previousActive = GetActiveWindow(), previousFocus = GetFocus();
  // If the dialog is already active, its owner is the window to go back to.
  if (!previousActive || previousActive == self) previousActive = GetWindow(self, GW_OWNER);
  // A focus inside the dialog is forgotten, as that control goes away with the window.
  if (previousFocus && GetAncestor(previousFocus, GA_ROOT) == self) previousFocus = nullptr;
  Select();
  // Every dialog starts in the name, selected, so that typing replaces it.
  m_name->SelectAll();
  m_name->SetTargetSelf();
  if (fileHook()) fileHook()(*this);
  // The loop's result is not needed: when it ends by a quit, m_ok is still false and the caller
  // sees a cancelled dialog.
  runModalLoop(m_done);
  // The main window is enabled before activation and focus are given back, since it may be the one
  // to get them.
  if (app) app->EnableMainframe();
  // The window that was active and had the keyboard has them again.
  if (previousActive && IsWindow(previousActive) && IsWindowVisible(previousActive) && GetActiveWindow() != previousActive)
    SetActiveWindow(previousActive);
  if (previousFocus && IsWindow(previousFocus) && IsWindowVisible(previousFocus)) ::SetFocus(previousFocus);
  return m_ok;
}

// The first call decides and later ones do nothing. The window is only hidden, because this runs
// inside one of its own handlers; the dialog class deletes it once RunModal has returned.
void CP_FileDialogWindow::finish(bool ok) {
  if (m_done) return;
  m_ok = ok;
  m_done = true;
  if (!ok) m_chosen.clear();
  Hide();
}

void CP_FileDialogWindow::Cancel() { finish(false); }

void CP_FileDialogWindow::openRow(long row) {
  CP_FileSpec chosen;
  switch (m_chooser.Open(row, &chosen)) {
    case CP_FileChooser::kOpenedFolder: fillList(); break;
    case CP_FileChooser::kChoseFile:
      if (m_mode == kSave) {  // a file picked while saving gives its name
        m_name->SetText(chosen.GetFileName());
        break;
      }
      if (m_mode == kOpen) {
        // A double click gives this one file, even when several rows are selected.
        m_chosen = {chosen};
        finish(true);
      }
      break;
    default: CP_Beep(); break;
  }
}

// What was typed goes before the list: first a pattern, then a folder to go to, then a file name.
// Only with an empty name field does the selection count. A beep leaves the dialog open for
// another try.
void CP_FileDialogWindow::Accept() {
  const CXString typed = m_name->GetText();
  if (hasWildcard(typed)) {  // a pattern filters the list
    m_chooser.SetPattern(typed);
    m_name->SetText("");  // the name field is free again for a name
    fillList();
    return;
  }
  if (!typed.isEmpty()) {
    CP_FileSpec spec;
    // Full paths are taken here because MakeSaveSpec refuses any name with a slash. They are used
    // as typed, without the default extension.
    if (typed.getUTF8().front() == '/' && typed.getUTF8().find('\0') == std::string::npos) {
      spec = CP_FileSpec(typed.getUTF8());  // a full path typed
    } else if (!m_chooser.MakeSaveSpec(typed, m_mode == kSave || m_mayBeNew ? m_defaultExtension : CXString(), spec)) {
      CP_Beep();
      return;
    }
    if (spec.IsDirectory()) {  // a folder's name goes there
      m_chooser.SetFolder(spec);
      m_name->SetText("");
      fillList();
      return;
    }
    if (m_mode == kSave) {
      m_chosen = {spec};
      finish(true);
      return;
    }
    // A name not on disk is taken only with SetMayBeNew and single selection. In folder mode, a
    // typed name that is no folder ends at the beep below.
    if (m_mode == kOpen && (spec.Exists() || (m_mayBeNew && !m_multiple))) {
      m_chosen = {spec};
      finish(true);
      return;
    }
    CP_Beep();
    return;
  }
  if (m_mode == kFolder) {
    const long row = m_list->GetSelectedItem();
    // Folder mode lists folders only, so the row needs no check. With no row selected, the folder
    // being looked at is the answer.
    m_chosen = {row >= 0 ? m_chooser.GetFolder().Child(m_chooser.Entries()[row].name) : m_chooser.GetFolder()};
    finish(true);
    return;
  }
  const std::vector<long> rows = m_list->GetSelectedRows();
  // A single selected folder is opened, not chosen, unless folders may be results too.
  if (rows.size() == 1 && m_chooser.Entries()[rows[0]].isDirectory && !m_foldersToo) {
    openRow(rows[0]);
    return;
  }
  // With a.txt, sub/ and b.txt selected, the two files are chosen and the folder is left out; with
  // m_foldersToo all three are.
  std::vector<CP_FileSpec> files;
  for (long r : rows)
    if (m_foldersToo || !m_chooser.Entries()[r].isDirectory)
      files.push_back(m_chooser.GetFolder().Child(m_chooser.Entries()[r].name));
  // Saving needs a typed name, so a selection alone is not enough.
  if (files.empty() || m_mode == kSave) {
    CP_Beep();
    return;
  }
  m_chosen = files;
  finish(true);
}

void CP_FileDialogWindow::ListenForMessage(const CP_Message& message) {
  if (m_done) return;
  if (message.code == kCP_MsgClicked && message.kind == kFD_ItemOK) Accept();
  else if (message.code == kCP_MsgClicked && message.kind == kFD_ItemCancel) Cancel();
  else if (message.code == kLV_MsgDoubleClick) openRow(static_cast<long>(reinterpret_cast<intptr_t>(message.data)));
  else if (message.code == kTF_MsgReturn && message.kind == kFD_ItemName) Accept();
}

bool CP_FileDialogWindow::OnKeyDown(long key, CP_Event* event) {
  // The key code is in the low 16 bits; the rest is masked off before comparing.
  const long code = key & 0xFFFF;
  // Keys that still arrive after the decision are swallowed.
  if (m_done) return true;
  if (code == 27) {
    Cancel();
    return true;
  }
  if (code == 13) {
    // Return in the name field comes as kTF_MsgReturn and as a key. After "*.txt" the first Accept
    // has emptied the field, so a second one would go on to the list selection.
    if (!IsTarget() && m_name->IsTarget()) return true;  // the field's Return already accepted
    Accept();
    return true;
  }
  if (code == 9) {  // Tab goes between the list and the name
    if (m_name->IsTarget()) m_list->SetTargetSelf();
    else {
      m_name->SelectAll();
      m_name->SetTargetSelf();
    }
    return true;
  }
  // Backspace goes up only from the list; in the name field it has to stay an editing key. At the
  // root it is still taken, without effect.
  if (code == 8 && m_list->IsTarget()) {
    if (m_chooser.Up()) fillList();
    return true;
  }
  return CP_Window::OnKeyDown(key, event);
}

// ---- the dialogs ----

bool CP_SelectFile_Dialog::AskForFile(const CXString& prompt, const CP_FileSpec* startFolder, long filterIndex,
                                      bool multiple, const std::vector<CP_FileFilter>* filters,
                                      const CXString& defaultExtension, long flags, const CXString& label) {
  (void)label;
  // Cleared first, so that a cancelled dialog does not leave the files of an earlier one.
  m_files.clear();
  auto* window = new CP_FileDialogWindow(CP_FileDialogWindow::kOpen, prompt,
                                         startFolder ? *startFolder : homeFolder(),
                                         filters ? *filters : std::vector<CP_FileFilter>{}, filterIndex, multiple);
  window->SetDefaultExtension(defaultExtension);
  // The flags are single bits: 0x6 is 0x4 and 0x2 and turns on both settings.
  window->SetFoldersToo((flags & kSF_FoldersToo) != 0);
  window->SetMayBeNew((flags & kSF_MayBeNew) != 0);
  const bool ok = window->RunModal();
  // GetChosen refers to a vector inside the window, so it is copied before the delete.
  if (ok) m_files = window->GetChosen();
  delete window;
  return ok && !m_files.empty();
}

CP_FileSpec CP_SelectFile_Dialog::GetNthFileSpec(long n) const {
  return n >= 0 && n < GetFileCount() ? m_files[n] : CP_FileSpec();
}

bool CP_FileSaveAs_Dialog::AskForFileName(const CXString& prompt, const CXString& defaultName, const CP_FileSpec* folder,
                                          const CXString& defaultExtension) {
  auto* window = new CP_FileDialogWindow(CP_FileDialogWindow::kSave, prompt, folder ? *folder : homeFolder(), {}, 0,
                                         false);
  window->SetDefaultExtension(defaultExtension);
  window->SetDefaultName(defaultName);
  const bool ok = window->RunModal() && !window->GetChosen().empty();
  // After a cancel, m_file keeps what it held before.
  if (ok) m_file = window->GetChosen().front();
  delete window;
  return ok;
}

bool CP_SelectDirectory_Dialog::SelectDirectory(const CXString& prompt, const CP_FileSpec* start, CP_FileSpec& out) {
  auto* window = new CP_FileDialogWindow(CP_FileDialogWindow::kFolder, prompt, start ? *start : homeFolder(), {}, 0,
                                         false);
  const bool ok = window->RunModal() && !window->GetChosen().empty();
  if (ok) out = window->GetChosen().front();
  delete window;
  return ok;
}

// ---- colours ----

namespace {

// The colour window, with the same loop as the file window: handlers set `ok` before `done` and
// hide it, and ChooseColorA reads the result before deleting it.
class ColorWindow : public CP_Window, public CP_M_Listener {
 public:
  ColorWindow(const CXString& prompt, const CP_RGBColor& color)
      : CP_Window(dialogSuper(), dialogProperty(300, 180), prompt.isEmpty() ? CXString("Colour") : prompt) {
    const uint16_t start[3] = {color.red, color.green, color.blue};
    for (int i = 0; i < 3; ++i) {
      // Sliders lie 28 apart, with tops at 10, 38 and 66. Their item numbers 10 to 12 stay clear
      // of the button numbers.
      sliders[i] = new CP_Slider(this, CP_Rect(10 + 28 * i, 10, 30 + 28 * i, 200), 0, 255, 10 + i);
      // The 16-bit channel is cut to its high byte to fit 0-255: 0x80FF gives 128.
      sliders[i]->SetValue(start[i] >> 8);
      sliders[i]->AddListener(this);
    }
    auto* ok = new CP_Button(this, CP_Rect(140, 130, 164, 200), "OK", kFD_ItemOK);
    auto* cancel = new CP_Button(this, CP_Rect(140, 210, 164, 290), "Cancel", kFD_ItemCancel);
    ok->AddListener(this);
    cancel->AddListener(this);
  }
  CP_RGBColor Color() const {
    // The sliders' range of 0 to 255 fits a uint8_t, so the casts lose nothing.
    return CP_RGBColor::From8(static_cast<uint8_t>(sliders[0]->GetValue()), static_cast<uint8_t>(sliders[1]->GetValue()),
                              static_cast<uint8_t>(sliders[2]->GetValue()));
  }
  void ListenForMessage(const CP_Message& m) override {
    if (m.code == kCP_MsgClicked && (m.kind == kFD_ItemOK || m.kind == kFD_ItemCancel)) {
      ok = m.kind == kFD_ItemOK;
      done = true;
      Hide();
    } else if (m.kind == kCP_MsgKindSlider) {
      // Redrawn at each slider message so that the sample follows the current values.
      DoRefresh();
    }
  }
  bool OnKeyDown(long key, CP_Event* event) override {
    const long code = key & 0xFFFF;
    if (code == 27 || code == 13) {
      ok = code == 13;
      done = true;
      Hide();
      return true;
    }
    return CP_Window::OnKeyDown(key, event);
  }
  void OnDrawSelf() override {
    if (CP_Canvas* canvas = GetCanvas()) {
      canvas->FillRect(CalcLocalFrameRect(), CP_RGB_GRAY_1_COLOR);
      canvas->FillRect(CP_Rect(10, 210, 100, 290), Color());
    }
  }
  // In the order red, green, blue, which Color() and the opened hook count on.
  CP_Slider* sliders[3] = {};
  bool done = false;
  bool ok = false;
};

}  // namespace

void CP_ChooseColor_Dialog::SetOpenedHook(std::function<void(CP_Window&, CP_Slider*[3])> hook) {
  colorHook() = std::move(hook);
}

bool CP_ChooseColor_Dialog::ChooseColorA(CP_RGBColor& color, const CXString& prompt) {
  auto* window = new ColorWindow(prompt, color);
  window->Select();
  if (colorHook()) colorHook()(*window, window->sliders);
  runModalLoop(window->done);
  const bool ok = window->ok;
  // The caller's colour changes only on OK; a cancel or a quit leaves it as it was.
  if (ok) color = window->Color();
  delete window;
  return ok;
}

// ---- the framework's folder chooser ----

namespace {

// Layers below the user interface ask for folders through ospChooseFolder;
// with this layer loaded they get the directory dialog.
const bool gFolderChooserInstalled = [] {
  // Runs as part of initialising the constant, so the chooser is installed without any call. The
  // lambda writes `*out` only when a folder was chosen; the null start opens the home folder.
  ospSetFolderChooser([](const CXString& prompt, std::string* out) {
    CP_SelectDirectory_Dialog dialog;
    CP_FileSpec chosen;
    if (!dialog.SelectDirectory(prompt, nullptr, chosen)) return false;
    *out = chosen.Path();
    return true;
  });
  return true;
}();

}  // namespace
