#include "application/info/info_editor.h"

#include <new>

#include "application/info/info_editor_sound.h"

namespace {
constexpr long kValueSound = 8;
}  // namespace

std::unique_ptr<CInfoEditor> makeInfoEditor(CInfoItem* row, long valueType) {
  switch (valueType) {
    case kValueSound: return std::unique_ptr<CInfoEditor>(new (std::nothrow) CInfoSoundEditor(row));
    default: return nullptr;
  }
}
