#pragma once
// The media types the installed engine can read, written into the registry
// store as the "Media Type" entries the preview looks up: the key
// "Media Type\Extensions\.ext" for each extension, and under "Media Type\{major}\{subtype}"
// the check-byte strings ("0", "1", ...) of each container. Only containers
// whose demuxer and a decoder are installed are entered; the others' entries
// are removed, so the store always says what this machine can play.

#include <string>
#include <vector>

namespace media {

struct MediaContainer {
  const char* name;                        // "WAV"
  const char* subtype;                     // its subtype key "{...}"
  std::vector<const char*> extensions;     // without the dot
  std::vector<const char*> checkBytes;     // quadruple strings
  std::vector<const char*> elements;       // all needed
};

// The containers this system knows: WAV, Ogg, Matroska/WebM, MP4/MOV, AVI,
// FLAC, MP3.
const std::vector<MediaContainer>& mdaKnownContainers();
// The major type key under "Media Type" that holds our subtypes.
extern const char* const kMediaStreamMajorType;

// Writes (or removes) the entries; returns the names of the containers entered.
// Starts the engine when needed; without it nothing is entered.
std::vector<std::string> mdaRegisterMediaTypes();

}  // namespace media
