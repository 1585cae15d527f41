#pragma once
// Stock objects inside the layer: the public ones and the default bitmap of memory DCs.

#include "platform/win32/types.h"

constexpr int kGdiStockDefaultBitmap = 21;
constexpr int kGdiStockCount = 22;

// The stock object of an index (made on first use); nullptr for unused indices.
HGDIOBJ gdiStock(int index);
// The stock index of a stock object's handle, or -1.
int gdiStockIndexOf(HGDIOBJ h);
