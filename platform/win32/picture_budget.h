#pragma once
// The memory budget of decoding a picture, one for every reader of the
// program (the viewer's, the client's, the plug-ins'): a reader asks it with
// the picture's sides and the bytes it holds a pixel in, before it allocates,
// and refuses or scales down a picture that would cost more. Pictures within
// the side limits can still cost gigabytes (16384 x 16384 x 4 bytes is 1 GiB)
// from a few bytes of file.
//
// The budget is a setting: QUORVEL_PICTURE_BUDGET_MB in the environment, in
// MiB; kPictureBudgetDefault otherwise.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kPictureBudgetDefault = size_t{192} << 20;

// The budget in bytes.
size_t pictureBudget();
// Sets it for this process (0: back to the setting).
void setPictureBudget(size_t bytes);
// True when width x height pixels of `bytesPerPixel` bytes fit the budget;
// otherwise false, with the message in `why` when it is given.
bool pictureFitsBudget(uint64_t width, uint64_t height, uint64_t bytesPerPixel, std::string* why = nullptr);
// The largest whole divisor d (1, 2, 3, ...) of both sides for which the
// picture made smaller by d fits the budget (at least 1).
uint64_t pictureBudgetDivisor(uint64_t width, uint64_t height, uint64_t bytesPerPixel);
