#include "viewer/requests/redlining_tools.h"

#include "viewer/model/neighbours.h"
#include "viewer/redlining/redlining.h"

namespace {
ReqRedliningTools g_tools;
}  // namespace

void reqSetRedliningTools(const ReqRedliningTools& tools) { g_tools = tools; }
const ReqRedliningTools& reqRedliningTools() { return g_tools; }

void reqInstallRedliningStore() {
  ReqRedliningTools t;
  t.markupLayer = [](HWND document, bool create) -> Handle {
    if (Handle layer = redMarkupLayerOf(document)) return layer;
    const ModelNeighbours& n = mdlNeighbours();
    return create && n.vwFirstWindowOfKind && n.vwFirstWindowOfKind(1) == document ? redGetMarkupLayer(true) : nullptr;
  };
  t.loadMarkup = [](HWND document, const char16_t* path) -> Result { return redLoadMarkup(document, path); };
  t.drawNoteMarkers = redDrawNoteMarkers;
  t.strokeBegin = redStrokeBegin;
  t.strokeAdd = redStrokeAdd;
  t.strokeEnd = redStrokeEnd;
  g_tools = t;
}
