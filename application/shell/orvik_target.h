#pragma once
// COrvikTarget lives with the data readers below the views (application/shell/data).
#include "application/shell/data/orvik_target.h"
