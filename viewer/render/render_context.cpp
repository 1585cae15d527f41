// Draw parameters and the global render context.

#include <cstring>

#include "viewer/appstate/viewer_state.h"
#include "viewer/base/strings16.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/render/render.h"

namespace {

DrawParams gContext{};
RGBColor16 gDefaultColour{0, 0, 0};

}  // namespace

namespace {
DrawOptions gDrawOptions{{0, 0, 0, 0}, 1, 16};
LinkState gLinkState{{{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
}  // namespace

void appInitDrawOptions() { gDrawOptions = {{0, 0, 0, 0}, 1, 16}; }
DrawOptions* appGetDrawOptions() { return &gDrawOptions; }
LinkState* appGetLinkState() { return &gLinkState; }
void appResetLinkState() { geoIdentityMatrix3(&gLinkState.transform); }

void rndInitDrawParams(DrawParams* params) {
  if (!params) return;
  std::memset(params, 0, sizeof *params);
  params->baseColour = gDefaultColour;
}

DrawParams* appGetRenderContext() { return &gContext; }

void rndSetDefaultColour(const RGBColor16* colour) {
  if (colour) gDefaultColour = *colour;
}

namespace {

// A selected path whose layer is the markup layer.
bool isSelectedMarkupPath(const GraphicObject* o) {
  if (o->kind != ObjKindBezierPath || o->selection == 0) return false;
  for (Handle h = o->parent; h; h = objRecord(h)->parent)
    if (objRecord(h)->kind == ObjKindLayer) return wstrCompare(objAs<LayerObject>(h)->name, kRedliningLayerName) == 0;
  return false;
}

}  // namespace

// An object with an identity takes the request interface's overrides: the
// base colour when one is set; the widths, colours and sizes each when the
// value given for it is not 0.0, a colour together with its tint.
void rndResolveDrawParams(Handle object, DrawParams* out, const DrawParams* inherited) {
  if (!out) return;
  if (inherited)
    *out = *inherited;
  else
    rndInitDrawParams(out);
  const GraphicObject* o = objRecord(object);
  if (!o) return;
  if (isSelectedMarkupPath(o)) {
    // A selected markup stroke shows in the markup colour at half strength,
    // whatever the request interface set for it.
    const ViewerState* v = appGetViewerState();
    out->strokeColour = {static_cast<uint16_t>(v->redliningLineColour[0] >> 1),
                         static_cast<uint16_t>(v->redliningLineColour[1] >> 1),
                         static_cast<uint16_t>(v->redliningLineColour[2] >> 1)};
    out->strokeTint = -1.0f;
    return;
  }
  if (!o->identity) return;
  const ModelNeighbours& n = mdlNeighbours();
  RGBColor16 c{};
  if (n.reqGetApiBaseColor(object, &c)) out->baseColour = c;
  float first = 0.0f;
  if (const float second = n.reqGetApiStrokeWidth(object, &first); second != 0.0f) {
    out->widthA = first;
    out->widthB = second;
  }
  if (const float tint = n.reqGetApiStrokeColor(object, &c); tint != 0.0f) {
    out->strokeColour = c;
    out->strokeTint = tint;
  }
  if (const float tint = n.reqGetApiFillColor(object, &c); tint != 0.0f) {
    out->fillColour = c;
    out->fillTint = tint;
  }
  if (const float tint = n.reqGetApiTextColor(object, &c); tint != 0.0f) {
    out->textColour = c;
    out->textTint = tint;
  }
  if (const float second = n.reqGetApiSizePair(object, &first); second != 0.0f) {
    out->sizeA = first;
    out->sizeB = second;
  }
}
