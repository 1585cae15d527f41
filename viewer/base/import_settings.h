#pragma once
// The import settings of DXF or DWG (the DWG entity attribute record): one
// record per format among the document defaults, which every import copies;
// the conversion settings file's values replace them. Plain data, below the
// document tables and the importers that both keep it.

#include <cstdint>

struct DwgImportSettings {
  uint16_t codePageMode;  // mode 3 is read as 2
  float scale;
  uint16_t unit;  // 1 mm, 2 inch, 3 foot, 4 km
  uint8_t optionBytes[2];
  uint16_t optionWords[2];
  uint32_t entityMask;  // bit i converts entity class i (26 classes)
  uint16_t lastWord;
};

// Fills a record with its defaults: code-page mode 0, scale 1.0,
// millimetres, no options, every entity class converted.
void dwgInitEntityAttributes(DwgImportSettings* record);
