/*
 * Lays the slides along one running time t, with neighbouring frames overlapping by one transition
 * when an effect is in use. Each pass moves t past the slide's own time and the transition into
 * it, and slsMovieEnd later takes the furthest frame end.
 */
#include "application/slideshow/slideshow_timeline.h"

#include <algorithm>

long slsEffectFor(long effect, long slideCount) { return slideCount <= 1 ? 1 : effect; }

std::vector<SlideTiming> slsComputeTimeline(long slideSeconds, long effect, const std::vector<long>& soundUnits) {
  std::vector<SlideTiming> out;
  const long n = static_cast<long>(soundUnits.size());
  const long E = slsEffectFor(effect, n);
  long t = 0;
  int track = 0;
  for (long i = 0; i < n; ++i) {
    const bool first = i == 0, last = i == n - 1;
    SlideTiming s;
    s.start = t;
    s.track = track;
    long D = slideSeconds * kSlideTimeScale;
    s.soundStart = (E != 1 && !first) ? t + kTransitionUnits : t;
    if (soundUnits[i] > D) D = soundUnits[i];
    s.duration = D;
    s.captionStart = t;
    s.captionDuration = D;
    if (E != 1) {
      s.captionStart = t + kTransitionUnits / 2;
      if (!first) s.captionDuration += kTransitionUnits / 2;
      if (!last) s.captionDuration += kTransitionUnits / 2;
    }
    // Two 5-second slides with an effect and no sound: the first has D = 3000 and a frame of 0 to
    // 3600, the second starts at 3000 and its frame ends at 6600.
    long next = t + D;
    s.frameDuration = D;
    if (E != 1) {
      if (!first) {
        s.frameDuration += kTransitionUnits;
        next += kTransitionUnits;
      }
      if (!last) s.frameDuration += kTransitionUnits;
      s.transition = first ? 0 : kTransitionUnits;
    }
    s.passThroughStart = t + s.transition;
    out.push_back(s);
    t = next;
    track = 1 - track;
  }
  return out;
}

long slsMovieEnd(const std::vector<SlideTiming>& timeline) {
  long end = 0;
  for (const SlideTiming& s : timeline) end = std::max(end, s.start + s.frameDuration);
  return end;
}
