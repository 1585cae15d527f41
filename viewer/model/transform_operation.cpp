// The transform operation and its current matrices.

#include "viewer/model/transform_operation.h"

#include "viewer/base/geometry/matrix.h"

namespace {

constexpr double kRadiansPerDegree = 0.01745329252;
TransformOperation gOperation{};

}  // namespace

TransformOperation* appGetDrawTransform() { return &gOperation; }

void rndInitDrawState(TransformOperation* record) {
  if (!record) return;
  record->operation = TransformNone;
  record->furtherWord = 0;
  record->furtherReal = 5.0;
  record->furtherShorts[0] = 1;
  record->furtherShorts[1] = 0;
}

void rndSetDrawTransform(int16_t operation, double x, double y, double z, double sx, double sy, double sz,
                         double angleX, double angleY, double angle, uint8_t callerFlag, uint16_t spatial,
                         int16_t kind) {
  TransformOperation& t = gOperation;
  t.operation = operation;
  t.centre[0] = x;
  t.centre[1] = y;
  t.centre[2] = z;
  t.scale[0] = sx;
  t.scale[1] = sy;
  t.scale[2] = sz;
  t.angleX = angleX;
  t.angleY = angleY;
  t.angle = angle;
  t.callerFlag = callerFlag;
  t.kind = kind;
  t.reserved = 0;
  t.cleared = 0;
  t.mirrored = 0;
  geoResetCurrentMatrices();
  const double k = kRadiansPerDegree;
  switch (operation) {
    case TransformMove:
      if (spatial)
        geoTranslateCurrent4(x, y, z);
      else
        geoTranslateCurrent3(x, y);
      break;
    case TransformScale:
      if (spatial) {
        geoTranslateCurrent4(-x, -y, -z);
        geoScaleCurrent4(sx, sy, sz);
        geoTranslateCurrent4(x, y, z);
      } else {
        geoTranslateCurrent3(-x, -y);
        geoScaleCurrent3(sx, sy);
        geoTranslateCurrent3(x, y);
      }
      break;
    case TransformRotate:
      if (spatial) {
        geoTranslateCurrent4(-x, -y, -z);
        geoRotateCurrent4X(angleX * k);
        geoRotateCurrent4Y(angleY * k);
        geoRotateCurrent4Z(angle * k);
        geoTranslateCurrent4(x, y, z);
      } else {
        geoTranslateCurrent3(-x, -y);
        geoRotateCurrent3(angle * k);
        geoTranslateCurrent3(x, y);
      }
      break;
    case TransformMirror:
      if (spatial) {
        geoTranslateCurrent4(-x, -y, 0);
        geoRotateCurrent4Z(-angle * k);
        geoScaleCurrent4(1, -1, 1);
        geoRotateCurrent4Z(angle * k);
        geoTranslateCurrent4(x, y, 0);
      } else {
        geoTranslateCurrent3(-x, -y);
        geoRotateCurrent3(-angle * k);
        geoScaleCurrent3(1, -1);
        geoRotateCurrent3(angle * k);
        geoTranslateCurrent3(x, y);
      }
      t.mirrored = 1;
      break;
    default:
      break;
  }
}
