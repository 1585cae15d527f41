#pragma once
// The STATIC class.

namespace ctl {
void registerStaticClass();
}
