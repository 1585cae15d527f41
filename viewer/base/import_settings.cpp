#include "viewer/base/import_settings.h"

void dwgInitEntityAttributes(DwgImportSettings* record) {
  if (!record) return;
  *record = DwgImportSettings{};
  record->scale = 1.0f;
  record->unit = 1;
  record->entityMask = 0x3FFFFFF;
}
