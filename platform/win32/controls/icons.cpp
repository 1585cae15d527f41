// Icons: from 32-bit resource images or the standard set, kept as a colour
// DIB section and a 1-bpp mask.
#include "platform/win32/controls/icons.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/controls/icon_api.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_store.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

// Builds icons as pairs of GDI bitmaps and hands out handles that are keys into one table under
// one mutex. Caller pixels, drawn standard icons and resource DIBs all end in fromPixels, which
// makes the two bitmaps and registers them through add. The load functions look in the loaded map
// first and store their result there, so a later load answers the same handle. They let go of the
// lock while the image is built, because add takes the same non-recursive mutex. Only icons that
// are not shared give up their bitmaps in DestroyIcon.
struct Icon {
  HBITMAP color = nullptr;
  HBITMAP mask = nullptr;
  bool shared = false;  // standard icons and resource icons are never destroyed
};

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, Icon> icons;
  std::unordered_map<uint64_t, HICON> loaded;  // (module, name) of shared icons
  // Handles count up from here and a destroyed one is not handed out again, so a stale handle
  // misses in the map instead of naming another icon.
  uintptr_t next = 0x00E00001;
};

Table& table() {
  // Allocated on first use and never deleted, so the table still exists while static objects are
  // being destroyed.
  static auto* t = new Table;
  return *t;
}

HICON add(const Icon& icon) {
  Table& t = table();
  std::lock_guard g(t.lock);
  const uintptr_t k = t.next++;
  t.icons[k] = icon;
  return reinterpret_cast<HICON>(k);
}

HICON fromPixels(int w, int h, const DWORD* px, bool shared) {
  if (w <= 0 || h <= 0 || w > 256 || h > 256 || !px) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so row y of the input is row y of the bits.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color || !bits) return nullptr;
  auto* out = static_cast<DWORD*>(bits);
  // CreateBitmap wants mask rows padded to 16 bits: a width of 20 gives (35 / 16) * 2 = 4 bytes.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<BYTE> mask(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const DWORD v = px[y * w + x];
      // Alpha becomes a yes or no at 128. A transparent pixel gets black colour and a set mask
      // bit, the pair that leaves the background alone when an icon is drawn by AND and then XOR.
      // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
      const bool opaque = (v >> 24) >= 128;
      out[y * w + x] = opaque ? (v & 0x00FFFFFF) : 0;
      if (!opaque) mask[static_cast<size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  HBITMAP m = CreateBitmap(w, h, 1, 1, mask.data());
  return add(Icon{color, m, shared});
}

// The standard icons: a simple drawing of each kind.
HICON standardIcon(WORD id) {
  constexpr int kSize = 32;
  std::vector<DWORD> px(kSize * kSize, 0);
  DWORD fill = 0xFFFFFFFF, mark = 0xFF000000;
  bool round = true;
  switch (id) {
    case 32513: fill = 0xFFD00000; mark = 0xFFFFFFFF; break;   // hand (error)
    case 32514: fill = 0xFF2060C0; mark = 0xFFFFFFFF; break;   // question
    case 32515: fill = 0xFFF0D000; round = false; break;       // exclamation
    case 32516: fill = 0xFF2060C0; mark = 0xFFFFFFFF; break;   // asterisk (information)
    default: fill = 0xFFFFFFFF; round = false; break;          // application
  }
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = x - 15, dy = y - 15;
      // The shapes are a disc of radius 14 around (15, 15), a triangle that grows by one pixel a
      // side every two rows (half-width 1 at y = 2, 14 at y = 29), and a plain rectangle.
      bool in = round ? dx * dx + dy * dy <= 14 * 14 : (id == 32515 ? (y >= 2 && y <= 29 && std::abs(dx) <= (y - 2) / 2 + 1) : (x >= 2 && x <= 29 && y >= 4 && y <= 27));
      if (!in) continue;
      px[static_cast<size_t>(y * kSize + x)] = fill;
      // The mark is a bar with a dot below it, the same for each id but 32512, which gets a dark
      // strip at the top instead.
      if (id != 32512 && x >= 14 && x <= 17 && ((y >= 8 && y <= 19) || (y >= 22 && y <= 25)))
        px[static_cast<size_t>(y * kSize + x)] = mark;
      if (id == 32512 && y <= 8) px[static_cast<size_t>(y * kSize + x)] = 0xFF000080;
    }
  return fromPixels(kSize, kSize, px.data(), true);
}

// A resource image: a 32-bit DIB (header, bottom-up or top-down rows), alpha in the top byte.
HICON fromDib(const uint8_t* data, size_t size) {
  BITMAPINFOHEADER h;
  if (size < sizeof h) return nullptr;
  // Copied out because resource bytes need not be aligned for the header struct.
  std::memcpy(&h, data, sizeof h);
  if (h.biSize < sizeof h || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biWidth > 256 || h.biHeight == 0 || h.biHeight > 256 || h.biHeight < -256)
    return nullptr;
  const int w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The header check has bounded both sides to 256, so negating the height and this sum cannot
  // overflow. A 16 by 16 image with a 40-byte header needs 40 + 1024 = 1064 bytes.
  const uint64_t need = h.biSize + static_cast<uint64_t>(w) * static_cast<uint64_t>(rows) * 4;
  if (need > size) return nullptr;
  std::vector<DWORD> px(static_cast<size_t>(w) * static_cast<size_t>(rows));
  for (int y = 0; y < rows; ++y) {
    // A positive height means bottom-up rows: with 16 rows, output row 0 is read from stored row
    // 15.
    const int src = h.biHeight > 0 ? rows - 1 - y : y;
    std::memcpy(&px[static_cast<size_t>(y * w)], data + h.biSize + static_cast<size_t>(src) * static_cast<size_t>(w) * 4,
                static_cast<size_t>(w) * 4);
  }
  return fromPixels(w, rows, px.data(), true);
}

// Letters a to z are folded to upper case, so "App" and "APP" give one key. The type goes in too,
// which keeps an icon and a cursor of the same name apart.
uint64_t loadKey(HINSTANCE instance, LPCSTR name, WORD type) {
  uint64_t k = reinterpret_cast<uintptr_t>(instance) * 1000003u + type;
  if (IS_INTRESOURCE(name)) return k * 31 + reinterpret_cast<uintptr_t>(name);
  for (const char* p = name; *p; ++p) k = k * 131 + static_cast<unsigned char>((*p >= 'a' && *p <= 'z') ? *p - 32 : *p);
  return k * 31 + 0x10000;
}

HICON loadShared(HINSTANCE instance, LPCSTR name, LPCSTR type, size_t skip) {
  const uint64_t k = loadKey(instance, name, static_cast<WORD>(reinterpret_cast<uintptr_t>(type)));
  {
    Table& t = table();
    std::lock_guard g(t.lock);
    auto it = t.loaded.find(k);
    if (it != t.loaded.end()) return it->second;
  }
  size_t size = 0;
  const auto* data = static_cast<const uint8_t*>(findResourceData(instance, name, type, &size));
  // Comparing with skip first keeps size - skip from wrapping below.
  if (!data || size < skip) return nullptr;
  HICON icon = fromDib(data + skip, size - skip);
  // A failed load is not stored, so the next call tries the resource again.
  if (!icon) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  Table& t = table();
  std::lock_guard g(t.lock);
  t.loaded[k] = icon;
  return icon;
}

}  // namespace

// Either output pointer may be null. The bitmaps still belong to the table, so the caller must not
// delete them.
bool iconBitmaps(HICON icon, HBITMAP* color, HBITMAP* mask) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) return false;
  if (color) *color = it->second.color;
  if (mask) *mask = it->second.mask;
  return true;
}

// The 4 bytes passed over are the two 16-bit hotspot values in front of a cursor's DIB; they are
// not kept.
HCURSOR loadResourceCursor(HINSTANCE instance, LPCSTR name) { return loadShared(instance, name, RT_CURSOR, 4); }

}  // namespace ctl

using namespace ctl;

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!instance) {
    if (!IS_INTRESOURCE(name)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    if (id < 32512 || id > 32517) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    const uint64_t k = loadKey(nullptr, name, 0);
    Table& t = table();
    {
      std::lock_guard g(t.lock);
      auto it = t.loaded.find(k);
      if (it != t.loaded.end()) return it->second;
    }
    HICON icon = standardIcon(id);
    std::lock_guard g(t.lock);
    t.loaded[k] = icon;
    return icon;
  }
  return loadShared(instance, name, RT_ICON, 0);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  // An ordinal is a number in a pointer's place and must not be walked as characters.
  if (!name || IS_INTRESOURCE(name)) return LoadIconA(instance, reinterpret_cast<LPCSTR>(name));
  std::string n;
  // Units outside ASCII turn into '?', so names that differ only in such characters look the same
  // to the lookup.
  for (const char16_t* p = name; *p; ++p) n += static_cast<char>(*p < 0x80 ? *p : '?');
  return LoadIconA(instance, n.c_str());
}

BOOL DestroyIcon(HICON icon) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  // The call reports success, but the handle and its bitmaps stay valid for other holders.
  if (it->second.shared) return TRUE;  // shared icons stay
  DeleteObject(it->second.color);
  DeleteObject(it->second.mask);
  t.icons.erase(it);
  return TRUE;
}

// Zero width and height without DI_DEFAULTSIZE ask for the icon's own size.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

HICON ctlCreateIconFromPixels(int width, int height, const DWORD* pixels) {
  return fromPixels(width, height, pixels, false);
}
