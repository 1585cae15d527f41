/*
 * Wraps lcms2 profiles and transforms in heap objects handed out as void handles, which the caller
 * releases through the matching close or delete call. A transform takes its own copies of the
 * profiles, so the caller may close his once it exists. It builds one lcms2 transform per pair of
 * pixel formats on first use and keeps it for later bitmaps. Colour transforms serve
 * TranslateBitmapBits and gamut ones CheckBitmapBits; each call refuses the other kind. The
 * remaining functions find profiles, on the X root window or by file headers in the XDG folders.
 */
#include "platform/icm/icm.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace {

// What an HPROFILE points to. It has no destructor, so the handle must be closed before the object
// is deleted, as CloseColorProfile does.
struct Profile {
  cmsHPROFILE handle = nullptr;
};

enum class Kind { Colour, Gamut };

// What an HTRANSFORM points to. chain and intents run in step, one entry per profile in the
// caller's order. The object owns the handles in made, chain and lab, so a plain delete cleans up
// even when it is half built.
struct Transform {
  Kind kind = Kind::Colour;
  cmsHPROFILE source = nullptr;  // kept open for the transforms made lazily by format
  std::vector<cmsHPROFILE> chain;
  std::vector<cmsUInt32Number> intents;
  cmsHPROFILE lab = nullptr;  // the gamut check's output
  // One lcms2 transform per input and output format.
  struct Made {
    DWORD in, out;
    cmsHTRANSFORM handle;
  };
  std::vector<Made> made;
  ~Transform() {
    for (Made& m : made) cmsDeleteTransform(m.handle);
    for (cmsHPROFILE p : chain) cmsCloseProfile(p);
    if (lab) cmsCloseProfile(lab);
  }
};

// Zero marks a format with no lcms2 counterpart here, which transformFor turns into a failure.
cmsUInt32Number lcmsFormat(BMFORMAT f) {
  switch (f) {
    case BM_RGBTRIPLETS: return TYPE_RGB_8;
    case BM_BGRTRIPLETS: return TYPE_BGR_8;
    case BM_LabTRIPLETS: return TYPE_Lab_8;
    case BM_GRAY: return TYPE_GRAY_8;
    case BM_KYMCQUADS: return TYPE_CMYK_8;
  }
  return 0;
}

// Bytes a pixel. An unknown format also gives 3, so callers run transformFor first, which rejects
// such formats.
DWORD formatBytes(BMFORMAT f) { return f == BM_GRAY ? 1 : f == BM_KYMCQUADS ? 4 : 3; }

// A copy of an open profile (lcms2 profiles are not shared between transforms
// that outlive their callers' handles).
cmsHPROFILE duplicate(cmsHPROFILE p) {
  // The first save only reports the size, the second fills the buffer. lcms2 copies the block when
  // it opens it, so the vector may go at the return.
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(p, nullptr, &size) || !size) return nullptr;
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(p, bytes.data(), &size)) return nullptr;
  return cmsOpenProfileFromMem(bytes.data(), size);
}

// Returns the transform already made for this pair, or builds and stores it; the handle stays
// owned by t. A failed build is not stored, so the next call tries again. Because building appends
// to t->made, even a bitmap call can change the transform.
cmsHTRANSFORM transformFor(Transform* t, BMFORMAT in, BMFORMAT out) {
  for (const Transform::Made& m : t->made)
    if (m.in == in && m.out == out) return m.handle;
  cmsHTRANSFORM h = nullptr;
  const cmsUInt32Number inFmt = lcmsFormat(in);
  if (!inFmt) return nullptr;
  if (t->kind == Kind::Colour) {
    const cmsUInt32Number outFmt = lcmsFormat(out);
    if (!outFmt) return nullptr;
    // The plain call takes a single intent for two profiles. Longer chains need the extended call,
    // which takes an intent, a black point switch and an adaptation state for each profile.
    if (t->chain.size() == 2) {
      h = cmsCreateTransform(t->chain[0], inFmt, t->chain[1], outFmt, t->intents[0], 0);
    } else {
      std::vector<cmsBool> bpc(t->chain.size(), FALSE);
      std::vector<cmsFloat64Number> adaptation(t->chain.size(), 1.0);
      h = cmsCreateExtendedTransform(nullptr, cmsUInt32Number(t->chain.size()), t->chain.data(), bpc.data(),
                                     t->intents.data(), adaptation.data(), nullptr, 0, inFmt, outFmt, 0);
    }
  } else {
    // A proofing transform to Lab: colours the proofing (last) profile cannot
    // reproduce come out as the alarm code, which no real colour reaches.
    // Unoptimised, so that no interpolation blends the alarm into its
    // neighbours at the gamut's edge.
    const cmsUInt16Number alarm[cmsMAXCHANNELS] = {0xFFFF, 0xFFFF, 0xFFFF};
    // These codes are global to lcms2, not part of one transform. CheckBitmapBits compares with
    // the same three words, so both places must change together.
    cmsSetAlarmCodes(alarm);
    // The first profile is the source and the last the one tested. The output is 16-bit Lab
    // whatever `out` says; here `out` is only part of the lookup key.
    h = cmsCreateProofingTransform(t->chain.front(), inFmt, t->lab, TYPE_Lab_16, t->chain.back(), t->intents[0],
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_GAMUTCHECK | cmsFLAGS_NOOPTIMIZE);
  }
  if (!h) return nullptr;
  t->made.push_back({in, out, h});
  return h;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

// A memory profile's bytes need not outlive the call, since lcms2 copies them. A file name must
// end in a zero byte, as cbDataSize is not consulted for it. An unknown dwType leaves h null and
// fails.
HPROFILE OpenColorProfileA(const PROFILE* profile, DWORD access, DWORD, DWORD) {
  if (!profile || !profile->pProfileData || !(access & PROFILE_READ)) return nullptr;
  cmsHPROFILE h = nullptr;
  if (profile->dwType == PROFILE_MEMBUFFER) {
    if (!profile->cbDataSize) return nullptr;
    h = cmsOpenProfileFromMem(profile->pProfileData, profile->cbDataSize);
  } else if (profile->dwType == PROFILE_FILENAME) {
    h = cmsOpenProfileFromFile(static_cast<const char*>(profile->pProfileData), "r");
  }
  if (!h) return nullptr;
  auto* p = new (std::nothrow) Profile{h};
  if (!p) cmsCloseProfile(h);
  return p;
}

// The return value says whether the question could be answered; the verdict itself goes to *valid.
BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid) {
  if (!profile || !valid) return FALSE;
  cmsHPROFILE h = static_cast<Profile*>(profile)->handle;
  // A profile lcms2 can build a transform from: a known colour space and a
  // usable intent in either direction.
  const bool known = cmsChannelsOf(cmsGetColorSpace(h)) > 0 &&
                     (cmsIsIntentSupported(h, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ||
                      cmsIsIntentSupported(h, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT));
  *valid = known ? TRUE : FALSE;
  return TRUE;
}

BOOL CloseColorProfile(HPROFILE profile) {
  if (!profile) return FALSE;
  auto* p = static_cast<Profile*>(profile);
  cmsCloseProfile(p->handle);
  delete p;
  return TRUE;
}

DWORD icmProfileClass(HPROFILE profile) {
  if (!profile) return 0;
  return DWORD(cmsGetDeviceClass(static_cast<Profile*>(profile)->handle));
}

BOOL GetColorProfileElement(HPROFILE profile, DWORD tag, DWORD offset, DWORD* size, void* buffer, BOOL* reference) {
  if (!profile || !size) return FALSE;
  if (reference) *reference = FALSE;
  cmsHPROFILE h = static_cast<Profile*>(profile)->handle;
  const cmsInt32Number whole = cmsReadRawTag(h, cmsTagSignature(tag), nullptr, 0);
  // An offset equal to the tag's length passes and yields zero bytes.
  if (whole <= 0 || DWORD(whole) < offset) return FALSE;
  if (!buffer) {
    *size = DWORD(whole) - offset;
    return TRUE;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(whole));
  if (cmsReadRawTag(h, cmsTagSignature(tag), bytes.data(), cmsUInt32Number(whole)) != cmsUInt32Number(whole)) return FALSE;
  // A short buffer gets a truncated part and still TRUE. With a 100-byte tag, offset 90 and *size
  // 64, n is 10 and *size becomes 10.
  const DWORD n = std::min<DWORD>(*size, DWORD(whole) - offset);
  std::memcpy(buffer, bytes.data() + offset, n);
  *size = n;
  return TRUE;
}

HTRANSFORM CreateMultiProfileTransform(HPROFILE* profiles, DWORD count, const DWORD* intents, DWORD intentCount,
                                       DWORD flags, DWORD) {
  if (!profiles || count < 2 || !intents || intentCount < 1) return nullptr;
  const bool gamut = flags & ENABLE_GAMUT_CHECKING;
  auto* t = new (std::nothrow) Transform;
  if (!t) return nullptr;
  t->kind = gamut ? Kind::Gamut : Kind::Colour;
  for (DWORD i = 0; i < count; ++i) {
    // A null entry counts as a failed copy and ends the whole creation; deleting t closes the
    // copies gathered so far.
    cmsHPROFILE copy = profiles[i] ? duplicate(static_cast<Profile*>(profiles[i])->handle) : nullptr;
    if (!copy) {
      delete t;
      return nullptr;
    }
    t->chain.push_back(copy);
    // The first link by its intent; later ones relative colorimetric when asked.
    DWORD intent = intents[std::min(i, intentCount - 1)];
    // When there are fewer intents than profiles the last one repeats: three profiles with intents
    // {0, 2} get 0, 2, 2, and with this flag 0, 1, 1.
    if (i > 0 && (flags & USE_RELATIVE_COLORIMETRIC)) intent = INTENT_RELATIVE_COLORIMETRIC;
    t->intents.push_back(cmsUInt32Number(intent));
  }
  if (count == 2 && !gamut) t->intents[0] = cmsUInt32Number(intents[0]);
  if (gamut) {
    t->lab = cmsCreateLab4Profile(nullptr);
    if (!t->lab) {
      delete t;
      return nullptr;
    }
  }
  // A transform that cannot be made fails now, not at the first bitmap.
  const BMFORMAT probe = [&] {
    // lcms2 refuses an input format that does not fit the first profile's colour space, so the
    // trial format is chosen from it.
    switch (cmsGetColorSpace(t->chain.front())) {
      case cmsSigGrayData: return BM_GRAY;
      case cmsSigCmykData: return BM_KYMCQUADS;
      case cmsSigLabData: return BM_LabTRIPLETS;
      default: return BM_RGBTRIPLETS;
    }
  }();
  // The trial transform stays in t->made and serves later bitmaps of the same formats.
  if (!transformFor(t, probe, BM_BGRTRIPLETS)) {
    delete t;
    return nullptr;
  }
  return t;
}

BOOL DeleteColorTransform(HTRANSFORM transform) {
  if (!transform) return FALSE;
  delete static_cast<Transform*>(transform);
  return TRUE;
}

BOOL TranslateBitmapBits(HTRANSFORM transform, const void* in, BMFORMAT inFormat, DWORD width, DWORD height,
                         DWORD inStride, void* out, BMFORMAT outFormat, DWORD outStride, void*, ULONG_PTR) {
  auto* t = static_cast<Transform*>(transform);
  if (!t || t->kind != Kind::Colour || !in || !out || !width || !height) return FALSE;
  cmsHTRANSFORM h = transformFor(t, inFormat, outFormat);
  if (!h) return FALSE;
  // A stride of 0 means packed rows: 10 BGR pixels give 30 bytes. A larger stride, such as 32 for
  // a padded DIB row, is taken as given; one shorter than the pixels is refused.
  const DWORD inRow = inStride ? inStride : width * formatBytes(inFormat);
  const DWORD outRow = outStride ? outStride : width * formatBytes(outFormat);
  if (inRow < width * formatBytes(inFormat) || outRow < width * formatBytes(outFormat)) return FALSE;
  // The two zeros are plane strides, which interleaved pixels do not use.
  cmsDoTransformLineStride(h, in, out, width, height, inRow, outRow, 0, 0);
  return TRUE;
}

BOOL CheckBitmapBits(HTRANSFORM transform, const void* in, BMFORMAT inFormat, DWORD width, DWORD height,
                     DWORD inStride, BYTE* result, void*, ULONG_PTR) {
  auto* t = static_cast<Transform*>(transform);
  if (!t || t->kind != Kind::Gamut || !in || !result || !width || !height) return FALSE;
  // The same output key as the trial in CreateMultiProfileTransform, so that transform is found
  // again when the input format agrees.
  cmsHTRANSFORM h = transformFor(t, inFormat, BM_BGRTRIPLETS);
  if (!h) return FALSE;
  const DWORD inRow = inStride ? inStride : width * formatBytes(inFormat);
  if (inRow < width * formatBytes(inFormat)) return FALSE;
  std::vector<cmsUInt16Number> lab(size_t(width) * 3);
  for (DWORD y = 0; y < height; ++y) {
    cmsDoTransform(h, static_cast<const uint8_t*>(in) + size_t(y) * inRow, lab.data(), width);
    for (DWORD x = 0; x < width; ++x) {
      const cmsUInt16Number* p = lab.data() + size_t(x) * 3;
      // All three words must equal the alarm. White has L* at 0xFFFF too, but its a* and b* lie at
      // 0x8080, so it counts as inside.
      result[size_t(y) * width + x] = (p[0] == 0xFFFF && p[1] == 0xFFFF && p[2] == 0xFFFF) ? 1 : 0;
    }
  }
  return TRUE;
}

HPROFILE icmOpenDisplayProfile() {
  std::vector<uint8_t> bytes;
  if (const char* name = std::getenv("DISPLAY"); name && *name) {
    if (::Display* dpy = XOpenDisplay(name)) {
      // True asks only for an atom that already exists; None means no client has named it, so
      // there is no property to read.
      const Atom atom = XInternAtom(dpy, "_ICC_PROFILE", True);
      if (atom != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, hence the division by 4: up to 16 MiB are read.
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 16 * 1024 * 1024 / 4, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
          // Only for format 8 is count a number of bytes. They are copied because Xlib's buffer is
          // freed next.
          if (format == 8 && count > 0) bytes.assign(data, data + count);
          XFree(data);
        }
      }
      XCloseDisplay(dpy);
    }
  }
  cmsHPROFILE h = bytes.empty() ? nullptr : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
  // A property that lcms2 cannot open ends in sRGB just as a missing one does.
  if (!h) h = cmsCreate_sRGBProfile();
  if (!h) return nullptr;
  auto* p = new (std::nothrow) Profile{h};
  if (!p) cmsCloseProfile(h);
  return p;
}

std::vector<std::string> icmProfileFolders() {
  std::vector<std::string> folders;
  std::string home = env("XDG_DATA_HOME");
  if (home.empty() && !env("HOME").empty()) home = env("HOME") + "/.local/share";
  if (!home.empty()) folders.push_back(home + "/icc");
  std::string dirs = env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  // Empty entries are skipped: "/a::/b" gives "/a/color/icc" and "/b/color/icc". Without a further
  // colon, end is the string's length, and start then passes it and ends the loop.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) folders.push_back(dirs.substr(start, end - start) + "/color/icc");
    start = end + 1;
  }
  return folders;
}

std::vector<std::string> icmEnumProfiles(DWORD profileClass) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  for (const std::string& folder : icmProfileFolders()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    // The error_code forms keep an unreadable folder from throwing; an error while advancing ends
    // the walk of this folder only.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // The class is the header's bytes 12 to 15; the signature 'acsp' at 36.
      std::ifstream in(it->path(), std::ios::binary);
      // 40 bytes reach just past the signature at 36 to 39; a shorter file fails the read and is
      // skipped.
      char header[40];
      if (!in.read(header, sizeof header) || std::memcmp(header + 36, "acsp", 4) != 0) continue;
      // Big-endian, so the bytes 70 72 74 72 give 0x70727472, CLASS_PRINTER. The uint8_t casts
      // keep bytes above 0x7F from being sign-extended.
      const DWORD cls = DWORD(uint8_t(header[12])) << 24 | DWORD(uint8_t(header[13])) << 16 |
                        DWORD(uint8_t(header[14])) << 8 | DWORD(uint8_t(header[15]));
      if (cls == profileClass) found.push_back(it->path().string());
    }
  }
  // Sorting first puts equal paths side by side, as unique needs; a folder listed twice in
  // XDG_DATA_DIRS would otherwise repeat its files.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}
