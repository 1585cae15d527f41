#pragma once
// The colour table and colour conversion. Colour descriptors carry their
// components directly (CMYK or RGB) or name an entry of the colour table with
// a tint; entries are process, spot or RGB colours, or tints of another entry.
// Tint chains are followed at most as far as the table is long, so a chain
// that comes back to itself ends at the colour where it turns back.

#include <cstdint>

#include "viewer/doc/tables.h"

// ---- table operations ----
bool tblAppendColour(AttributeTableSet* set, const ColourEntry* entry);
int32_t tblCountColours(Handle colours);
int32_t tblFindColourByName(const AttributeTableSet* set, const char16_t* name);
int32_t tblFindColourById(const AttributeTableSet* set, int32_t id);
void tblCopyColour(const AttributeTableSet* set, ColourEntry* out, int32_t id);
int32_t tblNextColourId(const AttributeTableSet* set);
int32_t tblFreeColourId(const AttributeTableSet* set);
int32_t tblNextUsedColourId(const AttributeTableSet* set, int32_t after);
int tblCompareColours(const ColourEntry* a, const ColourEntry* b);
int32_t tblMergeColourInto(AttributeTableSet* target, const ColourEntry* colour);
void tblRenumberColours(AttributeTableSet* source, AttributeTableSet* target, Handle objects);
Handle tblCollectUsedColours(Handle colours, Handle objects, const AttributeTableSet* reduced);
Handle tblSubsetColours(Handle colours, Handle indices);
// The colour steps of pruning and adopting a whole table set.
inline Handle tblListUsedColours(Handle colours, Handle objects, const AttributeTableSet* reduced) {
  return tblCollectUsedColours(colours, objects, reduced);
}
inline Handle tblCompactColours(Handle colours, Handle indices) { return tblSubsetColours(colours, indices); }
inline void tblAdoptColours(AttributeTableSet* source, AttributeTableSet* target, Handle objects) {
  tblRenumberColours(source, target, objects);
}
void tblSyncBuiltinColourNames(const AttributeTableSet* set, Handle other);
int32_t tblMatchColour(const AttributeTableSet* set, const ColourEntry* colour);
// Rewrites the colour references of pens and dashes, and the base ids of tints.
void tblReplaceColourInPens(Handle pens, int32_t oldId, int32_t newId);
void tblReplaceColourInDashes(Handle dashes, int32_t oldId, int32_t newId);
void tblReplaceTintBase(Handle colours, int32_t oldId, int32_t newId);

// ---- descriptors ----
void tblSetColourDescriptor(ColourDescriptor* d, int32_t model, double c0, double c1, double c2, double c3,
                            double tint);
void tblSetRgbColourDescriptor(ColourDescriptor* d, int32_t model, double r, double g, double b, double tint);
void tblSetGreyDescriptor(ColourDescriptor* d, double percent);
bool tblColourIsCmykBased(const AttributeTableSet* set, const ColourDescriptor* d);
int32_t tblResolveColourModel(const AttributeTableSet* set, int32_t ref);

// ---- conversions (components 0..1 unless said) ----
void tblColourToCmyk(const AttributeTableSet* set, const ColourDescriptor* d, float out[4]);
void tblColourDescriptorToRgb(const AttributeTableSet* set, const ColourDescriptor* d, float out[3]);
void tblColourToRgbFloat(const AttributeTableSet* set, int32_t id, float out[3]);
// The base entry of a colour id with the product of the tints on the way.
void tblResolveColourToCmyk(const AttributeTableSet* set, int32_t id, ColourEntry* outEntry, double* outFactor);
void tblResolveColourToRgb(const AttributeTableSet* set, int32_t id, float out[3]);
void tblCmykToRgb8Components(const float cmyk[4], uint16_t out[3]);
void tblRgbFloatToRgb8Clamped(const float rgb[3], uint16_t out[3]);
void tblRgb8ToFloat(const uint16_t rgb8[3], float out[3]);
void tblRgb8ToCmy(const uint16_t rgb8[3], float out[4]);
RGBColor16 tblRgb8To16(RGBColor16 rgb);
RGBColor16 tblRgb16ToRgb8(RGBColor16 rgb);
void tblRgbFloatToRgb8(const AttributeTableSet* set, const ColourDescriptor* d, uint16_t out[3]);
void tblScaleColour4(const float in[4], float out[4], double factor);
void tblApplyTintRgb(float rgb[3], double tint);
// The colour a descriptor shows on screen, 0..255 per channel.
RGBColor16 tblDisplayColour(const AttributeTableSet* set, const ColourDescriptor* d);

// ---- comparisons ----
int tblColoursEqual4(const float a[4], const float b[4], double tolerance);
int tblColoursEqual3(const float a[3], const float b[3], double tolerance);
int tblColourValuesEqual4(const float a[4], const float b[4]);
int tblColourValuesEqual3(const float a[3], const float b[3]);
bool tblCompareColourIds(const char16_t* a, const char16_t* b);
