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
#include <vector>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/user/user.h"
#include "tests/support/ghostscript_pages.h"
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

// A spooler of our own on PATH for one test: `lpstat -e` names these queues and
// `lp` refuses every printer but "Office".
class FakeSpooler {
 public:
  explicit FakeSpooler(const std::string& queues) {
    dir_ = quorvel::test::freshDir("fake_spooler").string();
    write("lpstat", "#!/bin/sh\nprintf '" + queues + "'\n");
    write("lp", "#!/bin/sh\ncase \"$*\" in *'-d Office'*) exit 0;; esac\n"
                "echo 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n");
    saved_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ + ":" + saved_).c_str(), 1);
  }
  ~FakeSpooler() { setenv("PATH", saved_.c_str(), 1); }

 private:
  void write(const std::string& name, const std::string& script) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << script;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::string dir_, saved_;
};

std::string outputOf(HGLOBAL block) {
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return {};
  DEVNAMES head;
  std::memcpy(&head, bytes, sizeof head);
  std::string out = bytes + head.wOutputOffset;
  GlobalUnlock(block);
  return out;
}

TEST_F(PrintDialog, ThePrintersOfTheSpoolerAreOfferedAfterTheDefaultOne) {
  FakeSpooler spooler("Office\nLab_Colour\nOffice Laser\n");
  PRINTDLGA pd = request(PD_NOPAGENUMS | PD_NOSELECTION);
  pd.hwndOwner = owner_;
  std::vector<std::string> listed;
  ASSERT_TRUE(runDialog(pd, [&](HWND dialog) {
    const int n = static_cast<int>(SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      listed.push_back(text);
    }
    SendDlgItemMessageA(dialog, kPrintDlgPrinter, CB_SETCURSEL, 2, 0);
    click(dialog, IDOK);
  }));
  // The default printer once, then each queue (a line with a space is no queue name).
  EXPECT_EQ(listed, (std::vector<std::string>{"Office Laser", "Office", "Lab_Colour"}));
  EXPECT_EQ(namesOf(pd.hDevNames).device, "Lab_Colour");
  EXPECT_EQ(pd.Flags & PD_PRINTTOFILE, 0u);
  release(pd);
}

TEST_F(PrintDialog, PrintToFileWritesThePostScriptToTheFileTheUserNames) {
  const std::string file = (quorvel::test::freshDir("print_to_file") / "two pages.ps").string();
  PRINTDLGA pd = request(PD_NOPAGENUMS | PD_NOSELECTION | PD_RETURNDC);
  pd.hwndOwner = owner_;
  bool boxOffAtFirst = false, nameOffAtFirst = false;
  int warned = 0;
  ASSERT_TRUE(runDialog(pd, [&](HWND dialog) {
    boxOffAtFirst = IsDlgButtonChecked(dialog, kPrintDlgToFile) == BST_UNCHECKED;
    nameOffAtFirst = !IsWindowEnabled(GetDlgItem(dialog, kPrintDlgFileName));
    SendMessageA(GetDlgItem(dialog, kPrintDlgToFile), BM_CLICK, 0, 0);
    // OK with no file name: a warning, and the dialog stays.
    click(dialog, IDOK);
    if (HWND box = waitForDialog("Print", dialog)) {
      ++warned;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    SetDlgItemTextA(dialog, kPrintDlgFileName, file.c_str());
    click(dialog, IDOK);
  }));
  EXPECT_TRUE(boxOffAtFirst);
  EXPECT_TRUE(nameOffAtFirst);
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(pd.Flags & PD_PRINTTOFILE, PD_PRINTTOFILE);
  EXPECT_EQ(outputOf(pd.hDevNames), file);
  // What the caller then prints goes to that file: two pages.
  ASSERT_NE(pd.hDC, nullptr);
  const std::string output = outputOf(pd.hDevNames);
  DOCINFOA doc{sizeof(DOCINFOA), "Two pages", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(pd.hDC, &doc), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(pd.hDC), 0);
    Rectangle(pd.hDC, 100, 100, 400, 300 + page * 100);
    ASSERT_GT(EndPage(pd.hDC), 0);
  }
  ASSERT_GT(EndDoc(pd.hDC), 0);
  EXPECT_EQ(quorvel::test::ghostscriptPages(file), 2);
  // The next dialog starts from that choice.
  PRINTDLGA again = request(PD_NOPAGENUMS | PD_NOSELECTION | PD_PRINTTOFILE);
  again.hwndOwner = owner_;
  again.hDevNames = pd.hDevNames;
  pd.hDevNames = nullptr;
  std::string shownFile;
  ASSERT_TRUE(runDialog(again, [&](HWND dialog) {
    char text[512] = {};
    GetDlgItemTextA(dialog, kPrintDlgFileName, text, sizeof text);
    shownFile = text;
    click(dialog, IDOK);
  }));
  EXPECT_EQ(shownFile, file);
  release(again);
  release(pd);
}

TEST_F(PrintDialog, SendingToAPrinterThatIsNotThereSaysWhichOne) {
  FakeSpooler spooler("Office\n");
  struct Case {
    const char* device;
    bool sent;
  } cases[] = {{"Office", true}, {"Basement", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    HDC dc = CreateDCA("WINSPOOL", c.device, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Queued", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(EndDoc(dc) > 0, c.sent);
    const std::string said = gdiLastSpoolError();
    if (c.sent) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find("\"Basement\""), std::string::npos) << said;
      EXPECT_NE(said.find("does not exist"), std::string::npos) << said;
    }
    DeleteDC(dc);
  }
}

TEST_F(PrintDialog, PageSetupChoosesThePaperAndOrientationOfTheDeviceMode) {
  struct Case {
    int paper;  // position in the list
    bool landscape;
    DWORD units;
    short code;
    POINT size;
  } cases[] = {
      {1, true, PSD_INHUNDREDTHSOFMILLIMETERS, DMPAPER_LETTER, {27940, 21590}},
      {0, false, PSD_INTHOUSANDTHSOFINCHES, DMPAPER_A4, {8268, 11693}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    PAGESETUPDLGA psd{};
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = owner_;
    psd.Flags = c.units;
    std::string startPaper;
    std::thread user([&] {
      HWND dialog = waitForDialog("Page Setup");
      if (!dialog) return;
      char text[32] = {};
      GetDlgItemTextA(dialog, kPageSetupPaper, text, sizeof text);
      startPaper = text;
      SendDlgItemMessageA(dialog, kPageSetupPaper, CB_SETCURSEL, static_cast<WPARAM>(c.paper), 0);
      CheckRadioButton(dialog, kPageSetupPortrait, kPageSetupLandscape, c.landscape ? kPageSetupLandscape : kPageSetupPortrait);
      click(dialog, IDOK);
    });
    ASSERT_TRUE(PageSetupDlgA(&psd));
    user.join();
    EXPECT_EQ(startPaper, "A3");  // the printer's paper
    const DEVMODEA dm = modeOf(psd.hDevMode);
    EXPECT_EQ(dm.dmPaperSize, c.code);
    EXPECT_EQ(dm.dmOrientation, c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    EXPECT_EQ(psd.ptPaperSize.x, c.size.x);
    EXPECT_EQ(psd.ptPaperSize.y, c.size.y);
    EXPECT_EQ(namesOf(psd.hDevNames).device, "Office Laser");
    // A printer DC made from the choice has that sheet.
    HDC dc = CreateDCA("WINSPOOL", "Office Laser", nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH) > GetDeviceCaps(dc, PHYSICALHEIGHT), c.landscape);
    DeleteDC(dc);
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);
  }
  // Cancel leaves the caller's blocks and reports no error.
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = owner_;
  std::thread user([&] {
    if (HWND dialog = waitForDialog("Page Setup")) click(dialog, IDCANCEL);
  });
  EXPECT_FALSE(PageSetupDlgA(&psd));
  user.join();
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(psd.hDevMode, nullptr);
}

}  // namespace
