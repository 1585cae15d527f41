#pragma once
// An asset store for the tests that keeps every checked-in version of a file,
// in memory, as a store component of the process: its class object and its
// entry in the component registry's asset store category. Store managers
// made after registration hand it each check-in, and resolve an access to a
// file it keeps versions of to its own, which offers IAssetAccessVersions.

#include <string>
#include <vector>

#include "platform/com/guid.h"

namespace quorvel::test {

// {3F0A9C61-7B42-4D8E-A5C3-96E2B1D7F044}
constexpr CLSID kVersionStore = {0x3F0A9C61, 0x7B42, 0x4D8E, {0xA5, 0xC3, 0x96, 0xE2, 0xB1, 0xD7, 0xF0, 0x44}};

struct KeptVersion {
  long number = 0;
  std::vector<unsigned char> bytes;
  unsigned long date = 0;
  std::string user;
  std::string comment;
};

// Registers the store; `module` is the absolute path the registry names as
// its module (the test program). False when a step fails.
bool registerVersionStore(const std::string& module);
void unregisterVersionStore();
// What the store keeps of a file, oldest first.
std::vector<KeptVersion> keptVersions(const std::string& path);
// Keeps a version directly, as a check-in would (for tests that make a
// history without a catalog's check-out).
void keepVersion(const std::string& path, const std::vector<unsigned char>& bytes, unsigned long date,
                 const std::string& user, const std::string& comment);

}  // namespace quorvel::test
