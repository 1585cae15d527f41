#pragma once
// Bounding boxes of objects: plain geometry, geometry widened by the line
// widths of the pens, and geometry seen through the current 3-D projection;
// boxes of lists and of documents.

#include "viewer/base/geometry/coords.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"

constexpr uint32_t kAppFlagSuspendBounds = 0x8000;
constexpr uint32_t kAppFlagFullEllipseBounds = 0x40000;
constexpr uint32_t kAppFlagAttachedInBounds = 0x200000;

// Variants of objListBounds (bits 0-3) and its flags.
constexpr uint32_t kBoundsPlain = 0;
constexpr uint32_t kBoundsUnprojected = 1;
constexpr uint32_t kBoundsProjected = 2;
constexpr uint32_t kBoundsWidened = 4;
constexpr uint32_t kBoundsSelectedOnly = 16;
constexpr uint32_t kBoundsVisibleOnly = 32;

void objUpdateBounds(Handle h);
// The same for an object whose children's bounds are current (each measured
// as it was made, as a reader does): they are united as they stand, not
// measured again.
void objUpdateBoundsOverCurrentChildren(Handle h);
// The bounds of every object of a list and below, children before their
// parents (layers included); what an import calls once it is done.
void objRecomputeGeometryTree(Handle list);
void objUpdateBoundsWithWidths(const AttributeTableSet* tables, Handle h);
void objUpdateProjectedBounds(Handle h, bool projected);
void objListBounds(const AttributeTableSet* tables, Handle list, uint32_t mode);
void objGetListBoundingBox(Handle list, Box3* box, Point3* centre, bool selectedOnly);
// layerFlags: 1 the layer's printable byte, 2 its exportable byte, 4 visible.
void objGetDocumentBoundingBox(Handle layerList, Box3* box, uint32_t layerFlags);
