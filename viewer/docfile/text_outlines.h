#pragma once
// Text as geometry: the conversion of a text object's runs into filled Bezier
// path objects, one per glyph contour, with the contours that overlap merged
// into one path so that holes stay holes.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/model/fill.h"
#include "viewer/text/text.h"

// One run of a text, as the conversion hands it over.
struct TextOutlineRun {
  float size;              // points
  float verticalPosition;  // the baseline, text coordinates (points, y down)
  float x;                 // the run's start along the line, points
  uint16_t fontId;
  uint16_t style;
  int32_t styleId;
  const CharFormat* format;
  uint32_t kind;  // 1 characters
  ColourDescriptor colour;
  const char16_t* chars;
  uint32_t count;
};

// The run of one piece of a line, in the piece's own format (its font, style
// and size when it has a format), without a colour.
TextOutlineRun textOutlineRunOf(const TextPiece& piece);

struct TextOutlineContext {
  Handle textObject;
  Handle* target;  // the list the paths go to
  ColourDescriptor colour;
};

constexpr int16_t kOutlineMessageRun = 3;
constexpr int16_t kOutlineMessageColour = 10;

bool objTextOutlineCallback(bool handled, int16_t message, const TextOutlineRun* run, TextOutlineContext* context);
bool objOutlineStartPath(const WorldPoint* devicePoint, Handle* outPath);
void objOutlineLineTo(Handle path, const WorldPoint* devicePoint);
// Mode 1: a cubic (p1, p2 the controls, p3 the end); any other mode a
// quadratic (p1 the control, p2 the end), raised to a cubic.
void objOutlineCurveTo(Handle path, const WorldPoint* p0, const WorldPoint* p1, const WorldPoint* p2,
                       const WorldPoint* p3, int16_t mode);
bool objOutlineFinishPaths(Handle* target, Handle* paths, const ColourDescriptor* colour);
bool objOutlineMergeContours(Handle* paths);
bool objOutlinesOverlap(Handle a, Handle b);
// Q's contours become further contours of P (joined by a bridge there and
// back, which encloses nothing); Q is left as it was.
Result objMergePathInto(Handle* p, Handle q);

// The whole text object: every run converted into paths inserted at the head of *target.
Result objConvertTextToOutlines(Handle textObject, Handle* target);
