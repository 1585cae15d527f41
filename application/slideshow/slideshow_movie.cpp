/*
 * Renders a slide show into a temporary movie file and can copy that file to a place the user
 * chose. buildSlideShowMovie loads the slides and their sounds first, lets the sounds set the
 * timeline, then writes picture frames slide by slide and adds the mixed sound track last. A movie
 * frame is the picture area with the caption band right below it, both as rows of 0x00RRGGBB
 * pixels running from the top. Slide times are counted in kSlideTimeScale units per second and are
 * converted only where the writer or the sound track needs another scale. The fitting, turning,
 * band height and temporary file helpers are plain functions that keep no state between calls.
 */
#include "application/slideshow/slideshow_movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "application/base/start_state.h"
#include "application/catalog/drag_formats.h"
#include "application/slideshow/slideshow_timeline.h"
#include "platform/media/media_decode.h"
#include "platform/media/media_writer.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/file_names.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/picture_ops.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/system_metrics.h"

namespace {

// Record sounds and the chosen sound file are brought to this rate and channel count before
// mixing, so mixing is plain addition by index.
constexpr int kSoundRate = 44100, kSoundChannels = 2;
constexpr long kTransitionFrames = 30;  // a second of transition, 30 frames
constexpr long kScrollFramesPerSecond = 30;
constexpr long kStrBuildingTitle = 532;

// The progress window of a build: the slides as its steps, a slide's number
// as its text. Without the framework's component a build goes on unseen.
class BuildProgress {
 public:
  BuildProgress(long slides) {
    // Without the component m_progress stays empty, and the other methods then do nothing and
    // report no cancel.
    COrvikCOM* framework = comGetFramework();
    if (!framework || FAILED(framework->CoCreateInstance(CLSID_Progress, IID_IProgress, m_progress.putVoid())) || !m_progress)
      return;
    CXString title;
    if (!title.loadRsrc(getStringsResourceName(), kStrBuildingTitle, 0)) title = CXString("Building the Slide Show");
    // m_ok counts only when the component exists: usable() is false when it was created but either
    // of these calls failed.
    m_ok = SUCCEEDED(m_progress->start(title, 1, 1)) && SUCCEEDED(m_progress->setMaximum(slides));
  }
  ~BuildProgress() {
    if (m_progress) m_progress->stop();
  }
  // False when the progress could not be opened: nothing is added then.
  bool usable() const { return !m_progress || m_ok; }
  void slide(long index) {
    if (m_progress) m_progress->setStepText(CXString::fromUTF8(std::to_string(index + 1)));
  }
  // One slide done; true when the user cancelled.
  bool doneOne() {
    // A failing call to the progress component counts as a cancel, so a build does not run on with
    // a window that no longer answers.
    LONG cancelled = 0;
    return m_progress && (FAILED(m_progress->advance(1)) || FAILED(m_progress->isCancelled(&cancelled)) || cancelled);
  }

 private:
  CInterfacePtr<IProgress> m_progress;
  bool m_ok = false;
};

// Keeps the high byte of each 16-bit component and packs them as 0x00RRGGBB: red 0xFFFF, green
// 0x8000, blue 0 gives 0xFF8000.
uint32_t rgbOf(const SlideShowRGB& c) {
  return (static_cast<uint32_t>(c.red >> 8) << 16) | (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
}

// Interpolates each colour byte on its own and rounds: 0x10 to 0x30 at t = 0.25 gives 0x18. t must
// lie in 0 to 1, otherwise a byte could spill into its neighbour. The top byte comes out 0.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// A frame: the picture area (W x H) and the caption band below it.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
};

// Draws the caption into a band of the frame's width with the program's text code.
class CaptionPainter {
 public:
  CaptionPainter(int width, int height, const SlideShowTextStyle& style, uint32_t flags, long justification,
                 uint32_t background)
      : width_(width), height_(height), style_(style), flags_(flags), justification_(justification),
        background_(background) {}

  // `progress` (0 to 1) is how far the caption's time has run when it
  // scrolls; below 0 it stands in its place.
  std::vector<uint32_t> paint(const std::string& text, double progress = -1) {
    // The band starts as plain background, so empty text or a failing GDI call still returns a
    // band of the right size. With captions off the height is 0 and the result is empty.
    std::vector<uint32_t> band(static_cast<size_t>(width_) * height_, background_);
    if (text.empty() || height_ <= 0) return band;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    // A negative height makes the bitmap run from the top down like the band, and 32-bit pixels
    // need no row padding, so whole-buffer copies work both ways.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap || !bits) {
      if (bitmap) DeleteObject(bitmap);
      if (dc) DeleteDC(dc);
      return band;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // The text is drawn with a transparent background, so the bitmap must hold the band's colour
    // before any drawing.
    std::memcpy(bits, band.data(), band.size() * 4);
    const std::u16string wide = CXString::fromUTF8(text).getUChars();
    const std::string family = slsFamilyForFontNumber(style_.font);
    const std::u16string face = CXString::fromUTF8(family).getUChars();
    // The negative height asks for the character height rather than the cell height, and the lower
    // bound of 1 avoids 0, which would mean a default size. Face bits are 1 bold, 2 italic and 4
    // underline.
    HFONT font = CreateFontW(-std::max<int>(1, style_.size), 0, 0, 0, (style_.face & 1) ? FW_BOLD : FW_NORMAL,
                             (style_.face & 2) ? 1 : 0, (style_.face & 4) ? 1 : 0, 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             (flags_ & kCaptionAntiAlias) ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, reinterpret_cast<LPCWSTR>(face.c_str()));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SIZE extent{};
    const auto* w = reinterpret_cast<LPCWSTR>(wide.c_str());
    const int count = static_cast<int>(wide.size());
    GetTextExtentPoint32W(dc, w, count, &extent);
    // 1 centre, 2 left, 3 right; left and right swap for a reversed horizontal scroll.
    long justify = justification_;
    if ((flags_ & (kCaptionScrollIn | kCaptionScrollOut)) && (flags_ & kCaptionHorizontal) && (flags_ & kCaptionReverse))
      justify = justify == 2 ? 3 : justify == 3 ? 2 : justify;
    // Any value other than 2 or 3 is centred; left and right keep a margin of 2 pixels. A text 100
    // wide in a band of 640 starts at 270, 2 or 538.
    int x = (width_ - extent.cx) / 2;
    if (justify == 2) x = 2;
    if (justify == 3) x = width_ - extent.cx - 2;
    // Text taller than the band starts at its top edge, so only its lower part is cut off.
    int y = std::max(0, (height_ - static_cast<int>(extent.cy)) / 2);
    // Scrolling: in from below (or the right) to its place, out from its
    // place upwards (or to the left), or both, through the caption's time;
    // reversed the other way round.
    const bool in = flags_ & kCaptionScrollIn, out = flags_ & kCaptionScrollOut;
    if (progress >= 0 && (in || out)) {
      const double p = std::clamp(progress, 0.0, 1.0);
      // With both directions set, the text reaches its place halfway: p = 0.25 gives 0.5, p = 0.5
      // gives 0 and p = 1 gives -1.
      double shift = in && out ? 1 - 2 * p : in ? 1 - p : -p;  // 1 wholly before its place, -1 wholly past it
      if (flags_ & kCaptionReverse) shift = -shift;
      // The way is the band's size plus the text's, so at 1 or -1 the text is wholly outside
      // however it is justified. In a band of 640 with a text of 100, a shift of 0.5 moves it 370
      // pixels right.
      if (flags_ & kCaptionHorizontal) x += static_cast<int>(std::lround(shift * (width_ + extent.cx)));
      else y += static_cast<int>(std::lround(shift * (height_ + extent.cy)));
    }
    // GDI colours hold red in the low byte, the reverse of rgbOf, so text colours must go through
    // RGB and not through that function.
    auto colour = [](const SlideShowRGB& c) { return RGB(c.red >> 8, c.green >> 8, c.blue >> 8); };
    // The shadow is drawn first, one pixel right and down, so that the text itself covers it.
    if (flags_ & kCaptionDropShadow) {
      SetTextColor(dc, RGB(0, 0, 0));
      TextOutW(dc, x + 1, y + 1, w, count);
    }
    SetTextColor(dc, colour(style_.color));
    TextOutW(dc, x, y, w, count);
    std::memcpy(band.data(), bits, band.size() * 4);
    // GDI does not keep the unused top byte meaningful, so it is cleared to match the pixels of
    // the picture area.
    for (uint32_t& p : band) p &= 0x00FFFFFFu;
    // The old objects go back into the device context first, because GDI objects should not be
    // deleted while they are selected.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return band;
  }

 private:
  int width_, height_;
  SlideShowTextStyle style_;
  uint32_t flags_;
  long justification_;
  uint32_t background_;
};

// The picture of a slide in a frame of W x H on the background.
std::vector<uint32_t> composeSlide(const SlideImage& image, int W, int H, long scaling, uint32_t background) {
  // Copies by nearest pixel without smoothing; whatever the picture does not cover keeps the
  // background. image.pixels must hold width x height entries, which the builder checks before
  // calling.
  std::vector<uint32_t> px(static_cast<size_t>(W) * H, background);
  if (image.width <= 0 || image.height <= 0) return px;
  // The rectangle may reach outside the frame, so the loops clip to it. An unscaled 1000 x 800
  // picture in 640 x 480 gets left -180 and top -160, and frame column 0 then reads picture column
  // 180.
  const SlideRect r = fitSlideImage(image.width, image.height, W, H, scaling);
  for (long y = std::max(0L, r.top); y < std::min<long>(H, r.top + r.height); ++y) {
    const long sy = (y - r.top) * image.height / std::max(1L, r.height);
    for (long x = std::max(0L, r.left); x < std::min<long>(W, r.left + r.width); ++x) {
      const long sx = (x - r.left) * image.width / std::max(1L, r.width);
      px[static_cast<size_t>(y) * W + x] = image.pixels[static_cast<size_t>(sy) * image.width + sx] & 0x00FFFFFFu;
    }
  }
  return px;
}

// The picture area during a transition from a to b at t (0..1).
std::vector<uint32_t> blend(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int W, int H, double t,
                            SlideShowEffectKind kind) {
  // Both pictures must be W x H, since they are read with the same index.
  std::vector<uint32_t> out(a.size());
  // The iris grows to half the diagonal, so at t = 1 it reaches the corners.
  const double cx = W / 2.0, cy = H / 2.0, radius = std::sqrt(cx * cx + cy * cy) * t;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = static_cast<size_t>(y) * W + x;
      bool showB = false;
      switch (kind) {
        case kEffectCrossFade: out[i] = mix(a[i], b[i], t); continue;
        // The new picture enters from the right edge: with W = 640 and t = 0.25 it covers the
        // columns from 480 on.
        case kEffectWipeLeft: showB = x >= W * (1.0 - t); break;
        case kEffectWipeRight: showB = x < W * t; break;
        case kEffectWipeUp: showB = y >= H * (1.0 - t); break;
        case kEffectWipeDown: showB = y < H * t; break;
        case kEffectPush: {
          // Both pictures move left together: with W = 640 and t = 0.25 the shift is 160, so
          // columns 0 to 479 show a from its column 160 on, and column 480 shows column 0 of b.
          const int shift = static_cast<int>(W * t);
          out[i] = x + shift < W ? a[static_cast<size_t>(y) * W + x + shift] : b[static_cast<size_t>(y) * W + x + shift - W];
          continue;
        }
        case kEffectIris: showB = std::hypot(x - cx, y - cy) <= radius; break;
        // A kind without a case of its own keeps showing the old picture.
        default: break;
      }
      out[i] = showB ? b[i] : a[i];
    }
  return out;
}

// A record's sound at the track's rate and channels.
bool soundSamples(const std::vector<uint8_t>& wav, std::vector<int16_t>* out, long* units) {
  CAudioField field;
  tAudioFieldInfo info;
  if (wav.empty() || field.setData(wav.data(), wav.size()) != 1 || field.getInfo(&info) != 1) return false;
  std::vector<uint8_t> data(field.getSampleDataSize());
  if (data.empty() || field.getSampleData(data.data(), data.size()) != 1) return false;
  // The rate is a 16.16 fixed-point number; only its whole part is used.
  const uint32_t rate = info.sampleRate >> 16;
  const int channels = info.channels, bytes = static_cast<int>(info.bytesPerSample);
  const size_t frames = data.size() / info.bytesPerFrame;
  auto sample = [&](size_t frame, int ch) -> double {
    // A channel the sound does not have repeats its last one, so a mono sound plays on both sides.
    const uint8_t* p = data.data() + frame * info.bytesPerFrame + static_cast<size_t>(std::min(ch, channels - 1)) * bytes;
    // 8-bit samples are unsigned around 128 and are widened to the 16-bit range, 255 becoming
    // 32512; 16-bit samples are signed, low byte first.
    return bytes == 1 ? (p[0] - 128) * 256.0 : static_cast<int16_t>(p[0] | (p[1] << 8));
  };
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) * kSoundRate / rate);
  out->assign(outFrames * kSoundChannels, 0);
  for (size_t f = 0; f < outFrames; ++f) {
    // Linear interpolation between the two nearest source frames: from 22050 Hz, output frame 3
    // falls at 1.5 and is the mean of frames 1 and 2. At the end the last frame stands in for the
    // missing next one.
    const double pos = static_cast<double>(f) * rate / kSoundRate;
    const size_t i0 = std::min(frames - 1, static_cast<size_t>(pos));
    const size_t i1 = std::min(frames - 1, i0 + 1);
    const double k = pos - i0;
    for (int ch = 0; ch < kSoundChannels; ++ch)
      (*out)[f * kSoundChannels + ch] = static_cast<int16_t>(std::lround(sample(i0, ch) * (1 - k) + sample(i1, ch) * k));
  }
  *units = static_cast<long>(static_cast<long long>(frames) * kSlideTimeScale / rate);
  return true;
}

void mixInto(std::vector<int32_t>& track, const std::vector<int16_t>& samples, long startUnits) {
  // The start is rounded to a whole frame before the channel count is applied, so left and right
  // cannot swap. A start of 2 seconds is frame 88200, index 176400.
  const size_t at = static_cast<size_t>(static_cast<long long>(startUnits) * kSoundRate / kSlideTimeScale) * kSoundChannels;
  // The track is 32 bits wide so that overlapping sounds add up without wrapping; the builder
  // clamps the sums later. Samples past the track's end are dropped.
  for (size_t i = 0; i < samples.size() && at + i < track.size(); ++i) track[at + i] += samples[i];
}

}  // namespace

// Scaling 1 only shrinks, 2 shrinks or enlarges, and other values keep the size; the proportions
// stay. 1600 x 1200 in 800 x 480 takes the smaller factor 0.4 and becomes 640 x 480 at left 80,
// top 0. A larger picture left unscaled gets negative offsets, which crop it evenly.
SlideRect fitSlideImage(long w, long h, long W, long H, long scaling) {
  double scale = 1.0;
  if (w > 0 && h > 0) {
    const double fit = std::min(static_cast<double>(W) / w, static_cast<double>(H) / h);
    if (scaling == 1 && (w > W || h > H)) scale = fit;
    if (scaling == 2) scale = fit;
  }
  SlideRect r;
  r.width = static_cast<long>(w * scale);
  r.height = static_cast<long>(h * scale);
  r.left = (W - r.width) / 2;
  r.top = (H - r.height) / 2;
  return r;
}

// The sign is kept, so -1 stays -1; slsRotateImage brings it into range.
long slsRotationFromField(long value) { return value % 4; }

SlideImage slsRotateImage(const SlideImage& image, long quarterTurns) {
  // Brings any count of quarter turns into 0 to 3, as % keeps the sign in C++: -1 becomes 3 and 5
  // becomes 1.
  const long q = ((quarterTurns % 4) + 4) % 4;
  if (q == 0 || image.pixels.empty()) return image;
  const qcore::Picture turned = qcore::qcTurnPicture(qcore::Picture{image.width, image.height, image.pixels}, q);
  return SlideImage{static_cast<int>(turned.width), static_cast<int>(turned.height), turned.pixels};
}

long slsCaptionBandHeight(const SlideShowTextStyle& style, long lines) {
  if (lines <= 0) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  const std::u16string face = CXString::fromUTF8(slsFamilyForFontNumber(style.font)).getUChars();
  HFONT font = CreateFontW(-std::max<int>(1, style.size), 0, 0, 0, (style.face & 1) ? FW_BOLD : FW_NORMAL,
                           (style.face & 2) ? 1 : 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH, reinterpret_cast<LPCWSTR>(face.c_str()));
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW m{};
  // An estimate of one and a quarter times the size, 30 for size 24, used only if the font's
  // metrics cannot be read.
  long line = std::max<long>(1, style.size + style.size / 4);
  if (GetTextMetricsW(dc, &m)) line = m.tmAscent + m.tmDescent + m.tmExternalLeading;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return line * lines;
}

bool slsMakeTempFile(const std::string& base, const std::string& ext, std::string* out) {
  std::string folder;
  if (!getTemporaryFolder(&folder, 1, 0)) return false;
  std::string name = ufiSubstituteSecureName(CXString::fromUTF8(base)).getUTF8();
  // Keeps the whole leaf within the buffer: 56 bytes, at most 4 hex digits, the dot and a short
  // extension.
  if (name.size() > 56) name.resize(56);
  for (unsigned long n = 1; n < 0x10000; ++n) {
    char leaf[96];
    std::snprintf(leaf, sizeof leaf, "%s%lx.%s", name.c_str(), n, ext.c_str());
    const std::string path = (std::filesystem::path(folder) / leaf).string();
    // O_EXCL creates the file or fails if the name exists, so checking and claiming the name are
    // one step. The empty file stays behind for the caller, who has to remove it when it is not
    // used.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      *out = path;
      return true;
    }
    // Only a taken name is worth another number; other errors, such as a folder that cannot be
    // written, would just repeat.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool slsExportMovie(const std::string& moviePath, const std::string& target) {
  const std::filesystem::path t(target);
  // The copy is made beside the target because rename replaces a file in one step only within one
  // file system. Until then an existing target stays as it was, also when the copy fails.
  std::string temp = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
  const int out = ::mkstemp(temp.data());
  if (out < 0) return false;
  const int in = ::open(moviePath.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0;
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    // write may take less than it was given, so the rest is offered again.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  if (in >= 0) ::close(in);
  // mkstemp creates the file for its owner only, so the usual rights are set here. In these lines
  // the call stands before ok, so it runs after an earlier failure too; the close depends on that.
  ok = ::fchmod(out, 0644) == 0 && ok;
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Returns 1 with a finished file at out->moviePath, which then belongs to the caller, and 0
// otherwise. A cancel is not a failure: the show ends after the current slide and the shorter
// movie is still finished.
long buildSlideShowMovie(CSlideShowPrefs* prefs, SlideSource& slides, const std::string& title,
                         const std::function<bool()>& cancelled, SlideShowResult* out) {
  *out = SlideShowResult{};
  const long count = slides.count();
  if (!prefs || count <= 0) return 0;
  // Load what the slides need first: their sounds set the timeline.
  std::vector<SlideInput> inputs;
  // sounds, soundUnits and inputs share one index, as does the timeline made from them. A skipped
  // record enters none of them, so the index counts loaded slides and not records.
  std::vector<std::vector<int16_t>> sounds;
  std::vector<long> soundUnits;
  for (long i = 0; i < count; ++i) {
    SlideInput in;
    if (!slides.load(i, &in)) continue;  // a record that cannot be loaded is skipped
    std::vector<int16_t> s;
    long units = 0;
    // A sound that cannot be decoded leaves its slide silent with 0 units and does not stop the
    // show.
    if (prefs->getSoundFromField() && !in.sound.empty() && !soundSamples(in.sound, &s, &units)) units = 0, s.clear();
    inputs.push_back(std::move(in));
    sounds.push_back(std::move(s));
    soundUnits.push_back(units);
  }
  if (inputs.empty()) return 0;
  const long n = static_cast<long>(inputs.size());
  const long effect = slsEffectFor(prefs->getEffect(), n);
  const std::vector<SlideTiming> timeline = slsComputeTimeline(prefs->getSlideDuration(), effect, soundUnits);

  SlideShowRGB bg;
  prefs->getBackgroundColor(&bg);
  const uint32_t background = rgbOf(bg);
  const SlideShowTextStyle style = prefs->getCaptionStyle();
  uint32_t flags = 0;
  long lines = 1, justification = 1;
  prefs->getCaptionFlags(&flags);
  prefs->getCaptionLines(&lines);
  prefs->getCaptionJustification(&justification);
  const bool captions = prefs->getShowCaption() != 0;
  // The band gets at least one line when captions are on, and no height when they are off.
  const long band = captions ? slsCaptionBandHeight(style, std::max(1L, lines)) : 0;
  // The movie is the asked size (or the screen's), the caption band within
  // it: the picture area is what the band leaves above it.
  const long compression = prefs->getCompression();
  long askedW = prefs->getMovieWidth(), askedH = prefs->getMovieHeight();
  if (prefs->getSizeMode() == 1) askedW = GetSystemMetrics(SM_CXSCREEN), askedH = GetSystemMetrics(SM_CYSCREEN);
  // Clearing the lowest bit rounds down, 1365 x 767 becoming 1364 x 766, and comes before the
  // check so that the final size is tested.
  if (compression == 3) askedW &= ~1L, askedH &= ~1L;  // H.264 takes even sizes only
  if (askedW < 16 || askedH - band < 16 || askedW > 8192 || askedH > 8192) {
    uerNoModuleErr_func(kErrConversion, getStringsResourceName(),
                        ("The movie cannot be " + std::to_string(askedW) + " x " + std::to_string(askedH) +
                         " pixels: it takes 16 to 8192 pixels a side, with room for the captions.")
                            .c_str(),
                        0, 0, getProductName(), "SlideShow", __LINE__);
    return 0;
  }
  const int W = static_cast<int>(askedW), totalH = static_cast<int>(askedH), H = totalH - static_cast<int>(band);

  std::string path;
  // The file exists from here on, so a way out that returns 0 has to remove it.
  if (!slsMakeTempFile(title.empty() ? "SlideShow" : title, "mov", &path)) return 0;
  const std::string soundFile = prefs->getUseSoundFile() ? prefs->soundFilePath() : std::string();
  std::vector<int16_t> fileSound;
  if (prefs->getUseSoundFile() && (soundFile.empty() || !media::mdaDecodeAudioFile(soundFile, kSoundRate, kSoundChannels, &fileSound))) {
    std::remove(path.c_str());
    return 0;  // a chosen sound file that cannot be added fails the show
  }
  // Must be known before the writer opens, because the format states there whether the movie has a
  // sound track.
  bool anySound = !fileSound.empty();
  for (const auto& s : sounds) anySound = anySound || !s.empty();

  media::MovieFormat format;
  format.width = W;
  format.height = totalH;
  format.codec = compression == 1 ? media::MovieFormat::kPng : compression == 3 ? media::MovieFormat::kH264 : media::MovieFormat::kJpeg;
  const SlideShowCompression custom = prefs->customCompression();
  // The custom quality applies to H.264 only; the other codecs are given 85.
  format.quality = compression == 3 ? custom.quality : 85;
  format.keyFrameInterval = custom.keyFrameInterval;
  if (anySound) format.sampleRate = kSoundRate, format.channels = kSoundChannels;
  media::CMovieWriter writer;
  if (!writer.open(path, format)) {
    uerNoModuleErr_func(1012, getStringsResourceName(), nullptr, 0, 0, getProductName(), "SlideShow", __LINE__);
    std::remove(path.c_str());
    return 0;
  }

  CaptionPainter painter(W, totalH - H, style, flags, justification, background);
  const bool scrolling = captions && (flags & (kCaptionScrollIn | kCaptionScrollOut));
  struct Caption {
    std::string text;
    double progress = -1;  // how far a scrolling caption has run
  };
  auto captionAt = [&](long time) -> Caption {
    Caption c;
    // A caption's start belongs to it and its end does not. Where two captions overlap, the later
    // slide's wins, because the loop runs on.
    for (long i = 0; i < n; ++i)
      if (inputs[i].hasCaption && captions && time >= timeline[i].captionStart &&
          time < timeline[i].captionStart + timeline[i].captionDuration) {
        c.text = inputs[i].caption;
        c.progress = scrolling ? double(time - timeline[i].captionStart) / double(std::max(1L, timeline[i].captionDuration)) : -1;
      }
    return c;
  };
  std::vector<uint32_t> frame(static_cast<size_t>(W) * totalH);
  // Joins picture and caption band into the shared frame buffer and writes it. The two sizes add
  // up to W x totalH, so the band lands exactly below the picture. Times go to the writer in units
  // of 100 nanoseconds, multiplied in 64 bits before dividing.
  auto emit = [&](const std::vector<uint32_t>& picture, const Caption& caption, long start, long duration) {
    std::copy(picture.begin(), picture.end(), frame.begin());
    const std::vector<uint32_t> b = painter.paint(caption.text, caption.progress);
    std::copy(b.begin(), b.end(), frame.begin() + static_cast<long>(picture.size()));
    const bool ok = writer.addFrame(frame.data(), static_cast<long long>(start) * 10'000'000 / kSlideTimeScale,
                                    static_cast<long long>(duration) * 10'000'000 / kSlideTimeScale);
    if (ok) ++out->frameCount;
    return ok;
  };
  const SlideShowEffectKind customKind = prefs->getEffect() == 3 ? prefs->customEffect() : kEffectCrossFade;
  std::vector<uint32_t> previous;
  long end = 0;
  BuildProgress progress(n);
  for (long i = 0; i < n && progress.usable(); ++i) {
    const SlideTiming& s = timeline[i];
    const SlideInput& in = inputs[i];
    progress.slide(i);
    if (in.image.pixels.empty() || in.image.width <= 0 || in.image.height <= 0 ||
        in.image.pixels.size() != static_cast<size_t>(in.image.width) * in.image.height) {
      out->failed.push_back(in.name);  // takes its time; the picture before stays
      continue;
    }
    // Turning comes before fitting, so the scaling sees the sides as they will be shown.
    const std::vector<uint32_t> picture =
        composeSlide(slsRotateImage(in.image, slsRotationFromField(in.rotation)), W, H, prefs->getScaling(), background);
    bool ok = true;
    long t = s.start;
    // The first slide shown has nothing to change from; t then stays at its start, and the still
    // stretch covers the transition's time as well.
    if (s.transition > 0 && !previous.empty()) {
      const SlideShowEffectKind kind =
          prefs->getEffect() == 2 ? static_cast<SlideShowEffectKind>(std::rand() % kEffectCount) : customKind;
      for (long k = 0; k < kTransitionFrames && ok; ++k) {
        // Both ends are computed from k, so a frame ends where the next begins and the rounding
        // does not add up. A transition of 100 units gives 0 to 3, 3 to 6 and finally 96 to 100.
        // Blend and caption are taken at the frame's middle.
        const long a = s.start + k * s.transition / kTransitionFrames, b = s.start + (k + 1) * s.transition / kTransitionFrames;
        ok = emit(blend(previous, picture, W, H, (k + 0.5) / kTransitionFrames, kind), captionAt((a + b) / 2), a, b - a);
      }
      t = s.start + s.transition;
    }
    // The still stretch up to the next slide's start (or the frame's end),
    // split only where the caption changes.
    const bool last = i == n - 1;
    // Asked once a slide: the caller's test (which lets the progress window
    // take its clicks), then the progress window's Cancel.
    const bool asked = !last && cancelled && cancelled();
    // doneOne stands first so that it is called for the last slide too; behind last, the short
    // circuit would skip its step.
    const bool stopHere = progress.doneOne() || last || asked;
    const long stillEnd = stopHere ? s.start + (last ? s.frameDuration : s.transition + s.duration) : timeline[i + 1].start;
    std::vector<long> cuts = {t};
    // Cuts on the edges are left out, since they would make empty pieces. A stretch from 100 to
    // 400 with a caption from 150 to 300 is cut at 100, 150, 300 and 400.
    for (long c : {s.captionStart, s.captionStart + s.captionDuration})
      if (c > t && c < stillEnd) cuts.push_back(c);
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(stillEnd);
    for (size_t c = 0; c + 1 < cuts.size() && ok; ++c) {
      const long from = cuts[c], to = cuts[c + 1];
      if (to <= from) continue;
      // Without a moving caption nothing changes within the piece, so one long frame is enough.
      if (!scrolling || captionAt(from).text.empty()) {
        ok = emit(picture, captionAt(from), from, to - from);
        continue;
      }
      // A scrolling caption moves at 30 frames a second.
      const long frames = std::max(1L, ((to - from) * kScrollFramesPerSecond + kSlideTimeScale - 1) / kSlideTimeScale);
      // The frame count was rounded up: 1.01 seconds, or 30.3 frames, is split into 31.
      for (long k = 0; k < frames && ok; ++k) {
        const long a = from + k * (to - from) / frames, b = from + (k + 1) * (to - from) / frames;
        ok = emit(picture, captionAt((a + b) / 2), a, b - a);
      }
    }
    if (!ok) break;
    previous = picture;
    ++out->slidesAdded;
    end = stillEnd;
    if (stopHere) break;
  }
  bool ok = out->slidesAdded > 0;
  if (ok && anySound) {
    // The sound is mixed only now because a cancel can end the show early; the track is as long as
    // the pictures written, and sounds of slides from end onwards are left out.
    std::vector<int32_t> track(static_cast<size_t>(static_cast<long long>(end) * kSoundRate / kSlideTimeScale) * kSoundChannels, 0);
    for (long i = 0; i < n; ++i)
      if (!sounds[i].empty() && timeline[i].start < end) mixInto(track, sounds[i], timeline[i].soundStart);
    if (!fileSound.empty())  // repeated from its start until the show is covered, cut at its end
      for (size_t at = 0; at < track.size(); at += fileSound.size())
        for (size_t k = 0; k < fileSound.size() && at + k < track.size(); ++k) track[at + k] += fileSound[k];
    std::vector<int16_t> pcm(track.size());
    // Sums beyond 16 bits are cut to the limit, 30000 + 10000 becoming 32767, where a plain cast
    // would wrap to a loud click.
    for (size_t k = 0; k < track.size(); ++k) pcm[k] = static_cast<int16_t>(std::clamp(track[k], -32768, 32767));
    ok = writer.addSound(pcm.data(), pcm.size() / kSoundChannels);
  }
  // finish stands first so that it runs even when adding the sound failed.
  ok = writer.finish() && ok;
  if (!ok) {
    std::remove(path.c_str());
    return 0;
  }
  // The path, length and size are set only on success; frameCount, slidesAdded and failed were
  // filled on the way and can hold values after a 0 as well.
  out->moviePath = path;
  out->durationUnits = end;
  out->width = W;
  out->height = totalH;
  return 1;
}
