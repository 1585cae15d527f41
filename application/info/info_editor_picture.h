#pragma once
// CInfoPictureEditor: the editor of a picture row (value type 6) - the image
// well that shows the picture of one shown record. Pasting (a packed DIB, or
// the clipboard's when none is given), a dropped file, clearing and rotating
// are edits the save writes; copying puts a DIB of its own on the clipboard.

#include <cstddef>
#include <cstdint>
#include <string>

#include "application/info/info_editor.h"
#include "platform/orvik/pixmap.h"

class CInfoPictureWell;

class CInfoPictureEditor final : public CInfoEditor {
 public:
  explicit CInfoPictureEditor(CInfoItem* row) : CInfoEditor(row) {}
  ~CInfoPictureEditor() override = default;

  bool build(const CP_Rect& value) override;
  long load(long reread) override;
  void revert() override;
  long write(const tInfoItemRec& entry, const GUID& uid, long mode) override;
  bool canFocus() const override { return m_well != nullptr; }
  void focus() override;
  bool isTarget(const CP_M_Commander* target) const override;
  void layout(long labelWidth) override;
  void written() override;

  // Each nonzero when done.
  long copyPicture();
  long pastePicture(const uint8_t* dib, size_t size);
  long takeDroppedFile(const std::string& path);
  long clearPicture();
  long rotatePicture(long quarterTurns);
  CInfoPictureWell* pictureWell() const { return m_well; }
  long rotationCount() const { return m_rotation; }

 private:
  // Shows `pixmap` (or the reason it is none) as the row's new picture.
  long takePicture(IPixmap* pixmap, const std::string& error);

  CInfoPictureWell* m_well = nullptr;
  long m_rotation = 0;             // quarter turns since the load
  bool m_pictureReplaced = false;  // pasted or cleared since the load
};
