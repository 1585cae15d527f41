#pragma once
// The viewer's base library in one include.

#include "viewer/base/bits.h"
#include "viewer/base/byteorder.h"
#include "viewer/base/codepages.h"
#include "viewer/base/colour.h"
#include "viewer/base/filestream.h"
#include "viewer/base/globals.h"
#include "viewer/base/legacy_charset.h"
#include "viewer/base/lineends.h"
#include "viewer/base/memory.h"
#include "viewer/base/numtext.h"
#include "viewer/base/result.h"
#include "viewer/base/scripts.h"
#include "viewer/base/strings16.h"
#include "viewer/base/strings8.h"
#include "viewer/base/sysutil.h"
#include "viewer/base/winpath.h"
