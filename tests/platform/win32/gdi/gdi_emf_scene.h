#pragma once
// One picture drawn the same way on any DC: for comparing metafile playback
// with drawing done directly.

#include "platform/win32/gdi/gdi.h"

inline void drawScene(HDC dc) {
  WORD rows[8] = {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH patBrush = CreatePatternBrush(pat);
  HBRUSH red = CreateSolidBrush(RGB(220, 30, 30));
  HPEN blue = CreatePen(PS_SOLID, 3, RGB(20, 40, 200));
  LOGBRUSH lb{BS_SOLID, RGB(0, 128, 0), 0};
  HPEN green = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 4, &lb, 0, nullptr);

  RECT back{0, 0, 100, 80};
  FillRect(dc, &back, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, blue);
  Rectangle(dc, 5, 5, 45, 35);
  SelectObject(dc, patBrush);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 0));
  SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, 50, 5, 95, 40);
  SelectObject(dc, green);
  MoveToEx(dc, 5, 70, nullptr);
  LineTo(dc, 95, 45);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  POINT tri[3] = {{10, 45}, {40, 45}, {25, 75}};
  Polygon(dc, tri, 3);
  HRGN clip = CreateRectRgn(60, 50, 90, 75);
  SelectClipRgn(dc, clip);
  RECT band{50, 55, 100, 65};
  FillRect(dc, &band, red);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  // A small image through a blit.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP img = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ oldImg = SelectObject(mem, img);
  RECT q{0, 0, 2, 2};
  FillRect(mem, &q, red);
  BitBlt(dc, 44, 60, 4, 4, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldImg);
  DeleteDC(mem);
  DeleteObject(img);

  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(patBrush);
  DeleteObject(pat);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(green);
}

// Records the scene into a memory metafile of 100 × 80 pixels.
inline HENHMETAFILE recordScene() {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  RECT frame{0, 0, 100 * GetDeviceCaps(screen, HORZSIZE) * 100 / GetDeviceCaps(screen, HORZRES),
             80 * GetDeviceCaps(screen, VERTSIZE) * 100 / GetDeviceCaps(screen, VERTRES)};
  HDC rec = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
  drawScene(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  DeleteDC(screen);
  return emf;
}
