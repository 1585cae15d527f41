#include "platform/qcore/password_hash.h"

#include <cstring>
#include <random>

namespace qcore {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

struct Sha256 {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block[64];
  size_t used = 0;
  uint64_t total = 0;

  void compress(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) | (uint32_t(p[4 * i + 2]) << 8) | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
  }
  void update(const uint8_t* p, size_t n) {
    total += n;
    while (n) {
      size_t take = std::min(n, sizeof block - used);
      std::memcpy(block + used, p, take);
      used += take; p += take; n -= take;
      if (used == sizeof block) { compress(block); used = 0; }
    }
  }
  std::array<uint8_t, 32> finish() {
    uint64_t bits = total * 8;
    uint8_t pad = 0x80;
    update(&pad, 1);
    uint8_t zero = 0;
    while (used != 56) update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    update(len, 8);
    std::array<uint8_t, 32> out;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
    return out;
  }
};

}  // namespace

std::array<uint8_t, 32> sha256(const uint8_t* data, size_t size) {
  Sha256 s;
  s.update(data, size);
  return s.finish();
}

std::array<uint8_t, 32> hmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  uint8_t k[64] = {};
  if (keySize > 64) {
    auto d = sha256(key, keySize);
    std::memcpy(k, d.data(), d.size());
  } else if (keySize) {
    std::memcpy(k, key, keySize);
  }
  uint8_t ipad[64], opad[64];
  for (int i = 0; i < 64; ++i) {
    ipad[i] = k[i] ^ 0x36;
    opad[i] = k[i] ^ 0x5c;
  }
  Sha256 inner;
  inner.update(ipad, 64);
  inner.update(data, size);
  auto ih = inner.finish();
  Sha256 outer;
  outer.update(opad, 64);
  outer.update(ih.data(), ih.size());
  return outer.finish();
}

std::vector<uint8_t> pbkdf2Sha256(std::string_view password, const std::vector<uint8_t>& salt, uint32_t iterations,
                                  size_t keySize) {
  const auto* pw = reinterpret_cast<const uint8_t*>(password.data());
  std::vector<uint8_t> out;
  for (uint32_t blockIndex = 1; out.size() < keySize; ++blockIndex) {
    std::vector<uint8_t> msg = salt;
    for (int i = 3; i >= 0; --i) msg.push_back(static_cast<uint8_t>(blockIndex >> (8 * i)));
    auto u = hmacSha256(pw, password.size(), msg.data(), msg.size());
    auto t = u;
    for (uint32_t i = 1; i < iterations; ++i) {
      u = hmacSha256(pw, password.size(), u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    out.insert(out.end(), t.begin(), t.end());
  }
  out.resize(keySize);
  return out;
}

PasswordHash pwdHash(std::string_view password, uint32_t iterations) {
  PasswordHash h;
  std::random_device rd;
  h.salt.resize(16);
  for (auto& b : h.salt) b = static_cast<uint8_t>(rd());
  h.iterations = iterations;
  h.hash = pbkdf2Sha256(password, h.salt, iterations, 32);
  return h;
}

bool pwdVerify(std::string_view password, const PasswordHash& stored) {
  if (stored.iterations == 0 || stored.hash.empty()) return false;
  auto h = pbkdf2Sha256(password, stored.salt, stored.iterations, stored.hash.size());
  uint8_t diff = 0;
  for (size_t i = 0; i < h.size(); ++i) diff |= static_cast<uint8_t>(h[i] ^ stored.hash[i]);
  return diff == 0;
}

}  // namespace qcore
