// The services of the viewer application that the base library calls.
#include "viewer/base/sysutil.h"

namespace {
BaseServices gServices;
}  // namespace

void sysInstallServices(const BaseServices& services) { gServices = services; }
const BaseServices& sysServices() { return gServices; }

void sysGetProductName(char16_t* out) {
  if (!out) return;
  out[0] = 0;
  if (gServices.loadString && gServices.loadString(out, 10010) != resOk) out[0] = 0;
}
