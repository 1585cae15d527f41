#pragma once
// The registry: a persistent per-user tree of keys and values.
//
// The three roots HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
// all belong to the current user and live in one file,
// $XDG_CONFIG_HOME/Orvik/registry ($HOME/.config when XDG_CONFIG_HOME is unset).
// Key and value names compare without regard to case and keep the case they were
// created with. Sub-keys enumerate in the order of their upper-cased names,
// values in the order they were first set. A key name is at most 255 characters
// a component, a value name at most 16383.
//
// Every change takes an exclusive lock on "registry.lock" beside the store,
// reloads the store when another process changed it, applies the change and
// writes the whole store to a temporary file that is synced and renamed over the
// old one, so two processes writing at once lose nothing and a crash leaves the
// old or the new store. Reads reload the store when its file changed. A store
// that cannot be read is reported once on stderr, moved aside as
// "registry.bad" and treated as empty.
//
// The store is a text file:
//   Orvik registry 1 <generation>
//   key "<root>\<name>\..." <last write time, FILETIME units>
//   val <type> "<name>" <data>
//   ...
//   end
// Every key is listed after its parent, every value after its key. Paths,
// names and text data are in double quotes, '\' and '"' written as \\ and \",
// bytes below 0x20 and 0x7F as \xHH (so a path's separators show as \\); other
// data is "#" followed by hex digits. <type> is sz, expand_sz, binary, dword,
// multi_sz or the decimal type number.
//
// A handle carries the rights it was opened with: reading values needs
// KEY_QUERY_VALUE, changing them KEY_SET_VALUE, listing sub-keys
// KEY_ENUMERATE_SUB_KEYS and creating them KEY_CREATE_SUB_KEY, else the call
// answers ERROR_ACCESS_DENIED; the roots carry all rights. Key handles are ids
// from a table of this process. A handle whose key was deleted (by this or
// another process) answers ERROR_KEY_DELETED; the handle still has to be closed. Functions return the Windows error code (LONG); they
// do not change the thread's last error.

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// A handle to a key that has been deleted since it was opened.
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights of a key handle.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// The generic rights (GENERIC_READ 0x80000000, GENERIC_WRITE 0x40000000,
// GENERIC_ALL 0x10000000) and MAXIMUM_ALLOWED (0x02000000) are understood too.

// RegCreateKeyExA options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens or creates a key below `key` (sub-key path with '\' separators; "" is
// `key` itself). `disposition` (may be null) says which happened.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// RegCreateKeyExA with all access.
LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// RegOpenKeyExA with all access.
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);

// Sets a value (null or "" name: the key's default value). The data is stored as
// given, except that REG_SZ and REG_EXPAND_SZ data without a terminator get one,
// and REG_MULTI_SZ data gets its closing empty string.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value. `data` null asks for the type and size only; a buffer that is
// too small gives ERROR_MORE_DATA with the size needed in *size. Sizes of text
// values include the terminator.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some, and
// for the roots).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);

// The index-th sub-key. *nameSize holds the buffer size in characters with the
// terminator and receives the name's length without it; ERROR_MORE_DATA when the
// name does not fit, ERROR_NO_MORE_ITEMS past the last one. The class is always
// empty.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                      LPDWORD classSize, FILETIME* lastWriteTime);
// The index-th value: name as for RegEnumKeyExA, type and data as for
// RegQueryValueExA (a short data buffer gives ERROR_MORE_DATA and the size needed).
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD size);

// The default value of a sub-key as text: RegSetValueA creates the sub-key when
// needed and takes only REG_SZ (the size argument is ignored, as on Windows);
// RegQueryValueA gives "" for a key whose default value was never set.
LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size);
LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, LPLONG size);
