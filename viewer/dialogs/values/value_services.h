#pragma once
// What the value entry rules need from the program: the current unit of
// measure and its factor, and the alert that shows a failed check. The
// dialog manager installs the alert; the viewer installs the unit.

#include <cstdint>

#include "viewer/base/result.h"

struct ValueServices {
  uint32_t (*measureUnit)() = nullptr;  // 0x200 inch, 0x400 point, other: none
  float (*measureScale)() = nullptr;    // divides measure values (1.0 without)
  // Shows the alert of a result code with a detail text (`dlgReportError`).
  void (*reportError)(Result code, const char16_t* detail) = nullptr;
};
// Null members keep the defaults: no unit, factor 1.0, no alert.
void dlgInstallValueServices(const ValueServices& services);

uint32_t appGetMeasureUnit();
float appGetMeasureScale();
void appSetMeasureUnit(uint32_t unit);
void appSetMeasureScale(float factor);
void dlgShowValueError(Result code, const char16_t* detail);
