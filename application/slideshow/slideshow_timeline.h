#pragma once
// The slide-show movie's timeline, in movie time of 600 units a second: each
// slide's start t, its duration D (lengthened by a longer sound), its frame
// (which spans its neighbours' transitions), the one-second transition into it
// and the pass-through after it, its sound's start and its caption, which
// changes halfway through each transition. Slides alternate between the two
// video tracks A (0) and B (1).

#include <vector>

constexpr long kSlideTimeScale = 600;
constexpr long kTransitionUnits = 600;

struct SlideTiming {
  long start = 0;             // t
  long duration = 0;          // D
  long frameDuration = 0;     // F, from t
  int track = 0;              // 0 A, 1 B
  long transition = 0;        // at t, 0 or 600
  long passThroughStart = 0;  // t + transition, lasting D
  long soundStart = 0;
  long captionStart = 0, captionDuration = 0;
};

// `effect` as the settings hold it (1 none, 2 random, 3 custom); `soundUnits`
// the length of each slide's sound (0 for none). The last entry's start plus
// its frame is the movie's end (slsMovieEnd).
std::vector<SlideTiming> slsComputeTimeline(long slideSeconds, long effect, const std::vector<long>& soundUnits);
long slsMovieEnd(const std::vector<SlideTiming>& timeline);
// The effect a slide uses: 1 (none) for a show of one slide.
long slsEffectFor(long effect, long slideCount);
