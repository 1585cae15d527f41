// The framework's start and end in a process of their own: a plug-in that a
// test loads holds the framework for as long as it stays loaded, and plug-ins
// that lock their module stay loaded until the process ends.
#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/orvik/components_factory.h"
#include "platform/orvik/orvik_com.h"

namespace {

TEST(ComFramework, IsAbsentUntilStartedAndNests) {
  EXPECT_EQ(comGetFramework(), nullptr);
  ASSERT_GE(comInit(), 0);
  ASSERT_GE(comInit(), 0);
  comExit();
  EXPECT_NE(comGetFramework(), nullptr);
  comExit();
  EXPECT_EQ(comGetFramework(), nullptr);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_ComponentsFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
