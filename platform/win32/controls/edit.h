#pragma once
// The EDIT class.

namespace ctl {
void registerEditClass();
}
