#pragma once
// Everything of the viewer's graphics library: ports, pens, shapes, bitmaps,
// text, regions, the font list and metrics, outline text, printer records and
// the toolkit's drawing helpers.

#include "viewer/base/port/atm.h"
#include "viewer/base/port/font_measure.h"
#include "viewer/base/port/fontlist.h"
#include "viewer/base/port/outline_text.h"
#include "viewer/base/port/port.h"
#include "viewer/base/port/port_bitmaps.h"
#include "viewer/base/port/port_draw.h"
#include "viewer/base/port/port_pen.h"
#include "viewer/base/port/port_text.h"
#include "viewer/base/port/port_window.h"
#include "viewer/base/port/printer.h"
#include "viewer/base/port/regions.h"
#include "viewer/base/port/sysdraw.h"
