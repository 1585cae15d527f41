// The clipboard, shared by the processes of the user: its contents live in a
// file of the user's runtime folder, written whole (to a new file, then
// renamed) when a change is closed; a named mutex is the clipboard's lock.
//
// File: "QCLP" u32, u32 count, then per format: u32 format, u32 owner-window,
// u64 size, bytes. Every size is checked against the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/x11_clipboard.h"

namespace {

constexpr uint32_t kMagic = 0x504C4351;  // "QCLP"
constexpr uint64_t kMaxBytes = 256ull << 20;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

struct Clipboard {
  std::mutex lock;
  HANDLE mutex = nullptr;
  DWORD openThread = 0;
  HWND openOwner = nullptr;
  bool changed = false;
  HWND owner = nullptr;
  std::map<UINT, std::vector<uint8_t>> formats;  // what the clipboard holds while open
  std::vector<HGLOBAL> handed;                    // blocks given out by GetClipboardData
  std::vector<HGLOBAL> taken;                     // blocks taken by SetClipboardData
  std::vector<HBITMAP> bitmaps;                   // CF_BITMAP handles given out, kept until the next open
  std::map<UINT, std::string> names;              // formats registered by this process
};

Clipboard& board() {
  static auto* c = new Clipboard;
  return *c;
}

std::string filePath() { return std::string(krnRuntimeDir()) + "/clipboard"; }

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
bool get32(const std::vector<uint8_t>& b, size_t& pos, uint32_t* v) {
  if (b.size() - pos < 4) return false;
  *v = 0;
  for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(b[pos + i]) << (8 * i);
  pos += 4;
  return true;
}
bool get64(const std::vector<uint8_t>& b, size_t& pos, uint64_t* v) {
  uint32_t lo, hi;
  if (!get32(b, pos, &lo) || !get32(b, pos, &hi)) return false;
  *v = lo | (static_cast<uint64_t>(hi) << 32);
  return true;
}

// Reads the shared contents; a damaged or lying file reads as an empty clipboard.
void load(Clipboard& c) {
  c.formats.clear();
  c.owner = nullptr;
  FILE* f = std::fopen(filePath().c_str(), "rb");
  if (!f) return;
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    b.insert(b.end(), chunk, chunk + n);
    if (b.size() > kMaxBytes) break;
  }
  std::fclose(f);
  size_t pos = 0;
  uint32_t magic, count;
  if (!get32(b, pos, &magic) || magic != kMagic || !get32(b, pos, &count)) return;
  std::map<UINT, std::vector<uint8_t>> formats;
  HWND owner = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t format, ownerWire;
    uint64_t size;
    if (!get32(b, pos, &format) || !get32(b, pos, &ownerWire) || !get64(b, pos, &size) || size > b.size() - pos)
      return;
    formats[format].assign(b.begin() + static_cast<std::ptrdiff_t>(pos),
                           b.begin() + static_cast<std::ptrdiff_t>(pos + size));
    owner = hwndFromWire(ownerWire);
    pos += size;
  }
  c.formats = std::move(formats);
  c.owner = owner;
}

// What the shared file holds now, for other X programs.
wm::ClipFormats fileContents() {
  Clipboard scratch;
  load(scratch);
  return scratch.formats;
}

// While another X program holds the clipboard, its offer is the contents
// (no owner window of ours); once it went, the clipboard is empty.
void takeForeign(Clipboard& c) {
  wm::ClipFormats foreign;
  switch (wm::x11ClipboardForeign(&foreign)) {
    case wm::ForeignClipboard::Ours:
      return;
    case wm::ForeignClipboard::Foreign:
      c.formats = std::move(foreign);
      c.owner = nullptr;
      return;
    case wm::ForeignClipboard::Gone:
      c.formats.clear();
      c.owner = nullptr;
      return;
  }
}

bool save(const Clipboard& c) {
  std::vector<uint8_t> b;
  put32(b, kMagic);
  put32(b, static_cast<uint32_t>(c.formats.size()));
  for (const auto& [format, bytes] : c.formats) {
    put32(b, format);
    put32(b, hwndToWire(c.owner));
    put64(b, bytes.size());
    b.insert(b.end(), bytes.begin(), bytes.end());
  }
  const std::string path = filePath(), tmp = path + ".new";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  if (std::fclose(f) != 0 || !ok) {
    std::remove(tmp.c_str());
    return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool isOpenHere(Clipboard& c) { return c.openThread == GetCurrentThreadId(); }

void freeHanded(Clipboard& c) {
  for (HGLOBAL h : c.handed) GlobalFree(h);
  c.handed.clear();
}

HGLOBAL blockOf(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (!h) return nullptr;
  if (void* p = GlobalLock(h)) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

// Text in the other form, when only one was set.
bool synthesize(const Clipboard& c, UINT format, std::vector<uint8_t>* out) {
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    auto it = c.formats.find(CF_UNICODETEXT);
    if (it == c.formats.end()) return false;
    std::u16string w(it->second.size() / 2, u'\0');
    std::memcpy(w.data(), it->second.data(), w.size() * 2);
    w.resize(std::char_traits<char16_t>::length(w.c_str()));
    std::string a = ctl::narrow(w);
    out->assign(a.begin(), a.end());
    out->push_back(0);
    return true;
  }
  if (format == CF_UNICODETEXT) {
    auto it = c.formats.find(CF_TEXT);
    if (it == c.formats.end()) return false;
    std::string a(reinterpret_cast<const char*>(it->second.data()), it->second.size());
    a.resize(std::strlen(a.c_str()));
    std::u16string w = ctl::widen(a);
    out->resize((w.size() + 1) * 2);
    std::memcpy(out->data(), w.c_str(), out->size());
    return true;
  }
  return false;
}

// A bitmap travels as a 32-bit DIB (CF_DIB) and comes back as a DIB section.
bool dibOfBitmap(HBITMAP bmp, std::vector<uint8_t>* out) {
  BITMAP bm{};
  if (!GetObjectW(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  out->resize(sizeof h + static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight) * 4);
  std::memcpy(out->data(), &h, sizeof h);
  HDC dc = GetDC(nullptr);
  const int lines = GetDIBits(dc, bmp, 0, static_cast<UINT>(bm.bmHeight), out->data() + sizeof h,
                              reinterpret_cast<BITMAPINFO*>(out->data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return lines > 0;
}

HBITMAP bitmapOfDib(const std::vector<uint8_t>& dib) {
  BITMAPINFOHEADER h;
  if (dib.size() < sizeof h) return nullptr;
  std::memcpy(&h, dib.data(), sizeof h);
  if (h.biSize != sizeof h || h.biBitCount != 32 || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32767 ||
      h.biHeight > 32767 || h.biHeight < -32767)
    return nullptr;
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const uint64_t need = sizeof h + rows * static_cast<uint64_t>(h.biWidth) * 4;
  if (need > dib.size()) return nullptr;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (b && bits) std::memcpy(bits, dib.data() + sizeof h, need - sizeof h);
  return b;
}

}  // namespace

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Registered names map to the same numbers in every process of the user.
  const UINT id = RegisterWindowMessageA(name);
  if (id) {
    Clipboard& c = board();
    std::lock_guard g(c.lock);
    c.names[id] = name;
  }
  return id;
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  auto it = c.names.find(format);
  if (it == c.names.end() || !buffer || size <= 0) return 0;
  const size_t n = std::min(it->second.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (isOpenHere(c)) return TRUE;  // open again on the same thread
  if (!c.mutex) c.mutex = CreateMutexA(nullptr, FALSE, "QuorvelClipboard");
  if (!c.mutex || WaitForSingleObject(c.mutex, 0) != WAIT_OBJECT_0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  for (HBITMAP b : c.bitmaps) DeleteObject(b);
  c.bitmaps.clear();
  c.openThread = GetCurrentThreadId();
  c.openOwner = owner;
  c.changed = false;
  load(c);
  takeForeign(c);
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  bool ok = true;
  if (c.changed) {
    ok = save(c);
    // Other X programs now see our contents (private formats stay ours).
    if (ok) wm::x11ClipboardOwn(fileContents);
  }
  freeHanded(c);
  c.openThread = 0;
  c.openOwner = nullptr;
  ReleaseMutex(c.mutex);
  return ok ? TRUE : FALSE;
}

BOOL EmptyClipboard() {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.formats.clear();
  for (HGLOBAL h : c.taken) GlobalFree(h);
  c.taken.clear();
  c.owner = c.openOwner;
  c.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c) || !format) {
    SetLastError(isOpenHere(c) ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!data) {  // rendering on request is not offered
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (format == CF_BITMAP) {
    if (!dibOfBitmap(static_cast<HBITMAP>(data), &bytes)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    c.formats[CF_DIB] = bytes;
  } else {
    // The block's real size, not what its contents claim.
    const SIZE_T size = GlobalSize(data);
    const void* p = GlobalLock(data);
    if (!p) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    bytes.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    GlobalUnlock(data);
    c.taken.push_back(data);
  }
  c.formats[format] = std::move(bytes);
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == CF_BITMAP) {
    auto it = c.formats.find(CF_DIB);
    HBITMAP b = it == c.formats.end() ? nullptr : bitmapOfDib(it->second);
    if (b) c.bitmaps.push_back(b);
    return b;
  }
  std::vector<uint8_t> bytes;
  auto it = c.formats.find(format);
  if (it != c.formats.end()) bytes = it->second;
  else if (!synthesize(c, format, &bytes)) return nullptr;
  HGLOBAL h = blockOf(bytes);
  if (h) c.handed.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    load(c);
    takeForeign(c);
  }
  if (c.formats.count(format)) return TRUE;
  if (format == CF_BITMAP) return c.formats.count(CF_DIB) ? TRUE : FALSE;
  std::vector<uint8_t> unused;
  return synthesize(c, format, &unused) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  auto it = c.formats.upper_bound(format);
  SetLastError(ERROR_SUCCESS);
  return it == c.formats.end() ? 0 : it->first;
}

int CountClipboardFormats() {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    load(c);
    takeForeign(c);
  }
  return static_cast<int>(c.formats.size());
}

HWND GetClipboardOwner() {
  Clipboard& c = board();
  std::lock_guard g(c.lock);
  if (!isOpenHere(c)) {
    load(c);
    takeForeign(c);
  }
  return c.owner;
}

bool clipSetText(HWND owner, const std::u16string& text) {
  if (!OpenClipboard(owner)) return false;
  bool done = false;
  if (EmptyClipboard()) {
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t))) {
      if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        GlobalUnlock(mem);
        done = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
      }
      if (!done) GlobalFree(mem);
    }
  }
  CloseClipboard();
  return done;
}

bool clipGetText(HWND owner, std::u16string* out) {
  if (!out || !OpenClipboard(owner)) return false;
  bool found = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    const SIZE_T bytes = GlobalSize(h);
    if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      const size_t units = bytes / sizeof(char16_t);
      size_t n = 0;
      while (n < units && p[n]) ++n;  // never past the block, terminated or not
      out->assign(p, n);
      GlobalUnlock(h);
      found = true;
    }
  }
  CloseClipboard();
  return found;
}
