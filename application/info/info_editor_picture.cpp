/*
 * Edits a picture value in a well: a pasted, dropped, turned or cleared picture stays there until
 * write stores it as PNG or deletes the value. Two fields describe the edit, the quarter turns
 * made and whether the picture was replaced, and write derives the stored rotation from them.
 * Because write runs for one record at a time, it leaves both untouched; written resets them after
 * the last record, and load resets them when the record's picture returns.
 */
#include "application/info/info_editor_picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "application/base/start_state.h"
#include "application/catalog/field_format.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "application/info/info_picture.h"
#include "platform/orvik/error_state.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/memory.h"
#include "platform/qcore/standard_fields.h"

namespace {
constexpr long kPictureRowHeight = 104;
}  // namespace

bool CInfoPictureEditor::build(const CP_Rect& value) {
  // The well is at most 104 * 4 / 3 = 138 wide, and narrower when the value column is.
  m_well = new (std::nothrow) CInfoPictureWell(
      m_row, CP_Rect(value.top, value.left, value.bottom, value.left + std::min(value.Width(), kPictureRowHeight * 4 / 3)));
  return m_well != nullptr;
}

void CInfoPictureEditor::revert() {
  if (m_well && (m_rotation || m_pictureReplaced)) load(0);  // the record's picture again
}

void CInfoPictureEditor::written() {
  m_rotation = 0;
  m_pictureReplaced = false;
}

void CInfoPictureEditor::focus() {
  if (m_well) m_well->SetTargetSelf();
}

bool CInfoPictureEditor::isTarget(const CP_M_Commander* target) const { return m_well && target == m_well; }

void CInfoPictureEditor::layout(long labelWidth) {
  if (m_well) m_well->DoMove(labelWidth + 4, m_well->GetFrame().top, false);
}

long CInfoPictureEditor::write(const tInfoItemRec& entry, const GUID& uid, long) {
  qcore::IAssetInformation* info = entry.information.get();
  IPixmap* picture = m_well ? m_well->pixmap() : nullptr;
  // An empty well deletes the value instead of storing an empty picture.
  if (!picture) return SUCCEEDED(info->DeleteValue(uid));
  const std::vector<uint8_t> png = opmPixmapToPNG(picture);
  if (png.empty() || FAILED(info->SetPixmapData(uid, png.data(), png.size()))) return 0;
  // The rotation beside the picture, when the record's catalog has that
  // field: a replaced picture starts unturned in every record; otherwise the
  // quarter turns add to the stored ones.
  qcore::tFieldDesc desc{};
  if (!entry.layout || FAILED(entry.layout->LookupField(qcore::kPropertyRotation, &desc))) return 1;
  LONG has = 0, stored = 0;
  if (FAILED(info->HasProperty(qcore::kPropertyRotation, &has))) return 0;
  if (has && FAILED(info->GetIntegerProperty(qcore::kPropertyRotation, &stored))) return 0;
  // In C++ % keeps the sign, so 4 is added and % taken again to stay within 0 to 3: stored 1 with
  // -2 turns gives -1, then 3.
  const LONG rotation = m_pictureReplaced ? 0 : static_cast<LONG>(((stored + m_rotation) % 4 + 4) % 4);
  return SUCCEEDED(info->SetIntegerProperty(qcore::kPropertyRotation, rotation));
}

// Having nothing to show still returns 1, with the well emptied; 0 means that there is no well or
// that an existing picture could not be fetched.
long CInfoPictureEditor::load(long) {
  m_rotation = 0;
  m_pictureReplaced = false;
  if (!m_well) return 0;
  m_well->setPixmap(nullptr, false);
  // Only one shown record has a picture to show.
  if (m_row->contents()->records().size() != 1) return 1;
  const tInfoItemRec& entry = m_row->contents()->records().front();
  // The value is read under the field id the layout holds for this record's catalog, not under the
  // row's own id.
  const CColumnFieldEntry* field = m_row->contents()->fieldLayout().getIndFieldEntryByCatalogID(
      m_row->contents()->fieldLayout().findColumn(m_row->fieldUID()), entry.catalogId);
  if (!field || !entry.information) return 1;
  LONG has = 0;
  if (FAILED(entry.information->HasValue(field->catalogUid, &has)) || !has) return 1;
  CInterfacePtr<IUnknown> unknown;
  if (FAILED(entry.information->GetPixmap(field->catalogUid, unknown.put())) || !unknown) return 0;
  CInterfacePtr<IPixmap> pixmap;
  if (FAILED(unknown->QueryInterface(IID_IPixmap, pixmap.putVoid())) || !pixmap) return 0;
  m_well->setPixmap(pixmap.get(), false);
  return 1;
}

long CInfoPictureEditor::copyPicture() {
  if (!m_well || !m_well->pixmap()) return 0;
  // The clipboard gets a DIB of its own; the well keeps its picture.
  const std::vector<uint8_t> dib = infoPixmapToDIB(m_well->pixmap());
  if (dib.empty()) return 0;
  // SetClipboardData needs movable memory, hence the handle that is locked just for the copy.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!memory) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoItem", __LINE__);
    return 0;
  }
  if (void* p = GlobalLock(memory)) {
    std::memcpy(p, dib.data(), dib.size());
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return 0;
  }
  EmptyClipboard();
  const bool set = SetClipboardData(CF_DIB, memory) != nullptr;
  // On success the system owns the memory, so it is freed here only on failure.
  if (!set) GlobalFree(memory);
  CloseClipboard();
  return set ? 1 : 0;
}

long CInfoPictureEditor::pastePicture(const uint8_t* dib, size_t size) {
  if (!m_well || m_row->isReadOnly()) return 0;
  // Holds a copy of the clipboard's data, whose handle must not be used after CloseClipboard; it
  // has to live until the pixmap is made.
  std::vector<uint8_t> held;
  if (!dib) {
    if (!OpenClipboard(nullptr)) return 0;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
      if (const auto* p = static_cast<const uint8_t*>(GlobalLock(data))) {
        held.assign(p, p + GlobalSize(data));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    if (held.empty()) {
      uerNoModuleErr_func(kErrNoClipboardPicture, getStringsResourceName(), nullptr, 0, 0, getProductName(), "InfoItem",
                          __LINE__);
      return 0;
    }
    dib = held.data();
    size = held.size();
  }
  std::string error;
  CInterfacePtr<IPixmap> pixmap;
  pixmap.attach(infoPixmapFromDIB(dib, size, &error));
  return takePicture(pixmap.get(), error);
}

long CInfoPictureEditor::takeDroppedFile(const std::string& path) {
  if (!m_well || m_row->isReadOnly()) return 0;
  std::string error;
  CInterfacePtr<IPixmap> pixmap;
  pixmap.attach(infoPixmapFromFile(path, &error));
  return takePicture(pixmap.get(), error);
}

// Paste and drop both end here. A null pixmap shows the reader's error and leaves the well, the
// edit state and the row's changed flag as they were.
long CInfoPictureEditor::takePicture(IPixmap* pixmap, const std::string& error) {
  if (!pixmap) {
    CXString message;
    message.Format(infoText(kErrBadPicture, "The picture cannot be read: %s"), CXString::fromUTF8(error));
    dlgShowDialog(2, message, 1);
    return 0;
  }
  m_well->setPixmap(pixmap, true);
  // Turns made on the earlier picture do not count for the new one.
  m_rotation = 0;
  m_pictureReplaced = true;
  m_row->markChanged();
  return 1;
}

long CInfoPictureEditor::clearPicture() {
  if (!m_well || m_row->isReadOnly() || !m_well->pixmap()) return 0;
  m_well->setPixmap(nullptr, true);
  // Lets revert know that it must load the record's picture again, even if it was never turned.
  m_pictureReplaced = true;
  m_row->markChanged();
  return 1;
}

long CInfoPictureEditor::rotatePicture(long quarterTurns) {
  if (!m_well || m_row->isReadOnly() || !m_well->pixmap()) return 0;
  CInterfacePtr<IPixmap> turned;
  turned.attach(infoPixmapRotated(m_well->pixmap(), quarterTurns));
  if (!turned) return 0;
  m_well->setPixmap(turned.get(), true);
  // Each turn works on the picture as already turned, so the counts add up: 1, 1 and -1 leave 1.
  // The sum may leave 0 to 3; write brings it back into range.
  m_rotation += quarterTurns;
  m_row->markChanged();
  return 1;
}
