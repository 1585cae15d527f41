/*
 * Matches a fixed table of containers against the GStreamer elements installed here and writes the
 * outcome to the registry. mdaRegisterMediaTypes walks the table; a container whose elements are
 * all present gets its extension keys and a subtype key with check strings, and one that lacks an
 * element has those keys deleted. A rerun after plugins were added or removed therefore updates
 * both sets of keys.
 */
#include "platform/media/media_types.h"

#include <cstring>

#include "platform/media/media_engine.h"
#include "platform/win32/registry/registry.h"

namespace media {

// Serves twice: as the key name above the subtypes and as the "Media Type" value written for an
// extension.
const char* const kMediaStreamMajorType = "{E436EB83-524F-11CE-9F53-0020AF0BA770}";

const std::vector<MediaContainer>& mdaKnownContainers() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<MediaContainer> containers = {
      {"WAV", "{E436EB8B-524F-11CE-9F53-0020AF0BA770}", {"wav"}, {"0,4,,52494646,8,4,,57415645"}, {"wavparse"}},
      {"Ogg", "{6F676753-0000-0010-8000-00AA00389B71}", {"ogg", "oga", "ogv"}, {"0,4,,4F676753"}, {"oggdemux"}},
      {"Matroska", "{1A45DFA3-0000-0010-8000-00AA00389B71}", {"mkv", "mka", "webm"}, {"0,4,,1A45DFA3"}, {"matroskademux"}},
      {"MP4", "{66747970-0000-0010-8000-00AA00389B71}", {"mp4", "m4a", "m4v", "mov", "qt"},
       {"4,4,,66747970", "4,4,,6D6F6F76", "4,4,,6D646174", "4,4,,77696465"}, {"qtdemux"}},
      {"AVI", "{E436EB88-524F-11CE-9F53-0020AF0BA770}", {"avi"}, {"0,4,,52494646,8,4,,41564920"}, {"avidemux"}},
      {"FLAC", "{664C6143-0000-0010-8000-00AA00389B71}", {"flac"}, {"0,4,,664C6143"}, {"flacparse", "flacdec"}},
      {"MP3", "{E436EB87-524F-11CE-9F53-0020AF0BA770}", {"mp3"}, {"0,3,,494433", "0,2,FFE0,FFE0"},
       {"mpegaudioparse", "mpg123audiodec"}},
  };
  return containers;
}

namespace {

void deleteTree(HKEY parent, const char* name) {
  HKEY key = nullptr;
  // Opening serves to find out whether the key exists; the handle is closed before the key is
  // deleted.
  if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegCloseKey(key);
  RegDeleteKeyA(parent, name);
}

}  // namespace

std::vector<std::string> mdaRegisterMediaTypes() {
  std::vector<std::string> entered;
  if (!mdaStartEngine()) return entered;
  HKEY extensions = nullptr, major = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, "Media Type\\Extensions", &extensions) != ERROR_SUCCESS) return entered;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, (std::string("Media Type\\") + kMediaStreamMajorType).c_str(), &major) !=
      ERROR_SUCCESS) {
    RegCloseKey(extensions);
    return entered;
  }
  for (const MediaContainer& c : mdaKnownContainers()) {
    bool installed = true;
    // One missing element rules the container out: with flacparse but no flacdec, the ".flac" key
    // and the FLAC subtype key are removed.
    for (const char* e : c.elements) installed = installed && mdaHasElement(e);
    for (const char* ext : c.extensions) {
      const std::string key = std::string(".") + ext;
      if (installed) {
        HKEY k = nullptr;
        if (RegCreateKeyA(extensions, key.c_str(), &k) == ERROR_SUCCESS) {
          // The + 1 counts the terminating null, which belongs to the data of a REG_SZ value.
          RegSetValueExA(k, "Media Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMediaStreamMajorType),
                         static_cast<DWORD>(std::strlen(kMediaStreamMajorType) + 1));
          RegSetValueExA(k, "Subtype", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.subtype),
                         static_cast<DWORD>(std::strlen(c.subtype) + 1));
          RegCloseKey(k);
        }
      } else {
        deleteTree(extensions, key.c_str());
      }
    }
    if (!installed) {
      deleteTree(major, c.subtype);
      continue;
    }
    HKEY sub = nullptr;
    if (RegCreateKeyA(major, c.subtype, &sub) != ERROR_SUCCESS) continue;
    // Value names are positions in the list, so the four MP4 strings become "0" to "3".
    for (size_t i = 0; i < c.checkBytes.size(); ++i) {
      const std::string name = std::to_string(i);
      RegSetValueExA(sub, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(c.checkBytes[i]),
                     static_cast<DWORD>(std::strlen(c.checkBytes[i]) + 1));
    }
    RegCloseKey(sub);
    entered.emplace_back(c.name);
  }
  RegCloseKey(major);
  RegCloseKey(extensions);
  return entered;
}

}  // namespace media
