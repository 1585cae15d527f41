/*
 * Runs a modal chooser over a server's files, and connects to the server that supplies them. Each
 * folder is listed through the manager, and its entries are kept in list order, so a selected row
 * is also an index into entries_. Clicks, keys and double clicks arrive while RunModal pumps
 * messages, and they lead to open, accept or finish. Finishing sets done_, which stops the loop;
 * dlgChooseFile then reads the chosen path and deletes the window.
 */
#include "application/java/remote_file_dialog.h"

#include <vector>

#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/qcore/server.h"
#include "platform/win32/user/user.h"

namespace {

enum : long { kItemOK = 1, kItemCancel = 2, kItemList = 3, kItemFolder = 5 };

class CRemoteFileWindow : public CP_Window, public CP_M_Listener {
 public:
  CRemoteFileWindow(IRemoteFileManager* manager, const CXString& prompt, bool folders, const std::string& start)
      : CP_Window(CUI_Application::gUIApplication, property(), prompt), manager_(manager), folders_(folders) {
    folderText_ = new CP_StaticText(this, CP_Rect(8, 8, 24, 412), "", kItemFolder);
    list_ = new CUI_ListControl(this, CP_Rect(28, 8, 276, 412), this, kItemList);
    ok_ = new CP_Button(this, CP_Rect(284, 250, 308, 330), "OK", kItemOK);
    cancel_ = new CP_Button(this, CP_Rect(284, 336, 308, 412), "Cancel", kItemCancel);
    list_->AddListener(this);
    ok_->AddListener(this);
    cancel_->AddListener(this);
    // A start folder that cannot be listed falls back to the top level, so an outdated path still
    // gives the user a list.
    if (!show(start)) show("");
  }

  bool RunModal() {
    Select();
    list_->SetTargetSelf();
    // A handler run by the dispatch below ends the loop through done_. It must not delete the
    // window, because the loop and the caller still read its members.
    while (!done_) {
      MSG msg{};
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // GetMessageW returns 0 once it has taken WM_QUIT from the queue. Posting it again lets
        // the outer message loop end too; the chooser itself returns as not chosen.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return chosen_;
  }
  const std::string& chosen() const { return path_; }

  void ListenForMessage(const CP_Message& message) override {
    if (done_) return;
    // Both buttons send the same click code, so the kind tells them apart. A double click carries
    // its row number in the data pointer's own value.
    if (message.code == kCP_MsgClicked && message.kind == kItemOK) accept();
    else if (message.code == kCP_MsgClicked && message.kind == kItemCancel) finish(false);
    else if (message.code == kLV_MsgDoubleClick) open(static_cast<long>(reinterpret_cast<intptr_t>(message.data)));
  }
  bool OnKeyDown(long key, CP_Event* event) override {
    const long code = key & 0xFFFF;
    if (done_) return true;
    if (code == 27) return finish(false), true;
    if (code == 13) return accept(), true;
    if (code == 8) {
      // Cuts off the last path part: "Photos/2024" becomes "Photos", and "Photos", which has no
      // slash, becomes the empty path of the top level.
      if (!folder_.empty()) show(folder_.substr(0, folder_.find_last_of('/') == std::string::npos ? 0 : folder_.find_last_of('/')));
      return true;
    }
    return CP_Window::OnKeyDown(key, event);
  }
  bool OKToCloseWindow() override { return true; }
  bool DoClose() override {
    finish(false);
    return false;
  }

 private:
  static CP_S_WindowProperty property() {
    CP_S_PaneInfo pane;
    pane.left = 80, pane.top = 60, pane.width = 420, pane.height = 320;
    CP_S_WindowProperty p(pane, kCP_WindowModal);
    p.resizable = false;
    return p;
  }

  std::string child(const RemoteFileEntry& e) const { return folder_.empty() ? e.name : folder_ + "/" + e.name; }

  // Lists into a local vector first, so on failure the folder, its entries and the rows shown all
  // stay as they were.
  bool show(const std::string& folder) {
    std::vector<RemoteFileEntry> entries;
    if (!manager_->list(folder, &entries)) return false;
    folder_ = folder;
    entries_ = std::move(entries);
    list_->DeleteAllItems();
    for (const RemoteFileEntry& e : entries_) list_->InsertTextItem(-1, CXString::fromUTF8(e.isFolder ? e.name + "/" : e.name));
    folderText_->SetText(CXString::fromUTF8(folder_.empty() ? std::string("Asset folders") : folder_));
    if (!entries_.empty()) list_->SelectOne(0);
    list_->DoRefresh();
    return true;
  }

  void open(long row) {
    if (row < 0 || row >= static_cast<long>(entries_.size())) return;
    const RemoteFileEntry& e = entries_[static_cast<size_t>(row)];
    if (e.isFolder) {
      if (!show(child(e))) CP_Beep();
    } else if (!folders_) {
      path_ = child(e);
      finish(true);
    } else {
      CP_Beep();
    }
  }

  // When choosing folders, a selected subfolder is opened, while a selected file or no selection
  // takes the folder shown: in "Photos/2024" with "a.jpg" selected, the result is "Photos/2024".
  // The top level has no path of its own, so it cannot be chosen.
  void accept() {
    const long row = list_->GetSelectedItem();
    if (folders_ && !folder_.empty() && (row < 0 || !entries_[static_cast<size_t>(row)].isFolder)) {
      path_ = folder_;  // choosing a folder: the one shown
      finish(true);
      return;
    }
    open(row);
  }

  // The first outcome stands, since later calls return at once. For a choice, path_ must be set
  // before this call.
  void finish(bool ok) {
    if (done_) return;
    chosen_ = ok;
    done_ = true;
    if (!ok) path_.clear();
    Hide();
  }

  // Used for every folder change and never released here, so the caller keeps it alive until
  // dlgChooseFile returns.
  IRemoteFileManager* manager_;
  bool folders_;
  bool done_ = false;
  bool chosen_ = false;
  std::string folder_;
  std::string path_;
  std::vector<RemoteFileEntry> entries_;
  CP_StaticText* folderText_ = nullptr;
  CUI_ListControl* list_ = nullptr;
  CP_Button* ok_ = nullptr;
  CP_Button* cancel_ = nullptr;
};

}  // namespace

qcore::Status CFileChooserDialog::getRemoteFileManager(const std::string& server, const std::string& login,
                                                       const std::string& password, IRemoteFileManager** out) {
  *out = nullptr;
  CInterfacePtr<CServer> connection;
  QCORE_TRY(CServer::connectToServer(server, login, password, connection.put()));
  return newServerFileManager(connection.get(), out);
}

long CFileChooserDialog::dlgChooseFile(CP_M_Commander*, IRemoteFileManager* manager, const CXString& prompt, long flags,
                                       const CXString& start, CXString* result) {
  if (!manager || !result) return 0;
  auto* window = new CRemoteFileWindow(manager, prompt, flags == 1, start.getUTF8());
  // Blocks until the user finishes. After a cancel the window's path is empty, so *result is
  // overwritten with empty text.
  const bool chosen = window->RunModal();
  *result = CXString::fromUTF8(window->chosen());
  delete window;
  return chosen ? 1 : 0;
}
