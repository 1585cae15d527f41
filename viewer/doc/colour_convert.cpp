// Colour descriptors and their conversion to CMYK and to the display.

#include <cmath>
#include <cstring>

#include "viewer/base/strings16.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/table_ops.h"

namespace {

uint16_t roundChannel(double v) {
  const double r = std::floor(v * 255.0 + 0.5);  // half away from zero for v >= 0
  if (!(r > 0.0)) return 0;
  return r >= 255.0 ? 255 : static_cast<uint16_t>(r);
}

// The entry of an id, or the first entry (White) for an unknown id.
const ColourEntry* entryFor(const AttributeTableSet* set, int32_t id) {
  return set ? tblEntryOrFirst<ColourEntry>(set->colours, id) : nullptr;
}

int32_t baseOf(const ColourEntry* e) { return static_cast<int32_t>(std::lround(e->components[0])); }

// Follows tint entries to the colour they are based on, multiplying the
// tints. At most as many steps as the table has entries: a chain that comes
// back to itself stops at the last entry before it repeats.
const ColourEntry* resolveTints(const AttributeTableSet* set, int32_t id, double* factor) {
  *factor = 1.0;
  const ColourEntry* e = entryFor(set, id);
  if (!e) return nullptr;
  uint32_t steps = tblEntryCount<ColourEntry>(set->colours);
  while (e->model == kColourTint && steps-- > 0) {
    const ColourEntry* base = entryFor(set, baseOf(e));
    if (!base) break;
    *factor *= e->tint;
    e = base;
  }
  return e;
}

void cmykOfEntry(const ColourEntry* e, float out[4]) {
  if (e->model == kColourRgb) {
    uint16_t rgb8[3];
    tblRgbFloatToRgb8Clamped(e->components, rgb8);
    tblRgb8ToCmy(rgb8, out);
  } else if (e->model == kColourTint) {
    std::memset(out, 0, 4 * sizeof(float));  // a chain that never reached a colour
  } else {
    std::memcpy(out, e->components, 4 * sizeof(float));
  }
}

void rgbOfEntry(const ColourEntry* e, float out[3]) {
  if (e->model == kColourRgb) {
    std::memcpy(out, e->components, 3 * sizeof(float));
  } else if (e->model == kColourTint) {
    out[0] = out[1] = out[2] = 1.0f;
  } else {
    uint16_t rgb8[3];
    tblCmykToRgb8Components(e->components, rgb8);
    tblRgb8ToFloat(rgb8, out);
  }
}

}  // namespace

void tblSetColourDescriptor(ColourDescriptor* d, int32_t model, double c0, double c1, double c2, double c3,
                            double tint) {
  d->components[0] = static_cast<float>(c0);
  d->components[1] = static_cast<float>(c1);
  d->components[2] = static_cast<float>(c2);
  d->components[3] = static_cast<float>(c3);
  d->model = model;
  d->tint = static_cast<float>(tint);
}

void tblSetRgbColourDescriptor(ColourDescriptor* d, int32_t model, double r, double g, double b, double tint) {
  d->components[0] = static_cast<float>(r);
  d->components[1] = static_cast<float>(g);
  d->components[2] = static_cast<float>(b);
  d->model = model;
  d->tint = static_cast<float>(tint);
}

void tblSetGreyDescriptor(ColourDescriptor* d, double percent) {
  if (percent == -256.0)
    tblSetColourDescriptor(d, -256, 0, 0, 0, 0, 1.0);
  else
    tblSetColourDescriptor(d, 2, 0, 0, 0, 1, percent * 0.01);
}

int32_t tblResolveColourModel(const AttributeTableSet* set, int32_t ref) {
  if (ref == -256 || (ref >= -4 && ref <= -1)) return ref;
  double factor;
  const ColourEntry* e = resolveTints(set, ref, &factor);
  return e ? e->model : kColourProcess;
}

bool tblColourIsCmykBased(const AttributeTableSet* set, const ColourDescriptor* d) {
  if (d->model == kColourModelRgb) return false;
  if (d->model >= 0) return tblResolveColourModel(set, d->model) != kColourRgb;
  return true;
}

void tblResolveColourToCmyk(const AttributeTableSet* set, int32_t id, ColourEntry* outEntry, double* outFactor) {
  double factor = 1.0;
  const ColourEntry* e = resolveTints(set, id, &factor);
  if (outFactor) *outFactor = factor;
  if (outEntry) {
    if (e)
      *outEntry = *e;
    else
      std::memset(outEntry, 0, sizeof *outEntry);
  }
}

void tblColourToRgbFloat(const AttributeTableSet* set, int32_t id, float out[3]) {
  double factor = 1.0;
  const ColourEntry* e = resolveTints(set, id, &factor);
  if (!e) {
    out[0] = out[1] = out[2] = 1.0f;
    return;
  }
  rgbOfEntry(e, out);
  if (factor < 1.0) tblApplyTintRgb(out, factor);
}

void tblResolveColourToRgb(const AttributeTableSet* set, int32_t id, float out[3]) { tblColourToRgbFloat(set, id, out); }

void tblColourToCmyk(const AttributeTableSet* set, const ColourDescriptor* d, float out[4]) {
  if (d->model == kColourModelCmyk) {
    std::memcpy(out, d->components, 4 * sizeof(float));
  } else if (d->model == kColourModelRgb) {
    uint16_t rgb8[3];
    tblRgbFloatToRgb8Clamped(d->components, rgb8);
    tblRgb8ToCmy(rgb8, out);
  } else if (d->model >= 0) {
    double factor = 1.0;
    const ColourEntry* e = resolveTints(set, d->model, &factor);
    if (!e) {
      std::memset(out, 0, 4 * sizeof(float));
      return;
    }
    cmykOfEntry(e, out);
    factor *= d->tint;
    if (factor < 1.0) tblScaleColour4(out, out, factor);
  } else {
    std::memset(out, 0, 4 * sizeof(float));
  }
}

void tblColourDescriptorToRgb(const AttributeTableSet* set, const ColourDescriptor* d, float out[3]) {
  if (d->model == kColourModelRgb) {
    std::memcpy(out, d->components, 3 * sizeof(float));
  } else if (d->model == kColourModelCmyk) {
    uint16_t rgb8[3];
    tblCmykToRgb8Components(d->components, rgb8);
    tblRgb8ToFloat(rgb8, out);
  } else if (d->model >= 0) {
    tblColourToRgbFloat(set, d->model, out);
    if (d->tint < 1.0f) tblApplyTintRgb(out, d->tint);
  } else {
    out[0] = out[1] = out[2] = 0.0f;
  }
}

void tblCmykToRgb8Components(const float cmyk[4], uint16_t out[3]) {
  for (int i = 0; i < 3; ++i) {
    const double s = static_cast<double>(cmyk[i]) + cmyk[3];
    out[i] = s <= 1.0 ? roundChannel(1.0 - s) : 0;
  }
}

void tblRgbFloatToRgb8Clamped(const float rgb[3], uint16_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = roundChannel(rgb[i]);
}

void tblRgb8ToFloat(const uint16_t rgb8[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(rgb8[i] * 0.003921569);
}

void tblRgb8ToCmy(const uint16_t rgb8[3], float out[4]) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>((255.0 - rgb8[i]) / 255.0);
  out[3] = 0.0f;
}

RGBColor16 tblRgb8To16(RGBColor16 c) {
  return {static_cast<uint16_t>(c.red * 257), static_cast<uint16_t>(c.green * 257),
          static_cast<uint16_t>(c.blue * 257)};
}

RGBColor16 tblRgb16ToRgb8(RGBColor16 c) {
  return {static_cast<uint16_t>(c.red >> 8), static_cast<uint16_t>(c.green >> 8), static_cast<uint16_t>(c.blue >> 8)};
}

void tblRgbFloatToRgb8(const AttributeTableSet* set, const ColourDescriptor* d, uint16_t out[3]) {
  float rgb[3];
  tblColourDescriptorToRgb(set, d, rgb);
  tblRgbFloatToRgb8Clamped(rgb, out);
}

void tblScaleColour4(const float in[4], float out[4], double factor) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(in[i] * factor);
}

void tblApplyTintRgb(float rgb[3], double tint) {
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>(1.0 - (1.0 - rgb[i]) * tint);
}

RGBColor16 tblDisplayColour(const AttributeTableSet* set, const ColourDescriptor* d) {
  uint16_t out[3];
  if (tblColourIsCmykBased(set, d)) {
    float cmyk[4];
    tblColourToCmyk(set, d, cmyk);
    tblCmykToRgb8Components(cmyk, out);
  } else {
    tblRgbFloatToRgb8(set, d, out);
  }
  return {out[0], out[1], out[2]};
}

int tblColoursEqual4(const float a[4], const float b[4], double tol) {
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(a[i] - b[i]) < tol)) return 0;
  return 1;
}
int tblColoursEqual3(const float a[3], const float b[3], double tol) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) < tol)) return 0;
  return 1;
}
int tblColourValuesEqual4(const float a[4], const float b[4]) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }
int tblColourValuesEqual3(const float a[3], const float b[3]) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

bool tblCompareColourIds(const char16_t* a, const char16_t* b) {
  return a && b && wstrCompareNoCase(a, b) == 0;
}
