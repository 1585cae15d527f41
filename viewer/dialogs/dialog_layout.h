#pragma once
// Laying out a dialog window made from a pixel template, and centring it.

#include "platform/win32/types.h"

// Resizes the dialog to the client size its template meant and places every
// child where the template put it, in pixels.
void dlgLayoutTemplate(HWND dialog);
// Centres the dialog on its parent (or the desktop) and keeps it on the desktop.
void dlgCentreDialog(HWND dialog);
// The item kind of a child window from its class, style and text.
int dlgKindOfChild(HWND child);
