#pragma once
// The drawing model in one include.

#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/fill.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/model/record_sizes.h"
#include "viewer/model/walk.h"
