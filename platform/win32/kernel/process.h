#pragma once
// Processes: starting a child, waiting for it, its exit code, and the start-up
// information the child sees.
//
// CreateProcessA splits the command line by the Windows rules of argument
// quoting and starts the program with posix_spawn; nothing passes through a
// shell. When STARTF_USESHOWWINDOW is set, wShowWindow reaches the child, whose
// GetStartupInfoA returns it (the window layer uses it for the first
// ShowWindow). A process handle is an id from the kernel handle table: wait on
// it with WaitForSingleObject (signalled when the child exits), and close it with
// CloseHandle.
//
// WaitForInputIdle answers when the child's message loop first waits for input:
// the window layer calls krnSignalInputIdle() at that moment.

#include <string>
#include <vector>

#include "platform/win32/types.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESIZE = 0x00000002;
constexpr DWORD STARTF_USEPOSITION = 0x00000004;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

constexpr DWORD STILL_ACTIVE = 259;

// Creation flags the callers pass; they do not change how the child starts here.
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD DETACHED_PROCESS = 0x00000008;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program. applicationName, when given, is the program to run and the
// command line only supplies the arguments (its first word is argv[0]); without
// it the first word of commandLine is the program, looked up in PATH when it has
// no '/'. environment (a block of "NAME=value\0" strings ending in an empty one)
// replaces the child's environment; currentDirectory its working folder.
// hThread in the answer is a second handle on the same process.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// The start-up information this process was given by its parent (dwFlags and,
// with STARTF_USESHOWWINDOW, wShowWindow; everything else zero, cb set).
void GetStartupInfoA(LPSTARTUPINFOA startupInfo);

// STILL_ACTIVE while the child runs; its exit status (or 128 + signal) after.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// 0 once the child has signalled input idle, WAIT_TIMEOUT when the timeout (ms,
// or INFINITE) passed first, WAIT_FAILED when the child exited without
// signalling or the handle is not a child process.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// Called by the window layer when a thread's message loop first waits for input;
// answers the parent's WaitForInputIdle. Later calls do nothing.
void krnSignalInputIdle();

// A pseudo handle on the calling process.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
[[noreturn]] void ExitProcess(UINT exitCode);

// The Windows rules of argument quoting: splits a command line into its words
// (backslashes escape a quote only when they precede one; "" inside quotes is a
// literal quote). Also the inverse, used when a caller builds a command line.
std::vector<std::string> krnSplitCommandLine(const char* commandLine);
std::string krnQuoteArgument(const std::string& argument);
