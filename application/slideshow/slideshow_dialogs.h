#pragma once
// The slide-show settings dialog ("Dlg SlideShow") and the custom compression
// and transition dialogs ("Dlg SlideShow Compression", "Dlg SlideShow Effect").
// Changes go into the settings object at once; accepting the settings dialog
// saves it.

#include <functional>
#include <string>
#include <vector>

#include "platform/com/guid.h"

class CCatalogView;
class CP_M_Commander;
class CUI_Dialog;
class CSlideShowPrefs;

// One field a pop-up of the settings dialog offers.
struct fieldRec {
  GUID uid{};
  long reserved = 0;
  std::string name;
  long type = 0;
};

// The catalog window's audio fields and its text-like fields, each sorted by
// name (equal names in field order); false when the window has no collection.
bool fillFieldLists(CCatalogView* catalogView, std::vector<fieldRec>* soundFields, std::vector<fieldRec>* captionFields);
// The 1-based place of the field in the list; 0 when it is not there.
long findFieldRecByUid(const GUID& uid, const std::vector<fieldRec>& list, fieldRec* out = nullptr);

// Runs the settings dialog modally; 1 when accepted (the settings are saved then).
long runSlideShowProperties(CP_M_Commander* super, CSlideShowPrefs* prefs, CCatalogView* catalogView);
// 1 when new custom settings were stored in the settings object.
long runCompressionSettingsDialog(CSlideShowPrefs* prefs);
long runEffectSettingsDialog(CSlideShowPrefs* prefs);

// Told of each of the three dialogs as it opens (tests and tools find their items through it).
void setSlideShowDialogOpenedHook(std::function<void(CUI_Dialog& dialog)> hook);
