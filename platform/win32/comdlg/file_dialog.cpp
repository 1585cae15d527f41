// The file dialogs: the entries of a folder that match the chosen filter, the
// folders to go into and out of, and a name field that takes a name, a path or
// several quoted names.
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/user.h"

// Runs the open and the save dialog from one modal template, with a FileDialog record on
// runFileDialog's stack as the state its messages share. runFileDialog parses the filters, settles
// the start folder and passes the record to DialogBoxParamA; dialogProc keeps its address in
// DWLP_USER and hands the messages to the helpers. For files the name field decides: a click in
// the list writes into it, and confirm reads it back. Once its checks pass, confirm fills
// `chosen`, from which deliver writes the caller's OPENFILENAMEA. The outcome's code goes through
// cdlgSetLastError.
void cdlgSetLastError(DWORD code);

namespace {

namespace fs = std::filesystem;

// With no patterns the filter lets every name through; matches relies on that.
struct Filter {
  std::string name;
  std::vector<std::string> patterns;
};

// One run of the dialog. The record lives in runFileDialog's frame, which outlasts the modal loop,
// so the pointer kept in the window stays valid until the dialog ends.
struct FileDialog {
  OPENFILENAMEA* ofn;
  bool save;
  std::vector<Filter> filters;
  // Kept in the form normal gives, so the root is plain "/" and fillList can tell by comparison
  // that there is no parent to offer.
  std::string folder;
  std::vector<std::string> chosen;  // full paths, when the user confirmed
  DWORD filterIndex = 0;            // 1-based, the filter shown when the user confirmed
  LRESULT shownFilter = -1;         // 0-based, the filter the type list shows
};

BOOL failWith(DWORD code) {
  cdlgSetLastError(code);
  return FALSE;
}

// Walks pairs of strings, a name and its patterns, each ended by a zero, until an empty name ends
// the list. The name "EPS" followed by "*.eps; *.ps" gives one filter with the patterns "*.eps"
// and "*.ps". A null text gives no filters.
std::vector<Filter> parseFilters(LPCSTR text) {
  std::vector<Filter> out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    Filter f;
    f.name = p;
    p += f.name.size() + 1;
    const std::string patterns = p;
    // Steps past the zero that ends the patterns. When they are empty, p already stands on a zero
    // that may end the whole list, so it stays there and the loop is left below before anything
    // further is read.
    p += patterns.size() + (*p || !patterns.empty() ? 1 : 0);
    size_t start = 0;
    while (start <= patterns.size()) {
      const size_t end = std::min(patterns.find(';', start), patterns.size());
      std::string one = patterns.substr(start, end - start);
      one.erase(0, one.find_first_not_of(' '));
      if (!one.empty()) f.patterns.push_back(one);
      start = end + 1;
    }
    out.push_back(f);
    if (patterns.empty()) break;
  }
  return out;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string joined(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// weakly_canonical resolves links and ".." in the part of the path that exists and keeps the rest,
// so it also serves a file still to be saved. On an error the path comes back unchanged.
std::string normal(const std::string& path) {
  std::error_code e;
  const fs::path p = fs::weakly_canonical(fs::path(path), e);
  return e ? path : p.string();
}

// Asks the type list itself each time. Null means no selection or no filters, and matches then
// lets everything through.
const Filter* currentFilter(HWND dialog, const FileDialog& s) {
  const LRESULT i = SendDlgItemMessageA(dialog, kFileDlgTypes, CB_GETCURSEL, 0, 0);
  return i >= 0 && static_cast<size_t>(i) < s.filters.size() ? &s.filters[i] : nullptr;
}

bool matches(const Filter* f, const std::string& name) {
  if (!f || f->patterns.empty()) return true;
  for (const std::string& p : f->patterns)
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

// Folders as "[name]" first (".." among them), then the files the filter lets through.
void fillList(HWND dialog, FileDialog& s) {
  SetDlgItemTextA(dialog, kFileDlgFolder, s.folder.c_str());
  SendDlgItemMessageA(dialog, kFileDlgList, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> folders, files;
  // The parent goes in first and the sort below starts after it, so ".." stays on top.
  if (s.folder != "/") folders.push_back("..");
  std::error_code e;
  // With the error_code forms, an unreadable folder or a failed step ends the listing early; the
  // throwing forms would send an exception through the window procedure.
  for (fs::directory_iterator it(s.folder, fs::directory_options::skip_permission_denied, e), end; !e && it != end;
       it.increment(e)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code t;
    if (it->is_directory(t)) folders.push_back(name);
    else if (matches(currentFilter(dialog, s), name)) files.push_back(name);
  }
  std::sort(folders.begin() + (s.folder != "/" ? 1 : 0), folders.end());
  std::sort(files.begin(), files.end());
  for (const std::string& f : folders)
    SendDlgItemMessageA(dialog, kFileDlgList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + f + "]").c_str()));
  for (const std::string& f : files)
    SendDlgItemMessageA(dialog, kFileDlgList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

std::string itemText(HWND dialog, int index) {
  const LRESULT n = SendDlgItemMessageA(dialog, kFileDlgList, LB_GETTEXTLEN, index, 0);
  if (n < 0) return {};
  // LB_GETTEXTLEN leaves out the ending zero that LB_GETTEXT writes, hence the extra byte; the
  // resize afterwards cuts the text at that zero.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessageA(dialog, kFileDlgList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

bool isFolderItem(const std::string& text) { return text.size() >= 2 && text.front() == '[' && text.back() == ']'; }

// The name field is emptied because its text belonged to the folder being left; confirm would
// otherwise join it to the new one.
void enterFolder(HWND dialog, FileDialog& s, const std::string& path) {
  s.folder = normal(path);
  SetDlgItemTextA(dialog, kFileDlgName, "");
  fillList(dialog, s);
}

// The selected files of the list into the name field, quoted when there are several.
void showSelection(HWND dialog, const FileDialog& s) {
  const LRESULT count = SendDlgItemMessageA(dialog, kFileDlgList, LB_GETSELCOUNT, 0, 0);
  std::vector<int> items(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0)
    SendDlgItemMessageA(dialog, kFileDlgList, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(items.data()));
  std::vector<std::string> names;
  for (int i : items)
    if (const std::string t = itemText(dialog, i); !isFolderItem(t)) names.push_back(t);
  // With folders alone selected the field keeps its text, so a name typed for saving survives a
  // click on a folder.
  if (names.empty()) return;
  std::string text;
  const bool several = names.size() > 1 && (s.ofn->Flags & OFN_ALLOWMULTISELECT);
  for (size_t i = 0; i < (several ? names.size() : 1); ++i) {
    if (i) text += ' ';
    text += several ? "\"" + names[i] + "\"" : names[i];
  }
  SetDlgItemTextA(dialog, kFileDlgName, text.c_str());
}

// The names of the field: quoted names, or the whole text as one name.
std::vector<std::string> namesOf(const std::string& text) {
  std::vector<std::string> out;
  if (text.find('"') == std::string::npos) {
    const size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(text.substr(a, b - a + 1));
    return out;
  }
  // Takes the quote marks in pairs, so two quoted names give two entries. Text between the pairs
  // is ignored, an empty pair is skipped, and an opening quote without a partner ends the scan.
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    if (end > at + 1) out.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

// The dot has to follow the last slash with at least one character between them: "/a.d/plot" and
// "/d/.rc" have no extension, "/d/plot.eps" has one.
bool hasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

std::string titleOf(const FileDialog& s) { return s.save ? "Save As" : "Open"; }

// The extension a filter's first pattern names ("*.eps" gives "eps"), or empty.
std::string filterExtension(const FileDialog& s, LRESULT index) {
  if (index < 0 || static_cast<size_t>(index) >= s.filters.size() || s.filters[index].patterns.empty()) return {};
  const std::string& p = s.filters[index].patterns[0];
  // "*.*" is refused for its second star, since it names no one extension to add; "*.tar.gz"
  // passes and gives "tar.gz".
  if (p.size() < 3 || p.compare(0, 2, "*.") != 0 || p.find_first_of("*?[", 2) != std::string::npos) return {};
  return p.substr(2);
}

// A save dialog's name follows the type chosen: a name ending in the
// extension of the type shown before takes the new type's, as on Windows.
void followType(HWND dialog, FileDialog& s) {
  const LRESULT now = SendDlgItemMessageA(dialog, kFileDlgTypes, CB_GETCURSEL, 0, 0);
  const std::string before = filterExtension(s, s.shownFilter), after = filterExtension(s, now);
  // Recorded before the early return below, so the next change compares with the type really shown
  // even when this one leaves the name alone.
  s.shownFilter = now;
  if (!s.save || before.empty() || after.empty()) return;
  char text[1024] = {};
  GetDlgItemTextA(dialog, kFileDlgName, text, sizeof text);
  std::string name = text;
  // The name needs something before the dot, then the old extension in upper or lower case. Going
  // from "*.eps" to "*.ps", "plot.EPS" becomes "plot.ps", while "plot.txt" stays.
  if (name.size() <= before.size() + 1 || name[name.size() - before.size() - 1] != '.' ||
      strcasecmp(name.c_str() + name.size() - before.size(), before.c_str()) != 0)
    return;
  name.replace(name.size() - before.size(), before.size(), after);
  SetDlgItemTextA(dialog, kFileDlgName, name.c_str());
}

// Reads the field; false while the dialog stays (a folder entered, a wildcard, or a refusal).
bool confirm(HWND dialog, FileDialog& s) {
  char buffer[4096] = {};
  GetDlgItemTextA(dialog, kFileDlgName, buffer, sizeof buffer);
  const std::vector<std::string> names = namesOf(buffer);
  if (names.empty()) {
    // Enter on a folder of the list goes into it.
    const LRESULT caret = SendDlgItemMessageA(dialog, kFileDlgList, LB_GETCARETINDEX, 0, 0);
    const std::string t = caret >= 0 ? itemText(dialog, static_cast<int>(caret)) : std::string();
    if (isFolderItem(t)) enterFolder(dialog, s, joined(s.folder, t.substr(1, t.size() - 2)));
    return false;
  }
  if (names.size() == 1) {
    const std::string path = joined(s.folder, names[0]);
    if (isFolder(path)) {
      enterFolder(dialog, s, path);
      return false;
    }
    if (names[0].find_first_of("*?") != std::string::npos) {
      // A pattern typed in the field filters the list.
      const size_t slash = path.find_last_of('/');
      s.folder = normal(path.substr(0, slash ? slash : 1));
      SetDlgItemTextA(dialog, kFileDlgName, "");
      SetDlgItemTextA(dialog, kFileDlgFolder, s.folder.c_str());
      // The list is filled here and not by fillList, which would apply the chosen type instead of
      // the typed pattern. The next call of fillList brings the type back into force.
      SendDlgItemMessageA(dialog, kFileDlgList, LB_RESETCONTENT, 0, 0);
      std::error_code e;
      const std::string pattern = path.substr(slash + 1);
      for (fs::directory_iterator it(s.folder, e), end; !e && it != end; it.increment(e)) {
        const std::string n = it->path().filename().string();
        if (fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD) == 0)
          SendDlgItemMessageA(dialog, kFileDlgList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
      }
      return false;
    }
  }
  if (names.size() > 1 && !(s.ofn->Flags & OFN_ALLOWMULTISELECT)) {
    MessageBoxA(dialog, "Choose one file.", titleOf(s).c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  std::vector<std::string> paths;
  for (const std::string& n : names) {
    std::string path = normal(joined(s.folder, n));
    // An extension is added for a save when the caller gave a default and the name has none. With
    // the default "eps", "plot" becomes "plot.ps" under "*.ps" and "plot.eps" under "*.*".
    if (s.save && s.ofn->lpstrDefExt && *s.ofn->lpstrDefExt && !hasExtension(path)) {
      // The chosen type's extension, where it names one; else the default.
      const std::string typed = filterExtension(s, SendDlgItemMessageA(dialog, kFileDlgTypes, CB_GETCURSEL, 0, 0));
      path += "." + (typed.empty() ? std::string(s.ofn->lpstrDefExt) : typed);
    }
    const std::string folder = path.substr(0, std::max<size_t>(path.find_last_of('/'), 1));
    if ((s.ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folder)) {
      MessageBoxA(dialog, (path + "\nThe folder does not exist.").c_str(), titleOf(s).c_str(), MB_OK | MB_ICONWARNING);
      return false;
    }
    if ((s.ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
      MessageBoxA(dialog, (path + "\nThe file cannot be found. Check the name and try again.").c_str(),
                  titleOf(s).c_str(), MB_OK | MB_ICONWARNING);
      return false;
    }
    // The question stands last in the condition, so it is put only for a file that exists. An
    // answer other than Yes keeps the dialog open.
    if (s.save && (s.ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path) &&
        MessageBoxA(dialog, (path + " already exists.\nDo you want to replace it?").c_str(), titleOf(s).c_str(),
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return false;
    paths.push_back(path);
  }
  // Several files come from one folder (the answer names it once).
  for (const std::string& p : paths)
    if (p.substr(0, p.find_last_of('/')) != paths[0].substr(0, paths[0].find_last_of('/'))) {
      MessageBoxA(dialog, "Choose files of one folder.", titleOf(s).c_str(), MB_OK | MB_ICONWARNING);
      return false;
    }
  s.chosen = paths;
  const LRESULT filter = SendDlgItemMessageA(dialog, kFileDlgTypes, CB_GETCURSEL, 0, 0);
  s.filterIndex = filter >= 0 ? static_cast<DWORD>(filter + 1) : 0;
  return true;
}

void initDialog(HWND dialog, FileDialog& s) {
  if (s.ofn->lpstrTitle && *s.ofn->lpstrTitle) SetWindowTextA(dialog, s.ofn->lpstrTitle);
  else SetWindowTextA(dialog, titleOf(s).c_str());
  for (const Filter& f : s.filters)
    SendDlgItemMessageA(dialog, kFileDlgTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
  // An index of 0 or beyond the filters falls back to the first type: with 3 filters, 0 and 4 both
  // give 1.
  const DWORD index = s.ofn->nFilterIndex >= 1 && s.ofn->nFilterIndex <= s.filters.size() ? s.ofn->nFilterIndex : 1;
  // The type has to be selected before fillList, which reads it from the list. CB_SETCURSEL sends
  // no CBN_SELCHANGE, so shownFilter is set by hand.
  SendDlgItemMessageA(dialog, kFileDlgTypes, CB_SETCURSEL, index - 1, 0);
  s.shownFilter = static_cast<LRESULT>(index) - 1;
  fillList(dialog, s);
  if (s.ofn->lpstrFile && s.ofn->nMaxFile && s.ofn->lpstrFile[0])
    SetDlgItemTextA(dialog, kFileDlgName, s.ofn->lpstrFile);
  // The name shown is selected: what the user types replaces it.
  SetFocus(GetDlgItem(dialog, kFileDlgName));
  SendDlgItemMessageA(dialog, kFileDlgName, EM_SETSEL, 0, -1);
}

INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored first, because the messages initDialog sends to the controls can send notifications
      // back to this procedure.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      initDialog(dialog, *reinterpret_cast<FileDialog*>(lParam));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (confirm(dialog, *s)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kFileDlgTypes:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            followType(dialog, *s);
            fillList(dialog, *s);
          }
          return TRUE;
        case kFileDlgList:
          if (HIWORD(wParam) == LBN_SELCHANGE) {
            showSelection(dialog, *s);
          } else if (HIWORD(wParam) == LBN_DBLCLK) {
            // A folder is entered at once. For a file, confirm reads the name field, which the
            // LBN_SELCHANGE of the first click has already filled.
            const LRESULT caret = SendDlgItemMessageA(dialog, kFileDlgList, LB_GETCARETINDEX, 0, 0);
            const std::string t = caret >= 0 ? itemText(dialog, static_cast<int>(caret)) : std::string();
            if (isFolderItem(t)) enterFolder(dialog, *s, joined(s->folder, t.substr(1, t.size() - 2)));
            else if (!t.empty() && confirm(dialog, *s)) EndDialog(dialog, IDOK);
          }
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// DialogBoxParamA looks the template up in a module; the address of dialogProc finds the one this
// code is in.
HINSTANCE ownModule() { return krnModuleFromAddress(reinterpret_cast<const void*>(&dialogProc)); }

// The choice into the caller's buffer: one path, or the folder and the names.
BOOL deliver(OPENFILENAMEA& ofn, const FileDialog& s) {
  std::string out;
  std::string first = s.chosen.front();
  const size_t slash = first.find_last_of('/');
  // One file is written as its path and two zeros, so "/tmp/a.eps" takes 12 bytes. Several are
  // written as "/tmp", "a.eps", "b.eps", each ended by a zero, with one more zero after the last.
  if (s.chosen.size() == 1) {
    out = first;
    out.push_back('\0');
  } else {
    const std::string folder = first.substr(0, slash);
    out = folder;
    out.push_back('\0');
    for (const std::string& p : s.chosen) {
      out += p.substr(p.find_last_of('/') + 1);
      out.push_back('\0');
    }
  }
  out.push_back('\0');
  // Checked before the other fields are written, so a buffer too small leaves the offsets, title
  // and filter index as they were.
  if (!ofn.lpstrFile || out.size() > ofn.nMaxFile) {
    if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
      // As Windows does: the size needed in the first two bytes.
      const WORD need = static_cast<WORD>(std::min<size_t>(out.size(), 0xFFFF));
      std::memcpy(ofn.lpstrFile, &need, sizeof need);
    }
    return failWith(FNERR_BUFFERTOOSMALL);
  }
  std::memcpy(ofn.lpstrFile, out.data(), out.size());
  ofn.nFileOffset = static_cast<WORD>(s.chosen.size() == 1 ? slash + 1 : first.substr(0, slash).size() + 1);
  const std::string name = first.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // For "/tmp/a.eps" slash is 4 and dot is 1, so the extension starts at 7. The field is 0 for
  // several files, for a name without a dot and for one whose only dot comes first.
  ofn.nFileExtension = s.chosen.size() == 1 && dot != std::string::npos && dot > 0
                           ? static_cast<WORD>(slash + 1 + dot + 1) : WORD{0};
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    const size_t n = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, name.data(), n);
    ofn.lpstrFileTitle[n] = 0;
  }
  if (!s.filters.empty()) ofn.nFilterIndex = s.filterIndex;
  if (!(ofn.Flags & OFN_NOCHANGEDIR)) {
    // The process's current folder follows the choice, as on Windows; a
    // folder that cannot be entered leaves it where it was.
    [[maybe_unused]] const int changed = chdir(first.substr(0, std::max<size_t>(slash, 1)).c_str());
  }
  cdlgSetLastError(0);
  return TRUE;
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save) {
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) return failWith(CDERR_STRUCTSIZE);
  if (ofn->Flags & OFN_ENABLEHOOK) return failWith(CDERR_NOHOOK);
  if (ofn->Flags & OFN_ENABLETEMPLATE) return failWith(CDERR_NOTEMPLATE);
  FileDialog s{ofn, save, parseFilters(ofn->lpstrFilter), {}, {}};
  std::string start = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  if (start.empty() || !isFolder(start)) {
    std::error_code e;
    start = fs::current_path(e).string();
  }
  s.folder = normal(start);
  const INT_PTR answer =
      DialogBoxParamA(ownModule(), "FileDlg", ofn->hwndOwner, &dialogProc, reinterpret_cast<LPARAM>(&s));
  if (answer == -1) return failWith(CDERR_DIALOGFAILURE);
  // FALSE with the code 0 is how the caller tells a cancelled dialog from a failed one.
  if (answer != IDOK || s.chosen.empty()) return failWith(0);
  return deliver(*ofn, s);
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return runFileDialog(ofn, false); }

// The save flag turns on the added extension, the question before replacing a file and the name
// that follows the type.
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return runFileDialog(ofn, true); }
