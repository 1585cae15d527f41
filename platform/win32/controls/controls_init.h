#pragma once
// Registration of the built-in classes of the controls layer and its hooks
// into the window and GDI layers.

namespace ctl {
// Registers the standard controls, "#32770", the menu window class and the
// common controls once per process, and installs the loaders (menus, cursors)
// and the icon resolver. Runs at start-up; every entry point may call it again.
void ensureControlClasses();
}  // namespace ctl
