#pragma once
// Static and edit fields of the toolkit: their EditFormat, the field event
// dispatch and the check of the entry at every key release.

#include "viewer/dialogs/control_record.h"

void dlgSetFieldFormat(HWND window, const EditFormat* format);
void dlgGetFieldFormat(HWND window, EditFormat* format);
// True when it repaired the text (only code 5, only a visible and enabled field).
bool dlgCheckFieldEntry(HWND window, int16_t code);
