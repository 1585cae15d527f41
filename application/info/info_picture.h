#pragma once
// The picture of a picture row (the thumbnail and other picture fields): the
// conversions between the clipboard's device-independent bitmaps and the
// framework's pixmaps, quarter turns, and the image well that shows the
// picture, takes the keyboard, copies, pastes, clears and rotates it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_drag.h"

class CInfoItem;

// Error reported when the clipboard holds no picture, and the message of a
// picture that cannot be read (it takes the reason).
inline constexpr long kErrNoClipboardPicture = 51020;
inline constexpr long kErrBadPicture = 36015;

// A pixmap of a packed DIB (any depth the framework reads); null with
// `error` set when the bytes are no DIB or a side is above kPixmapMaxSide.
IPixmap* infoPixmapFromDIB(const uint8_t* packed, size_t size, std::string* error);
// The packed 32-bit DIB of a pixmap; empty for none.
std::vector<uint8_t> infoPixmapToDIB(IPixmap* pixmap);
// A pixmap of a picture file (PNG, JPEG, TIFF, BMP); null with `error` set
// when it is none or is broken.
IPixmap* infoPixmapFromFile(const std::string& path, std::string* error);
// A new pixmap: `pixmap` turned clockwise by quarter turns (any count,
// wrapped); null for none.
IPixmap* infoPixmapRotated(IPixmap* pixmap, long quarterTurns);

// Backspace (typed or pressed), the framework's clear key 203 or Delete:
// the keys that clear a well or take the selected categories away.
bool infoIsClearKey(long key);

// Commands the well obeys.
enum : long { kCmdCut = 11, kCmdCopy = 12, kCmdPaste = 13, kCmdClear = 55, kCmdRotateRight = 514, kCmdRotateLeft = 515, kCmdRotateHalf = 516 };

// The image well: the picture as large as fits, its proportions kept, on
// white; a blue frame while it has the keyboard. Backspace and Delete clear
// it; cut, copy, paste, clear and the three rotations come as commands. It takes a
// dropped DIB or picture file (the first of a file list), and its picture
// can be dragged out: the drag offers a DIB of its own (another program gets
// it as PNG), and the clipboard is left as it was.
class CInfoPictureWell : public CP_View, public CP_M_Commander, public CP_M_DragTarget, public CP_M_DragSource {
 public:
  CInfoPictureWell(CInfoItem* row, const CP_Rect& frame);

  IPixmap* pixmap() const { return m_pixmap.get(); }
  // Takes a reference of its own.
  void setPixmap(IPixmap* pixmap, bool redraw);

  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  void BeTargetSelf() override { DoRefresh(); }
  void StopBeingTargetSelf() override { DoRefresh(); }
  long OnDragEnter(CDropTarget& drop, const CP_Point& local) override { return OnDragOver(drop, local); }
  long OnDragOver(CDropTarget& drop, const CP_Point& local) override;
  long OnDrop(CDropTarget& drop, const CP_Point& local) override;
  void OnAddDragData(CP_DragData& data) override;
  CP_Pane* GetDragSourcePane() override { return this; }

 private:
  CInfoItem* m_row;
  CInterfacePtr<IPixmap> m_pixmap;
};
