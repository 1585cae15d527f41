// FindResource and friends, strings and bitmaps from the resource store.
#include "platform/win32/controls/resource_api.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/resource_store.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

using namespace ctl;

namespace {

std::string nameOf(LPCWSTR s) { return ctl::narrow(std::u16string(s)); }

// A string resource is its UTF-16 text without terminator.
bool stringOf(HINSTANCE instance, UINT id, const char16_t** text, size_t* length) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  size_t size = 0;
  const void* data = findResourceData(instance, MAKEINTRESOURCEA(id), RT_STRING, &size);
  if (!data) return false;
  *text = static_cast<const char16_t*>(data);
  *length = size / sizeof(char16_t);
  return true;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return findResourceHandle(module, name, type); }

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const std::string n = IS_INTRESOURCE(name) ? std::string() : nameOf(name);
  const std::string t = IS_INTRESOURCE(type) ? std::string() : nameOf(type);
  return findResourceHandle(module, IS_INTRESOURCE(name) ? reinterpret_cast<LPCSTR>(name) : n.c_str(),
                            IS_INTRESOURCE(type) ? reinterpret_cast<LPCSTR>(type) : t.c_str());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return const_cast<void*>(resourceData(resource, nullptr)); }

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  size_t size = 0;
  return resourceData(resource, &size) ? static_cast<DWORD>(size) : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = nullptr;
  size_t length = 0;
  if (!stringOf(instance, id, &text, &length)) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  if (size == 0) {
    // The caller gets a read-only pointer to the string itself.
    *reinterpret_cast<const char16_t**>(buffer) = text;
    return static_cast<int>(length);
  }
  if (size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = std::min(length, static_cast<size_t>(size - 1));
  std::memcpy(buffer, text, n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  const char16_t* text = nullptr;
  size_t length = 0;
  if (!stringOf(instance, id, &text, &length)) return 0;
  const std::string a = ctl::narrow(std::u16string(text, length));
  const size_t n = std::min(a.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, a.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  size_t size = 0;
  const auto* data = static_cast<const uint8_t*>(findResourceData(instance, name, RT_BITMAP, &size));
  if (!data) return nullptr;
  // A bitmap resource is a DIB: its header, colour table and bits, checked against its size.
  BITMAPINFOHEADER h;
  if (size < sizeof h) return SetLastError(ERROR_INVALID_DATA), nullptr;
  std::memcpy(&h, data, sizeof h);
  if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
      (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) ||
      h.biCompression != BI_RGB || h.biWidth > 32767 || h.biHeight > 32767 || h.biHeight < -32767)
    return SetLastError(ERROR_INVALID_DATA), nullptr;
  const uint64_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  const uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const uint64_t need = h.biSize + colors * 4 + stride * rows;
  if (colors > 256 || need > size) return SetLastError(ERROR_INVALID_DATA), nullptr;
  std::vector<uint8_t> info(h.biSize + colors * 4);
  std::memcpy(info.data(), data, info.size());
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                                 nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bmp || !bits) return nullptr;
  std::memcpy(bits, data + info.size(), stride * rows);
  return bmp;
}
