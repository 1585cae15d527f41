#pragma once
// The COMBOBOX class.

namespace ctl {
void registerComboBoxClass();
}
