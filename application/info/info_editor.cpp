/*
 * Maps a row's value type to a newly allocated editor that the caller owns; null comes back both
 * for the other types and when the allocation fails.
 */
#include "application/info/info_editor.h"

#include <new>

#include "application/info/info_editor_picture.h"
#include "application/info/info_editor_sound.h"

namespace {
constexpr long kValuePicture = 6;
constexpr long kValueSound = 8;
}  // namespace

std::unique_ptr<CInfoEditor> makeInfoEditor(CInfoItem* row, long valueType) {
  switch (valueType) {
    case kValuePicture: return std::unique_ptr<CInfoEditor>(new (std::nothrow) CInfoPictureEditor(row));
    case kValueSound: return std::unique_ptr<CInfoEditor>(new (std::nothrow) CInfoSoundEditor(row));
    default: return nullptr;
  }
}
