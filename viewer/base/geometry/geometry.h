#pragma once
// The viewer's geometry: coordinate records, the world mapping, matrices,
// rectangles, point lists and vectors, polynomial roots, Bezier paths and
// freehand curve fitting.

#include "viewer/base/geometry/bezier.h"
#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/curvefit.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/path.h"
#include "viewer/base/geometry/pathchain.h"
#include "viewer/base/geometry/pathsegment.h"
#include "viewer/base/geometry/pointlist.h"
#include "viewer/base/geometry/polyroots.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/geometry/vector.h"
