/*
 * Paints a media graph's current frame into a device context and converts texts the caller owns to
 * UTF-8.
 */
#include "application/preview/media_paint.h"

#include "platform/orvik/ustring.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/gdi/gdi.h"

bool mediaPaintFrame(HDC dc, const media::CMediaGraph& graph, const RECT& target, unsigned long long* paintedSerial) {
  media::MediaFrame picture;
  if (!graph.copyFrame(&picture) || picture.width <= 0) return false;
  if (paintedSerial) *paintedSerial = graph.frameSerial();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The whole frame fills the target whatever its proportions, so the caller chooses a rectangle
  // of the right shape.
  StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                picture.width, picture.height, picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  return true;
}

std::string mediaTakeText(WCHAR* text) {
  std::string out = text ? qcore::utf16ToUtf8(reinterpret_cast<const char16_t*>(text)) : std::string();
  // Disposed of after the conversion has copied it; the caller's pointer is dead from here.
  uStringDispose(text);
  return out;
}
