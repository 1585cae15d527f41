#pragma once
// The API request: a command record whose sub-command (offset 60) selects the
// operation. The result of the sub-command is the message result.

#include <cstddef>
#include <cstdint>

// record holds size bytes; records shorter than a command record are refused (0).
// Sub-commands that this viewer does not serve answer 0.
int32_t reqRunApiCommand(const uint8_t* record, size_t size);
