#pragma once
// Where a conversion writes: a caller's buffer of fixed size, or nowhere when
// the caller only asks for the size. A unit group (a surrogate pair, a
// double-byte character) goes in whole or not at all.

#include <cstddef>

namespace nls {

template <class Unit>
class Sink {
 public:
  // `capacity` 0 counts without writing.
  Sink(Unit* out, size_t capacity) : out_(out), capacity_(capacity) {}

  bool put(Unit a) {
    if (capacity_ == 0) return ++count_, true;
    if (count_ + 1 > capacity_) return full_ = true, false;
    out_[count_++] = a;
    return true;
  }
  bool put(Unit a, Unit b) {
    const Unit group[2] = {a, b};
    return put(group, 2);
  }
  bool put(const Unit* group, size_t n) {
    if (capacity_ == 0) return count_ += n, true;
    if (count_ + n > capacity_) return full_ = true, false;
    for (size_t i = 0; i < n; ++i) out_[count_++] = group[i];
    return true;
  }

  size_t count() const { return count_; }
  bool full() const { return full_; }

 private:
  Unit* out_;
  size_t capacity_;
  size_t count_ = 0;
  bool full_ = false;
};

}  // namespace nls
