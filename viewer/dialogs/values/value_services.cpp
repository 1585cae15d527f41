// The program services of the value rules, with their defaults.

#include "viewer/dialogs/values/value_services.h"

namespace {

ValueServices gServices;
uint32_t gMeasureUnit = 0;
float gMeasureScale = 1.0f;

}  // namespace

void dlgInstallValueServices(const ValueServices& services) {
  if (services.measureUnit) gServices.measureUnit = services.measureUnit;
  if (services.measureScale) gServices.measureScale = services.measureScale;
  if (services.reportError) gServices.reportError = services.reportError;
}

uint32_t appGetMeasureUnit() { return gServices.measureUnit ? gServices.measureUnit() : gMeasureUnit; }
float appGetMeasureScale() { return gServices.measureScale ? gServices.measureScale() : gMeasureScale; }
void appSetMeasureUnit(uint32_t unit) { gMeasureUnit = unit; }
void appSetMeasureScale(float factor) { gMeasureScale = factor; }

void dlgShowValueError(Result code, const char16_t* detail) {
  if (gServices.reportError) gServices.reportError(code, detail);
}
