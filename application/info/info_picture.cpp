/*
 * Moves pictures between packed bitmaps, picture files and pixmaps, and runs the well that shows
 * one. The conversions meet in a single pixel form, a 32-bit value with red, green and blue from
 * the high byte down, rows from the top. The well keeps a reference to its pixmap but changes no
 * picture itself: keys, commands and drops go to its row, and setPixmap is how a picture gets into
 * the well. Dragging out takes the opposite path, from the held pixmap to a fresh DIB.
 */
#include "application/info/info_picture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "application/info/info_item.h"
#include "platform/orvik/pixel_map.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"
#include "platform/qcore/content_provider.h"
#include "platform/win32/picture_budget.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/x11_exchange_text.h"

// Each step hands `error` on, so the message comes from the step that failed. The header is read
// and the size judged before anything is converted, as a few bytes may announce a huge picture.
IPixmap* infoPixmapFromDIB(const uint8_t* packed, size_t size, std::string* error) {
  DIBInfo info;
  if (!packed || !size) {
    if (error) *error = "there is no picture data";
    return nullptr;
  }
  if (!dibReadInfo(packed, size, info, error)) return nullptr;
  // A DIB whose rows run from the top has a negative height, so the limits are checked on the
  // magnitudes.
  const long width = std::abs(static_cast<long>(info.width)), height = std::abs(static_cast<long>(info.height));
  if (width < 1 || height < 1 || width > kPixmapMaxSide || height > kPixmapMaxSide) {
    if (error) *error = "the picture is larger than " + std::to_string(kPixmapMaxSide) + " pixels a side";
    return nullptr;
  }
  // The map and the pixmap made of it, 4 bytes a pixel each.
  if (!pictureFitsBudget(uint64_t(width), uint64_t(height), 8, error)) return nullptr;
  CP_PixelMap* map = opmConvertFromWindowsDIB(packed, size, error);
  if (!map) return nullptr;
  // Blue, green, red and one unused byte a pixel, rows from the top. The
  // pixels are packed as the pixmap takes them into the map's own rows, so
  // that a picture is held twice at the most while it is made: a few bytes
  // of run-length data can stand for a picture of hundreds of megabytes.
  uint8_t* bits = upmLockPixels(map);
  uint32_t* pixels = reinterpret_cast<uint32_t*>(bits);
  for (long y = 0; y < map->height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(map->rowBytes);
    for (long x = 0; x < map->width; ++x) {
      // Each pixel's place lies at or before the bytes it is read from.
      const uint8_t* p = row + 4 * x;
      // The value is complete before it is stored, so source and target may overlap. With 3 pixels
      // a row and 16 bytes a row, the first pixel of row 1 is read at byte 16 and stored at byte
      // 12, in the tail of row 0 that has been passed already.
      pixels[static_cast<size_t>(y * map->width + x)] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  }
  // `pixels` points into the locked map, so the pixmap has to be made before the map is unlocked
  // and disposed of.
  IPixmap* made = opmNewPixmap(pixels, map->width, map->height);
  upmUnlockPixels(map);
  upmDisposePixelMap(map);
  if (!made && error) *error = "the picture could not be made";
  return made;
}

IPixmap* infoPixmapFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  qcore::DecodedPicture picture;
  std::string why;
  // A file that cannot be opened yields no bytes, just as an empty one does, and both get the same
  // message.
  if (bytes.empty() || !qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, picture, why)) {
    if (error) *error = bytes.empty() ? "the file cannot be read" : why;
    return nullptr;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > kPixmapMaxSide || picture.height > kPixmapMaxSide) {
    if (error) *error = "the picture is larger than " + std::to_string(kPixmapMaxSide) + " pixels a side";
    return nullptr;
  }
  const std::vector<uint32_t> rgb = qcore::pictureRGB(picture);
  IPixmap* made = opmNewPixmap(rgb.data(), picture.width, picture.height);
  if (!made && error) *error = "the picture could not be made";
  return made;
}

namespace {

constexpr UINT kDropDIB = 8, kDropFiles = 15;  // CF_DIB, CF_HDROP

// Gives false for a null pixmap, a failed call or an empty size; width and height are then left as
// they were. The callers only read the pixels and free nothing.
bool pixelsOf(IPixmap* pixmap, long* width, long* height, const uint32_t** pixels) {
  LONG depth = 0, w = 0, h = 0;
  if (!pixmap || FAILED(pixmap->GetInfo(&depth, &w, &h)) || w <= 0 || h <= 0) return false;
  if (FAILED(pixmap->GetNativePixels(pixels)) || !*pixels) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

// The reverse of the packing in infoPixmapFromDIB: the value 0x112233 is written as the bytes 33,
// 22, 11 and 0. Rows are placed by the map's rowBytes, which need not equal 4 times the width. Any
// failure up to the lock gives an empty vector.
std::vector<uint8_t> infoPixmapToDIB(IPixmap* pixmap) {
  long width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  if (!pixelsOf(pixmap, &width, &height, &pixels)) return {};
  CP_PixelMap* map = upmNewPixelMap(width, height, 32);
  if (!map) return {};
  uint8_t* bits = upmLockPixels(map);
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      const uint32_t c = pixels[y * width + x];
      uint8_t* p = bits + static_cast<size_t>(y) * static_cast<size_t>(map->rowBytes) + 4 * x;
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 0;
    }
  upmUnlockPixels(map);
  std::vector<uint8_t> dib = opmConvertToWindowsDIB(map);
  upmDisposePixelMap(map);
  return dib;
}

IPixmap* infoPixmapRotated(IPixmap* pixmap, long quarterTurns) {
  long width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  if (!pixelsOf(pixmap, &width, &height, &pixels)) return nullptr;
  // The remainder of a negative count is negative in C++, hence the added 4: -1 becomes 3, and 5
  // becomes 1.
  const long turns = ((quarterTurns % 4) + 4) % 4;
  // An odd number of quarter turns swaps the sides, and the target index below must use the new
  // width.
  const long outWidth = turns % 2 ? height : width, outHeight = turns % 2 ? width : height;
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      long tx = x, ty = y;
      // For a picture 3 wide and 2 high, the top left pixel goes to x 1, y 0 after one turn, to x
      // 2, y 1 after two and to x 0, y 2 after three. No turn leaves a plain copy.
      switch (turns) {
        case 1: tx = height - 1 - y, ty = x; break;  // clockwise
        case 2: tx = width - 1 - x, ty = height - 1 - y; break;
        case 3: tx = y, ty = width - 1 - x; break;
        default: break;
      }
      out[static_cast<size_t>(ty * outWidth + tx)] = pixels[y * width + x];
    }
  return opmNewPixmap(out.data(), outWidth, outHeight);
}

bool infoIsClearKey(long key) {
  const long code = key & 0xFFFF;
  // As a typed character 46 is the full stop, so it counts as Delete only when the character flag
  // is off.
  return code == 8 || code == 203 || (!(key & kCP_CharacterKey) && code == 46);
}

// ---- the well

CInfoPictureWell::CInfoPictureWell(CInfoItem* row, const CP_Rect& frame)
    : CP_View(row, frame), CP_M_Commander(row), m_row(row) {
  SetDestPane(this);
}

// Decides for entering, moving and dropping alike. A read-only row takes nothing, and neither does
// the well its own picture being dragged.
long CInfoPictureWell::OnDragOver(CDropTarget& drop, const CP_Point&) {
  if (m_row->isReadOnly() || drop.IsFromSamePane(this)) return kCP_DropNone;
  return drop.HasFormat(kDropDIB) || drop.HasFormat(kDropFiles) ? kCP_DropCopy : kCP_DropNone;
}

long CInfoPictureWell::OnDrop(CDropTarget& drop, const CP_Point& local) {
  if (OnDragOver(drop, local) == kCP_DropNone) return kCP_DropNone;
  std::vector<uint8_t> bytes;
  // A DIB goes before a file list, and once its bytes are fetched its result is final: a refused
  // DIB does not fall back to the files.
  if (drop.GetData(kDropDIB, bytes)) return m_row->pastePicture(bytes.data(), bytes.size()) ? kCP_DropCopy : kCP_DropNone;
  if (!drop.GetData(kDropFiles, bytes)) return kCP_DropNone;
  const std::vector<std::string> files = xexReadHDrop(bytes.data(), bytes.size());
  if (files.empty()) return kCP_DropNone;
  return m_row->takeDroppedFile(files.front()) ? kCP_DropCopy : kCP_DropNone;
}

void CInfoPictureWell::setPixmap(IPixmap* pixmap, bool redraw) {
  // The reference is added before the pointer changes hands, so that passing in the pixmap already
  // shown does not leave it without one.
  if (pixmap) pixmap->AddRef();
  m_pixmap.attach(pixmap);
  if (redraw) DoRefresh();
}

void CInfoPictureWell::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, CP_RGB_WHITE);
  CP_Rect inner = r;
  inner.Inset(3, 3);
  if (m_pixmap) CUI_Listview::RenderImage(m_pixmap.get(), inner, canvas, 1, 1, 1);
  // The frame colour depends on having the keyboard, which is why gaining or losing it redraws the
  // well.
  canvas->FrameRect(r, IsTarget() ? CP_RGB_BLUE : CP_RGB_GRAY_6_COLOR);
}

void CInfoPictureWell::HandleClickSelf(const CP_Point& local, CP_Event*) {
  // A click takes the keyboard even when the well is empty; a drag needs a picture and a button
  // that is still down.
  SetTargetSelf();
  if (!m_pixmap || !CP_IsKeyDown(VK_LBUTTON)) return;
  POINT pt = LocalToPort(local).ToPOINT();
  ClientToScreen(GetPortWindow(), &pt);
  const CP_Point start(pt.x, pt.y);
  if (!CP_DragStartsFrom(start)) return;
  // The mouse stays this window's while the drag runs, also over other
  // programs' windows, so that the release ends the drag.
  HWND window = GetPortWindow();
  SetCapture(window);
  DoDrag(start);
  // The capture may have passed to another window during the drag, so it is given up only if it is
  // still this window's.
  if (GetCapture() == window) ReleaseCapture();
}

void CInfoPictureWell::OnAddDragData(CP_DragData& data) {
  // A DIB rendered for this drag alone: the clipboard keeps what it holds.
  std::vector<uint8_t> dib = infoPixmapToDIB(m_pixmap.get());
  // Without a picture the DIB is empty and no format is offered.
  if (!dib.empty()) data.Add(kDropDIB, std::move(dib));
}

bool CInfoPictureWell::OnKeyDown(long key, CP_Event* event) {
  if (infoIsClearKey(key)) {
    m_row->clearPicture();
    return true;
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

long CInfoPictureWell::DoMenuCommand(long command) {
  switch (command) {
    case kCmdCopy: m_row->copyPicture(); return 0;
    case kCmdCut:
      // The picture is cleared only once the copy has succeeded, so a failed copy does not lose
      // it.
      if (m_row->copyPicture()) m_row->clearPicture();
      return 0;
    case kCmdPaste: m_row->pastePicture(nullptr, 0); return 0;
    case kCmdClear:
      if (m_pixmap && !m_row->isReadOnly()) m_row->clearPicture();
      return 0;
    case kCmdRotateRight: m_row->rotatePicture(1); return 0;
    // Left is three clockwise quarter turns, the same count infoPixmapRotated uses.
    case kCmdRotateLeft: m_row->rotatePicture(3); return 0;
    case kCmdRotateHalf: m_row->rotatePicture(2); return 0;
    default: return CP_M_Commander::DoMenuCommand(command);
  }
}

// Copying needs only a picture, so it stays possible in a read-only row; pasting needs only a
// writable row; the commands that change an existing picture need both.
void CInfoPictureWell::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  const bool writable = !m_row->isReadOnly();
  switch (command) {
    case kCmdCopy:
      if (m_pixmap) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdCut:
    case kCmdClear:
    case kCmdRotateRight:
    case kCmdRotateLeft:
    case kCmdRotateHalf:
      if (m_pixmap && writable) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdPaste:
      if (writable) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    default: CP_M_Commander::UpdateMenuStatus(command, enabler);
  }
}
