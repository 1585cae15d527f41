// A shared object for the module tests.
extern "C" int kernelTestAnswer() { return 42; }
