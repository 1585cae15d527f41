#include "platform/win32/registry/reg_config_dir.h"

#include "platform/win32/kernel/folders.h"

namespace reg {

// The registry file lives in the user's Orvik settings folder, like every
// other per-user setting of the system.
std::string configDir() { return krnConfigDir(); }

}  // namespace reg
