#pragma once
// The view state of the application globals that belongs to documents: the
// grid settings, the current projection and the view mapping of the current
// document, and the current unit of measure. A document's view is loaded
// into them by docApplyViewToState.

#include "viewer/base/globals.h"  // the unit of measure
#include <cstdint>

#include "viewer/doc/projections.h"
#include "viewer/doc/settings.h"

void appGetGridSettings(GridSettings* out);
void appSetGridSettings(const GridSettings* grid);
void appGetCurrentProjection(ProjectionRecord* out);
void appSetCurrentProjection(const ProjectionRecord* projection);
const ProjectionRecord* appCurrentProjection();
void appGetViewMapping(ViewRecord* out);
void appSetViewMapping(const ViewRecord* view);
void appClearViewState();
