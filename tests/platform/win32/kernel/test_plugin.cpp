// A shared object for the module tests. Its initialiser asks the module table
// something, as a plug-in's registration may while it is being loaded.
#include "platform/win32/kernel/module.h"

namespace {
int initialiserAnswer = 0;
const bool asked = [] {
  initialiserAnswer = GetProcAddress(GetModuleHandleA(nullptr), "noSuchFunctionOfTheProgram") == nullptr ? 1 : 2;
  return true;
}();
}  // namespace

extern "C" int kernelTestAnswer() { return 42; }
// 1 once the initialiser's question was answered.
extern "C" int kernelTestInitialiserAnswer() { return asked ? initialiserAnswer : 0; }
