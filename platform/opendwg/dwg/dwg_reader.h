#pragma once
// Reads a DWG drawing of R13 to 2018 (AC1012 to AC1032) into the kit's
// drawing database: the same records a DXF of the drawing gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct KitDrawing;
struct KitLeaderData;
struct KitSplineData;
struct KitPoint;
class DwgBits;

// The version text of a DWG file ("AC1015"), upper case; "" when the bytes
// do not begin with one the kit knows or a later one ("AC1033" on, which
// loading refuses by its version).
std::string dwgVersionOf(const uint8_t* bytes, size_t size);

// Null on failure; the kit's last error says why. Objects that cannot be
// read are skipped, each with a line in the drawing's load messages.
// checkCrcs false lets the fuzzing target's changes reach the decoders.
std::unique_ptr<KitDrawing> dwgReadDrawing(const uint8_t* bytes, size_t size, bool checkCrcs = true);

// The fields of a LEADER and of a SPLINE after the entity's common data, as
// the drawing's version (1012 for R13 to 1032 for 2018) lays them out: a
// leader's end point projection is gone from 2010 on; a spline's scenario,
// degree and fit-point count are bit longs, and from 2013 on its flags and
// knot parameter follow the scenario and may change it. Failures mark the
// stream failed.
void dwgReadLeaderFields(DwgBits& bits, int version, KitLeaderData& v, KitPoint& extrusion);
void dwgReadSplineFields(DwgBits& bits, int version, KitSplineData& v);
