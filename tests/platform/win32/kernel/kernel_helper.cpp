// A second process for the kernel tests. The first argument names what to do:
//   hold-mutex NAME MS READY     take the mutex, create READY, hold it MS ms, release
//   die-holding NAME READY       take the mutex, create READY, exit without releasing
//   create-mutex NAME OUT        CreateMutexA, write its last error to OUT, wait for OUT.done
//   create-mapping NAME          create a 4096-byte mapping and exit without closing it
//   write-mapping NAME TEXT      open the mapping and write TEXT at its start
//   read-mapping NAME OUT        open the mapping and copy its text to OUT
//   echo-args OUT ARGS...        write every argument after OUT to OUT, each ended by '\0'
//   startup OUT                  write "dwFlags wShowWindow" of GetStartupInfoA to OUT
//   idle MS                      wait MS ms, signal input idle, wait 3 s
//   no-idle MS                   wait MS ms and exit without signalling
//   exit CODE                    exit with CODE
//   cwd OUT                      write the working folder to OUT
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/win32/kernel/kernel.h"

namespace {

void writeFile(const char* path, const std::string& text) {
  std::string tmp = std::string(path) + ".part";
  { std::ofstream(tmp, std::ios::binary) << text; }
  std::rename(tmp.c_str(), path);  // the reader never sees half a file
}

void pause(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string what = argv[1];
  if (what == "hold-mutex" && argc == 5) {
    HANDLE m = CreateMutexA(nullptr, FALSE, argv[2]);
    if (!m || WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) return 3;
    writeFile(argv[4], "held");
    pause(std::atol(argv[3]));
    return ReleaseMutex(m) && CloseHandle(m) ? 0 : 4;
  }
  if (what == "die-holding" && argc == 4) {
    HANDLE m = CreateMutexA(nullptr, FALSE, argv[2]);
    if (!m || WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) return 3;
    writeFile(argv[3], "held");
    _exit(7);
  }
  if (what == "create-mutex" && argc == 4) {
    HANDLE m = CreateMutexA(nullptr, FALSE, argv[2]);
    writeFile(argv[3], std::to_string(m ? GetLastError() : 0xFFFFFFFFu));
    const std::string done = std::string(argv[3]) + ".done";
    for (int i = 0; i < 1000 && access(done.c_str(), F_OK) != 0; ++i) pause(10);
    return 0;
  }
  if (what == "create-mapping" && argc == 3) {
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, argv[2]);
    if (!map || !MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0)) return 3;
    _exit(0);
  }
  if (what == "write-mapping" && argc == 4) {
    HANDLE map = OpenFileMappingA(FILE_MAP_WRITE, FALSE, argv[2]);
    if (!map) return 3;
    char* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 4;
    std::strcpy(view, argv[3]);
    UnmapViewOfFile(view);
    CloseHandle(map);
    return 0;
  }
  if (what == "read-mapping" && argc == 4) {
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, argv[2]);
    if (!map) return 3;
    const char* view = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    if (!view) return 4;
    writeFile(argv[3], view);
    UnmapViewOfFile(view);
    CloseHandle(map);
    return 0;
  }
  if (what == "echo-args" && argc >= 3) {
    std::string out;
    for (int i = 3; i < argc; ++i) out += std::string(argv[i]) + '\0';
    writeFile(argv[2], out);
    return 0;
  }
  if (what == "startup" && argc == 3) {
    STARTUPINFOA si;
    GetStartupInfoA(&si);
    writeFile(argv[2], std::to_string(si.dwFlags) + " " + std::to_string(si.wShowWindow));
    return 0;
  }
  if (what == "idle" && argc == 3) {
    pause(std::atol(argv[2]));
    krnSignalInputIdle();
    pause(3000);
    return 0;
  }
  if (what == "no-idle" && argc == 3) {
    pause(std::atol(argv[2]));
    return 0;
  }
  if (what == "exit" && argc == 3) return std::atoi(argv[2]);
  if (what == "cwd" && argc == 3) {
    char buf[4096];
    writeFile(argv[2], getcwd(buf, sizeof buf) ? buf : "");
    return 0;
  }
  return 2;
}
