#pragma once
// The per-user settings folder the registry store lives in.

#include <string>

namespace reg {

// $XDG_CONFIG_HOME/Orvik, or $HOME/.config/Orvik, without a trailing '/'. Read
// anew on every call; the folder is not created here.
std::string configDir();

}  // namespace reg
