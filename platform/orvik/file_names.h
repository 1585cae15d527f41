#pragma once
// File names: making any text safe as one file name.

#include "platform/orvik/xstring.h"

// Replaces every character that a file name on any of the systems the files
// travel to cannot hold (/ \ : * ? " < > | and control characters) by '_',
// and a leading '.' (a hidden file, or "." and "..") likewise. An empty result
// becomes "_".
CXString ufiSubstituteSecureName(const CXString& name);
