/*
 * Wraps a pixman region so that it can be copied, assigned and compared like a plain value and
 * releases its storage on destruction. Set operations modify the object in place, while queries
 * read the same rectangle list through const_cast to fit pixman's C interface. Rectangles are
 * half-open: right and bottom edges lie outside.
 */
#pragma once
// An exact GDI region: a pixman rectangle list with value semantics.

#include <pixman.h>

#include <utility>

#include "platform/win32/types.h"

class GdiRegion {
 public:
  GdiRegion() { pixman_region32_init(&r_); }
  // Reversed or zero-size edges give an empty region. The test must precede the casts, since a
  // negative width would turn into a huge unsigned one.
  GdiRegion(int l, int t, int rt, int b) {
    if (rt > l && b > t)
      pixman_region32_init_rect(&r_, l, t, static_cast<unsigned>(rt - l), static_cast<unsigned>(b - t));
    else
      pixman_region32_init(&r_);
  }
  GdiRegion(const GdiRegion& o) {
    // The copy writes into an existing region, so the new one has to be initialised first.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
  }
  GdiRegion& operator=(const GdiRegion& o) {
    if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    return *this;
  }
  // Moving is a copy: the source keeps its rectangles and remains usable.
  GdiRegion(GdiRegion&& o) noexcept : GdiRegion(o) {}
  GdiRegion& operator=(GdiRegion&& o) noexcept { return *this = static_cast<const GdiRegion&>(o); }
  ~GdiRegion() { pixman_region32_fini(&r_); }

  pixman_region32_t* raw() { return &r_; }
  const pixman_region32_t* raw() const { return &r_; }

  bool empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }
  int count() const { return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)); }
  // The pointer refers to this region's own storage, so it is good only until the region is
  // changed or destroyed.
  const pixman_box32_t* rects(int* n) const {
    return pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), n);
  }
  RECT box() const {
    if (empty()) return RECT{0, 0, 0, 0};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    return RECT{b->x1, b->y1, b->x2, b->y2};
  }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const { return empty() ? 1 : (count() == 1 ? 2 : 3); }

  void intersect(const GdiRegion& o) { pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }
  void unite(const GdiRegion& o) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }
  void subtract(const GdiRegion& o) { pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }
  // Computes (A ∪ B) − (A ∩ B). The intersection is taken first because unite() overwrites A.
  void exclusiveOr(const GdiRegion& o) {
    GdiRegion both(*this);
    both.intersect(o);
    unite(o);
    subtract(both);
  }
  void intersectRect(int l, int t, int rt, int b) { intersect(GdiRegion(l, t, rt, b)); }
  void offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  bool contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
  }
  // 0 = outside, 1 = inside, 2 = partly.
  int overlaps(int l, int t, int rt, int b) const {
    // An empty rectangle counts as outside, even when its corner lies within the region.
    if (rt <= l || b <= t) return 0;
    pixman_box32_t box{l, t, rt, b};
    switch (pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box)) {
      case PIXMAN_REGION_IN: return 1;
      case PIXMAN_REGION_PART: return 2;
      default: return 0;
    }
  }
  bool operator==(const GdiRegion& o) const {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&r_), const_cast<pixman_region32_t*>(&o.r_));
  }
  void clear() { pixman_region32_clear(&r_); }
  // Replaces the region by a list of rectangles (any order, may overlap).
  void setRects(const pixman_box32_t* boxes, int n) {
    // Frees the old list before init_rects overwrites its pointer. boxes must therefore not come
    // from this region's own rects().
    pixman_region32_fini(&r_);
    pixman_region32_init_rects(&r_, boxes, n);
  }

 private:
  pixman_region32_t r_;
};
