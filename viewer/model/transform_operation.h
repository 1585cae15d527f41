#pragma once
// The transform operation: the current move, scale, rotation or mirror that
// the object transforms apply, kept with the matching current matrices.

#include <cstdint>

enum TransformKind : int32_t {
  TransformNone = 0,
  TransformMove = 1,
  TransformScale = 2,
  TransformRotate = 3,
  TransformMirror = 4,
};

struct TransformOperation {
  int32_t operation;
  double centre[3];  // the offset of a move, the fixed point otherwise
  double angleX;     // degrees, spatial rotations only
  double angleY;
  double angle;  // about z, or the angle of the mirror line
  double scale[3];
  int32_t reserved;
  uint8_t callerFlag;
  uint8_t cleared;
  uint8_t mirrored;
  int32_t kind;
  uint32_t furtherWord;
  double furtherReal;
  uint16_t furtherShorts[2];
};

// The program's one record.
TransformOperation* appGetDrawTransform();
void rndInitDrawState(TransformOperation* record);
void rndSetDrawTransform(int16_t operation, double x, double y, double z, double sx, double sy, double sz,
                         double angleX, double angleY, double angle, uint8_t callerFlag, uint16_t spatial,
                         int16_t kind);
