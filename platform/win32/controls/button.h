#pragma once
// The BUTTON class.

namespace ctl {
void registerButtonClass();
}
