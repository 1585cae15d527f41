#pragma once
// A DC's path: figures of points in logical units, flattened as they are added.

#include <vector>

#include "platform/win32/types.h"

struct GdiPathFigure {
  std::vector<POINT> points;
  bool closed = false;
};

struct GdiPath {
  bool open = true;  // between BeginPath and EndPath
  std::vector<GdiPathFigure> figures;
  void moveTo(POINT p) { figures.push_back(GdiPathFigure{{p}, false}); }
  void lineTo(POINT p) {
    if (figures.empty() || figures.back().closed) figures.push_back(GdiPathFigure{{p}, false});
    else figures.back().points.push_back(p);
  }
  void close() {
    if (!figures.empty()) figures.back().closed = true;
  }
};
