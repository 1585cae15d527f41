#pragma once
// Colour descriptors and the fill of an object: no fill, a solid colour, or a
// patterned fill whose parameters live in a separate block that exists only
// while some parameter differs from its default. A fill owns its block.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

// Colour models.
constexpr int32_t kColourModelCmyk = -1;
constexpr int32_t kColourModelFillColour = -2;
constexpr int32_t kColourModelRgb = -4;
constexpr int32_t kColourModelUnset = -256;

struct ColourDescriptor {
  float components[4];
  int32_t model;  // 0 or more: a colour-table id; otherwise one of the models above
  float tint;
};
static_assert(sizeof(ColourDescriptor) == 24);

// Fill kinds.
constexpr int32_t kFillNone = 0;
constexpr int32_t kFillSolid = 1;
constexpr int32_t kFillHatch = 2;     // a hatch of the document's hatch table, with a transformation
constexpr int32_t kFillPattern = 3;   // a pattern of the pattern table, reference point only
constexpr int32_t kFillGradient = 4;  // transformation and a second reference point

struct FillPattern {
  int32_t patternId;
  Handle parameters;  // FillParameters, null while every parameter has its default
  uint32_t reserved[4];
};

struct FillDescriptor {
  int32_t kind;
  union {
    ColourDescriptor colour;  // kinds 0 and 1
    FillPattern pattern;      // every other kind
  };
};

// The parameter block of the patterned fills.
struct FillParameters {
  Point3 first;
  Point3 second;  // used by kind 4 only
  ColourDescriptor colourA;
  ColourDescriptor colourB;
  union {
    Matrix4 m4;  // the 3-D operations use the whole area
    Matrix3 m3;  // the 2-D operations its front
  } transform;
};
static_assert(sizeof(FillParameters) == 200);

// Descriptors.
void objInitFill(FillDescriptor* fill);
void objResetFill(FillDescriptor* fill);
void objClearFill(FillDescriptor* fill);
void objSetSolidFill(FillDescriptor* fill, const ColourDescriptor* colour);
// idAndBlock: pattern id and block handle (the block is taken over), or null.
void objSetFillKind(FillDescriptor* fill, int32_t kind, const FillPattern* idAndBlock);
void objCopyFill(const FillDescriptor* source, FillDescriptor* destination);
bool objFillsEqual(const FillDescriptor* a, const FillDescriptor* b);
Result objFillEnsureBlock(FillDescriptor* fill);
void objFillDropDefaultBlock(FillDescriptor* fill, bool force);
bool objFillBlockIsSet(const FillDescriptor* fill);
bool objColoursEqual(const ColourDescriptor* a, const ColourDescriptor* b);

// Parameters of the patterned kinds (false for kinds 0 and 1).
bool objFillGetPatternId(const FillDescriptor* fill, int32_t* id);
bool objFillGetColourA(const FillDescriptor* fill, ColourDescriptor* colour);
bool objFillGetColourB(const FillDescriptor* fill, ColourDescriptor* colour);
bool objFillSetColourA(FillDescriptor* fill, const ColourDescriptor* colour);
bool objFillSetColourB(FillDescriptor* fill, const ColourDescriptor* colour);
bool objFillGetPoints(const FillDescriptor* fill, Point3* first, Point3* second);
bool objFillSetPoints(FillDescriptor* fill, const Point3* first, const Point3* second);
bool objFillGetMatrix3(const FillDescriptor* fill, Matrix3* m);
bool objFillSetMatrix3(FillDescriptor* fill, const Matrix3* m);
bool objFillGetMatrix4(const FillDescriptor* fill, Matrix4* m);
bool objFillSetMatrix4(FillDescriptor* fill, const Matrix4* m);

// The fill of an object (kinds 1, 2, 3, 5, 8 and 9; others read as unfilled).
bool objIsFillableKind(int16_t kind);
int32_t objGetFillKind(Handle h);
bool objGetFill(Handle h, FillDescriptor* fill);
void objSetFill(Handle h, FillDescriptor* fill);
bool objFillTranslate(Handle h, double dx, double dy, double dz);
bool objFillTransform2(Handle h, const Matrix3* m);
bool objFillTransform3(Handle h, const Matrix4* m);
