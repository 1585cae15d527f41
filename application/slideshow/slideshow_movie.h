#pragma once
// The slide-show movie builder: the slides of a show become a QuickTime movie
// in the per-user temporary folder. Every output frame is composed here: the
// slide fitted on the background colour, the caption band below drawn by the
// program's text code, and during a transition the blend of the two slides.
// A still stretch is one sample lasting its time; transitions are 30 frames a
// second. The records' sounds and the sound file are mixed into one PCM track
// that lasts as long as the pictures.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/slideshow/slideshow_prefs.h"

// A slide's picture: width * height pixels 0x00RRGGBB, top row first.
struct SlideImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct SlideInput {
  std::string name;       // the record's name, for the list of failed slides
  SlideImage image;       // empty: the slide cannot be drawn and fails
  long rotation = 0;      // quarter turns, as the record's rotation field holds them
  bool hasCaption = false;
  std::string caption;    // UTF-8
  std::vector<uint8_t> sound;  // the record's sound field (a WAV), empty for none
};

// Where the slides come from: the catalog window's selection, or a test's list.
class SlideSource {
 public:
  virtual ~SlideSource() = default;
  virtual long count() = 0;
  // False: the record cannot be loaded, and the slide is skipped.
  virtual bool load(long index, SlideInput* out) = 0;
};

struct SlideShowResult {
  std::string moviePath;          // the file in the temporary folder
  long slidesAdded = 0;
  std::vector<std::string> failed;  // names of the slides that could not be added
  long durationUnits = 0;         // 600 a second
  int width = 0, height = 0;      // frame plus caption band
  long frameCount = 0;            // samples of the video track
};

// Builds the movie; 1 when the file was written with at least one slide. On 0
// no file is left. `cancelled` is asked once a slide, after it was added.
long buildSlideShowMovie(CSlideShowPrefs* prefs, SlideSource& slides, const std::string& title,
                         const std::function<bool()>& cancelled, SlideShowResult* out);

// ---- steps, for the tests and the window ----
struct SlideRect {
  long left = 0, top = 0, width = 0, height = 0;
};
// Where an image of w x h goes in a frame of W x H by the scaling setting (1
// only larger images shrink, 2 all images fit, others none), centred.
SlideRect fitSlideImage(long w, long h, long W, long H, long scaling);
// The rotation a record's field value gives (remainder of signed division by 4).
long slsRotationFromField(long value);
// The image turned by quarter turns clockwise (negative: counter-clockwise).
SlideImage slsRotateImage(const SlideImage& image, long quarterTurns);
// The caption band's height in pixels for the style and number of lines.
long slsCaptionBandHeight(const SlideShowTextStyle& style, long lines);
// A new file "<base><n in hex>.<ext>" made with O_EXCL in the per-user
// temporary folder; base is made safe as a file name and cut to 56
// characters. False when none can be made.
bool slsMakeTempFile(const std::string& base, const std::string& ext, std::string* out);
// Copies the movie over `target` through a temporary file beside it, renamed
// over the target at the end: a failed write leaves the target as it was.
bool slsExportMovie(const std::string& moviePath, const std::string& target);
