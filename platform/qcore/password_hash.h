#pragma once
// Password hashing: PBKDF2-HMAC-SHA256 with a random salt. Catalogs keep only
// the salt, the iteration count and the derived key; never the password.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qcore {

std::array<uint8_t, 32> sha256(const uint8_t* data, size_t size);
std::array<uint8_t, 32> hmacSha256(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size);
std::vector<uint8_t> pbkdf2Sha256(std::string_view password, const std::vector<uint8_t>& salt, uint32_t iterations,
                                  size_t keySize);

constexpr uint32_t kPasswordIterations = 120000;

struct PasswordHash {
  std::vector<uint8_t> salt;
  std::vector<uint8_t> hash;
  uint32_t iterations = 0;
};

PasswordHash pwdHash(std::string_view password, uint32_t iterations = kPasswordIterations);
// Compares in constant time.
bool pwdVerify(std::string_view password, const PasswordHash& stored);

}  // namespace qcore
