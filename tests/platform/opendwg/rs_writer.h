#pragma once
// Reed-Solomon coding of DWG 2007 system pages, as the writer does it, for
// tests that lay out pages of their own.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/opendwg/dwg/reed_solomon.h"

namespace dwg_test {

// Reed-Solomon coding as the writer does it, over the field of the decoder:
// the 16 check bytes that give a block the roots alpha^1 to alpha^16.
struct Gf {
  uint8_t exp[512], log[256];
  Gf() {
    int x = 1;
    for (int i = 0; i < 255; ++i, x = (x << 1) ^ ((x & 0x80) ? 0x169 : 0)) exp[i] = uint8_t(x), log[x] = uint8_t(i);
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
  }
  uint8_t mul(uint8_t a, uint8_t b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  uint8_t inv(uint8_t a) const { return exp[255 - log[a]]; }
  uint8_t pow(int k) const { return exp[k % 255]; }
};

inline void encodeBlock(uint8_t block[kRsBlock]) {
  static const Gf f;
  constexpr int n = kRsBlock - kRsData;
  // Rows j: sum of the check bytes times alpha^(j k) = the data's value at alpha^j.
  uint8_t m[n][n + 1] = {};
  for (int j = 0; j < n; ++j) {
    uint8_t v = 0;
    for (int i = 0; i < int(kRsData); ++i) v ^= f.mul(block[i], f.pow((j + 1) * i));
    for (int k = 0; k < n; ++k) m[j][k] = f.pow((j + 1) * (int(kRsData) + k));
    m[j][n] = v;
  }
  for (int c = 0; c < n; ++c) {
    int r = c;
    while (m[r][c] == 0) ++r;
    std::swap(m[r], m[c]);
    const uint8_t scale = f.inv(m[c][c]);
    for (int k = c; k <= n; ++k) m[c][k] = f.mul(m[c][k], scale);
    for (int r2 = 0; r2 < n; ++r2)
      if (r2 != c && m[r2][c]) {
        const uint8_t g = m[r2][c];
        for (int k = c; k <= n; ++k) m[r2][k] ^= f.mul(g, m[c][k]);
      }
  }
  for (int k = 0; k < n; ++k) block[kRsData + k] = m[k][n];
}

// Writes `data` as `blocks` coded blocks, interleaved, at `at`.
inline void encode(std::vector<uint8_t>& file, size_t at, const std::vector<uint8_t>& data, size_t blocks) {
  for (size_t j = 0; j < blocks; ++j) {
    uint8_t block[kRsBlock] = {};
    for (size_t i = 0; i < kRsData && j * kRsData + i < data.size(); ++i) block[i] = data[j * kRsData + i];
    encodeBlock(block);
    for (size_t i = 0; i < kRsBlock; ++i) file[at + i * blocks + j] = block[i];
  }
}

}  // namespace dwg_test
