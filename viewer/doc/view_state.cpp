// The document view state of the application globals.

#include "viewer/doc/view_state.h"

namespace {

struct ViewState {
  GridSettings grid;
  ProjectionRecord projection;
  ViewRecord view;
};

ViewState gState;

}  // namespace

void appGetGridSettings(GridSettings* out) { *out = gState.grid; }
void appSetGridSettings(const GridSettings* grid) { gState.grid = *grid; }
void appGetCurrentProjection(ProjectionRecord* out) { *out = gState.projection; }
void appSetCurrentProjection(const ProjectionRecord* p) { gState.projection = *p; }
const ProjectionRecord* appCurrentProjection() { return &gState.projection; }
void appGetViewMapping(ViewRecord* out) { *out = gState.view; }
void appSetViewMapping(const ViewRecord* view) { gState.view = *view; }
void appClearViewState() {
  gState = ViewState{};
  appSetMeasureScale(1.0f);
  appSetMeasureUnit(0);
}
