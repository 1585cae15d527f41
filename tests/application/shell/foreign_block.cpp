// Makes a hand-over block holding a well-formed command line, prints its key,
// and keeps it open until the file named by the first argument exists (at most
// ten seconds). Started with another runtime folder, it stands for another user.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/qcore/ipc_memory.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CIPCMemory block;
  void* address = block.initialize(1024);
  if (!address) return 1;
  const char16_t text[] = u"\"/foreign/file.ccf\"";
  std::memcpy(address, text, sizeof text);
  std::printf("%u\n", block.getKey());
  std::fflush(stdout);
  for (int i = 0; i < 1000 && !std::filesystem::exists(argv[1]); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}
