// Main program of the test programs: a private environment, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  quorvel::test::setUpEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!std::getenv("QUORVEL_KEEP_TEST_FILES")) {
    std::error_code ec;
    std::filesystem::remove_all(quorvel::test::testRoot(), ec);
  }
  return rc;
}
