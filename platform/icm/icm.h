#pragma once
// Colour management on LittleCMS 2, as the image colour-management calls of
// the previews ask for it: profiles from memory or a file, transforms through
// several profiles, translation and gamut checks of bitmap rows, the display
// profile and the installed printer profiles.
//
// The display profile is the one the X server's root window carries in its
// _ICC_PROFILE property, else sRGB. Installed profiles are the files of the
// user's "icc" folder in the XDG data home and of "color/icc" in each XDG data
// folder, with their sub-folders (colord's and Ghostscript's among them).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"

using HPROFILE = void*;
using HTRANSFORM = void*;

// Where a profile comes from.
inline constexpr DWORD PROFILE_FILENAME = 1;
inline constexpr DWORD PROFILE_MEMBUFFER = 2;
inline constexpr DWORD PROFILE_READ = 1;
inline constexpr DWORD ICM_FILE_SHARE_READ = 1;
inline constexpr DWORD ICM_OPEN_EXISTING = 3;

struct PROFILE {
  DWORD dwType = 0;            // PROFILE_FILENAME (a path, 8-bit) or PROFILE_MEMBUFFER
  const void* pProfileData = nullptr;
  DWORD cbDataSize = 0;
};

// Transform flags and rendering intents.
inline constexpr DWORD NORMAL_MODE = 0x00000002;
inline constexpr DWORD ENABLE_GAMUT_CHECKING = 0x00010000;
inline constexpr DWORD USE_RELATIVE_COLORIMETRIC = 0x00020000;
inline constexpr DWORD INDEX_DONT_CARE = 0;
inline constexpr DWORD ICM_INTENT_PERCEPTUAL = 0;

// Bitmap formats of TranslateBitmapBits and CheckBitmapBits (8 bits a channel).
enum BMFORMAT : DWORD {
  BM_RGBTRIPLETS = 0x0002,   // red, green, blue in memory
  BM_BGRTRIPLETS = 0x0004,   // blue, green, red (a DIB's order)
  BM_LabTRIPLETS = 0x0203,   // L* 0-255 for 0-100, a* and b* + 128
  BM_GRAY = 0x0209,
  BM_KYMCQUADS = 0x0305,     // cyan, magenta, yellow, black in memory (a DWORD 0xKKYYMMCC)
};

HPROFILE OpenColorProfileA(const PROFILE* profile, DWORD access, DWORD share, DWORD creation);
BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid);
BOOL CloseColorProfile(HPROFILE profile);
// The profile's class signature ('mntr', 'prtr', ...), 0 when unknown.
DWORD icmProfileClass(HPROFILE profile);
// The bytes of one tag as stored ('desc' = 0x64657363); false when missing.
// With a null buffer `size` receives the size.
BOOL GetColorProfileElement(HPROFILE profile, DWORD tag, DWORD offset, DWORD* size, void* buffer, BOOL* reference);

// Through `count` profiles with their intents; flags NORMAL_MODE with
// USE_RELATIVE_COLORIMETRIC (a colour transform, relative colorimetric for
// the links after the first), or with ENABLE_GAMUT_CHECKING (a proofing
// transform that marks colours the last profile cannot reproduce).
HTRANSFORM CreateMultiProfileTransform(HPROFILE* profiles, DWORD count, const DWORD* intents, DWORD intentCount,
                                       DWORD flags, DWORD indexPreferredCMM);
BOOL DeleteColorTransform(HTRANSFORM transform);
// Rows of `width` pixels, `inStride` and `outStride` bytes apart (0: packed).
BOOL TranslateBitmapBits(HTRANSFORM transform, const void* in, BMFORMAT inFormat, DWORD width, DWORD height,
                         DWORD inStride, void* out, BMFORMAT outFormat, DWORD outStride, void* callback = nullptr,
                         ULONG_PTR callbackData = 0);
// One byte a pixel into `result`, rows packed: nonzero outside the gamut of a
// transform made with ENABLE_GAMUT_CHECKING.
BOOL CheckBitmapBits(HTRANSFORM transform, const void* in, BMFORMAT inFormat, DWORD width, DWORD height,
                     DWORD inStride, BYTE* result, void* callback = nullptr, ULONG_PTR callbackData = 0);

// The display's profile, opened (the caller closes it): the root window's
// _ICC_PROFILE on the X display named by DISPLAY, else sRGB.
HPROFILE icmOpenDisplayProfile();
// The folders installed profiles are looked for in, the user's first.
std::vector<std::string> icmProfileFolders();
// The files of installed profiles of a class ('prtr' for printers), sorted by path.
std::vector<std::string> icmEnumProfiles(DWORD profileClass);

inline constexpr DWORD CLASS_PRINTER = 0x70727472;  // 'prtr'
inline constexpr DWORD CLASS_MONITOR = 0x6D6E7472;  // 'mntr'
inline constexpr DWORD TAG_DESCRIPTION = 0x64657363;  // 'desc'
