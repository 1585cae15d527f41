// The print dialog as a caller meets it: the default printer without a
// dialog, and the dialog driven by a second thread as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/user/user.h"
#include "tests/support/test_env.h"

namespace {

PRINTDLGA request(DWORD flags) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.Flags = flags;
  pd.nCopies = 1;
  return pd;
}

struct Names {
  std::string driver, device;
  WORD flags = 0;
};

Names namesOf(HGLOBAL block) {
  Names n;
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return n;
  DEVNAMES head;
  std::memcpy(&head, bytes, sizeof head);
  n.driver = bytes + head.wDriverOffset;
  n.device = bytes + head.wDeviceOffset;
  n.flags = head.wDefault;
  GlobalUnlock(block);
  return n;
}

DEVMODEA modeOf(HGLOBAL block) {
  DEVMODEA dm{};
  if (const void* p = GlobalLock(block)) {
    std::memcpy(&dm, p, sizeof dm);
    GlobalUnlock(block);
  }
  return dm;
}

void release(PRINTDLGA& pd) {
  if (pd.hDC) DeleteDC(pd.hDC);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  pd.hDC = nullptr;
  pd.hDevMode = pd.hDevNames = nullptr;
}

// A visible window of this process of class "#32770" and this title, owned by `owner` when given.
HWND waitForDialog(const char* title, HWND owner = nullptr) {
  for (int i = 0; i < 500; ++i) {
    HWND found = nullptr;
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", title); w; w = FindWindowExA(nullptr, w, "#32770", title)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == GetCurrentProcessId() && IsWindowVisible(w) && (!owner || GetWindow(w, GW_OWNER) == owner)) found = w;
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

void click(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Runs PrintDlgA on this thread while `user` works the dialog from another.
BOOL runDialog(PRINTDLGA& pd, const std::function<void(HWND)>& user) {
  std::thread t([&] {
    HWND dialog = waitForDialog("Print");
    if (dialog) user(dialog);
  });
  const BOOL answer = PrintDlgA(&pd);
  t.join();
  return answer;
}

class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's printer settings: the default printer's name.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    std::filesystem::create_directories(std::string(config) + "/Orvik");
    std::ofstream(std::string(config) + "/Orvik/printer") << "name=Office Laser\npaper=A3\n";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PrintHost";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "PrintHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
};

TEST_F(PrintDialog, TheDefaultPrinterComesWithoutADialog) {
  PRINTDLGA pd = request(PD_RETURNDEFAULT | PD_RETURNDC);
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const Names names = namesOf(pd.hDevNames);
  EXPECT_EQ(names.driver, "WINSPOOL");
  EXPECT_EQ(names.device, "Office Laser");
  EXPECT_EQ(names.flags, DN_DEFAULTPRN);
  const DEVMODEA dm = modeOf(pd.hDevMode);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Office Laser");
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A3);
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
  release(pd);
}

TEST_F(PrintDialog, RequestsItCannotServeAreRefusedWithTheirCodes) {
  HGLOBAL stale = GlobalAlloc(GHND, sizeof(DEVMODEA));
  const struct {
    const char* what;
    DWORD size, flags;
    HGLOBAL devMode;
    DWORD error;
  } cases[] = {
      {"wrong size", sizeof(PRINTDLGA) - 8, PD_RETURNDEFAULT, nullptr, CDERR_STRUCTSIZE},
      {"default with a device mode", sizeof(PRINTDLGA), PD_RETURNDEFAULT, stale, PDERR_RETDEFFAILURE},
      {"print hook", sizeof(PRINTDLGA), PD_ENABLEPRINTHOOK, nullptr, CDERR_NOHOOK},
      {"own template", sizeof(PRINTDLGA), PD_ENABLEPRINTTEMPLATE, nullptr, CDERR_NOTEMPLATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PRINTDLGA pd = request(c.flags);
    pd.lStructSize = c.size;
    pd.hDevMode = c.devMode;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    EXPECT_EQ(pd.hDevMode, c.devMode);  // the caller's block is left alone
  }
  EXPECT_FALSE(PrintDlgA(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // An owner that is no window: the dialog cannot be made.
  PRINTDLGA orphan = request(PD_RETURNDC);
  orphan.hwndOwner = reinterpret_cast<HWND>(uintptr_t{0x7FFF0001});
  EXPECT_FALSE(PrintDlgA(&orphan));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_DIALOGFAILURE);
  GlobalFree(stale);
}

TEST_F(PrintDialog, CancelLeavesTheCallersSetUpAndReportsNoError) {
  PRINTDLGA pd = request(PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION);
  pd.hwndOwner = owner_;
  HWND seenOwner = nullptr;
  bool ownerEnabled = true, pagesEnabled = true, selectionEnabled = true;
  const BOOL answer = runDialog(pd, [&](HWND dialog) {
    seenOwner = GetWindow(dialog, GW_OWNER);
    ownerEnabled = IsWindowEnabled(owner_);
    pagesEnabled = IsWindowEnabled(GetDlgItem(dialog, kPrintDlgPages));
    selectionEnabled = IsWindowEnabled(GetDlgItem(dialog, kPrintDlgSelection));
    click(dialog, IDCANCEL);
  });
  EXPECT_FALSE(answer);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(seenOwner, owner_);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(pagesEnabled);
  EXPECT_FALSE(selectionEnabled);
  EXPECT_EQ(pd.hDevMode, nullptr);
  EXPECT_EQ(pd.hDevNames, nullptr);
  EXPECT_EQ(pd.hDC, nullptr);
}

TEST_F(PrintDialog, CopiesAndCollationGoToTheRecordOrTheDeviceMode) {
  for (const bool inDevMode : {false, true}) {
    SCOPED_TRACE(inDevMode ? "copies in the device mode" : "copies in the record");
    PRINTDLGA pd = request(PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION |
                           (inDevMode ? PD_USEDEVMODECOPIESANDCOLLATE : 0));
    pd.hwndOwner = owner_;
    std::string printer;
    ASSERT_TRUE(runDialog(pd, [&](HWND dialog) {
      char text[64] = {};
      GetDlgItemTextA(dialog, kPrintDlgPrinter, text, sizeof text);
      printer = text;
      SetDlgItemTextA(dialog, kPrintDlgCopies, "3");
      CheckDlgButton(dialog, kPrintDlgCollate, BST_CHECKED);
      click(dialog, IDOK);
    }));
    EXPECT_EQ(printer, "Office Laser");
    EXPECT_EQ(namesOf(pd.hDevNames).device, "Office Laser");
    const DEVMODEA dm = modeOf(pd.hDevMode);
    EXPECT_EQ(pd.nCopies, inDevMode ? 1 : 3);
    EXPECT_EQ(dm.dmCopies, inDevMode ? 3 : 1);
    EXPECT_EQ((pd.Flags & PD_COLLATE) != 0, !inDevMode);
    EXPECT_EQ(dm.dmCollate, inDevMode ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    release(pd);
  }
}

TEST_F(PrintDialog, APageRangeOutsideTheDocumentIsRefusedUntilCorrected) {
  PRINTDLGA pd = request(PD_NOSELECTION);
  pd.hwndOwner = owner_;
  pd.nMinPage = 1;
  pd.nMaxPage = 10;
  pd.nFromPage = 1;
  pd.nToPage = 10;
  bool warned = false, stillOpen = false;
  ASSERT_TRUE(runDialog(pd, [&](HWND dialog) {
    click(dialog, kPrintDlgPages);
    SetDlgItemTextA(dialog, kPrintDlgFrom, "12");
    SetDlgItemTextA(dialog, kPrintDlgTo, "3");
    click(dialog, IDOK);
    // The warning is owned by the dialog, which stays open behind it.
    if (HWND warning = waitForDialog("Print", dialog)) {
      warned = true;
      PostMessageA(warning, WM_COMMAND, IDOK, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stillOpen = IsWindowVisible(dialog);
    SetDlgItemTextA(dialog, kPrintDlgFrom, "2");
    SetDlgItemTextA(dialog, kPrintDlgTo, "4");
    click(dialog, IDOK);
  }));
  EXPECT_TRUE(warned);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION), PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 4);
  EXPECT_EQ(pd.hDC, nullptr);  // none asked for
  release(pd);
}

TEST_F(PrintDialog, TheCallersSetUpIsWhereTheDialogStarts) {
  PRINTDLGA first = request(PD_RETURNDEFAULT);
  ASSERT_TRUE(PrintDlgA(&first));
  // The caller's set-up: landscape, on another device.
  DEVMODEA dm = modeOf(first.hDevMode);
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmFields |= DM_ORIENTATION;
  std::memcpy(GlobalLock(first.hDevMode), &dm, sizeof dm);
  GlobalUnlock(first.hDevMode);
  GlobalFree(first.hDevNames);
  const char names[] = "\x08\x00\x11\x00\x19\x00\x00\x00WINSPOOL\0Plotter\0";
  first.hDevNames = GlobalAlloc(GHND, sizeof names);
  std::memcpy(GlobalLock(first.hDevNames), names, sizeof names);
  GlobalUnlock(first.hDevNames);

  PRINTDLGA pd = request(PD_NOPAGENUMS | PD_NOSELECTION);
  pd.hwndOwner = owner_;
  pd.hDevMode = first.hDevMode;
  pd.hDevNames = first.hDevNames;
  std::string shown;
  int choices = 0;
  ASSERT_TRUE(runDialog(pd, [&](HWND dialog) {
    char text[64] = {};
    GetDlgItemTextA(dialog, kPrintDlgPrinter, text, sizeof text);
    shown = text;
    choices = static_cast<int>(SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETCOUNT, 0, 0));
    click(dialog, IDOK);
  }));
  EXPECT_EQ(shown, "Plotter");
  EXPECT_EQ(choices, 2);  // the default printer and the caller's
  EXPECT_EQ(namesOf(pd.hDevNames).device, "Plotter");
  EXPECT_EQ(namesOf(pd.hDevNames).flags, 0);
  EXPECT_EQ(modeOf(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
  release(pd);
}

}  // namespace
