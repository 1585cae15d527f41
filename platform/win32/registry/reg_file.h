#pragma once
// The text form of the registry store (described in registry.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/registry/reg_tree.h"

namespace reg {

// The whole store as text, stamped with `generation`.
std::string formatStore(const Tree& tree, uint64_t generation);

// Reads a store. On failure returns false with a short reason in `error`; `tree`
// is then unspecified. An empty text is an empty store of generation 0.
bool parseStore(std::string_view text, Tree& tree, uint64_t& generation, std::string& error);

// The generation from the first line of a store; false when the line is not a header.
bool parseGeneration(std::string_view firstLine, uint64_t& generation);

}  // namespace reg
