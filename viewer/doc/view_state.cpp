// The document view state of the application globals.

#include "viewer/doc/view_state.h"

namespace {

struct ViewState {
  GridSettings grid;
  ProjectionRecord projection;
  ViewRecord view;
  double measureScale = 1.0;
  int16_t measureUnit = 0;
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
double appGetMeasureScale() { return gState.measureScale; }
void appSetMeasureScale(double factor) { gState.measureScale = factor; }
int16_t appGetMeasureUnit() { return gState.measureUnit; }
void appSetMeasureUnit(int16_t unit) { gState.measureUnit = unit; }
void appClearViewState() { gState = ViewState{}; }
