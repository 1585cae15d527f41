#pragma once
// The viewer's colour record: three 16-bit channels holding 0-255 (GDI
// colours are built from the low byte of each).

#include <cstdint>

struct RGBColor16 {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};
