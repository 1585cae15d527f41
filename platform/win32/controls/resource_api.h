#pragma once
// Resources of a module: strings, icons, bitmaps, cursors, menus, accelerators,
// dialog templates and raw data, compiled from the program's resource source
// at build time (quorvel_resources in resources.cmake) and linked into the
// module. Dialog templates and menus come back in the Windows binary layout.

#include <cstddef>

#include "platform/win32/types.h"

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

// Copies string `id` into `buffer` (always terminated) and answers its length;
// 0 when there is no such string. With size 0 LoadStringW stores a read-only
// pointer to the string in *buffer.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// A menu from a menu template (the standard MENUITEMTEMPLATE layout); nullptr
// for a template that is cut short or nests too deep.
HMENU LoadMenuIndirectA(const void* menuTemplate);
// As LoadMenuIndirectA with the template's size known: nothing past `size` is read.
HMENU ctlLoadMenuTemplate(const void* data, size_t size);

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// Registers a compiled resource blob of the module holding `anchor` (the
// generated source of quorvel_resources calls it at start-up), and takes it
// back when the module goes (its blob goes with it: a module loaded again
// registers its new copy).
void ctlRegisterResources(const void* anchor, const unsigned char* blob, size_t size);
void ctlUnregisterResources(const void* anchor);
