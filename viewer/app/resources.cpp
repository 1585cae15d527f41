#include "viewer/app/resources.h"

namespace {

struct BuiltInString {
  int id;
  const char16_t* text;
};

constexpr BuiltInString kStrings[] = {
    {kStringFrameTitle, u"DvQuorvel"},
};

}  // namespace

Result vwLoadString(char16_t* buffer, int id) {
  if (!buffer) return resUiFirst;
  for (const BuiltInString& s : kStrings) {
    if (s.id != id) continue;
    int n = 0;
    for (; s.text[n] && n < 255; ++n) buffer[n] = s.text[n];
    buffer[n] = 0;
    return resOk;
  }
  buffer[0] = 0;
  return resUiFirst;
}

HICON vwLoadProgramIcon(HINSTANCE, LPCSTR) { return nullptr; }

HACCEL vwLoadAcceleratorTable(HINSTANCE, LPCSTR) { return nullptr; }

// Neither accelerator tables nor dialog-key handling exist before the resource
// and dialog layers; no message is taken here until then.
bool vwTranslateAccelerator(HWND, HACCEL, MSG*) { return false; }

bool vwIsToolDialogMessage(HWND, MSG*) { return false; }
